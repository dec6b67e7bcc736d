/* SPDX-License-Identifier: MIT */
/*
 * The report on one file: the module's answers, bound by name as a host
 * binds them, what it delivered of the samples, and the warnings about
 * values it reports otherwise than the file states them. The verdict is
 * always the module's; wavinfo's own walk (WavWalk.c) says why it refuses a
 * file, and the fix (WavFix.c) what makes it open.
 */
#ifndef WAVINFO_WAVREPORT_H
#define WAVINFO_WAVREPORT_H

#include <stdint.h>

#include "WavDecoder.h"
#include "WavRewrite.h"
#include "WavSystem.h"
#include "WavWalk.h"

/* The most bytes the module delivers: its lengths are signed 32-bit. */
#define MODULE_LIMIT 0x7FFFFFFFu

typedef bool(ZOLNDECODER_CALL* TestFileFn)(const wchar_t*);
typedef bool(ZOLNDECODER_CALL* OpenFileFn)(const wchar_t*);
typedef int32_t(ZOLNDECODER_CALL* GetFrequencyFn)(void);
typedef uint16_t(ZOLNDECODER_CALL* GetBitFn)(void);
typedef uint8_t(ZOLNDECODER_CALL* GetChannelFn)(void);
typedef int32_t(ZOLNDECODER_CALL* GetSampleLengthFn)(void);
typedef int32_t(ZOLNDECODER_CALL* DecodeFn)(void*, int32_t);
typedef int32_t(ZOLNDECODER_CALL* CloseFileFn)(void);

typedef struct Decoder {
    TestFileFn TestFile;
    OpenFileFn OpenFile;
    GetFrequencyFn GetFrequency;
    GetBitFn GetBit;
    GetChannelFn GetChannel;
    GetSampleLengthFn GetSampleLength;
    DecodeFn Decode;
    CloseFileFn CloseFile;
} Decoder;

/* The eight entry points of a loaded library, by their exported names; 0
 * (said on standard error) when one is missing. */
int Bind(void* library, Decoder* decoder);

struct Output;

/* Where --raw puts the samples of its one FILE: the new file beside OUT
 * (which also holds FILE as opened, never to be replaced), and what became
 * of the writing. */
typedef struct RawSamples {
    struct Output* output;
    int written; /* every byte the module delivered went out */
    int error;   /* the errno of a write that failed, else 0 */
    int changed; /* FILE changed while it was read: nothing may be placed */
} RawSamples;

typedef struct Options {
    int chunks;
    int json;
    int noSamples;
    int force; /* an existing OUT is replaced */
    const ArgChar* rawPath;
    const ArgChar* rewritePath;
    RawSamples* raw; /* while --raw's OUT is written */
} Options;

/* What a report says besides its figures, one line each; JSON joins them
 * with "; " into one string. */
#define WARNINGS 6
typedef struct Warnings {
    char text[WARNINGS][420];
    int count;
} Warnings;

void Warn(Warnings* warnings, const char* format, ...);

/* The warning for a "data" chunk larger than the module delivers. */
void LimitWarning(uint64_t dataSize, Warnings* warnings);

/* The values the module reports otherwise than a host would read them in
 * the file: a channel count past 255 (the module keeps its low byte), and 0
 * bits, channels or rate. `count` is the channel count the "fmt " chunk
 * states; the others are what the module reports. */
void ValueWarnings(uint16_t count, uint8_t channel, uint16_t bit, int32_t frequency, uint32_t formatSize,
                   Warnings* warnings);

/* What one file gave: the module's answers and what it delivered. */
typedef struct Result {
    int accepted;
    int opened;
    int32_t frequency;
    uint16_t bit;
    uint8_t channel;
    int32_t frames;
    int64_t stated;    /* bytes of whole frames the module reports */
    int64_t expected;  /* of those, what lies in the file */
    int32_t delivered; /* what Decode gave */
    uint32_t crc;
    int samplesRead;
    int pastEnd;   /* the "data" chunk states more bytes than the file holds */
    int overLimit; /* it states more than the module delivers */
    int allocationFailed;
    int changed; /* the file changed while it was read (an InputChange) */
    Warnings warnings;
} Result;

/* The file opened and every byte its "data" chunk states reached wavinfo
 * (or, with --no-samples, could reach it). */
int ResultOk(const Result* result);

/* Why the module refused the file, in words; the walk's reason when it has
 * one. */
const char* Reason(const WalkVerdict* verdict);

/* What became of one file, for the count line. */
typedef enum Outcome { WHOLE, CUT_SHORT, NOT_READ_WHOLE, REFUSED } Outcome;

/* Everything wavinfo learns of one file: the walk's verdict, the module's
 * answers and what it delivered, and the fix where the module refuses it
 * or cuts it short. */
typedef struct Examined {
    WalkVerdict verdict;
    Result result;
    RewritePlan fix;
} Examined;

/* Walks the file (each chunk to `visit`, where it is not NULL), asks the
 * module about it as a host does (writing the samples to --raw's OUT), and
 * finds the fix. Prints nothing. */
void Examine(const Decoder* decoder, const ArgChar* arg, const Options* options, WalkVisitor visit, void* context,
             Examined* out);

Outcome OutcomeOf(const Result* result);

/* What changed of FILE since it was opened. */
typedef enum InputChange {
    INPUT_SAME,
    INPUT_RESIZED,  /* the open file's size */
    INPUT_MODIFIED, /* its bytes were written */
    INPUT_RENAMED,  /* FILE's name now stands for another file (only where the module opens by that name) */
} InputChange;
InputChange InputChanged(const Input* input, const ArgChar* path);

/* What an InputChange found, in words. */
const char* ChangeWords(InputChange change);

#endif /* WAVINFO_WAVREPORT_H */
