#!/bin/sh
# Installs those of the Debian or Ubuntu packages named that are missing,
# with apt-get as root or through sudo. A package of another architecture
# (wine32:i386) adds that architecture first.
#   sh scripts/install-packages.sh PACKAGE...
set -eu
missing=""
for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo
case $missing in *:i386*) $as_root dpkg --add-architecture i386 ;; esac
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq $missing
