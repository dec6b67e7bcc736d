/* SPDX-License-Identifier: MIT */
/*
 * wavinfo: a host program for WavDecoder. It loads the library by name at run
 * time and binds the eight entry points by their exported names, exactly as
 * a host application does, then reports each file given. The verdict is
 * always the module's; where the module refuses a file, wavinfo's own walk
 * of it (WavWalk.c, which reads the file with the C library and shares no
 * code with the module) says which rule the file breaks, and where, and
 * the report names the command that fixes it. That command is often
 * wavinfo --rewrite (WavRewrite.c): integer samples that only their layout
 * keeps from the module, written again in the layout it reads.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "WavPrint.h"
#include "WavRawCommand.h"
#include "WavReport.h"
#include "WavRewriteCommand.h"
#include "WavSystem.h"

#ifndef WAVINFO_VERSION
#define WAVINFO_VERSION "unknown"
#endif

static const char kUsage[] =
    "usage: wavinfo [OPTION]... FILE...\n"
    "       wavinfo [OPTION]... --raw OUT FILE\n"
    "       wavinfo [--library PATH] [--force] --rewrite OUT FILE\n"
    "Reports whether WavDecoder accepts each FILE, why not when it refuses it\n"
    "and the command that fixes it where there is one, and for a file that\n"
    "opens its sample rate, bits, channels, frames, the bytes delivered of\n"
    "those its \"data\" chunk states, and their CRC-32.\n"
    "\n"
    "  --chunks        also list the chunks as the module walks them\n"
    "  --json          one JSON object per file on standard output instead\n"
    "  --no-samples    report the properties without reading the samples\n"
    "  --raw OUT       write the sample bytes the module delivers of FILE to OUT\n"
    "  --rewrite OUT   write FILE's samples to OUT as a file the module opens\n"
    "  --force         replace OUT where it exists (but see below)\n"
    "  --library PATH  load this library instead of the installed one\n"
    "  --version       print the version and exit\n"
    "  -h, --help      print this and exit\n"
    "  --              end of options: every argument after it is a FILE\n"
    "\n"
    "--rewrite takes one FILE whose samples are integer PCM, refused for its\n"
    "layout alone (WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, a pad byte\n"
    "after an odd-sized chunk, \"data\" before \"fmt \", RIFX, RF64, BW64) or cut\n"
    "short, and writes OUT: a 16-byte \"fmt \" chunk with tag 1, \"data\" with\n"
    "FILE's sample values unchanged (RIFX's bytes turned to little-endian\n"
    "order), then each of FILE's \"LIST\" chunks. For float or encoded samples\n"
    "it writes nothing and prints the sox command that converts them; for a\n"
    "FILE that the module opens and reads whole it writes nothing (\"it opens\n"
    "already: nothing to rewrite\").\n"
    "\n"
    "OUT (of --raw and --rewrite) is never a FILE, under any name, and an OUT\n"
    "that exists is replaced only with --force. Even with --force, --raw\n"
    "replaces no sound file (by its first bytes a WAVE file of the RIFF family:\n"
    "RIFF, RIFX, RF64, BW64; or another kind wavinfo names, such as Ogg, FLAC,\n"
    "AIFF, Wave64 or MP3), and --rewrite\n"
    "none that the module does not open and read whole (every file it writes\n"
    "opens whole, so such a file is an original): an OUT like that most likely\n"
    "means the arguments are the wrong way round, and the refusal asks so. A\n"
    "symbolic link, a folder, a device and the system's own files are never\n"
    "OUT. FILE is opened once, and one that changes while it is read writes\n"
    "nothing. The bytes go to a new file beside OUT, placed at the end only\n"
    "where OUT's name is still free (with --force: still the file it was, and\n"
    "no FILE): OUT is whole or as it was, and a file that appeared there\n"
    "meanwhile is kept.\n"
    "\n"
    "Each FILE is a path: \"-\" is not standard input (name a file \"-\" as ./-,\n"
    "or after \"--\"). The value of --raw, --rewrite and --library is a name:\n"
    "one that is empty, \"-\" or begins with \"-\" is a usage error (./-x.wav\n"
    "names a file \"-x.wav\"), and so is each of them given twice. --raw takes\n"
    "one FILE. Given more than one FILE (and not --json), a last line on\n"
    "standard error counts the files that open (and of those, the ones cut\n"
    "short) and those refused.\n"
    "\n"
    "Memory: the module delivers the samples in one call, so the full check\n"
    "holds them all at once, as many bytes as the file holds of them: up to\n"
    "2 GiB (2147483647 bytes, the most the module delivers) and a few\n"
    "megabytes more. With --no-samples only the headers are read, in the\n"
    "same small memory whatever the size of the file.\n"
    "\n"
    "Exit status: 0 when every file opens and its samples can be read whole,\n"
    "1 when any is refused or cannot be read whole (the file ends before the\n"
    "bytes its \"data\" chunk states, or they are more than the module delivers),\n"
    "2 for a usage error, a library that cannot be loaded or a report that\n"
    "cannot be written, or an OUT that may not be written (see above) or\n"
    "cannot be. With --raw, OUT is written only for a FILE that opens (cut\n"
    "short, with what the module delivers). With --rewrite: 0 when OUT is\n"
    "written, 1 when nothing is written because FILE's samples are not integer\n"
    "PCM (or there are none) or FILE opens whole already, 2 for an OUT that may\n"
    "not be written or a rewrite that cannot be written whole.\n";

/* The end of a usage error's line, then where to read more; exit status
 * 2. */
