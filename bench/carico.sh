#!/bin/sh
# Runs a command on a machine with every processor busy: one busy loop per processor (or N of
# them) beside it, each ended when the command ends, whatever way it ends. The load before and
# after goes to stderr, so that a figure taken so can say what it was taken under.
#
#   bench/carico.sh [-n N] COMMAND [ARGS...]
#   bench/carico.sh -n 8 bench/grande/run.sh --repeat 5
set -u
n=$(nproc)
if [ "${1:-}" = "-n" ]; then n=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-n N] COMMAND [ARGS...]" >&2; exit 2; }
anelli=""
fine() {
  for p in $anelli; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap fine EXIT INT TERM
for _ in $(seq "$n"); do
  sh -c 'while :; do :; done' &
  anelli="$anelli $!"
done
echo "carico: $n busy loops; load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
"$@"
esito=$?
echo "carico: load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit $esito
