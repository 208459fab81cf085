#!/bin/sh
# Builds the SQL writers' benchmark (Release, tests' support included: it starts its PostgreSQL
# cluster as the tests do) and runs it. Arguments go to the benchmark:
#
#   bench/sql/run.sh                          # the large sample, five runs of each writer
#   bench/sql/run.sh --size huge --skip-replica
#   bench/sql/run.sh --odbc-extra "BatchSize=1000;"
#   BUILD=/tmp/b bench/sql/run.sh --size medium
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-sql-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYX_TESTS=ON >/dev/null
cmake --build "$build" --target bench_sql >/dev/null
exec "$build/bench/sql/bench_sql" "$@"