static int TryHelp(void) {
    fprintf(stderr, "\nTry 'wavinfo --help' for more information.\n");
    return 2;
}

/* A usage error in one line: `what`, then the argument it is about. */
static int UsageError(const char* what, const ArgChar* arg) {
    fprintf(stderr, "wavinfo: %s", what);
    if (arg != NULL) {
        PrintName(stderr, arg);
    }
    return TryHelp();
}

/* A usage error about an option: its name, then `what`. */
static int OptionError(const ArgChar* option, const char* what) {
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, option);
    fprintf(stderr, "%s", what);
    return TryHelp();
}

/* Standard output flushed: `status`, or 2 with the system's words on
 * standard error when not every byte went out (a full disk, a pipe whose
 * reader has gone), since a report that was not written must not pass for
 * one that was. */
static int OutputWritten(int status) {
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout)) {
        return status;
    }
    fprintf(stderr, "wavinfo: write error: %s\n", errno != 0 ? strerror(errno) : "the output was not written whole");
    return 2;
}

static const char* Files(int count) { return count == 1 ? "file" : "files"; }

/* After several files, how many opened (and of those, how many were cut
 * short) and how many were refused, as checksum tools end. */
static void PrintCounts(int opened, int cutShort, int refused) {
    fprintf(stderr, "wavinfo: %d %s %s", opened, Files(opened), opened == 1 ? "opens" : "open");
    if (cutShort > 0) {
        fprintf(stderr, opened == 1 ? " (cut short)" : " (%d of them cut short)", cutShort);
    }
    fprintf(stderr, ", %d %s %s refused\n", refused, Files(refused), refused == 1 ? "is" : "are");
}

/* A value of an option is a name: neither empty nor "-" (standard input
 * or output, which wavinfo neither reads nor writes), nor one that begins
 * with "-", which is most likely the next option where the value was left
 * out (--rewrite --force x.wav). */
static int IsAName(const ArgChar* value) { return value[0] != 0 && value[0] != ARG('-'); }

/* The usage error for a value that is no name. */
static int NotAName(const ArgChar* option, const ArgChar* value) {
    if (value[0] == 0) {
        return OptionError(option, " needs a name, and \"\" names nothing");
    }
    if (ArgCompare(value, ARG("-")) == 0) {
        return OptionError(option,
                           " needs a name, and \"-\" would be a standard stream, which wavinfo does not use (a "
                           "file named \"-\" is ./-)");
    }
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, option);
    fprintf(stderr, " needs a name, and \"");
    PrintName(stderr, value);
    fprintf(stderr, "\" looks like an option (a file whose name begins with \"-\" is ./");
    PrintName(stderr, value);
    fprintf(stderr, ")");
    return TryHelp();
}

/* Where an option that takes a value keeps it; NULL for any other
 * argument. */
static const ArgChar** ValueOf(const ArgChar* arg, const ArgChar** library, Options* options) {
    if (ArgCompare(arg, ARG("--library")) == 0) {
        return library;
    }
    if (ArgCompare(arg, ARG("--raw")) == 0) {
        return &options->rawPath;
    }
    return ArgCompare(arg, ARG("--rewrite")) == 0 ? &options->rewritePath : NULL;
}

