/* SPDX-License-Identifier: MIT */
#include "WavPrint.h"

#include <stdarg.h>
#include <string.h>

#include "WavFix.h"
#include "WavJson.h"

void PrintJsonChunksBegin(void) { JsonArrayBegin("chunks"); }

/* Examine calls this for a chunk during the walk, with the stream ReportFile gave it as `context`.
   One chunk makes one line, which a format description may lengthen. */
void PrintChunk(void* context, const WalkChunk* chunk) {
    FILE* stream = (FILE*)context;
    char id[20];
    WalkIdText(chunk->id, id);
    fprintf(stream, "    %-10llu %-8s %10lu byte%s", (unsigned long long)chunk->offset, id, (unsigned long)chunk->size,
            chunk->size == 1 ? "" : "s");
    const WalkFormat* f = chunk->format;
    if (f != NULL) {
        char tag[80];
        WalkFormatTagText(f->formatTag, tag, sizeof tag);
        fprintf(stream, "  format tag %s, %u channel%s, %lu Hz, %u bit%s", tag, (unsigned)f->channelCount,
                f->channelCount == 1 ? "" : "s", (unsigned long)f->sampleRate, (unsigned)f->bitsPerSample,
                f->bitsPerSample == 1 ? "" : "s");
        if (f->hasSubFormat) {
            /* The buffer can be used again, as the first tag has been printed by now. */
            WalkFormatTagText(f->subFormatTag, tag, sizeof tag);
            fprintf(stream, ", sub-format tag %s", tag);
        }
    }
    fprintf(stream, "\n");
}

void PrintText(const ArgChar* arg, const WalkVerdict* verdict, const Result* result, const RewritePlan* fix) {
    PrintName(stdout, arg);
    /* Either failure ends the report after the reason and the fix, since the lines below describe
       an opened file. */
    if (!result->accepted || !result->opened) {
        printf(!result->accepted ? ": not accepted: %s\n" : ": PCM WAVE, but it does not open: %s\n", Reason(verdict));
        PrintFixLines(arg, fix);
        return;
    }
    printf(": PCM WAVE\n");
    printf("  sample rate  %ld Hz\n", (long)result->frequency);
    printf("  bits         %u\n", (unsigned)result->bit);
    printf("  channels     %u\n", (unsigned)result->channel);
    printf("  frames       %ld\n", (long)result->frames);
    /* Without a read there is no delivered count, so the expected one is shown and marked as such. */
    if (!result->samplesRead) {
        printf("  bytes        %lld of %lu (not read)\n", (long long)result->expected,
               (unsigned long)verdict->dataSize);
    } else {
        printf("  bytes        %ld of %lu\n", (long)result->delivered, (unsigned long)verdict->dataSize);
    }
    /* A failed allocation leaves no samples to take a CRC of, so the line is left out. */
    if (result->samplesRead && !result->allocationFailed) {
        printf("  crc32        %08lx\n", (unsigned long)result->crc);
    }
    for (int i = 0; i < result->warnings.count; ++i) {
        printf("  warning      %s\n", result->warnings.text[i]);
    }
    /* An opened file gets a fix only when its data runs past the end and wavinfo itself can
       rewrite it; PrintJson applies the same test, and the two should stay alike. */
    if (result->pastEnd && fix->kind == REWRITE_INTEGER) {
        PrintFixLines(arg, fix);
    }
}

/* "fix" and, where it loses something, "fix_loss"; where there is none,
 * "fix" null and "fix_none" why. */
static void JsonFix(const ArgChar* arg, const RewritePlan* fix) {
    if (!HasFix(fix)) {
        JsonNull("fix");
        JsonText("fix_none", fix->why);
        return;
    }
    JsonStringBegin("fix");
    /* NULL sends the command into the string opened above, escaped piece by piece, so this call
       must stay between the string's begin and end. */
    PutFix(NULL, arg, fix);
    JsonStringEnd();
    if (FixLoss(fix) != NULL) {
        JsonText("fix_loss", FixLoss(fix));
    }
}

void PrintJsonChunk(void* context, const WalkChunk* chunk) {
    (void)context;
    /* No key, because the object is an item of the "chunks" array. `context` goes unused: the JSON
       writer knows only standard output. */
    JsonObjectBegin(NULL);
    JsonInteger("offset", (long long)chunk->offset);
    /* The id is passed with its size, so it needs no terminator and may hold zero bytes. */
    JsonBytes("id", chunk->id, sizeof chunk->id);
    JsonInteger("size", chunk->size);
    const WalkFormat* f = chunk->format;
    if (f != NULL) {
        /* This is the deepest nesting in the report: line object 0, "chunks" 1, chunk 2, "format"
           3. WavJson.c counts members for four depths, so an object opened inside this one would
           need DEPTHS raised. */
        JsonObjectBegin("format");
        JsonInteger("format_tag", f->formatTag);
        JsonInteger("channels", f->channelCount);
        JsonInteger("sample_rate", f->sampleRate);
        JsonInteger("bits", f->bitsPerSample);
        if (f->hasSubFormat) {
            JsonInteger("sub_format_tag", f->subFormatTag);
        }
        JsonObjectEnd();
    }
    JsonObjectEnd();
}

