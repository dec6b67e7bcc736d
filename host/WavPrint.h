/* SPDX-License-Identifier: MIT */
/*
 * The report printed: as text lines, or as one JSON object per file, and a
 * line on standard error about what went wrong with a file.
 */
#ifndef WAVINFO_WAVPRINT_H
#define WAVINFO_WAVPRINT_H

#include "WavReport.h"
#include "WavRewrite.h"

/* A walk's visitor: one line per chunk on the stream in `context`. */
void PrintChunk(void* context, const WalkChunk* chunk);

void PrintText(const ArgChar* arg, const WalkVerdict* verdict, const Result* result, const RewritePlan* fix);

/* A file's JSON object, in the order of the run: PrintJsonPath begins it;
 * with --chunks the walk's chunks follow ("chunks", each through
 * PrintJsonChunk, then "walk_end"); PrintJson writes the rest and ends
 * it. */
void PrintJsonPath(const ArgChar* arg);
void PrintJsonChunksBegin(void);
void PrintJsonChunk(void* context, const WalkChunk* chunk);
void PrintJsonChunksEnd(const WalkVerdict* verdict);
void PrintJson(const WalkVerdict* verdict, const Result* result, const ArgChar* arg, const RewritePlan* fix);

/* A line on standard error about one file: "wavinfo: FILE: what". The
 * report so far goes out first, so that the line follows what it is
 * about. */
void ErrorAbout(const ArgChar* arg, const char* format, ...);

/* Reports one file on standard output (text or JSON, with --chunks the
 * walk's chunks first), and what went wrong reading it on standard error,
 * after the report. */
Outcome ReportFile(const Decoder* decoder, const ArgChar* arg, const Options* options);

#endif /* WAVINFO_WAVPRINT_H */