int WAVINFO_MAIN(int argc, ArgChar** argv) {
    SystemStart();
    const ArgChar* library = NULL;
    Options options = {0, 0, 0, 0, NULL, NULL, NULL};
    /* Options may come before or after the names; after "--" every
     * argument is a name, "-" too. The names are gathered in place at the
     * front of argv. */
    int files = 0;
    int optionsEnd = 0;
    for (int i = 1; i < argc; ++i) {
        const ArgChar* arg = argv[i];
        const ArgChar** value = NULL;
        if (optionsEnd || arg[0] != ARG('-')) {
            argv[files++] = argv[i];
        } else if (ArgCompare(arg, ARG("-")) == 0) {
            fprintf(stderr,
                    "wavinfo: \"-\" would be standard input, which wavinfo does not read: it opens each "
                    "file by its path (a file named \"-\" is ./-, or - after --)\n");
            return 2;
        } else if (ArgCompare(arg, ARG("--")) == 0) {
            optionsEnd = 1;
        } else if (ArgCompare(arg, ARG("--help")) == 0 || ArgCompare(arg, ARG("-h")) == 0) {
            fputs(kUsage, stdout);
            return OutputWritten(0);
        } else if (ArgCompare(arg, ARG("--version")) == 0) {
            printf("wavinfo %s\n", WAVINFO_VERSION);
            return OutputWritten(0);
        } else if (ArgCompare(arg, ARG("--chunks")) == 0) {
            options.chunks = 1;
        } else if (ArgCompare(arg, ARG("--json")) == 0) {
            options.json = 1;
        } else if (ArgCompare(arg, ARG("--no-samples")) == 0) {
            options.noSamples = 1;
        } else if (ArgCompare(arg, ARG("--force")) == 0) {
            options.force = 1;
        } else if ((value = ValueOf(arg, &library, &options)) != NULL) {
            /* Given twice, one of the two would be dropped unseen. */
            if (*value != NULL) {
                return OptionError(arg, " is given twice: it takes one name");
            }
            if (i + 1 == argc) {
                return UsageError("a value is missing after ", arg);
            }
            if (!IsAName(argv[i + 1])) {
                return NotAName(arg, argv[i + 1]);
            }
            *value = argv[++i];
        } else {
            return UsageError("unknown option ", arg);
        }
    }
    if (files == 0) {
        return UsageError("no file named", NULL);
    }
    if (options.noSamples && options.rawPath != NULL) {
        return UsageError("--raw needs the samples, which --no-samples does not read", NULL);
    }
    if (options.rewritePath != NULL && (options.chunks || options.json || options.noSamples || options.rawPath)) {
        return UsageError("--rewrite takes no other option but --library and --force", NULL);
    }
    if (options.rewritePath != NULL && files != 1) {
        return UsageError("--rewrite takes one FILE", NULL);
    }
    if (options.rawPath != NULL && files != 1) {
        return UsageError("--raw takes one FILE", NULL);
    }
    if (options.force && options.rawPath == NULL && options.rewritePath == NULL) {
        return UsageError("--force replaces OUT, and neither --raw nor --rewrite names one", NULL);
    }
    if (library == NULL) {
        library = kDefaultLibrary;
    }
    void* handle = LoadByName(library);
    Decoder decoder;
    if (handle == NULL) {
        PrintLoadError(library);
        return 2;
    }
    if (!Bind(handle, &decoder)) {
        return 2;
    }
    if (options.rewritePath != NULL) {
        const int status = Rewrite(&decoder, options.rewritePath, argv[0], options.force);
        return OutputWritten(status);
    }
    if (options.rawPath != NULL) {
        return OutputWritten(Raw(&decoder, options.rawPath, argv[0], &options));
    }
    int counts[REFUSED + 1] = {0, 0, 0, 0};
    for (int i = 0; i < files; ++i) {
        ++counts[ReportFile(&decoder, argv[i], &options)];
        if (OutputWritten(0) != 0) {
            return 2;
        }
    }
    if (files > 1 && !options.json) {
        PrintCounts(files - counts[REFUSED], counts[CUT_SHORT], counts[REFUSED]);
    }
    return counts[WHOLE] == files ? 0 : 1;
}
