#!/bin/sh
# The tables of the big samples: bench_grande on the generator's huge sample and on one of twice its
# rows (every step's time and longest held gap, the codes list, the session's peak memory, and a
# close at each pass of a local run timed to the run's end beside a close from the idle window),
# then the real program's server runs (bench/reale), whose "from the last byte" is the finishing,
# FINITURE rounds (10) with their median and spread. Each runs with the shared tools' event-loop
# probe preloaded, so that every step prints its longest held gap (the part of a gap the program
# held the window, less its thread's wait for a processor). With CARICO=N, N busy loops run
# beside every benchmark (bench/carico.sh): the same tables on a machine with every processor
# busy. The load before and after each run is printed with it.
#
#   g++ -shared -fPIC -O1 -o build/probe.so ../shared/tools/probe/probe.cpp $(pkg-config --cflags --libs Qt6Core)
#   KYX_SONDA=$PWD/build/probe.so bench/grande/tavole.sh build build/campioni /tmp/tavole-quiete
#   CARICO=8 KYX_SONDA=$PWD/build/probe.so bench/grande/tavole.sh build build/campioni /tmp/tavole-carico
#
# BUILD holds bench_grande, Kyx and the data server (a Release or RelWithDebInfo build); SAMPLES
# holds server-huge.db and server-huge2.db (written by the generator when missing: --scale 2 for
# the second); OUT receives one log per run. STEPS (comma-separated, bench_grande's names) limits
# the steps; REALE=0 skips the real program's run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:?BUILD}")
campioni=$(realpath "${2:?SAMPLES}")
out=$(realpath -m "${3:?OUT}")
sonda=$(realpath "${KYX_SONDA:?KYX_SONDA: the probe library}")
ripeti=${REPEAT:-5}
finiture=${FINITURE:-10}
carico=${CARICO:-0}
mkdir -p "$out"
passi=""
[ -n "${STEPS:-}" ] && passi="--steps $STEPS"
esegui() {
  nome=$1
  shift
  echo "== $nome: load $(cut -d' ' -f1-3 /proc/loadavg), $(date +%T)"
  if [ "$carico" -gt 0 ]; then
    "$root/bench/carico.sh" -n "$carico" "$@" >"$out/$nome.txt" 2>"$out/$nome.err" || echo "   (ended with $?)"
  else
    "$@" >"$out/$nome.txt" 2>"$out/$nome.err" || echo "   (ended with $?)"
  fi
  cat "$out/$nome.txt"
  echo "== $nome done: load $(cut -d' ' -f1-3 /proc/loadavg), $(date +%T)"
}
# shellcheck disable=SC2086
esegui grande-huge env LD_PRELOAD="$sonda" PROBE_LOG="$out/probe-huge.txt" \
  "$build/bench/grande/bench_grande" --server "$campioni/server-huge.db" --size huge --repeat "$ripeti" $passi
# shellcheck disable=SC2086
esegui grande-huge2 env LD_PRELOAD="$sonda" PROBE_LOG="$out/probe-huge2.txt" \
  "$build/bench/grande/bench_grande" --server "$campioni/server-huge2.db" --size huge --scale 2 --repeat "$ripeti" $passi
if [ "${REALE:-1}" != 0 ]; then
  for c in huge huge2; do
    esegui "reale-$c" env KYX_REALE_SONDA="$sonda" KYX_REALE_CAMPIONE="$campioni/server-$c.db" \
      bash "$root/bench/reale/reale.sh" elaborazione "$finiture" "$build"
  done
fi
