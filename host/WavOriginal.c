/* SPDX-License-Identifier: MIT */
#include "WavOriginal.h"

#include "WavRewrite.h"
#include "WavWalk.h"

int OpensWhole(const Decoder* decoder, const ArgChar* path) {
    /* The walk first: it reads nothing of a FIFO or a device, and it tells
     * whether the file holds what its "data" chunk states, which the
     * module does not. The module then has the last word, as everywhere. */
    WalkVerdict verdict;
    if (!WalkFile(path, &verdict, NULL, NULL) || verdict.dataSize > verdict.fileSize - verdict.dataOffset) {
        return 0;
    }
    static wchar_t scratch[4200];
    const wchar_t* modulePath = ModulePath(path, scratch, sizeof scratch / sizeof scratch[0]);
    if (modulePath == NULL || !decoder->OpenFile(modulePath)) {
        return 0;
    }
    decoder->CloseFile();
    return 1;
}

int IsOriginal(const Decoder* decoder, const ArgChar* out, const ArgChar* in, Originals originals) {
    if (PathKindOf(out) != PATH_FILE || SameFile(out, in)) {
        return 0;
    }
    static RewritePlan plan;
    RewriteScan(out, &plan);
    return plan.soundFile && (originals == EVERY_SOUND_FILE || !OpensWhole(decoder, out));
}
