/* SPDX-License-Identifier: MIT */
#include "WavReport.h"

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "WavRewrite.h"
#include "WavWrite.h"

/* Binding stops at the first name not found, so after a 0 the later members are left as they were
   and the table must not be called through. */
int Bind(void* library, Decoder* decoder) {
/* One token serves as both the member and the end of the exported name: BIND(GetBit, GetBitFn)
   looks up "ZOLNDecoder_GetBit", so renaming a member of Decoder changes the symbol asked for. The
   return in it leaves Bind itself. */
#define BIND(field, type)                                                        \
    decoder->field = (type)Symbol(library, "ZOLNDecoder_" #field);               \
    if (decoder->field == NULL) {                                                \
        fprintf(stderr, "wavinfo: the library has no ZOLNDecoder_" #field "\n"); \
        return 0;                                                                \
    }
    BIND(TestFile, TestFileFn)
    BIND(OpenFile, OpenFileFn)
    BIND(GetFrequency, GetFrequencyFn)
    BIND(GetBit, GetBitFn)
    BIND(GetChannel, GetChannelFn)
    BIND(GetSampleLength, GetSampleLengthFn)
    BIND(Decode, DecodeFn)
    BIND(CloseFile, CloseFileFn)
#undef BIND
    return 1;
}

/* A text longer than its slot is cut there and still ends in a null byte. The count must start at
   0, which Examine's memset sees to. */
void Warn(Warnings* warnings, const char* format, ...) {
    /* A full list drops what comes after it. Examine adds at most five: the walk's, the limit's
       and three from ValueWarnings. */
    if (warnings->count == WARNINGS) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(warnings->text[warnings->count++], sizeof warnings->text[0], format, arguments);
    va_end(arguments);
}

/* Opens and decodes the file as a host does, with a buffer no larger than
 * what lies between the first sample byte and the end of the file: a stated
 * size of 0xFFFFFFFF (streaming writers leave it so) must not make it ask
 * for gigabytes the file cannot fill. */
static void Decode(const Decoder* decoder, const wchar_t* path, const WalkVerdict* verdict, const Options* options,
                   Result* result, const Input* input, const ArgChar* arg) {
    result->accepted = decoder->TestFile(path);
    result->opened = result->accepted && decoder->OpenFile(path);
    if (!result->opened) {
        return;
    }
    result->frequency = decoder->GetFrequency();
    result->bit = decoder->GetBit();
    result->channel = decoder->GetChannel();
    result->frames = decoder->GetSampleLength();
    result->stated = (int64_t)result->frames * result->channel * ((result->bit + 7) / 8);
    const uint64_t there = verdict->opens ? verdict->fileSize - verdict->dataOffset : verdict->fileSize;
    result->expected = (uint64_t)result->stated < there ? result->stated : (int64_t)there;
    result->pastEnd = verdict->dataSize > there;
    result->overLimit = verdict->dataSize > MODULE_LIMIT;
    if (options->noSamples) {
        decoder->CloseFile();
        return;
    }
    result->samplesRead = 1;
    unsigned char* samples = malloc(result->expected > 0 ? (size_t)result->expected : 1);
    if (samples == NULL) {
        result->allocationFailed = 1;
    } else {
        result->delivered = decoder->Decode(samples, (int32_t)result->expected);
        result->crc = (uint32_t)crc32_z(0, samples, (size_t)(result->delivered > 0 ? result->delivered : 0));
    }
    decoder->CloseFile();
    /* The samples are OUT's only where they are the file the walk read,
     * as it was when it was opened. */
    result->changed = (int)InputChanged(input, arg);
    if (samples != NULL && options->raw != NULL && result->changed == INPUT_SAME) {
        const size_t count = (size_t)(result->delivered > 0 ? result->delivered : 0);
        errno = 0;
        if (fwrite(samples, 1, count, options->raw->output->beside.file) == count) {
            options->raw->written = 1;
        } else {
            options->raw->error = errno != 0 ? errno : EIO;
        }
    }
    free(samples);
}

/* The file opened but not all the bytes its "data" chunk states reached
 * wavinfo: the file ends before them, or they are more than the module
 * delivers. */
static int CutShort(const Result* result) {
    /* A failed allocation is left out, as it says nothing about the file; OutcomeOf then gives
       NOT_READ_WHOLE. */
    return result->opened &&
           (result->pastEnd || result->overLimit ||
            (result->samplesRead && !result->allocationFailed && result->delivered != result->expected));
}

int ResultOk(const Result* result) {
    const int read = !result->samplesRead || (!result->allocationFailed && result->delivered == result->expected);
    return result->changed == INPUT_SAME && result->opened && !result->pastEnd && !result->overLimit && read;
}

void LimitWarning(uint64_t dataSize, Warnings* warnings) {
    Warn(warnings,
         "the \"data\" chunk states %llu bytes, more than the module delivers (at most %lu: its lengths are signed "
         "32-bit)",
         (unsigned long long)dataSize, (unsigned long)MODULE_LIMIT);
}

/* One field of the format record that the module reports as 0: stated so,
 * or beyond the end of a "fmt " chunk too short to hold it. */
static void ZeroWarning(const char* stated, const char* field, unsigned offset, uint32_t formatSize, const char* so,
                        Warnings* warnings) {
    /* The field's two bytes must lie inside the chunk: bits per sample at offset 14 need 16 bytes,
       so a chunk of 14 is called too short and one of 16 is said to state the 0. */
    if (formatSize < offset + 2) {
        Warn(warnings,
             "the \"fmt \" chunk holds %lu byte%s, which end before its %s (at offset %u of its body): the "
             "module reports 0%s",
             (unsigned long)formatSize, formatSize == 1 ? "" : "s", field, offset, so);
    } else {
        Warn(warnings, "the \"fmt \" chunk states %s%s", stated, so);
    }
}

void ValueWarnings(uint16_t count, uint8_t channel, uint16_t bit, int32_t frequency, uint32_t formatSize,
                   Warnings* warnings) {
    /* Tested first because a count of 256 has a low byte of 0: the file does not state 0 channels
       then. A count of 258 is reported as 2. */
    if (count > 0xFF) {
        Warn(warnings, "the \"fmt \" chunk states %u channels; the module reports only the low byte of the count, %u%s",
             (unsigned)count, (unsigned)channel, channel == 0 ? ", so 0 frames" : "");
    } else if (channel == 0) {
        ZeroWarning("0 channels", "channel count", 2, formatSize, ", so 0 frames", warnings);
    }
    if (bit == 0) {
        ZeroWarning("0 bits per sample", "bits per sample", 14, formatSize, ", so 0 frames", warnings);
    }
    if (frequency == 0) {
        ZeroWarning("a sample rate of 0", "sample rate", 4, formatSize, "", warnings);
    }
}

const char* Reason(const WalkVerdict* verdict) {
    return verdict->reason[0] != '\0' ? verdict->reason
                                      : "wavinfo's own reading of the file finds no reason (please report this file)";
}

void Examine(const Decoder* decoder, const ArgChar* arg, const Options* options, WalkVisitor visit, void* context,
             Examined* out) {
    WalkVerdict* verdict = &out->verdict;
    Result* result = &out->result;
    RewritePlan* fix = &out->fix;
    memset(out, 0, sizeof *out);
    /* FILE opened once: the walk, the module and the fix read this one
     * file. */
    static Input input;
    OpenInput(arg, &input);
    if (options->raw != NULL && input.source.kind == WALK_REGULAR) {
        OutputGuard(options->raw->output, 0, &input.stamp);
    }
    WalkOpened(&input.source, verdict, visit, context);
    Seam("scanned");
    const wchar_t* path = InputModulePath(&input, arg);
    if (path != NULL) {
        Decode(decoder, path, verdict, options, result, &input, arg);
    } else {
        snprintf(verdict->reason, sizeof verdict->reason, "the name is too long");
    }
    if (result->opened) {
        if (verdict->warning[0] != '\0') {
            Warn(&result->warnings, "%s", verdict->warning);
        }
        if (result->overLimit) {
            LimitWarning(verdict->dataSize, &result->warnings);
        }
        ValueWarnings(verdict->format.channelCount, result->channel, result->bit, result->frequency,
                      verdict->formatSize, &result->warnings);
    }
    if (!result->opened && verdict->reason[0] == '\0' && HeldByWriter(arg)) {
        /* The walk, which shares the file with writers, reads it whole:
         * the file is sound, and only the writer stands in the way. */
        snprintf(verdict->reason, sizeof verdict->reason,
                 "another program has the file open for writing, and the module opens a file only where no program "
                 "writes to it (it shares the file with readers alone)");
        fix->kind = REWRITE_NONE;
        snprintf(fix->why, sizeof fix->why, "ask again once the program that writes it has closed it");
    } else if (!result->opened || result->pastEnd) {
        RewriteScanOpened(&input.source, fix);
    }
    if (result->changed == INPUT_SAME) {
        result->changed = (int)InputChanged(&input, arg);
    }
    if (options->raw != NULL) {
        options->raw->changed = result->changed != INPUT_SAME;
    }
    CloseInput(&input);
}

Outcome OutcomeOf(const Result* result) {
    /* The order matters: CutShort is false for a refused file, so REFUSED is tested before it.
       What is left is a failed allocation or a failed write of samples that all arrived. */
    return ResultOk(result) ? WHOLE : !result->opened ? REFUSED : CutShort(result) ? CUT_SHORT : NOT_READ_WHOLE;
}

/* The open file's size and last change against what they were when it was
 * opened; and, where the module opened FILE by its name, that the name
 * still stands for the open file. */
InputChange InputChanged(const Input* input, const ArgChar* path) {
    FileStamp now;
    if (!OpenFileStamp(input, &now)) {
        return INPUT_SAME;
    }
    if (now.size != input->stamp.size) {
        return INPUT_RESIZED;
    }
    if (now.modified != input->stamp.modified) {
        return INPUT_MODIFIED;
    }
    if (input->moduleByName && !(StampOf(path, &now) && SameFile(&now, &input->stamp))) {
        return INPUT_RENAMED;
    }
    return INPUT_SAME;
}

const char* ChangeWords(InputChange change) {
    return change == INPUT_RESIZED    ? "its size is not what it was"
           : change == INPUT_MODIFIED ? "its bytes were written"
           : change == INPUT_RENAMED  ? "its name now stands for another file"
                                      : "it did not change";
}
