#!/usr/bin/env bash
# One instance per session, on a session bus of the test's own: the
# application, started on a new home, reaches its first screen and owns the
# application id's name and that of the desktop's media controls (which
# answer "Stopped": nothing plays). A second launch with `--tv` hands its
# command line to the first, which says it was raised, and leaves with 0
# before starting anything of its own.
#   second_launch.sh <ombrix binary> <application id>
set -euo pipefail
binary="$1"
app_id="$2"
work="$(mktemp -d)"
pid=""
bus_pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill -TERM "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in first second; do
    [ -f "$work/$f.log" ] && { echo "  $f launch:" >&2; sed 's/^/  | /' "$work/$f.log" >&2; }
  done
  exit 1
}
# Waits (generously: a loaded machine) until `file` holds `text`.
wait_for() {
  local file="$1" text="$2"
  for _ in $(seq 1 900); do
    grep -q "$text" "$file" 2>/dev/null && return 0
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || fail "the first launch ended early"
    sleep 0.2
  done
  return 1
}

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/address" &
bus_pid=$!
wait_for "$work/address" "unix:" || fail "no session bus"
address="$(head -n1 "$work/address")"
mkdir -p "$work/home" "$work/runtime"
chmod 0700 "$work/runtime"
launch=(env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/runtime"
  DBUS_SESSION_BUS_ADDRESS="$address" QT_QPA_PLATFORM=offscreen "$binary")
ask() {
  dbus-send --bus="$address" --print-reply "$@"
}

"${launch[@]}" >"$work/first.log" 2>&1 &
pid=$!
wait_for "$work/first.log" "First screen shown" || fail "no first screen within 180 s"
names="$(ask --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListNames)"
grep -q "\"$app_id\"" <<<"$names" || fail "the name $app_id is not owned"
grep -q "\"org.mpris.MediaPlayer2.$app_id\"" <<<"$names" || fail "no media controls on the bus"
ask --dest="org.mpris.MediaPlayer2.$app_id" /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
  string:PlaybackStatus | grep -q '"Stopped"' || fail "the media controls do not answer"

status=0
timeout 120 "${launch[@]}" --tv >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second launch left with $status"
! grep -q "Ombrix starting" "$work/second.log" || fail "the second launch started"
wait_for "$work/first.log" "Raised by another launch" || fail "the first was not raised"
grep -q "TV layout is chosen at start" "$work/first.log" || fail "the first did not read --tv"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "SIGTERM ended the first with $status"
echo "1 passed, 0 failed"
