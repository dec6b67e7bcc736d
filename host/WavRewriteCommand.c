/* SPDX-License-Identifier: MIT */
#include "WavRewriteCommand.h"

#include <errno.h>
#include <string.h>

#include "WavFix.h"
#include "WavOriginal.h"
#include "WavPrint.h"
#include "WavRewrite.h"
#include "WavWrite.h"

/* The rewritten file as the module sees it: it opens, with FILE's rate,
 * bits and (the low byte of its) channels. Checked before it takes OUT's
 * name. */
static int ModuleOpens(const Decoder* decoder, const ArgChar* temp, const RewritePlan* plan) {
    /* The buffer is static, so each call overwrites it and `path` may point into it: the path has
       to be used before the next call. */
    static wchar_t scratch[4200];
    const wchar_t* path = ModulePath(temp, scratch, sizeof scratch / sizeof scratch[0]);
    /* NULL is a name that does not fit the buffer. Neither refusal leaves a file open in the
       module, so only the path below has one to close. */
    if (path == NULL || !decoder->OpenFile(path)) {
        return 0;
    }
    /* The plan's values are cast to the types compared with the module's answers. A file of 258
       channels agrees when the module says 2, because 258 is 0x102 and its low byte is 2. */
    const int agrees = decoder->GetFrequency() == (int32_t)plan->rate && decoder->GetBit() == plan->bits &&
                       decoder->GetChannel() == (uint8_t)plan->channels;
    /* Closed before the result is returned, because the caller goes on to rename or discard this
       same file. */
    decoder->CloseFile();
    return agrees;
}

/* What became of a RIFX, RF64 or BW64 file's form. */
static void PrintFormNote(const RewritePlan* plan) {
    if (plan->form == FORM_RIFX) {
        /* A sample of 8 bits or fewer lies in one byte and has no byte order to change, so only
           wider samples get the first text. Plain RIFF passes through both branches and prints
           nothing. */
        printf(plan->bits > 8 ? "  note         the file was RIFX, big-endian: each sample's bytes are now in "
                                "little-endian order, with the same values\n"
                              : "  note         the file was RIFX, big-endian: its 8-bit samples are as they were, "
                                "its headers now little-endian\n");
    } else if (plan->form == FORM_RF64 || plan->form == FORM_BW64) {
        printf("  note         the file was %s, its sizes in a \"ds64\" chunk: the rewritten one is RIFF\n",
               plan->form == FORM_RF64 ? "RF64" : "BW64");
    }
}

/* The chunks kept and dropped: the first ones listed, and how many more of
 * each. */
static void PrintChunkNotes(const RewritePlan* plan) {
    uint32_t keptListed = 0;
    for (int i = 0; i < plan->listedCount; ++i) {
        const RewriteChunk* chunk = &plan->listed[i];
        char id[20];
        WalkIdText(chunk->id, id);
        printf("  %-13s%s at offset %llu, %llu byte%s%s\n", chunk->role == ROLE_KEPT ? "kept" : "dropped", id,
               (unsigned long long)chunk->offset, (unsigned long long)chunk->size, chunk->size == 1 ? "" : "s",
               chunk->held < chunk->size ? ", cut short by the end of the file" : "");
        keptListed += chunk->role == ROLE_KEPT;
    }
    /* The list holds kept and dropped chunks alone, so what is listed and not kept was dropped.
       With 3 kept and 40 dropped in all, and 2 kept among the 32 listed, 1 more was kept and 40 -
       (32 - 2) = 10 more were dropped. */
    const uint32_t keptMore = plan->keptCount - keptListed;
    const uint32_t droppedMore = plan->droppedCount - ((uint32_t)plan->listedCount - keptListed);
    if (keptMore > 0) {
        printf("  kept         %lu more chunk%s\n", (unsigned long)keptMore, keptMore == 1 ? "" : "s");
    }
    if (droppedMore > 0) {
        printf("  dropped      %lu more chunk%s\n", (unsigned long)droppedMore, droppedMore == 1 ? "" : "s");
    }
}

