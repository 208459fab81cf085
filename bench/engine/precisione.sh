#!/bin/sh
# The engine's local elaboration with the profile's "Precisione 15" on (doubles) and off (exact
# decimals of 17 digits, 3 after the point, in the data set, DATI and DATI2): the same fact rows
# prepared once for each, then `bench_engine ours` run alternately on the two, 5 rounds (or
# KYX_BENCH_ROUNDS); prints the medians (min..max) of the cold run (the columnar copy built from
# KYX_2.MDB, then the run) and the warm run, the peak memory, and the machine's load.
#
#   bench/engine/precisione.sh            1,000,000 fact rows
#   bench/engine/precisione.sh 200000     another row count
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-bench"
rows="${1:-1000000}"
rounds="${KYX_BENCH_ROUNDS:-5}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_engine >/dev/null
bin="$build/bench/engine/bench_engine"
data="$build/engine-precisione/p$rows"
for p in S N; do
  folder="$data/$p"
  [ -f "$folder/Dati/KYX_2.MDB" ] || { rm -rf "$folder"; KYX_BENCH_PRECISIONE15=$p "$bin" prepare "$folder" "$rows" >/dev/null; }
  : >"$folder/figures.txt"
done
i=1
while [ "$i" -le "$rounds" ]; do
  for p in S N; do
    KYX_BENCH_PRECISIONE15=$p taskset -c 0 "$bin" ours "$data/$p" >>"$data/$p/figures.txt"
  done
  i=$((i + 1))
done
echo "$(printf "%'d" "$rows" 2>/dev/null || echo "$rows") fact rows, $rounds rounds, alternated; load $(cut -d' ' -f1-3 /proc/loadavg)"
for p in S N; do
  /usr/bin/python3 - "$data/$p/figures.txt" "$p" <<'PY'
import statistics, sys
figures = {}
for line in open(sys.argv[1]):
    key, value = line.split()
    figures.setdefault(key, []).append(float(value))
def show(key, unit, scale=1.0):
    v = [x * scale for x in figures.get(key, [])]
    return f"{key} {statistics.median(v):.3f}{unit} ({min(v):.3f}..{max(v):.3f})" if v else f"{key} -"
name = {"S": "Precisione 15 on (doubles) ", "N": "Precisione 15 off (decimals)"}[sys.argv[2]]
print(f"  {name}  {show('ours_cold', ' s')}  {show('ours_warm', ' s')}  {show('peak_kb', ' MB', 1 / 1024)}")
PY
done
