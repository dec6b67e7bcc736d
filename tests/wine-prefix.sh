#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the Wine prefix that one test run uses, and runs programs
# in it.
#   wine-prefix.sh start DIR WINE   a fresh prefix in DIR made by the loader
#                                   WINE (wine: 32-bit, wine64: 64-bit), its
#                                   server kept up for the whole run so each
#                                   test starts quickly
#   wine-prefix.sh run DIR WINE PROGRAM [ARGUMENTS...]
#                                   PROGRAM run by WINE in the prefix DIR,
#                                   Wine's own messages silenced (its output
#                                   and errors as one stream); before the
#                                   run's prefix is up (CTest lists each
#                                   suite's cases before any test starts),
#                                   in a prefix DIR.list kept for listing
#   wine-prefix.sh stop DIR         the servers ended and both prefixes removed
set -eu
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all

# A fresh prefix in $WINEPREFIX, made by the loader $1.
make_prefix() {
    case $1 in *64) export WINEARCH=win64 ;; esac
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server first: started by the first client instead (wineboot), it
    # would end a moment after that client, and a later test could reach it
    # as it goes ("recvmsg: Connection reset by peer"). wineserver returns
    # once it is listening.
    wineserver --persistent=300 >/dev/null 2>&1
    "$1" wineboot --init >/dev/null 2>&1
}

case $action in
start)
    make_prefix "${3:-wine}"
    ;;
run)
    loader=$3
    shift 3
    if [ -d "$WINEPREFIX" ]; then
        # Now and then, with many programs starting at once, Wine's loader
        # ends before the program has run at all: nonzero, and not a byte
        # written. Every program here writes before it can fail (a suite
        # names its filter first, wavinfo its file), so such an end is the
        # loader's, and the program is run once more, said on stderr.
        out="$WINEPREFIX/run-$$.out"
        for attempt in 1 2; do
            status=0
            "$loader" "$@" >"$out" 2>&1 || status=$?
            if [ "$status" = 0 ] || [ -s "$out" ] || [ "$attempt" = 2 ]; then
                break
            fi
            echo "wine-prefix.sh: $loader ended (exit $status) before $1 wrote anything; once more" >&2
        done
        cat "$out"
        rm -f "$out"
        exit $status
    fi
    # Listing: the prefix is made once and kept until stop, its server
    # ended after each program so that nothing lingers past the listing.
    export WINEPREFIX="$WINEPREFIX.list"
    if [ ! -d "$WINEPREFIX" ]; then
        make_prefix "$loader"
    fi
    status=0
    "$loader" "$@" || status=$?
    wineserver --kill >/dev/null 2>&1 || true
    exit $status
    ;;
stop)
    for prefix in "$WINEPREFIX" "$WINEPREFIX.list"; do
        WINEPREFIX=$prefix wineserver --kill >/dev/null 2>&1 || true
        rm -rf "$prefix"
    done
    ;;
esac
