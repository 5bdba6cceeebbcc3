#!/usr/bin/env bash
# One full benchmark run, every row of the page: the decoders, the game and the
# mixer (quorvel_bench), the still menu's share of a core, and the start-up
# against a bare window natively and under Wine.
#
#   bench/full_run.sh [BENCH_BUILD [WINDOWS_GAME [WINDOWS_BARE]]]
#
# BENCH_BUILD is a native Release build with QUORVEL_BENCH (default build);
# the Windows pair defaults to build-win/src/quorvel.exe and
# build-win/bench/bare_wgl.exe (a cross build with QUORVEL_BENCH makes the latter).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-build}
windows_game=${2:-build-win/src/quorvel.exe}
windows_bare=${3:-build-win/bench/bare_wgl.exe}
echo "full run at $(git -C "$here" rev-parse --short HEAD), $(date -u '+%Y-%m-%d %H:%M') UTC, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/quorvel_bench"
echo
python3 "$here/still_screen.py" "$build/src/quorvel"
echo
python3 "$here/start_up.py" "$build/src/quorvel" "$build/bench/bare_glx"
echo
python3 "$here/start_up.py" --wine "$windows_game" "$windows_bare"
