#!/usr/bin/env bash
# The AppImage's start program over a small AppDir: it unpacks the image once
# per build under "$XDG_CACHE_HOME/ombrix/appimage", keeps modes, links and
# contents, hands AppRun its arguments, APPIMAGE and APPDIR, reuses the
# folder on the next start, and removes the folder of another build once no
# run holds it. `--appimage-extract` unpacks into ./squashfs-root.
#   appimage_runtime.sh <start program>
set -euo pipefail
runtime="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v mksquashfs >/dev/null || fail "mksquashfs was not found: run scripts/setup"

# Makes an AppImage whose AppRun reports what it got, and a payload file.
make_image() { # <output> <payload text> <build time>
  local dir="$work/appdir"
  rm -rf "$dir"
  mkdir -p "$dir/usr/bin" "$dir/usr/lib"
  cat >"$dir/AppRun" <<'RUN'
#!/bin/sh
printf '%s\n' "APPDIR=$APPDIR" "APPIMAGE=$APPIMAGE"
for a in "$@"; do printf 'arg=%s\n' "$a"; done
cat "$APPDIR/usr/lib/payload"
RUN
  chmod 0755 "$dir/AppRun"
  printf '%s\n' "$2" >"$dir/usr/lib/payload"
  head -c 3000000 /dev/urandom >"$dir/usr/lib/big"
  ln -s ../lib/payload "$dir/usr/bin/link"
  mksquashfs "$dir" "$work/image" -root-owned -noappend -no-progress -quiet -comp zstd -mkfs-time "$3"
  cat "$runtime" "$work/image" >"$1"
  chmod 0755 "$1"
  cp "$dir/usr/lib/big" "$work/big.$2"
}

make_image "$work/first.AppImage" first 1000000
export XDG_CACHE_HOME="$work/cache"
out="$("$work/first.AppImage" one "two words")"
base="$work/cache/ombrix/appimage"
[ "$(find "$base" -mindepth 1 -maxdepth 1 | wc -l)" -eq 1 ] || fail "not one folder: $(ls "$base")"
appdir="$(find "$base" -mindepth 1 -maxdepth 1)"
expected="APPDIR=$appdir
APPIMAGE=$work/first.AppImage
arg=one
arg=two words
first"
[ "$out" = "$expected" ] || fail "AppRun got: $out"
cmp -s "$appdir/usr/lib/big" "$work/big.first" || fail "the unpacked file differs"
[ "$(readlink "$appdir/usr/bin/link")" = "../lib/payload" ] || fail "the link was not kept"
[ -x "$appdir/AppRun" ] || fail "AppRun lost its mode"

# The next start finds the folder as it is.
touch "$appdir/marker"
"$work/first.AppImage" >/dev/null
[ -e "$appdir/marker" ] || fail "the second start unpacked again"

# Another build: its own folder, and the first build's goes (nobody holds it).
make_image "$work/second.AppImage" second 2000000
[ "$("$work/second.AppImage" | tail -n 1)" = "second" ] || fail "the second build ran the first"
[ ! -e "$appdir" ] || fail "the first build's folder stayed"
[ "$(find "$base" -mindepth 1 -maxdepth 1 | wc -l)" -eq 1 ] || fail "folders left: $(ls "$base")"

# A running first build keeps its folder while another build starts.
"$work/first.AppImage" >/dev/null
first_dir="$(find "$base" -mindepth 1 -maxdepth 1 -newer "$work/second.AppImage" | head -n 1)"
exec 9<"$first_dir/.lock"
flock -s 9
"$work/second.AppImage" >/dev/null
[ -d "$first_dir" ] || fail "a held folder was removed"
exec 9<&-

mkdir "$work/extract" && cd "$work/extract"
"$work/second.AppImage" --appimage-extract >/dev/null
cmp -s squashfs-root/usr/lib/big "$work/big.second" || fail "--appimage-extract differs"
echo "1 passed, 0 failed"
