#!/usr/bin/env bash
# `tessaly --help` and `tessaly --version` print and exit 0 with no display
# at all (no X, no Wayland, no platform chosen): the toolkit never starts.
# Usage: tests/e2e/window_options.sh TESSALY VERSION
set -uo pipefail
program=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out=$(run --version 2>&1); status=$?
[[ $status == 0 ]] || fail "--version exited $status: $out"
[[ $out == "Tessaly $version" ]] || fail "--version printed: $out"

out=$(run --help 2>&1); status=$?
[[ $status == 0 ]] || fail "--help exited $status: $out"
[[ $out == "Usage: tessaly [PATH]"* ]] || fail "--help printed: $out"
[[ $out == *"--version"* ]] || fail "--help does not name --version: $out"
echo "ok"
