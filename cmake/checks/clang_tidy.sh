#!/usr/bin/env bash
# clang-tidy in front of a GCC command line: drops the GCC-only flags clang's
# driver does not know (-fcoroutines; clang enables coroutines with C++20).
tidy="$1"
shift
args=()
for a in "$@"; do
  case "$a" in
    -fcoroutines) ;;
    *) args+=("$a") ;;
  esac
done
exec "$tidy" "${args[@]}"
