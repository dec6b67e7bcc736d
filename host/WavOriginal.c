/* SPDX-License-Identifier: MIT */
#include "WavOriginal.h"

#include "WavRewrite.h"
#include "WavWalk.h"

int OpensWhole(const Decoder* decoder, Input* input, const ArgChar* path) {
    /* The walk first: it reads nothing of a FIFO or a device, and it tells
     * whether the file holds what its "data" chunk states, which the
     * module does not. The module then has the last word, as everywhere. */
    WalkVerdict verdict;
    if (!WalkOpened(&input->source, &verdict, NULL, NULL) || verdict.dataSize > verdict.fileSize - verdict.dataOffset) {
        return 0;
    }
    const wchar_t* modulePath = InputModulePath(input, path);
    if (modulePath == NULL || !decoder->OpenFile(modulePath)) {
        return 0;
    }
    decoder->CloseFile();
    return 1;
}

int IsOriginal(const Decoder* decoder, Output* output, Originals originals) {
    FileStamp there;
    if (BesideKind(&output->beside, &there) != OUT_FILE || OutputInputAt(output, &there) >= 0) {
        return 0;
    }
    static Input at;
    OpenInput(output->beside.out, &at);
    int original = 0;
    /* Judged only where the open file is the one at OUT's name: a file
     * put there since is not judged, so --force does not replace it. */
    if (at.source.kind == WALK_REGULAR && SameFile(&at.stamp, &there)) {
        original =
            IsSoundFile(&at.source) && (originals == EVERY_SOUND_FILE || !OpensWhole(decoder, &at, output->beside.out));
        if (!original) {
            OutputJudged(output, &there);
        }
    }
    CloseInput(&at);
    Seam("judged");
    return original;
}
