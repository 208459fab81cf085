#!/bin/sh
# The codes list of a 520,000-code key and the finishing of an elaboration with a 444,000-row
# result, each five times (medians with their spread), built in Release in build-bench.
#
#   bench/grande/run_codici_termina.sh                      both, at full size
#   bench/grande/run_codici_termina.sh codici [CODES]       the codes list only
#   bench/grande/run_codici_termina.sh termina [PRODUCTS]   the finishing only
#   KYX_BENCH_ROUNDS=7 bench/grande/run_codici_termina.sh
#
# Each program writes its own sample into a scratch folder under $TMPDIR (default /tmp) and
# removes it at the end.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${KYX_BENCH_BUILD:-$root/build-bench}"
rounds="${KYX_BENCH_ROUNDS:-5}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_grande_codici bench_grande_termina >/dev/null
export QT_QPA_PLATFORM=offscreen
what="${1:-all}"
case "$what" in
  codici) "$build/bench/bench_grande_codici" "${2:-520000}" "$rounds" ;;
  termina) "$build/bench/bench_grande_termina" "${2:-444000}" "$rounds" ;;
  all)
    "$build/bench/bench_grande_codici" 520000 "$rounds"
    "$build/bench/bench_grande_termina" 444000 "$rounds"
    ;;
  *) echo "usage: $0 [codici [CODES] | termina [PRODUCTS]]" >&2; exit 2 ;;
esac