/* What the rewrite kept, dropped and changed, after its first line. */
static void PrintRewriteNotes(const RewritePlan* plan) {
    char tag[80];
    if (plan->extensible) {
        WalkFormatTagText(plan->sampleTag, tag, sizeof tag);
        printf("  note         the format tag was 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is %s)\n", tag);
    }
    if (plan->extensible && plan->validBits != 0 && plan->validBits < plan->bits) {
        printf(
            "  note         the file states %u valid bits in each %u-bit sample: the rewritten one states %u bits, "
            "with the same bytes (the lowest %u bits of each sample are padding)\n",
            (unsigned)plan->validBits, (unsigned)plan->bits, (unsigned)plan->bits,
            (unsigned)(plan->bits - plan->validBits));
    } else if (plan->extensible && plan->validBits > plan->bits) {
        printf(
            "  note         the file states %u valid bits in each %u-bit sample, more than the sample holds: the "
            "rewritten one states %u bits, with the same bytes\n",
            (unsigned)plan->validBits, (unsigned)plan->bits, (unsigned)plan->bits);
    }
    if (plan->channelMask != 0) {
        printf("  note         the speaker mask 0x%08lx is not kept: a file with format tag 1 has none\n",
               (unsigned long)plan->channelMask);
    }
    PrintFormNote(plan);
    if (plan->partialBytes > 0) {
        printf(
            "  note         the last %lu byte%s of the samples, a frame of %u bytes cut short, %s left out: the "
            "rewritten file holds whole frames only\n",
            (unsigned long)plan->partialBytes, plan->partialBytes == 1 ? "" : "s",
            (unsigned)plan->channels * ((plan->bits + 7u) / 8u), plan->partialBytes == 1 ? "is" : "are");
    }
    PrintChunkNotes(plan);
    Warnings warnings;
    warnings.count = 0;
    const uint64_t found = plan->dataHeld + plan->partialBytes;
    if (found < plan->dataSize) {
        Warn(&warnings,
             "the \"data\" chunk states %llu bytes, but the file holds %llu of them: the rewritten one "
             "states and holds %s %llu",
             (unsigned long long)plan->dataSize, (unsigned long long)found,
             plan->partialBytes > 0 ? "the whole frames'" : "those", (unsigned long long)plan->dataHeld);
    }
    if (plan->dataHeld > MODULE_LIMIT) {
        LimitWarning(plan->dataHeld, &warnings);
    }
    ValueWarnings(plan->channels, (uint8_t)plan->channels, plan->bits, (int32_t)plan->rate, 16, &warnings);
    for (int i = 0; i < warnings.count; ++i) {
        printf("  warning      %s\n", warnings.text[i]);
    }
}

/* A rewrite that could not be finished: the reason on standard error,
 * exit status 2. */
static int RewriteFailed(const ArgChar* name, const char* what, const char* why) {
    /* The fixed result lets a caller print the reason and return the status in one statement. */
    ErrorAbout(name, "%s: %s", what, why);
    return 2;
}

/* FILE opens whole already: nothing is written, --force or not, and where
 * OUT is an original, the likely mistake is named. */
static int NothingToRewrite(const Decoder* decoder, Output* output, const ArgChar* in) {
    PrintName(stdout, in);
    printf(": not rewritten: it opens already: nothing to rewrite\n");
    if (IsOriginal(decoder, output, NOT_READ_WHOLE_FILE)) {
        ErrorAbout(output->beside.out,
                   "a sound file that the module does not read whole: " OTHER_WAY_ROUND("--rewrite"));
    }
    return 1;
}

/* FILE's samples in the new file beside OUT, read from the file opened
 * once, and placed at OUT once the module opens them: 0, or the exit
 * status of what stopped it (said). */
