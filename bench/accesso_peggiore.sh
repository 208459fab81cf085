#!/bin/sh
# The whole program's "/AUTO" login on the widest sample the definitions can carry (64 systems of
# 128 keys, 256 layouts of 128 elements) with a million descriptions, offscreen, timed from the
# start of Kyx to its exit after the login (tests/accesso_auto/accesso_auto.sh: "Data" written, no
# message box). Slow, hence here and not among the tests.
#
#   bench/accesso_peggiore.sh [DESCRIPTIONS] [COMPATTARE]
#
# COMPATTARE "N" switches off the compaction of the descriptions database during the update (the
# option "Compattare"; by default it runs every 4,000 descriptions). BUILD_DIR (default build) is
# the build folder to use; the run's files stay in BUILD_DIR/accesso-peggiore, the generated sample
# in BUILD_DIR/accesso-peggiore-DESCRIPTIONS.db for the next run (delete it after changing the
# generator).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build}")
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target Kyx kyx_dataserver_app kyx_scrivi_profilo >/dev/null
cd "$root"
# The sample takes longer to write than the login to read: it is kept for the next run.
ACCESSO_CAMPIONE="$build/accesso-peggiore-${1:-1000000}.db" exec bash tests/accesso_auto/accesso_auto.sh "$build/app/Kyx" "$build/tools/dataserver/app/kyx-dataserver" \
  "$build/demo/kyx_scrivi_profilo" "$build/accesso-peggiore" worst "${1:-1000000}" "${2:-}" 7200
