#!/usr/bin/env bash
# Installs the build into a new prefix and starts the installed application
# from outside the build folder, on a new home with nothing else in its
# environment: it reaches its first screen, keeps its files in the home's XDG
# folders ("~/.cache/ombrix", never "~/.cache/ombrix/ombrix") and leaves with
# 0 on SIGTERM. The installed desktop entry, metainfo and icons carry the
# application id.
#   start_installed.sh <build folder> <application id>
set -euo pipefail
build="$1"
app_id="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/log" ] && sed 's/^/  | /' "$work/log" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
share="$work/prefix/share"
for f in bin/ombrix share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg share/icons/hicolor/256x256/apps/$app_id.png; do
  [ -s "$work/prefix/$f" ] || fail "not installed: $f"
done
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the entry names another icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
  "$share/metainfo/$app_id.metainfo.xml" || fail "the metainfo names another entry"
file "$share/icons/hicolor/256x256/apps/$app_id.png" | grep -q "PNG image data, 256 x 256" ||
  fail "the raster icon is not 256 px"
grep -q "<svg" "$share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

mkdir -p "$work/home" "$work/elsewhere" "$work/runtime"
chmod 0700 "$work/runtime"
cd "$work/elsewhere"
env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen "$work/prefix/bin/ombrix" >"$work/log" 2>&1 &
pid=$!
# A loaded machine takes long to start; the deadline is generous.
for _ in $(seq 1 900); do
  grep -q "First screen shown" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || fail "the application ended before its first screen"
  sleep 0.2
done
grep -q "First screen shown" "$work/log" || fail "no first screen within 180 s"

[ -d "$work/home/.local/share/ombrix" ] || fail "no data folder in ~/.local/share/ombrix"
[ -d "$work/home/.cache/ombrix" ] || fail "no cache folder in ~/.cache/ombrix"
[ ! -e "$work/home/.cache/ombrix/ombrix" ] || fail "a second cache folder: ~/.cache/ombrix/ombrix"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "SIGTERM ended it with $status"
echo "1 passed, 0 failed"
