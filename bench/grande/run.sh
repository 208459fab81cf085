#!/bin/sh
# Builds the big-system benchmark (Release) and runs it on the data server's "huge" sample, which
# is generated once and kept beside the build (about 0.9 GB; a few minutes the first time). Extra
# arguments go to the benchmark (--repeat N, --steps LIST, --size large to try it on less).
#
#   bench/grande/run.sh
#   BUILD=/tmp/b bench/grande/run.sh --steps accesso --repeat 5
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-grande}
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (package sqlite3)" >&2; exit 1; }
size=huge
prev=""
for a in "$@"; do
  if [ "$prev" = "--size" ]; then size=$a; fi
  prev=$a
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_grande >/dev/null
exec "$build/bench/grande/bench_grande" --server "$build/server-$size.db" "$@"
