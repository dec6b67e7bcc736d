#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs those of the Debian or Ubuntu packages named that are missing,
# with apt-get as root or through sudo. A package of another architecture
# (wine32:i386, zlib1g-dev:arm64) adds that architecture first. The packages
# come from the project's one list, scripts/packages.txt, by group or by
# name:
#   sh scripts/install-packages.sh --group GROUP...   every package of the groups
#   sh scripts/install-packages.sh PACKAGE...         these (each must be in the list)
#   sh scripts/install-packages.sh --check GROUP...   installs nothing: names each
#       package of the groups whose command is not there, with the command
#       that installs them, and exits 1 if there is any (what only a
#       configure finds, a library, it leaves to the configure)
set -eu
list="$(dirname "$0")/packages.txt"

# The list's lines of the groups named: "PACKAGE PROBE".
of_groups() {
    awk -v wanted=" $* " '!/^#/ && NF >= 3 {
        n = split($2, groups, ",")
        for (i = 1; i <= n; i++) if (index(wanted, " " groups[i] " ")) { print $1, $3; break }
    }' "$list"
}

there() {  # PROBE
    case $1 in
    program:*)
        for name in $(echo "${1#program:}" | tr '|' ' '); do command -v "$name" >/dev/null && return 0; done
        return 1 ;;
    *) return 0 ;;
    esac
}

case ${1:-} in
--group)
    shift
    set -- $(of_groups "$@" | cut -d' ' -f1) ;;
--check)
    shift
    missing=$(of_groups "$@" | while read -r package probe; do there "$probe" || printf '%s ' "$package"; done)
    [ -n "$missing" ] || exit 0
    echo "missing: $missing" >&2
    echo "install them with: sudo apt-get install $missing" >&2
    echo "(or sh scripts/install-packages.sh $missing)" >&2
    exit 1 ;;
*)
    for package in "$@"; do
        awk -v p="$package" '$1 == p { found = 1 } END { exit !found }' "$list" ||
            { echo "$package is not in $list" >&2; exit 1; }
    done ;;
esac

missing=""
for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo
for architecture in $(printf '%s\n' $missing | sed -n 's/^[^:]*://p' | sort -u); do
    $as_root dpkg --add-architecture "$architecture"
done
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq $missing
