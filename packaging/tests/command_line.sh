#!/usr/bin/env bash
# The command line answers with no display at all (no DISPLAY, no
# WAYLAND_DISPLAY, no QT_QPA_PLATFORM): `--help` lists the options and leaves
# with 0, `--version` names the release the metainfo holds (version and build
# number), and neither creates a file in the home folder.
#   command_line.sh <ombrix binary> <metainfo file>
set -euo pipefail
binary="$1"
metainfo="$2"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR HOME="$home" \
    XDG_CACHE_HOME= XDG_CONFIG_HOME= XDG_DATA_HOME= "$binary" "$@"
}

help="$(run --help)" || fail "--help exited with $?"
for option in --help --version --tv --local-recorder; do
  grep -q -- "$option" <<<"$help" || fail "--help does not list $option: $help"
done
grep -qF "Usage: $binary" <<<"$help" || fail "--help does not name the program: $help"
[ "$(run -h)" = "$help" ] || fail "-h differs from --help"

version="$(run --version)" || fail "--version exited with $?"
release="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"
[ -n "$release" ] || fail "no release in $metainfo"
expected="Ombrix ${release%%+*} (build ${release#*+})"
[ "$version" = "$expected" ] || fail "--version gave '$version', the metainfo '$expected'"

# Options of others (Qt's, a launcher's) do not stop the answer.
[ "$(run --version -platform xcb --unknown)" = "$expected" ] || fail "--version with other options"
[ -z "$(ls -A "$home")" ] || fail "the home folder got files: $(ls -A "$home")"
echo "1 passed, 0 failed"
