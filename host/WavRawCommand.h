/* SPDX-License-Identifier: MIT */
/*
 * wavinfo --raw OUT FILE: FILE reported as any file is, and the sample
 * bytes the module delivers of it written to a file beside OUT, which takes
 * OUT's name once they are all there. The new file is made before FILE is
 * read, so that an OUT that cannot be written costs no reading.
 */
#ifndef WAVINFO_WAVRAWCOMMAND_H
#define WAVINFO_WAVRAWCOMMAND_H

#include "WavReport.h"

/* The exit status: 0 when FILE opens, its samples are read whole and OUT
 * is written; 1 when FILE is refused or changes while it is read (nothing
 * is written) or is cut short (OUT holds what the module delivered); 2 when
 * OUT may not be written or cannot be, and then OUT is as it was. */
int Raw(const Decoder* decoder, const ArgChar* out, const ArgChar* in, const Options* options);

#endif /* WAVINFO_WAVRAWCOMMAND_H */
