#!/usr/bin/env bash
# Tells whether a checked run of the suite (tools/sanitize.sh, tools/tsan.sh) skipped an X session
# (tests/sessione_x): a skipped one would leave the whole program's own run under the checks
# unseen. ctest lists it among the tests that did not run, in the output the script kept.
#   bash tools/sessioni_x_saltate.sh NAME CTEST_OUTPUT
# NAME prefixes the lines it prints. Exit status 1 when a session was skipped, 0 otherwise.
set -euo pipefail
name=$1 output=$2
skipped_x=$(sed -n 's/^[[:space:]]*[0-9]* - \(sessione_x[^ ]*\) (Skipped)$/\1/p' "$output")
[ -z "$skipped_x" ] && exit 0
echo "$name: X sessions skipped (their reason is in the output above):" $skipped_x
echo "$name: install what they name, or leave them out with -E sessione_x"
exit 1
