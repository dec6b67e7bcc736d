/* SPDX-License-Identifier: MIT */
/*
 * The seam of wavinfo-seam, the tests' own build of wavinfo (WavSystem.h):
 * at a point of the run that the environment names, one step another
 * program could take there, so that a race is a step of a test rather than
 * a matter of timing. WAVINFO_SEAM holds "POINT|ACTION|ARGUMENT|ARGUMENT":
 *   write|PATH|TEXT    PATH holds TEXT (made, or cut and written over)
 *   append|PATH|TEXT   TEXT added at PATH's end
 *   rename|FROM|TO     FROM takes TO's name, replacing what is there
 *   link|FROM|TO       a hard link TO of FROM
 *   symlink|TARGET|TO  a symbolic link TO, to TARGET (POSIX)
 *   signal|NUMBER      the signal raised, no core file written (POSIX)
 * A step that fails ends the run with exit status 99, so that a test that
 * set up its step wrongly cannot pass.
 * The shipped wavinfo is built without this file.
 */
#include <stdlib.h>

#include "WavSystem.h"

#ifdef _WIN32
#include <windows.h>
#define SeamText wchar_t
#define SeamEnvironment() _wgetenv(L"WAVINFO_SEAM")
#define SeamOpen _wfopen
#define SEAM_TEXT(text) L##text
#define SeamSplit wcschr
#define SeamCompare wcscmp
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#define SeamText char
#define SeamEnvironment() getenv("WAVINFO_SEAM")
#define SeamOpen fopen
#define SEAM_TEXT(text) text
#define SeamSplit strchr
#define SeamCompare strcmp
#endif

static void Failed(const char* point) {
    fprintf(stderr, "wavinfo-seam: the step at %s failed\n", point);
    /* A run ends so with its new file made (--raw's, before FILE is read):
     * that file goes, as at any other end. */
    RemoveUnplaced();
    exit(99);
}

static int Put(const SeamText* path, const SeamText* text, const SeamText* mode) {
    FILE* file = SeamOpen(path, mode);
    if (file == NULL) {
        return 0;
    }
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    int done = 1;
    for (size_t i = 0; i < length; ++i) {
        done &= fputc((int)(text[i] & 0x7F), file) != EOF; /* the tests' texts are ASCII */
    }
    return fclose(file) == 0 && done;
}

static int Act(const SeamText* action, const SeamText* first, const SeamText* second) {
    if (SeamCompare(action, SEAM_TEXT("write")) == 0) {
        return Put(first, second, SEAM_TEXT("wb"));
    }
    if (SeamCompare(action, SEAM_TEXT("append")) == 0) {
        return Put(first, second, SEAM_TEXT("ab"));
    }
#ifdef _WIN32
    if (SeamCompare(action, L"rename") == 0) {
        return MoveFileExW(first, second, MOVEFILE_REPLACE_EXISTING) != 0;
    }
    if (SeamCompare(action, L"link") == 0) {
        return CreateHardLinkW(second, first, NULL) != 0;
    }
#else
    if (SeamCompare(action, "rename") == 0) {
        return rename(first, second) == 0;
    }
    if (SeamCompare(action, "link") == 0) {
        return link(first, second) == 0;
    }
    if (SeamCompare(action, "symlink") == 0) {
        return symlink(first, second) == 0;
    }
    if (SeamCompare(action, "signal") == 0) {
        const struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        return raise(atoi(first)) == 0;
    }
#endif
    return 0;
}

void Seam(const char* point) {
    const SeamText* setting = SeamEnvironment();
    static SeamText copy[8192];
    if (setting == NULL) {
        return;
    }
    size_t length = 0;
    while (setting[length] != 0 && length + 1 < sizeof copy / sizeof copy[0]) {
        copy[length] = setting[length];
        ++length;
    }
    copy[length] = 0;
    SeamText* parts[4] = {copy, NULL, NULL, NULL};
    for (int i = 1; i < 4; ++i) {
        SeamText* bar = SeamSplit(parts[i - 1], SEAM_TEXT('|'));
        if (bar == NULL) {
            break;
        }
        *bar = 0;
        parts[i] = bar + 1;
    }
    for (size_t i = 0; point[i] != 0 || copy[i] != 0; ++i) {
        if ((SeamText)point[i] != copy[i]) {
            return; /* another point's step */
        }
    }
    static const SeamText kNone[] = {0};
    if (parts[1] == NULL || !Act(parts[1], parts[2] != NULL ? parts[2] : kNone, parts[3] != NULL ? parts[3] : kNone)) {
        Failed(point);
    }
}
