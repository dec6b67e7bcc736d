#!/bin/sh
# Starts or stops the Wine prefix that one test run uses.
#   wine-prefix.sh start DIR   a fresh prefix in DIR, with its server kept up
#                              for the whole run so each test starts quickly
#   wine-prefix.sh stop DIR    the server ended and the prefix removed
set -eu
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
case $action in
start)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver --persistent=300 >/dev/null 2>&1 &
    ;;
stop)
    wineserver --kill >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    ;;
esac
