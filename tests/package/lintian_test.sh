#!/usr/bin/env bash
# Lintian on the Debian packages in a folder (scripts/package makes them in
# build-package/). Fails on any error or warning, pedantic ones included, and
# on any hardening tag; exits 77, a skip, when there is no package or no
# lintian.
#   tests/package/lintian_test.sh FOLDER
set -euo pipefail
shopt -s nullglob
debs=("$1"/zorvan_*.deb "$1"/zorvan-dbgsym_*.deb)
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed"
    exit 77
fi
if [ ${#debs[@]} -eq 0 ]; then
    echo "no package in $1 (scripts/package makes one)"
    exit 77
fi
echo "lintian --pedantic --display-info ${debs[*]}"
report="$(lintian --pedantic --display-info --fail-on none "${debs[@]}")"
[ -z "$report" ] || echo "$report"
if grep -qE '^[EWP]: |hardening' <<<"$report"; then
    echo "lintian does not accept the package"
    exit 1
fi
echo "lintian accepts ${debs[*]}"
