/* SPDX-License-Identifier: MIT */
/*
 * The files that --raw and --rewrite never replace, --force or not. Where
 * OUT names one, it is far more likely the recording meant as FILE, the
 * arguments given the wrong way round, than a file to throw away:
 *   - for --raw, any sound file: raw samples keep no header, so nothing of
 *     what the file was would be left;
 *   - for --rewrite, a sound file that the module does not read whole.
 *     Every file --rewrite writes opens in the module with every sample
 *     byte it states (that is checked before it takes OUT's name), so such
 *     a file is none of its output. One that the module reads whole, an
 *     earlier rewrite among them, --force replaces.
 * And the same test of FILE: a --rewrite of a file that the module already
 * reads whole would give it nothing it lacks.
 */
#ifndef WAVINFO_WAVORIGINAL_H
#define WAVINFO_WAVORIGINAL_H

#include "WavReport.h"
#include "WavWrite.h"

/* The module opens FILE, the open file `input` of name `path`, and every
 * sample byte that its "data" chunk states lies in it. */
int OpensWhole(const Decoder* decoder, Input* input, const ArgChar* path);

/* Which sound files an option never replaces. */
typedef enum Originals {
    EVERY_SOUND_FILE,    /* --raw */
    NOT_READ_WHOLE_FILE, /* --rewrite: those the module does not read whole */
} Originals;

/* Whether the file at OUT, a regular file and none of the run's FILEs
 * (OutputCheck speaks of those), is one of `originals`: by its first bytes
 * a WAVE file of the RIFF family or another kind of sound file. It is read
 * through one open file, which must be the one at OUT's name in its folder;
 * a file judged no original is the only one --force may then replace
 * (OutputJudged). */
int IsOriginal(const Decoder* decoder, Output* output, Originals originals);

/* The end of a line about an original at OUT: the likely mistake, and the
 * order the option (a string literal) takes its names in. No --force is
 * offered: it would replace the original. */
#define OTHER_WAY_ROUND(option) "were the arguments meant the other way round? " option " takes OUT first, then FILE"

#endif /* WAVINFO_WAVORIGINAL_H */
