// SPDX-License-Identifier: MIT
// What the fuzz targets share: a check whose failure ends the run with its
// words (libFuzzer keeps the input that made it), and a folder of the
// run's own for the files the checks write.
#ifndef WAVDECODER_FUZZSUPPORT_H
#define WAVDECODER_FUZZSUPPORT_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "support/TestPlatform.h"

namespace fuzzsupport {

[[noreturn]] inline void Fail(const char* what) {
    fprintf(stderr, "fuzz: %s\n", what);
    abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        Fail(what);
    }
}

// Made on the first input; libFuzzer ends a run that finds nothing through
// exit(), which removes it.
class RunFolder {
public:
    RunFolder() : dir_(testsupport::MakeTempDir()) {}
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder() { testsupport::RemoveTree(dir_); }

    std::string Path(const char* name) const { return testsupport::Join(dir_, name); }

private:
    std::string dir_;
};

}  // namespace fuzzsupport

#endif  // WAVDECODER_FUZZSUPPORT_H
