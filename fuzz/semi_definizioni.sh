#!/usr/bin/env bash
# On demand: writes the seeds of the definitions harness into fuzz/corpus/definizioni from our
# data server's samples (the small one, the widest one and, where the server has it, the one of
# every legal value), through fuzz/semi_definizioni.py. Needs the fuzz build (fuzz/run.sh makes
# it; BUILD_DIR as there).
#   bash fuzz/semi_definizioni.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-fuzz}")
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target definizioni_fuzz kyx_dataserver_app
server="$BUILD_DIR/tools/dataserver/app/kyx-dataserver"
harness="$BUILD_DIR/fuzz/definizioni_fuzz"
tbl="$BUILD_DIR/app/KYX.Tbl"
out=fuzz/corpus/definizioni
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=0

semi() {  # name, database, system, extra arguments
  local name=$1 db=$2 system=$3
  shift 3
  python3 fuzz/semi_definizioni.py --server "$server" --db "$db" --tbl "$tbl" --system "$system" \
    --user ROSSI --password ALFA --out "$out" --name "$name" --harness "$harness" "$@"
}

"$server" --generate "$scratch/campione.db"
semi campione "$scratch/campione.db" VENDITE
"$server" --generate "$scratch/peggiore.db" --size worst --descriptions 0
semi peggiore "$scratch/peggiore.db" SIS01 --no-login --max-bytes 20000
if "$server" --generate "$scratch/limiti.db" --size edge 2>/dev/null; then
  semi limiti "$scratch/limiti.db" VENDITE --all-systems
else
  echo "semi_definizioni: this data server has no edge sample (--size edge); its seeds are left out"
fi
