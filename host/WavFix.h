/* SPDX-License-Identifier: MIT */
/*
 * The fix for a refused file: the command that makes it open (wavinfo
 * --rewrite where only the layout stands in the way, sox where the samples
 * must be converted and sox reads the file), quoted for this system's shell, and what that
 * command loses.
 */
#ifndef WAVINFO_WAVFIX_H
#define WAVINFO_WAVFIX_H

#include "WavRewrite.h"
#include "WavSystem.h"

/* Whether a command fixes the file: wavinfo --rewrite for integer
 * samples, else sox where sox reads the file. */
int HasFix(const RewritePlan* plan);

/* The command that fixes the file: as text on `stream`, or (to NULL) into
 * the JSON string being written. 0, and nothing written, where there is
 * none. The OUT it names does not exist, and no earlier call of the run
 * named it: each call names another. */
int PutFix(FILE* stream, const ArgChar* file, const RewritePlan* plan);

/* What the fix loses, in words; NULL where it loses nothing. */
const char* FixLoss(const RewritePlan* plan);

/* The fix as text lines of the report: "fix" and, where it loses
 * something, "loss". */
void PrintFixLines(const ArgChar* arg, const RewritePlan* plan);

#endif /* WAVINFO_WAVFIX_H */
