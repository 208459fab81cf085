#!/usr/bin/env bash
# On demand (not part of CI): builds the test programs of the code that runs work on threads of
# its own (long work and its steps aside, the columnar copy, a long list's pass over its rows,
# the download's writer, the descriptions read ahead during a run, the program's windows during
# long work) with ThreadSanitizer in its own build folder, and runs their tests.
# Any report fails the run. Only races inside the uninstrumented Qt and GLib are suppressed
# (tools/tsan.supp, with the reason).
#   bash tools/tsan.sh            (build folder: build-tsan, or $BUILD_DIR)
# Extra arguments go to ctest (for example -R LongWork to run some tests only); without them the
# tests of long work, the columnar copy and the downloads run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$BUILD_DIR" -j "$JOBS" --target test_platform_ui test_platform_data test_platform_files \
  test_server test_ui_dialoghi test_engine

export QT_QPA_PLATFORM=offscreen
# A report ends the test program with status 66 once it has run all its tests.
export TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions="$PWD/tools/tsan.supp"
if [ $# -eq 0 ]; then
  set -- -R "LongWork|KyForm|Columnar|PagedRecordset|AtomicFile|RecordsetFile|DatiLocali|Operazioni|PressioneFinale|Gesti|Memoria"
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
