#!/usr/bin/env bash
# On demand (not part of CI): builds everything with ThreadSanitizer (-DKYX_TSAN=ON,
# cmake/Sanitize.cmake) in its own build folder and runs the whole test suite under it. The X
# sessions (tests/sessione_x) run the checked Kyx under Xvfb with real X input; they need Xvfb,
# xdotool, ImageMagick and xclip, and the run fails when one of them was skipped for want of
# those tools (leave them out with -E sessione_x).
# Any report fails the run. Each checked process writes its reports to a file of its own under
# $BUILD_DIR/tsan-reports (named after the program and its process number), so that a report is
# seen wherever it comes from: a test program, or a program a test script starts and whose output
# the script keeps to itself (Kyx, the data server). The files are shown at the end. A test
# program with a report also ends with status 66 once it has run its tests, which fails its test.
# Only races inside the uninstrumented Qt, GLib and X libraries are suppressed (tools/tsan.supp,
# with the reason).
#   bash tools/tsan.sh            (build folder: build-tsan, or $BUILD_DIR; JOBS jobs, default nproc)
# Extra arguments go to ctest (for example -R LongWork to run some tests only).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYX_TSAN=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
reports=$(cd "$BUILD_DIR" && pwd)/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions="$PWD/tools/tsan.supp":log_path="$reports/report":log_exe_name=1
status=0
summary="$BUILD_DIR/Testing/tsan-ctest.txt"
mkdir -p "$BUILD_DIR/Testing"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$summary" || status=$?

# A skipped X session would leave the program's own run under the checks unseen.
bash tools/sessioni_x_saltate.sh tsan "$summary" || [ "$status" -ne 0 ] || status=1

files=$(find "$reports" -type f | sort)
if [ -z "$files" ]; then
  echo "tsan: no report"
else
  for f in $files; do
    echo "==== $f"
    cat "$f"
  done
  echo "tsan: $(cat $files | grep -c '^WARNING: ThreadSanitizer') reports from $(echo "$files" | wc -l) processes" \
    "(files in $reports)"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
