#!/usr/bin/env bash
# The program on a real X server with a real window manager (Xvfb, openbox):
# the compound categories dialog opened from the reports window, the name
# dialog opened from it and the message box of the name dialog each belong to
# the window that opened them. The window manager keeps that window directly
# below and the others where they were, and gives it the focus back when the
# dialog closes. Skipped (77) where the X tools are missing.
set -uo pipefail
bin_dir=$1
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "stacking (bottom first):"; stacking_names | sed 's/^/  /'; exit 1; }

# A display of our own, whichever number is free.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The program keeps its diary beside itself: it runs from a folder of its own.
ln "$bin_dir/zorvan" "$work/zorvan" 2>/dev/null || cp "$bin_dir/zorvan" "$work/zorvan"
# On a real X server, libxkbcommon-x11 copies the keymap's names with
# strndup() from counted, unterminated buffers: within bounds, but what
# AddressSanitizer's strict string checks report. Our code keeps them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}strict_string_checks=0"
export QT_QPA_PLATFORM=xcb HOME="$work" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
"$work/zorvan" >"$work/zorvan.log" 2>&1 &
pids+=($!)

# The id of the window whose title is $1 (a regular expression), once it is
# there. A sanitized build on a busy machine may take many seconds to start.
wait_window() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
}
active() { xdotool getactivewindow 2>/dev/null; }
wait_active() {
    for _ in $(seq 200); do [ "$(active)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
# The managed windows from the bottom up, as decimal ids.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
        while read -r w; do [ -n "$w" ] && printf '%d\n' "$w"; done
}
stacking_names() {
    stacking | while read -r w; do echo "$w $(xdotool getwindowname "$w")"; done
}
transient_for() { printf '%d\n' "$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# //p')"; }
# The last windows of the stacking order, bottom first, are exactly "$@".
expect_top() {
    local got
    got=$(stacking | tail -n $#)
    [ "$got" = "$(printf '%s\n' "$@")" ] || fail "expected on top: $*"
}

main=$(wait_window "Zorvan Calculator v1.1")
[ -n "$main" ] || fail "the main window did not appear"
wait_active "$main" || fail "the main window did not get the focus"
# "Reports...", at (162, 478) of the client area under the menu bar.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 200 $((HEIGHT - 507 + 490)) click 1
reports=$(wait_window "^Reports$")
[ -n "$reports" ] || fail "the reports window did not appear"
wait_active "$reports" || fail "the reports window did not get the focus"
# Beside the main window, partly over it.
xdotool windowmove "$reports" 400 150
sleep 0.5
expect_top "$main" "$reports"

# "Compound categories..." at (8, 502).
xdotool mousemove --window "$reports" 70 514 click 1
comb=$(wait_window "^Compound categories$")
[ -n "$comb" ] || fail "the compound categories dialog did not appear"
wait_active "$comb" || fail "the compound categories dialog did not get the focus"
[ "$(transient_for "$comb")" = "$reports" ] || fail "the dialog does not belong to the reports window"
expect_top "$main" "$reports" "$comb"

# "New" opens the name dialog; Enter on the empty name brings its message.
eval "$(xdotool getwindowgeometry --shell "$comb")"
xdotool mousemove --window "$comb" 20 $((HEIGHT - 20)) click 1
name=$(wait_window "^Compound category$")
[ -n "$name" ] || fail "the name dialog did not appear"
wait_active "$name" || fail "the name dialog did not get the focus"
[ "$(transient_for "$name")" = "$comb" ] || fail "the name dialog does not belong to its opener"
expect_top "$main" "$reports" "$comb" "$name"
xdotool key Return
box=""
for _ in $(seq 200); do
    box=$(active)
    [ -n "$box" ] && [ "$box" != "$name" ] && break
    sleep 0.1
done
[ "$box" != "$name" ] || fail "no message box"
[ "$(transient_for "$box")" = "$name" ] || fail "the message box does not belong to the name dialog"
expect_top "$main" "$reports" "$comb" "$name" "$box"

# Each closes in turn, and the focus goes back to the window below it.
xdotool key Escape
wait_active "$name" || fail "the focus did not go back to the name dialog"
xdotool key Escape
wait_active "$comb" || fail "the focus did not go back to the compound categories dialog"
xdotool key Escape
wait_active "$reports" || fail "the focus did not go back to the reports window"
expect_top "$main" "$reports"
echo "The dialogs belong to the windows that opened them."
