# What the scripts that drive Kyx under Xvfb with real X input share (demo/guida_x.sh and the
# sessions of tests/sessione_x); sourced by them. The caller defines fail() and sets KYX_PID once
# Kyx runs.
#
#   avvia_schermo        starts Xvfb on a free display (XVFB_PID), exports DISPLAY and sets an EXIT
#                        trap that ends Kyx (when still running) and Xvfb
#   window LIMIT TITLE   waits up to LIMIT seconds for a visible window whose title matches TITLE
#                        (a regular expression) and prints its id
#   servono NAME PACKAGES TOOL...  ends the session as a skipped test when a tool is missing
#   until_data LIMIT EXPR waits up to LIMIT seconds for the python expression EXPR (over the data
#                        folder $DATI, read by demo/controlla.py) to hold; fails when Kyx ends
#   storico              the number of elaborations in the history of $DATI (a file KYX_E_*_2.DAT each)
#   until_run LIMIT BEFORE [EXPR]  waits up to LIMIT seconds for the history to hold more than
#                        BEFORE elaborations and, when given, EXPR (as until_data) to hold
#   click WINDOW X Y     a left click at X, Y of WINDOW, then a moment for Kyx to answer
#   esci_da_kyx MAIN     presses the toolbar's exit button of the main window MAIN and checks that
#                        Kyx ends, with status 0

KYX_PID=""

# servono NAME PACKAGES TOOL...: a session that cannot run here is a skipped test (status 77)
# when one of the tools is not installed; PACKAGES names the packages that hold them.
servono() {
  local nome=$1 pacchetti=$2 tool
  shift 2
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$nome: skipped: $tool is not installed (packages $pacchetti)"
      exit 77
    fi
  done
}

fine_schermo() {
  if [ -n "$KYX_PID" ] && kill -0 "$KYX_PID" 2>/dev/null; then kill "$KYX_PID" 2>/dev/null || true; fi
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  rm -f "$DISPLAY_FILE"
}

avvia_schermo() {
  # A free display: Xvfb picks it and tells us through a descriptor.
  DISPLAY_FILE=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$DISPLAY_FILE" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap fine_schermo EXIT
  for _ in $(seq 1 100); do
    [ -s "$DISPLAY_FILE" ] && break
    sleep 0.1
  done
  [ -s "$DISPLAY_FILE" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$DISPLAY_FILE")"
}

window() {
  local limit=$1 title=$2 w=""
  for _ in $(seq 1 $((limit * 10))); do
    w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended while waiting for the window \"$title\""
    sleep 0.1
  done
  fail "no window \"$title\" after $limit s"
}

esci_da_kyx() {
  xdotool mousemove --window "$1" 15 17 click 1
  sleep 0.7
  for _ in $(seq 1 100); do
    kill -0 "$KYX_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$KYX_PID" 2>/dev/null; then fail "Kyx did not end after its exit button"; fi
  wait "$KYX_PID" || fail "Kyx ended with status $?"
  KYX_PID=""
}

# Waits up to $1 seconds for the python expression $2 (over the data folder) to hold.
until_data() {
  local limit=$1 check=$2
  for _ in $(seq 1 $((limit * 5))); do
    if python3 demo/controlla.py --check "$DATI" "$check" 2>/dev/null; then return 0; fi
    kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended while waiting for: $check"
    sleep 0.2
  done
  fail "not reached after $limit s: $check"
}

storico() { find "$DATI/STORICO" -maxdepth 1 -name 'KYX_E_*_2.DAT' | wc -l; }

until_run() {
  local limit=$1 before=$2 check=${3:-}
  for _ in $(seq 1 $((limit * 5))); do
    if [ "$(storico)" -gt "$before" ] &&
      { [ -z "$check" ] || python3 demo/controlla.py --check "$DATI" "$check" 2>/dev/null; }; then
      return 0
    fi
    kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended before the elaboration was over"
    sleep 0.2
  done
  fail "the elaboration did not end in $limit s"
}

click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.7
}
