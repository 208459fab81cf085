#!/usr/bin/env bash
# The demo as a newcomer first runs it, with a display (README, "Running the demo"): on an Xvfb
# display of its own, `bash demo/run.sh` without --headless, Kyx's main window closed as a user
# closes it once the login's download is over, in each of two ways:
#   uscita    a click on the toolbar's "Uscita" button
#   chiusura  the window manager's close button: WM_PROTOCOLS carrying WM_DELETE_WINDOW, sent from
#             here (Xvfb runs no window manager)
# Each must end the demo with status 0, its checks of the downloaded databases passed, and leave a
# picture of the main window. Then the demo's checks on a data folder where nothing arrived (Kyx
# closed before its download) must say so and end with status 1, without a traceback.
#
# Environment: BUILD_DIR (default build, built already: demo/run.sh builds what is missing),
# DEMO_DIR (default $BUILD_DIR/demo-schermo); each case runs in DEMO_DIR/CASE.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(realpath -m "${BUILD_DIR:-build}")
DEMO_DIR=$(realpath -m "${DEMO_DIR:-$BUILD_DIR/demo-schermo}")

fail() {
  echo "prova_schermo: $*" >&2
  exit 1
}

source demo/schermo_x.sh
servono prova_schermo "xvfb, xdotool, python3" Xvfb xdotool python3
avvia_schermo
mkdir -p "$DEMO_DIR"

# KYX_PID is the demo's script (schermo_x.sh's helpers watch it); Kyx is its child.
fine_prova() {
  if [ -n "$KYX_PID" ] && kill -0 "$KYX_PID" 2>/dev/null; then
    local kyx
    for kyx in $(pgrep -P "$KYX_PID" -x Kyx || true); do kill "$kyx" 2>/dev/null || true; done
    wait "$KYX_PID" 2>/dev/null || true
  fi
  KYX_PID=""
  fine_schermo
}
trap fine_prova EXIT

# The window manager's close of window $1.
chiudi_finestra() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to the size of an XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

d = x.XOpenDisplay(None)
if not d:
    sys.exit("prova_schermo: no display")
e = ClientMessage(type=33, window=int(sys.argv[1]), format=32)  # 33: ClientMessage
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
ok = x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XSync(d, 0)
x.XCloseDisplay(d)
sys.exit(0 if ok else 1)
PY
}

for caso in uscita chiusura; do
  dir=$DEMO_DIR/$caso
  shot=$dir/kyx-demo.png
  rm -rf "$dir"
  mkdir -p "$dir"
  BUILD_DIR="$BUILD_DIR" DEMO_DIR="$dir" KYX_DEMO_SCREENSHOT="$shot" bash demo/run.sh >"$dir/run.out" 2>&1 &
  KYX_PID=$!
  DATI=$dir/home/Dati
  MAIN=$(window 120 "Q-KRE")
  until_data 120 downloaded
  # A user closes once the window has settled: the demo's picture is taken by then.
  for _ in $(seq 1 100); do
    [ -s "$shot" ] && break
    sleep 0.2
  done
  sleep 1
  case $caso in
    uscita) click "$MAIN" 15 17 ;;   # the toolbar's first button (demo/schermo_x.sh, esci_da_kyx)
    chiusura) chiudi_finestra "$MAIN" || fail "$caso: the close could not be sent" ;;
  esac
  for _ in $(seq 1 300); do
    kill -0 "$KYX_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$KYX_PID" 2>/dev/null; then
    cat "$dir/run.out" >&2
    fail "$caso: the demo did not end within 30 s of the close"
  fi
  status=0
  wait "$KYX_PID" || status=$?
  KYX_PID=""
  if [ "$status" -ne 0 ] || [ ! -s "$shot" ] || grep -q Traceback "$dir/run.out"; then
    cat "$dir/run.out" >&2
    fail "$caso: the demo ended with status $status; picture $( [ -s "$shot" ] && echo present || echo missing)"
  fi
  echo "prova_schermo: $caso: the demo ended with status 0, its checks passed, picture $shot"
done

# Nothing downloaded: no databases at all, or databases without their tables.
for caso in vuota senza_tabelle; do
  dati=$DEMO_DIR/$caso/Dati
  rm -rf "${DEMO_DIR:?}/$caso"
  mkdir -p "$dati"
  if [ "$caso" = senza_tabelle ]; then
    for db in KYX_0.MDB KYX_1.MDB KYX_2.MDB KYX_3.MDB; do
      python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("PRAGMA user_version = 1")' "$dati/$db"
    done
  fi
  status=0
  python3 demo/controlla.py "$dati" "$DEMO_DIR/$caso/kyx-demo.png" >"$DEMO_DIR/$caso/out" 2>&1 || status=$?
  if [ "$status" -ne 1 ] || grep -q Traceback "$DEMO_DIR/$caso/out" || ! grep -q "nothing was downloaded" "$DEMO_DIR/$caso/out"; then
    cat "$DEMO_DIR/$caso/out" >&2
    fail "$caso: the checks ended with status $status instead of 1 with \"nothing was downloaded\""
  fi
  echo "prova_schermo: $caso: $(grep "nothing was downloaded" "$DEMO_DIR/$caso/out" | head -n1)"
done