static int RewriteOpened(const Decoder* decoder, Output* output, const ArgChar* in, Input* input, RewritePlan* plan) {
    if (OpensWhole(decoder, input, in)) {
        return NothingToRewrite(decoder, output, in);
    }
    if (IsOriginal(decoder, output, NOT_READ_WHOLE_FILE)) {
        ErrorAbout(output->beside.out,
                   "not written: it is a sound file that the module does not read whole, so no earlier rewrite, "
                   "and --rewrite never replaces one, --force or not: " OTHER_WAY_ROUND("--rewrite"));
        return 2;
    }
    /* FILE's headers before whether OUT exists: where FILE cannot be
     * rewritten, that is what to say, not that --force replaces OUT, which
     * would change nothing. */
    RewriteScanOpened(&input->source, plan);
    if (plan->kind != REWRITE_INTEGER) {
        char tag[80];
        WalkFormatTagText(plan->sampleTag, tag, sizeof tag);
        PrintName(stdout, in);
        printf(": not rewritten: ");
        if (plan->kind == REWRITE_NONE) {
            printf("%s\n", plan->why);
        } else if (plan->kind == REWRITE_OTHER_FILE) {
            printf("it is not a WAVE file but another kind of sound file\n");
        } else {
            printf("its samples are %s (format tag %s%s), not integer PCM\n",
                   plan->kind == REWRITE_FLOAT ? "floating-point" : "encoded", tag,
                   plan->extensible
                       ? (plan->subFormatKnown ? ", under WAVE_FORMAT_EXTENSIBLE" : ", a sub-format of its own")
                       : "");
        }
        PrintFixLines(in, plan);
        return 1;
    }
    if (OutputCheck(output) != OUTPUT_FREE) {
        return 2;
    }
    Seam("scanned");
    if (OutputOpen(output) == NULL) {
        return 2;
    }
    errno = 0;
    const int status = RewriteCopyOpened(&input->source, plan, output->beside.file);
    const int error = errno;
    /* What the copy read is the scanned file only where it is as it was
     * when it was opened. */
    const InputChange change = InputChanged(input, in);
    if (status != 0 || change != INPUT_SAME) {
        OutputDiscard(output);
        if (change != INPUT_SAME) {
            ErrorAbout(in, "it changed while wavinfo read it (%s): nothing is written", ChangeWords(change));
            return 2;
        }
        return status == 1 ? RewriteFailed(in, "cannot be read again", error != 0 ? strerror(error) : "it changed")
                           : RewriteFailed(output->beside.out, "cannot be written",
                                           error != 0 ? strerror(error) : "a write failed");
    }
    if (OutputClose(output) != 0) {
        return 2;
    }
    ArgChar scratch[4200];
    const ArgChar* temp = OutputTempPath(output, scratch, sizeof scratch / sizeof scratch[0]);
    if (temp == NULL || !ModuleOpens(decoder, temp, plan)) {
        OutputDiscard(output);
        return RewriteFailed(output->beside.out, "not written",
                             "the module does not open the rewritten file as it should (please report the file)");
    }
    return OutputCommit(output) != 0 ? 2 : 0;
}

int Rewrite(const Decoder* decoder, const ArgChar* out, const ArgChar* in, int force) {
    static Output output;
    if (OutputPrepare(&output, "--rewrite", out, &in, 1, force) != OUTPUT_FREE) {
        OutputEnd(&output);
        return 2;
    }
    static Input input;
    OpenInput(in, &input);
    if (input.source.kind == WALK_REGULAR) {
        OutputGuard(&output, 0, &input.stamp);
    }
    static RewritePlan plan;
    const int status = RewriteOpened(decoder, &output, in, &input, &plan);
    CloseInput(&input);
    OutputEnd(&output);
    if (status != 0) {
        return status;
    }
    PrintName(stdout, in);
    printf(": rewritten as ");
    PrintName(stdout, out);
    printf(": format tag 1 (PCM), %lu Hz, %u bit%s, %u channel%s, %llu sample byte%s\n", (unsigned long)plan.rate,
           (unsigned)plan.bits, plan.bits == 1 ? "" : "s", (unsigned)plan.channels, plan.channels == 1 ? "" : "s",
           (unsigned long long)plan.dataHeld, plan.dataHeld == 1 ? "" : "s");
    PrintRewriteNotes(&plan);
    return 0;
}
