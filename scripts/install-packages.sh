#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs those of the Debian or Ubuntu packages named that are missing,
# with apt-get as root or through sudo. A package of another architecture
# (wine32:i386, zlib1g-dev:arm64) adds that architecture first. One that
# apt-get cannot install beside the machine's own is unpacked instead (see
# unpack below). The packages
# come from the project's one list, scripts/packages.txt, by group or by
# name:
#   sh scripts/install-packages.sh --group GROUP...   every package of the groups
#   sh scripts/install-packages.sh PACKAGE...         these (each must be in the list)
#   sh scripts/install-packages.sh --check GROUP...   installs nothing: names each
#       package of the groups that is missing, with the command that
#       installs them, and exits 1 if there is any: a package whose PROBE
#       is a command when no such command is on PATH, any other (a library,
#       such as zlib1g-dev:i386, that only a configure finds) when dpkg has
#       not installed it (nor is it unpacked, below)
set -eu
list="$(dirname "$0")/packages.txt"

# The list's lines of the groups named: "PACKAGE PROBE".
of_groups() {
    awk -v wanted=" $* " '!/^#/ && NF >= 3 {
        n = split($2, groups, ",")
        for (i = 1; i <= n; i++) if (index(wanted, " " groups[i] " ")) { print $1, $3; break }
    }' "$list"
}

# A library of another architecture is Multi-Arch: same, installable only
# at the version the machine's own architecture has; where the archive's
# updates carry that version for one and not the other (Debian 12's
# security updates carry only some of its architectures, and a library of
# another cannot follow the host's update), apt-get refuses it. Such a
# package is unpacked by itself, outside dpkg's records, into $roots/ARCH,
# which the test command gives that architecture's preset as a root
# (WAVDECODER_S390X_ROOT): a cross build takes only its headers and static
# library from it.
roots=/opt/wavdecoder-roots
unpacked() {  # PACKAGE:ARCH
    [ -e "$roots/${1#*:}/.unpacked/${1%%:*}" ]
}
installed() {  # PACKAGE
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed" || unpacked "$1"
}

there() {  # PACKAGE PROBE
    case $2 in
    program:*)
        for name in $(echo "${2#program:}" | tr '|' ' '); do command -v "$name" >/dev/null && return 0; done
        return 1 ;;
    *) installed "$1" ;;
    esac
}

case ${1:-} in
--group)
    shift
    set -- $(of_groups "$@" | cut -d' ' -f1) ;;
--check)
    shift
    missing=$(of_groups "$@" | while read -r package probe; do there "$package" "$probe" || printf '%s ' "$package"; done)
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

unpack() {  # PACKAGE:ARCH, where unpacked() finds it
    download=$(mktemp -d)
    chmod 777 "$download"  # apt-get downloads as its own user
    (cd "$download" && $as_root apt-get download -qq "$1")
    $as_root mkdir -p "$roots/${1#*:}/.unpacked"
    $as_root dpkg-deb -x "$download"/*.deb "$roots/${1#*:}"
    $as_root touch "$roots/${1#*:}/.unpacked/${1%%:*}"
    $as_root rm -rf "$download"
}

missing=""
for package in "$@"; do
    installed "$package" || missing="$missing $package"
done
[ -n "$missing" ] || exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo
for architecture in $(printf '%s\n' $missing | sed -n 's/^[^:]*://p' | sort -u); do
    $as_root dpkg --add-architecture "$architecture"
done
$as_root apt-get update -qq
# The machine's own packages first; each of another architecture joins
# them where apt-get could install it together with them.
install=$(printf '%s\n' $missing | grep -v : || true)
for package in $(printf '%s\n' $missing | grep : || true); do
    if $as_root apt-get install -s -qq $install "$package" >/dev/null 2>&1; then
        install="$install $package"
    else
        echo "$package cannot be installed beside this machine's own; unpacking it into $roots/${package#*:}"
        unpack "$package"
    fi
done
[ -z "$install" ] || DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq $install
