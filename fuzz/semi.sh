#!/usr/bin/env bash
# On demand: writes the seeds of the harnesses that make their own (KYX_FUZZ_SEMI: the login,
# the description update, the data-set download, the upgrade of old layout files and the data
# server's sessions) into fuzz/corpus/<name>/. Those that speak with the data server take their
# seeds from what the program and our data server's small sample say to each other, so the seeds
# are made again when the sample or the protocol changes. Needs the fuzz build (fuzz/run.sh makes
# it; BUILD_DIR as there). The seeds of the definitions harness come from semi_definizioni.sh.
#   bash fuzz/semi.sh [harness names...]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-fuzz}")
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(collegamento descrizioni dati_locali converti_preferiti dataserver_session)
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzz"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=0
for name in "${names[@]}"; do
  out=$(realpath -m "fuzz/corpus/$name")
  mkdir -p "$out"
  scratch=$(mktemp -d)
  # The harness writes its seeds and exits before reading any input.
  (cd "$scratch" && KYX_FUZZ_SEMI="$out" "$BUILD_DIR/fuzz/${name}_fuzz" -runs=0 >/dev/null 2>&1) ||
    { echo "semi: ${name}_fuzz wrote no seeds"; rm -rf "$scratch"; exit 1; }
  rm -rf "$scratch"
  echo "$name: $(ls "$out" | wc -l) seeds in fuzz/corpus/$name"
done
