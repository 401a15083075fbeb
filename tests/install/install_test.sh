#!/usr/bin/env bash
# Installs into a temporary prefix and starts the installed programs from a
# read-only folder: they must find their help and keep the diary in the
# user's data folder, never in the installed folders.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    chmod -R u+w "$tmp" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
# What a Debian user looks for besides the programs.
for f in share/man/man1/zorvan.1.gz share/man/man1/zorvan-cli.1.gz share/doc/zorvan/copyright \
         share/metainfo/io.github.zorvan.calculator.metainfo.xml share/applications/zorvan.desktop \
         share/bash-completion/completions/zorvan-cli share/zsh/vendor-completions/_zorvan-cli \
         share/fish/vendor_completions.d/zorvan-cli.fish; do
    test -s "$tmp/prefix/$f" || { echo "not installed: $f"; exit 1; }
done
"$tmp/prefix/bin/zorvan-cli" --version | grep -qx 'zorvan-cli [0-9.]*'
# zorvan-cli hands its chart command to the painter in libexec/zorvan.
mkdir "$tmp/chart"
printf 'date,start,end,category,comment\n2006-01-09,08:00,12:30,Work,\n' >"$tmp/chart/history.csv"
"$tmp/prefix/bin/zorvan-cli" import --data "$tmp/chart/base.dat" --from csv \
    "$tmp/chart/history.csv" >/dev/null
"$tmp/prefix/bin/zorvan-cli" calculate --data "$tmp/chart/base.dat" >/dev/null
if ! QT_QPA_PLATFORM=offscreen "$tmp/prefix/bin/zorvan-cli" chart --data "$tmp/chart/base.dat" \
        9.1.06 --rows Work --png "$tmp/chart/week.png" 2>"$tmp/chart/err" ||
    [ "$(head -c 8 "$tmp/chart/week.png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    echo "the installed zorvan-cli drew no chart:"
    cat "$tmp/chart/err"
    exit 1
fi
chmod -R a-w "$tmp/prefix"
mkdir -p "$tmp/home" "$tmp/readonly"
chmod 555 "$tmp/readonly"
cd "$tmp/readonly"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" QT_QPA_PLATFORM=offscreen
data="$XDG_DATA_HOME/zorvan"

paths=$("$tmp/prefix/bin/zorvan-cli" paths)
echo "$paths"
grep -qxF "diary: $data/base.dat" <<<"$paths"
grep -qxF "help: $tmp/prefix/share/zorvan/zorvan.hlp" <<<"$paths"

"$tmp/prefix/bin/zorvan" &
pid=$!
for _ in $(seq 100); do
    [ -e "$data/base.window-lock" ] && break
    sleep 0.1
done
test -e "$data/base.window-lock"
# The end of a session: the program closes its window, and saves when
# something changed.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
# Nothing changed: no diary is written, and the window's lock is gone.
test -d "$data"
test ! -e "$data/base.dat"
test ! -e "$data/base.window-lock"
if find "$tmp/prefix" -name 'base*' | grep -q .; then
    echo "the installed program wrote into its prefix"
    exit 1
fi
echo "1 passed, 0 failed"
