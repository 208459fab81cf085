#!/usr/bin/env bash
# The real Kyx as a user meets it: under Xvfb, driven with real clicks (xdotool), against our data
# server on the generator's huge sample, one step at a time, each timed from the click to the
# program going idle (its threads' processor time sampled every 50 ms; the step ends with the last
# sample in which they used a quarter of it or more, once 2 s have passed without one), with the
# process's peak memory (reset before each step) and, when an
# event-loop probe is preloaded, the window's longest gap over the step.
#
#   bench/reale/reale.sh STEP ROUNDS [BUILD]
#
#   STEP   codici       the codes list of "Prodotto" (500,000 codes) from the filter tree,
#                       alternated with "Linea prodotto" so that each big list is made anew
#          storico      two server runs of "Prodotti per linea" (432,375 rows each), then
#                       "Precedente" and "Successivo" in turn
#          elaborazione "Prodotti per linea" on the server; also the seconds from the reply's
#                       last byte (the link's received bytes, sampled) to the program idle
#   BUILD  the build folder with Kyx, kyx-dataserver and kyx_scrivi_profilo (default: build)
#
# Environment: KYX_REALE_CAMPIONE the generated sample (default BUILD/server-huge.db, generated
# when missing, about 0.8 GB); KYX_REALE_SONDA a preloadable probe library that, given PROBE_LOG,
# writes a line "gap END LENGTH HELD CPU" (monotonic seconds) for every stretch over 50 ms in which
# the window's event loop did not run (the shared tools' probe.so): each step prints its longest
# gap and its longest held gap, the part of a gap the program itself held the window (less the
# time its thread waited for a processor), the figure to judge on a busy machine. The clicks are at the places the window's default layout puts
# the structure and filter trees and the toolbar.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
passo=${1:?STEP: codici, storico or elaborazione}
giri=${2:-5}
build=$(realpath -m "${3:-$root/build}")
lavoro="$build/reale-$passo"
campione=${KYX_REALE_CAMPIONE:-$build/server-huge.db}
cd "$root"
fail() { echo "reale: $*" >&2; exit 1; }
source demo/schermo_x.sh
source demo/servizio.sh
servono xdotool import python3
rm -rf "$lavoro"; mkdir -p "$lavoro"
if [ ! -f "$campione" ]; then
  echo "reale: generating the huge sample into $campione"
  "$build/tools/dataserver/app/kyx-dataserver" --generate "$campione" --size huge --sql-databases no
