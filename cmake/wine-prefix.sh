#!/bin/sh
# Starts or stops the Wine prefix that one test run uses.
#   wine-prefix.sh start DIR WINE   a fresh prefix in DIR made by the loader
#                                   WINE (wine: 32-bit, wine64: 64-bit), its
#                                   server kept up for the whole run so each
#                                   test starts quickly
#   wine-prefix.sh stop DIR         the server ended and the prefix removed
set -eu
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
case $action in
start)
    loader=${3:-wine}
    case $loader in *64) export WINEARCH=win64 ;; esac
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server first: started by the first client instead (wineboot), it
    # would end a moment after that client, and a later test could reach it
    # as it goes ("recvmsg: Connection reset by peer"). wineserver returns
    # once it is listening.
    wineserver --persistent=300 >/dev/null 2>&1
    "$loader" wineboot --init >/dev/null 2>&1
    ;;
stop)
    wineserver --kill >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    ;;
esac
