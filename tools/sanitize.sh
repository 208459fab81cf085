#!/usr/bin/env bash
# On demand (not part of CI): builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build folder and runs the whole test suite under them.
# Any report fails its test: undefined behaviour stops the program at once, and leaks are
# reported when each test program ends. The build adds two checks that the undefined-behaviour
# group leaves out (cmake/Sanitize.cmake): a floating value converted to an integer that cannot
# hold it, and the standard library's assertions (an index past a string's or vector's size).
# The data layer's bulk arrays (platform/data/bulk_memory.h) follow suit there: their memory comes
# from the checked heap, the room past their values is closed, and their indexes are checked.
# The X sessions (tests/sessione_x) run the checked Kyx under Xvfb with real X input; they need
# Xvfb, xdotool, ImageMagick and xclip, and the run fails when one of them was skipped for want
# of those tools (leave them out with -E sessione_x).
#   bash tools/sanitize.sh            (build folder: build-sanitize, or $BUILD_DIR)
# Extra arguments go to ctest (for example -R Ini to run some tests only).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-sanitize}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYX_SANITIZE=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks are checked when each test program ends. Stack use after return is caught too. Only
# reports from inside third-party libraries are suppressed, each named and explained: leaks that
# our code cannot free in tools/lsan.supp, correct calls that the string checks misread in
# tools/asan.supp.
# Allocation stacks are walked with the slow unwinder: third-party libraries built without frame
# pointers (the ODBC driver) would otherwise cut every stack at their first frame, and a leak
# suppression could then only name a whole library instead of the calls its reports go through.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:suppressions="$PWD/tools/asan.supp"
# The runtime of GCC up to 13 (LLVM up to 16) misreads the thread-local blocks of libraries loaded
# at run time, such as libjpeg under Qt's JPEG image plugin when a picture goes into a PDF: one
# block in 128 sends the leak check's tracer into memory that is not there, and the program ends
# with "Tracer caught signal 11" after its tests passed. tools/sanitize_tls.sh shows the fault
# with a small program; where it is there, the runtime's tracking of those blocks is turned off.
# No leak goes unseen that way: the blocks are malloc'ed and reached from their thread's own
# descriptor (the same program shows it).
tls=0
bash tools/sanitize_tls.sh "$(sed -n 's/^CMAKE_C_COMPILER:FILEPATH=//p' "$BUILD_DIR/CMakeCache.txt")" \
  "$BUILD_DIR/sanitize_tls" || tls=$?
case $tls in
  0) ASAN_OPTIONS=$ASAN_OPTIONS:intercept_tls_get_addr=0
     echo "sanitize: the runtime misreads dynamic thread-local blocks (tools/sanitize_tls.sh): intercept_tls_get_addr=0" ;;
  1) ;;
  *) echo "sanitize: tools/sanitize_tls.sh could not tell whether the runtime misreads dynamic thread-local blocks" ;;
esac
# Every test program prints the leak suppressions it used; the totals are shown at the end, so
# that what the list swallows stays in sight.
export LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp":print_suppressions=1
status=0
summary="$BUILD_DIR/Testing/sanitize-ctest.txt"
mkdir -p "$BUILD_DIR/Testing"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$summary" || status=$?

# A skipped X session would leave the program's own run under the checks unseen.
bash tools/sessioni_x_saltate.sh sanitize "$summary" || [ "$status" -ne 0 ] || status=1

# ctest keeps every test's output in its log: add up the "Suppressions used" tables there.
log="$BUILD_DIR/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  awk '
    /^Suppressions used:/ { table = 1; next }
    table && /^ *count +bytes +template/ { next }
    table && /^-+$/ { table = 0; next }
    table && NF >= 3 { count[$3] += $1; bytes[$3] += $2; tests[$3]++ }
    END {
      n = 0
      for (t in count) n++
      if (n == 0) { print "sanitize: no leak report was suppressed"; exit }
      print "sanitize: leak reports suppressed (tools/lsan.supp), over all the tests run:"
      printf "  %8s %10s %8s  %s\n", "leaks", "bytes", "tests", "suppression"
      for (t in count) printf "  %8d %10d %8d  %s\n", count[t], bytes[t], tests[t], t
    }' "$log"
fi
exit "$status"
