#!/bin/sh
# Builds the SQL-mode session benchmark (Release, tests' support included: it starts its
# PostgreSQL cluster as the tests do) and runs it on the data server's "huge" sample, which is
# generated once and kept beside the build. The real main window (offscreen) logs in with its
# profile on the master database, downloads the sales data set and runs "Prodotti per linea" in
# SQL mode, beside PostgreSQL's own time for the same statements and the socket path's run.
# Extra arguments go to the benchmark (--repeat N, --steps accesso,scarico,elaborazione,socket,
# --size large to try it on less):
#
#   bench/sql/run_sessione.sh
#   BUILD=/tmp/b bench/sql/run_sessione.sh --steps accesso,elaborazione --repeat 3
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-sql-sess}
size=huge
prev=""
for a in "$@"; do
  if [ "$prev" = "--size" ]; then size=$a; fi
  prev=$a
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYX_TESTS=ON >/dev/null
cmake --build "$build" --target bench_sql_sessione >/dev/null
exec "$build/bench/sql/bench_sql_sessione" --server "$build/server-$size.db" --size "$size" "$@"