/* Leaves the line's object open: the chunks, if asked for, and PrintJson's members follow, and
   PrintJson closes it. */
void PrintJsonPath(const ArgChar* arg) {
    JsonBegin();
    JsonName("path", arg);
    /* A name with a lone surrogate is not whole text, so its units are given in hexadecimal as
       well. */
    if (!NameIsText(arg)) {
        JsonStringBegin("path_bytes");
        NameHex(stdout, arg); /* hexadecimal digits, which need no escape */
        JsonStringEnd();
    }
}

void PrintJsonChunksEnd(const WalkVerdict* verdict) {
    /* The array has to be closed first, so that "walk_end" becomes a member of the line's object
       and not an item among the chunks. */
    JsonArrayEnd();
    JsonText("walk_end", verdict->end);
}

/* Completes the object PrintJsonPath began, so it must come after it and after any chunks array is
   closed. */
void PrintJson(const WalkVerdict* verdict, const Result* result, const ArgChar* arg, const RewritePlan* fix) {
    JsonBool("accepted", result->accepted);
    JsonBool("opened", result->opened);
    if (result->opened) {
        JsonInteger("frequency", result->frequency);
        JsonInteger("bits", result->bit);
        JsonInteger("channels", result->channel);
        JsonInteger("frames", result->frames);
        JsonInteger("data_bytes", verdict->dataSize);
        JsonBool("over_module_limit", result->overLimit);
        JsonBool("read_whole", ResultOk(result));
        if (result->samplesRead) {
            JsonInteger("bytes", result->delivered);
        }
        if (result->samplesRead && !result->allocationFailed) {
            /* Eight digits and the terminator. The CRC is a string to keep its leading zeros: 0x1F
               is written as "0000001f". */
            char crc[9];
            snprintf(crc, sizeof crc, "%08lx", (unsigned long)result->crc);
            JsonText("crc32", crc);
        }
        if (result->warnings.count > 0) {
            /* All warnings share one string, with "; " before each but the first. */
            JsonStringBegin("warning");
            for (int i = 0; i < result->warnings.count; ++i) {
                JsonPiece(i > 0 ? "; " : "");
                JsonPiece(result->warnings.text[i]);
            }
            JsonStringEnd();
        }
        if (result->pastEnd && fix->kind == REWRITE_INTEGER) {
            JsonFix(arg, fix);
        }
    } else {
        JsonText("reason", Reason(verdict));
        JsonFix(arg, fix);
    }
    JsonEnd();
}

void ErrorAbout(const ArgChar* arg, const char* format, ...) {
    /* Standard output is buffered and standard error is not, so without the flush the message
       could appear ahead of the report it belongs to. */
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, arg);
    fprintf(stderr, ": ");
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fprintf(stderr, "\n");
}

Outcome ReportFile(const Decoder* decoder, const ArgChar* arg, const Options* options) {
    const int textChunks = options->chunks && !options->json;
    const int jsonChunks = options->chunks && options->json;
    if (options->json) {
        PrintJsonPath(arg);
    }
    if (textChunks) {
        PrintName(stdout, arg);
        printf(": chunks as the module walks them (offset, id, stated size)\n");
    } else if (jsonChunks) {
        PrintJsonChunksBegin();
    }
    /* The chunks are printed as the walk meets them, so that a file of
     * millions of chunks needs no room for them. */
    Examined examined;
    Examine(decoder, arg, options, textChunks ? PrintChunk : jsonChunks ? PrintJsonChunk : NULL, stdout, &examined);
    const WalkVerdict* verdict = &examined.verdict;
    const Result* result = &examined.result;
    if (textChunks) {
        printf("    the walk ends %s\n", verdict->end);
    } else if (jsonChunks) {
        PrintJsonChunksEnd(verdict);
    }
    if (options->json) {
        PrintJson(verdict, result, arg, &examined.fix);
    } else {
        PrintText(arg, verdict, result, &examined.fix);
    }
    if (result->allocationFailed) {
        ErrorAbout(arg, "cannot allocate %lld bytes for the samples", (long long)result->expected);
    } else if (result->opened && (result->pastEnd || (result->samplesRead && result->delivered != result->expected))) {
        ErrorAbout(arg, "the file ends before its samples do");
    }
    if (result->overLimit) {
        ErrorAbout(arg, "the module delivers only the first %lu bytes of the samples", (unsigned long)MODULE_LIMIT);
    }
    if (result->changed != INPUT_SAME) {
        ErrorAbout(arg, "it changed while wavinfo read it (%s): the report may mix what it held before and after%s",
                   ChangeWords((InputChange)result->changed), options->raw != NULL ? ", and --raw wrote nothing" : "");
    }
    return OutcomeOf(result);
}