fi
user=$(sed -n 's/.*kUser\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
password=$(sed -n 's/.*kPassword\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
system=$(sed -n 's/.*kSales\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
casa="$lavoro/home"
mkdir -p "$casa/Dati/STORICO" "$casa/Dati/EXPORT" "$casa/Dati/PREFERITI"
python3 tools/dataserver/make_tbl.py "$casa/KYX.Tbl"
avvia_server_dati "$build/tools/dataserver/app/kyx-dataserver" "$campione" "$casa/KYX.Tbl" "$lavoro"
avvia_schermo
trap 'ferma_servizio; fine_schermo' EXIT
"$build/demo/kyx_scrivi_profilo" "$casa" 127.0.0.1 "$PORT" "$user" "$password" "$system" "Vendite (grande)" >/dev/null
sonda=()
[ -n "${KYX_REALE_SONDA:-}" ] && sonda=(env "LD_PRELOAD=$KYX_REALE_SONDA" "PROBE_LOG=$lavoro/probe.txt")
: >"$lavoro/probe.txt"
"${sonda[@]}" env KYX_HOME="$casa" QT_QPA_PLATFORM=xcb "$build/app/Kyx" /AUTO >"$lavoro/kyx.out" 2>&1 &
KYX_PID=$!
MAIN=$(window 120 "Q-KRE  -  ")

# One step: a click at X,Y of the main window, measured; its line goes to FILE and stdout. With
# a fourth argument the step is a run that ends with a new result in the history: it is not over
# before the history holds one more.
misura() {
  python3 - "$KYX_PID" "$MAIN" "$lavoro/probe.txt" "$PORT" "$1" "$2" "$3" "${4:-}" <<'PY'
import os, re, subprocess, sys, time
pid, win, probe, port, x, y, out, cartella = sys.argv[1:9]
def salvati():
    return sum(1 for f in os.listdir(cartella) if f.endswith("_1.DAT")) if cartella and os.path.isdir(cartella) else 0
s0 = salvati()
def cpu():  # seconds on the processor of every thread: a step may run part of its work on another
    s = 0
    for t in os.listdir("/proc/%s/task" % pid):
        try:
            s += int(open("/proc/%s/task/%s/schedstat" % (pid, t)).read().split()[0])
        except OSError:
            pass
    return s / 1e9
def ricevuti():
    o = subprocess.run(["ss", "-tniH", "state", "established", "( dport = :%s )" % port],
                       capture_output=True, text=True).stdout
    return sum(int(v) for v in re.findall(r"bytes_received:(\d+)", o))
def picco():
    for l in open("/proc/%s/status" % pid):
        if l.startswith("VmHWM:"):
            return int(l.split()[1]) // 1024
def gap(a, z):
    # The longest gap within the step, and the longest part of a gap the program held the window
    # (the probe's HELD: the gap less its thread's wait for a processor; -1 from a probe without it).
    g, h = 0.0, -1.0
    for l in open(probe):
        p = l.split()
        if len(p) >= 3 and p[0] == "gap":
            fine, durata = float(p[1]), float(p[2])
            if fine - durata < z and fine > a:
                g = max(g, min(fine, z) - max(fine - durata, a))
                if len(p) >= 4:
                    h = max(h, float(p[3]))
    return g, h
open("/proc/%s/clear_refs" % pid, "w").write("5")
subprocess.run(["xdotool", "mousemove", "--window", win, x, y], check=True)
b0 = ricevuti(); t0 = time.monotonic(); c0 = cpu()
subprocess.run(["xdotool", "click", "1"], check=True)
fine = t0; ultimo_b, ultimo_bt = b0, t0; wc, wt = c0, t0
while True:
    time.sleep(0.02)
    t = time.monotonic()
    b = ricevuti()
    if b != ultimo_b:
        ultimo_b, ultimo_bt = b, t
    if t - wt >= 0.05:
        c = cpu()
        if c - wc >= 0.25 * (t - wt):
            fine = t
        wc, wt = c, t
    if t - fine > 2.0 and t - ultimo_bt > 2.0 and (not cartella or salvati() > s0 or t - t0 > 600):
        break
time.sleep(0.05)  # the probe writes a gap once the window's timer runs again
g, h = gap(t0, fine)
riga = "step %.3f s  from the last byte %.3f s  longest gap %.3f s  held %s  peak %d MB  received %d bytes" % (
    fine - t0, fine - max(ultimo_bt, t0), g, "%.3f s" % h if h >= 0 else "-", picco(), ultimo_b - b0)
open(out, "w").write(riga + "\n")
print(riga, flush=True)
PY
}
# Waits for the program to go idle (the login, a step before).
quieto() {
  python3 - "$KYX_PID" <<'PY'
import os, sys, time
pid = sys.argv[1]
tick = os.sysconf("SC_CLK_TCK")
def cpu():
    f = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / tick
c, t, fermo = cpu(), time.monotonic(), 0
for _ in range(2400):
    time.sleep(0.5)
    d, u = cpu(), time.monotonic()
    fermo = fermo + 1 if d - c < 0.05 * (u - t) else 0
    if fermo >= 4:
        sys.exit(0)
    c, t = d, u
sys.exit("never idle")
PY
}
storico() { ls "$casa/Dati/STORICO" 2>/dev/null | grep -c "_1.DAT" || true; }

quieto
case "$passo" in
  codici)
    xdotool windowsize "$MAIN" 1250 700; sleep 1
    xdotool mousemove --window "$MAIN" 13 551 click 1; sleep 1   # the area "Prodotti" of the filter tree
    for r in $(seq 1 "$giri"); do
      xdotool mousemove --window "$MAIN" 100 587 click 1; sleep 1.5; quieto   # "Linea prodotto"
      misura 90 569 "$lavoro/codici$r.txt"                                  # "Prodotto"
    done ;;
  storico|elaborazione)
    xdotool mousemove --window "$MAIN" 13 119 click 1; sleep 0.7   # the structure tree: "Prodotti"
    xdotool mousemove --window "$MAIN" 29 137 click 1; sleep 0.7   # "Prodotto"
    if [ "$passo" = elaborazione ]; then
      for r in $(seq 1 "$giri"); do quieto; misura 110 155 "$lavoro/elaborazione$r.txt" "$casa/Dati/STORICO"; done
    else
      for _ in 1 2; do
        n0=$(storico)
        xdotool mousemove --window "$MAIN" 110 155 click 1   # "Prodotti per linea"
        for _ in $(seq 1 240); do sleep 0.5; [ "$(storico)" -gt "$n0" ] && break; done
        quieto
      done
      [ "$(storico)" -ge 2 ] || fail "the two runs did not reach the history"
      for r in $(seq 1 "$giri"); do
        quieto; misura 126 17 "$lavoro/precedente$r.txt"   # the toolbar's "Precedente"
        quieto; misura 148 17 "$lavoro/successivo$r.txt"   # "Successivo"
      done
    fi ;;
  *) fail "unknown step $passo" ;;
esac
# The rounds in one line per figure: the median with the lowest and highest round, the longest held
# gap and the highest peak of them all.
python3 - "$lavoro" "$passo" <<'PY'
import glob, re, statistics, sys
lavoro, passo = sys.argv[1:3]
for nome in ("codici", "elaborazione", "precedente", "successivo"):
    righe = [open(f).read() for f in sorted(glob.glob("%s/%s[0-9]*.txt" % (lavoro, nome)))]
    if not righe:
        continue
    def tutti(chiave):
        return [float(m.group(1)) for r in righe for m in [re.search(chiave + r" ([0-9.]+) s", r)] if m]
    def riga(testo, v):
        if v:
            print("  %-26s median %.3f s  [%.3f-%.3f]  over %d rounds" % (testo, statistics.median(v), min(v), max(v), len(v)))
    print("%s, %d rounds (load at the end %s)" % (nome, len(righe), open("/proc/loadavg").read().split()[0]))
    riga("step", tutti("step"))
    riga("from the last byte", tutti("from the last byte") if nome == "elaborazione" else [])
    tenute = tutti("held")
    if tenute:
        print("  %-26s %.3f s (%d rounds over 0.25 s)" % ("longest held gap", max(tenute), sum(t > 0.25 for t in tenute)))
    picchi = [int(m.group(1)) for r in righe for m in [re.search(r"peak (\d+) MB", r)] if m]
    if picchi:
        print("  %-26s %d MB" % ("highest peak", max(picchi)))
PY
import -window "$MAIN" "$lavoro/fine.png"
esci_da_kyx "$MAIN" || true
