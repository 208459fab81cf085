#!/bin/sh
# The engine's local elaboration with the profile's "Precisione 15" on (doubles) and off (exact
# decimals of 17 digits, 3 after the point, in the data set, DATI and DATI2), beside the same
# runs of an earlier commit built from this repository: the same fact rows prepared once for each
# precision, then `bench_engine ours` (a cold run, which builds the columnar copy of the data set
# from KYX_2.MDB, then a warm run on the copy, in one process keeping to one processor) run in
# turn for every precision and commit, 5 rounds (or KYX_BENCH_ROUNDS). Every run's result is
# compared cell for cell with the first one's before any figure is printed. Prints per row count
# the medians (min..max) of the cold run, the warm run and the process's peak memory (maximum
# resident set, /usr/bin/time -v), the ratios of "N" to "S" against their targets (time within
# 1.2 times, memory within 1.3 times), and the machine's load before and after.
#
#   bench/engine/precisione.sh                     1,000,000 and 10,000,000 fact rows
#   bench/engine/precisione.sh 200000              other row counts (several allowed)
#   KYX_BENCH_BEFORE=abc1234 bench/engine/precisione.sh   another commit beside (default e7b9860,
#            the commit before exact columns kept their copy; "none" for this tree alone)
#   KYX_BENCH_BEFORE_BUILD=DIR bench/engine/precisione.sh  the earlier commit's bench_engine taken
#            from DIR/bench/engine/bench_engine, a Release build of it made elsewhere
#
# Without KYX_BENCH_BEFORE_BUILD the earlier commit's tree is taken with `git archive` into
# build-bench/before-COMMIT (no worktree is registered) and built there, and kept for the next
# run; the data sets are kept under build-bench/engine-precisione and reused. Delete build-bench
# to start again from nothing.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-bench"
rounds="${KYX_BENCH_ROUNDS:-5}"
before="${KYX_BENCH_BEFORE:-e7b9860}"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (package time)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (package sqlite3)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_engine >/dev/null
now="$build/bench/engine/bench_engine"
sides="now"
if [ -n "${KYX_BENCH_BEFORE_BUILD:-}" ]; then
  then_bin="$KYX_BENCH_BEFORE_BUILD/bench/engine/bench_engine"
  [ -x "$then_bin" ] || { echo "no bench_engine under $KYX_BENCH_BEFORE_BUILD/bench/engine" >&2; exit 1; }
  sides="before now"
elif [ "$before" != none ]; then
  old="$build/before-$before"
  if [ ! -f "$old/src/CMakeLists.txt" ]; then
    rm -rf "$old/src"
    mkdir -p "$old/src"
    git -C "$root" archive "$before" | tar -x -C "$old/src"
  fi
  cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$old/build" --target bench_engine >/dev/null
  then_bin="$old/build/bench/engine/bench_engine"
  sides="before now"
fi
bin_of() { if [ "$1" = now ]; then echo "$now"; else echo "$then_bin"; fi; }
now_label=$(git -C "$root" rev-parse --short HEAD)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || now_label="$now_label+changes"
label_of() { if [ "$1" = now ]; then echo "$now_label"; else echo "$before"; fi; }

[ $# -gt 0 ] || set -- 1000000 10000000
for rows in "$@"; do
  data="$build/engine-precisione/p$rows"
  for p in S N; do
    folder="$data/$p"
    # An exact data set holds whole thousandths (integers); one prepared with doubles in its exact
    # columns (by an earlier bench_engine) is prepared again.
    if [ ! -f "$folder/Dati/KYX_2.MDB" ] || { [ "$p" = N ] &&
         [ "$(sqlite3 "$folder/Dati/KYX_2.MDB" "SELECT typeof(V_001_01) FROM KYX_D0_00F_SI1 LIMIT 1")" != integer ]; }; then
      rm -rf "$folder"
      KYX_BENCH_PRECISIONE15=$p "$now" prepare "$folder" "$rows" >/dev/null
    fi
    for side in $sides; do : >"$folder/figures-$side.txt"; done
  done
  load_start=$(uptime | sed "s/^ *//")
  i=1
  while [ "$i" -le "$rounds" ]; do
    for p in S N; do
      for side in $sides; do
        folder="$data/$p"
        KYX_BENCH_PRECISIONE15=$p /usr/bin/time -v -o "$folder/time.txt" "$(bin_of "$side")" ours "$folder" \
          >>"$folder/figures-$side.txt"
        sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/max_rss_kb \1/p' "$folder/time.txt" \
          >>"$folder/figures-$side.txt"
        # Every run gives the same cells: the first run's result is the reference.
        if [ "$i" = 1 ] && [ "$p" = S ] && [ "$side" = "${sides%% *}" ]; then
          cp "$folder/result_ours.tsv" "$data/reference.tsv"
        elif ! /usr/bin/python3 "$root/bench/engine/compare_results.py" reference="$data/reference.tsv" \
               "$side-$p=$folder/result_ours.tsv" >"$folder/compare.txt"; then
          cat "$folder/compare.txt"
          echo "  no figures: the results differ"
          exit 1
        fi
      done
    done
    i=$((i + 1))
  done
  load_end=$(uptime | sed "s/^ *//")
  echo
  echo "$(printf "%'d" "$rows" 2>/dev/null || echo "$rows") fact rows: medians of $rounds rounds (min..max), runs alternated;" \
       "every run's cells equal"
  args=""
  for side in $sides; do
    for p in S N; do args="$args $(label_of "$side"):$p=$data/$p/figures-$side.txt"; done
  done
  # shellcheck disable=SC2086
  /usr/bin/python3 - $args <<'PY'
import statistics, sys
runs = {}
for arg in sys.argv[1:]:
    name, path = arg.split("=", 1)
    figures = {}
    for line in open(path):
        key, value = line.split()
        figures.setdefault(key, []).append(float(value))
    runs[name] = figures
def cell(values, unit, scale=1.0):
    v = [x * scale for x in values]
    return f"{statistics.median(v):7.3f}{unit} ({min(v):.3f}..{max(v):.3f})"
def med(name, key, scale=1.0):
    return statistics.median(runs[name][key]) * scale
print(f"  {'commit':<22} {'Precisione 15':<14} {'cold':<26} {'warm':<26} {'peak memory (max RSS)'}")
for name in runs:
    commit, p = name.rsplit(":", 1)
    kind = "S (doubles)" if p == "S" else "N (decimals)"
    f = runs[name]
    print(f"  {commit:<22} {kind:<14} {cell(f['ours_cold'], ' s'):<26} {cell(f['ours_warm'], ' s'):<26} "
          f"{cell(f['max_rss_kb'], ' MB', 1 / 1024)}")
for commit in dict.fromkeys(n.rsplit(":", 1)[0] for n in runs):
    s, n = f"{commit}:S", f"{commit}:N"
    cold = med(n, "ours_cold") / med(s, "ours_cold")
    warm = med(n, "ours_warm") / med(s, "ours_warm")
    peak = med(n, "max_rss_kb") / med(s, "max_rss_kb")
    def verdict(x, target):
        return f"{x:5.2f} ({'met' if x <= target else 'NOT met'}, target <= {target})"
    print(f"  {commit:<22} N / S: cold {verdict(cold, 1.2)}  warm {verdict(warm, 1.2)}  memory {verdict(peak, 1.3)}")
PY
  echo "  machine of $(nproc) processors; uptime at the start: $load_start"
  echo "                               uptime at the end:   $load_end"
done
