/* SPDX-License-Identifier: MIT */
/*
 * wavinfo --rewrite OUT FILE: FILE's samples written by WavRewrite.c to a
 * file beside OUT, checked to open in the module as FILE's samples should,
 * then given OUT's name; or, for samples that are not integer PCM, the
 * command that converts them.
 */
#ifndef WAVINFO_WAVREWRITECOMMAND_H
#define WAVINFO_WAVREWRITECOMMAND_H

#include "WavReport.h"

/* The exit status: 0 when OUT is written; 1 when FILE opens whole already
 * or its samples are not integer PCM (nothing is written); 2 when OUT may
 * not be written (it is FILE, an original, or it exists and `force` is 0)
 * or cannot be, or FILE changes while it is read. */
int Rewrite(const Decoder* decoder, const ArgChar* out, const ArgChar* in, int force);

#endif /* WAVINFO_WAVREWRITECOMMAND_H */
