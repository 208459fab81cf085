#!/bin/sh
# Builds the big-system benchmark (Release) and runs it on the data server's "huge" sample, which
# is generated once and kept beside the build (about 0.9 GB; a few minutes the first time). Extra
# arguments go to the benchmark (--repeat N, --steps LIST, --size large to try it on less,
# --scale 2 for twice the size: 999,999 products, four million rows, kept apart as
# server-huge2.db, about 1.4 GB).
#
# KYX_SONDA, when set, is the event-loop probe library (the shared tools' probe.so, built as its
# README says): it is preloaded, its log written to BUILD/probe-grande.txt, and every step prints
# its longest held gap beside its longest gap.
#
#   bench/grande/run.sh
#   BUILD=/tmp/b bench/grande/run.sh --steps accesso --repeat 5
#   KYX_SONDA=$PWD/build/probe.so bench/grande/run.sh --scale 2 --steps codici,elaborazione,storico,ordina
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-grande}
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (package sqlite3)" >&2; exit 1; }
size=huge
scale=1
prev=""
for a in "$@"; do
  if [ "$prev" = "--size" ]; then size=$a; fi
  if [ "$prev" = "--scale" ]; then scale=$a; fi
  prev=$a
done
# A sample at another scale is a file of its own: server-huge.db, server-huge2.db.
suffix=""
if [ "$scale" != 1 ]; then suffix=$scale; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_grande >/dev/null
if [ -n "${KYX_SONDA:-}" ]; then
  [ -f "$KYX_SONDA" ] || { echo "no probe library at $KYX_SONDA" >&2; exit 1; }
  exec env LD_PRELOAD="$KYX_SONDA" PROBE_LOG="$build/probe-grande.txt" \
    "$build/bench/grande/bench_grande" --server "$build/server-$size$suffix.db" "$@"
fi
exec "$build/bench/grande/bench_grande" --server "$build/server-$size$suffix.db" "$@"
