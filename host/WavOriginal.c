/* SPDX-License-Identifier: MIT */
#include "WavOriginal.h"

#include "WavRewrite.h"
#include "WavWalk.h"

int OpensWhole(const Decoder* decoder, const ArgChar* path) {
    static wchar_t scratch[4200];
    const wchar_t* modulePath = ModulePath(path, scratch, sizeof scratch / sizeof scratch[0]);
    if (modulePath == NULL || !decoder->OpenFile(modulePath)) {
        return 0;
    }
    decoder->CloseFile();
    /* The module tells no stated size, so the walk, which agrees with it
     * on every regular file, tells whether the file holds what it states. */
    WalkVerdict verdict;
    return WalkFile(path, &verdict, NULL, NULL) && verdict.dataSize <= verdict.fileSize - verdict.dataOffset;
}

int IsOriginal(const Decoder* decoder, const ArgChar* out, const ArgChar* in, Originals originals) {
    if (PathKindOf(out) != PATH_FILE || SameFile(out, in)) {
        return 0;
    }
    static RewritePlan plan;
    RewriteScan(out, &plan);
    return plan.soundFile && (originals == EVERY_SOUND_FILE || !OpensWhole(decoder, out));
}
