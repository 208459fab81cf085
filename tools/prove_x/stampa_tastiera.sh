#!/usr/bin/env bash
# Printing through the PDF printer and the levels dialog driven by the keyboard, on the real
# program under Xvfb with real X input, on the demo's sample (medium, seed 42) served by our data
# server. Kyx starts with "/AUTO" on a new program folder; once its login is over, three checks
# run on the same process, each told in one line:
#   livelli  "Vendite mensili per livello a scelta" from the structure tree opens the levels
#            dialog; its row level is chosen with the keys alone (Right opens the level, Down
#            reaches "Cliente", Space takes it). When the keys leave the dialog as it was, the
#            line says so and the level is taken with a click on "Cliente", as a user would have
#            to; then Tab reaches the first parameter box, the months are typed ("Mese
#            iniziale", Tab, "Mese finale") and Enter runs the elaboration: its result must list
#            customers and come into the main window, and the dialog must close. The dialog
#            opened again must close on Esc, running nothing.
#   stampa   "Vendite per zona" from the structure tree, then the toolbar's "SetStampa": in the
#            print dialog the "Nome" list is opened with a click and its last entry ("Stampa su
#            file PDF", which every machine lists last) taken with End and Enter; its "Stampa"
#            button asks for the file in a save dialog, where the full path is typed over the
#            proposed name and Enter pressed. The PDF must come, and pdftotext must show the
#            layout's title and every row of the result (code and amount), the grand total too.
#   uscita   the toolbar's "Uscita": Kyx must end with status 0.
# No window of Kyx other than the ones each step expects may come up (a message box fails the
# step, with its text when xclip can read it). Pictures of the screen go to WORK/prova.
# The script ends with status 1 when a check fails.
#
#   tools/prove_x/stampa_tastiera.sh KYX DATASERVER PROFILE_WRITER WORK
#
# WORK/prova holds what the last run left: the generated sample (sample.db), the program folder,
# the pictures, the PDF and its text, and the outputs of Kyx and of the data server.
#
# Positions are in pixels from the top-left corner of the window they fall in, as at the main
# window's first placement on Xvfb (630 x 400) with the fonts of .ci/install (demo/guida_x.sh):
# the toolbar starts 4 pixels in with 23-pixel buttons and 8-pixel separators, so "Uscita" is at
# 15 and "SetStampa" (after 17 buttons and 6 separators) at 385; the tree's rows are 18 pixels
# apart from y 65. Needs Xvfb, xdotool, ImageMagick, pdftotext (poppler-utils), python3; xclip to
# read a box's text.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: tools/prove_x/stampa_tastiera.sh KYX DATASERVER PROFILE_WRITER WORK" >&2
  exit 2
fi
KYX_BIN=$(realpath "$1")
SERVER_BIN=$(realpath "$2")
PROFILE_BIN=$(realpath "$3")
WORK=$(realpath -m "$4")
cd "$(dirname "$0")/../.."

source demo/schermo_x.sh
servono stampa_tastiera "xvfb, xdotool, imagemagick, poppler-utils" Xvfb xdotool import compare pdftotext python3

fail() {
  echo "stampa_tastiera: $*" >&2
  exit 1
}

DIR=$WORK/prova
HOME_DIR=$DIR/home
DATI=$HOME_DIR/Dati
PDF=$DIR/stampa/vendite_per_zona.pdf
rm -rf "$DIR"
mkdir -p "$DIR/stampa"

# The sample, the code table, the data server on a free loopback port and the profile, as the
# demo prepares them.
source demo/servizio.sh
trap ferma_servizio EXIT
prepara_servizio "$SERVER_BIN" "$PROFILE_BIN" "$DIR" "$HOME_DIR" medium 42 "Vendite (demo)" >"$DIR/servizio.out"
avvia_schermo
trap 'ferma_servizio; fine_schermo' EXIT

KYX_HOME=$HOME_DIR QT_QPA_PLATFORM=xcb "$KYX_BIN" /AUTO >"$DIR/kyx.out" 2>"$DIR/kyx.err" &
KYX_PID=$!
MAIN=$(window 60 "Q-KRE  -  ")
until_data 240 downloaded
sleep 2

source tools/prove_x/finestre.sh

# Waits up to $1 seconds for no window of Kyx but the main window to be up.
solo_principale() {
  for _ in $(seq 1 $(($1 * 10))); do
    [ -z "$(altre_finestre)" ] && return 0
    sleep 0.1
  done
  return 1
}

# The history's files of results (one per elaboration saved).
storico() { find "$DATI/STORICO" -name 'KYX_E_*_2.DAT' 2>/dev/null | wc -l; }

# Waits up to $2 seconds for more than $1 results in the history, with the grand total of the
# current result in the work database.
attendi_elaborazione() {
  local prima=$1 limite=$2
  for _ in $(seq 1 $((limite * 5))); do
    if [ "$(storico)" -gt "$prima" ] && python3 demo/controlla.py --check "$DATI" elaborated 2>/dev/null; then
      return 0
    fi
    kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended during the elaboration"
    sleep 0.2
  done
  fail "no elaboration saved $limite s after it was started"
}

# The detail rows of the current result, one "code<TAB>value" a line: the row level's code (c001)
# and the column c004 (for "Vendite per zona" the amount), then "TOTALE<TAB>value" for the grand
# total.
righe_risultato() {
  python3 - "$DATI/KYX_3.MDB" <<'PY'
import sqlite3, sys
con = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
con.create_collation("JET", lambda a, b: (a.rstrip().lower() > b.rstrip().lower()) - (a.rstrip().lower() < b.rstrip().lower()))
for key, code, value in con.execute("SELECT c000, c001, c004 FROM DATI ORDER BY c000, c001"):
    kind = key[6:7]
    if kind == "2":
        print("%s\t%s" % (code.strip(), "" if value is None else "%.2f" % value))
    elif kind == "4":
        print("TOTALE\t%s" % ("" if value is None else "%.2f" % value))
PY
}

# An INI value of the program folder's KYX.INI (first occurrence of the key in any section).
ini() { tr -d '\r' <"$HOME_DIR/KYX.INI" | sed -n "s/^$1=//p" | head -n1; }

# Whether two pictures differ (ImageMagick counts the differing pixels).
diverse() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "${n%% *}" != 0 ]
}

controllo_livelli() {
  local prima dialogo codici altri scelta fuoco
  # The area "Tempo", its key "Mese", its one layout "Vendite mensili per livello a scelta".
  click "$MAIN" 13 65
  click "$MAIN" 29 101
  click "$MAIN" 110 119
  dialogo=$(window 30 "Vendite mensili per livello a scelta")
  sleep 1
  nessuna_finestra "the levels dialog" "$dialogo"
  import -window root "$DIR/livelli-aperto.png"
  fuoco=$(xdotool getwindowfocus 2>/dev/null || true)
  [ "$fuoco" = "$dialogo" ] || fail "the levels dialog does not have the keyboard focus (window $fuoco has it)"

  # Keys alone: open the level, go down to "Cliente" (after "<nessuno>", "Anno", "Zona"), take it.
  xdotool key --delay 150 Right Down Down Down Down
  sleep 0.5
  import -window "$dialogo" "$DIR/livelli-prima-spazio.png"
  xdotool key space
  sleep 0.7
  import -window "$dialogo" "$DIR/livelli-dopo-spazio.png"
  if diverse "$DIR/livelli-prima-spazio.png" "$DIR/livelli-dopo-spazio.png"; then
    scelta="keyboard (Right, Down x4, Space)"
  else
    # Space on the highlighted key changed nothing: the level is taken only by a click on it
    # (the tree's rows: the level at 62, "<nessuno>" 80, "Anno" 98, "Zona" 116, "Cliente" 134).
    echo "stampa_tastiera: livelli: Space on the highlighted key \"Cliente\" does not choose it (the dialog is unchanged); clicking it"
    click "$dialogo" 87 134
    import -window "$dialogo" "$DIR/livelli-dopo-click.png"
    diverse "$DIR/livelli-prima-spazio.png" "$DIR/livelli-dopo-click.png" ||
      fail "a click on the key \"Cliente\" did not choose it either"
    scelta="mouse (the keys do not choose a level: Space on the highlighted key does nothing)"
  fi

  # Keys alone from here: Tab to "Mese iniziale", the months, Enter.
  prima=$(storico)
  xdotool key Tab
  sleep 0.3
  xdotool type --delay 80 "202401"
  xdotool key Tab
  sleep 0.3
  xdotool type --delay 80 "202412"
  sleep 0.3
  import -window root "$DIR/livelli-parametri.png"
  xdotool key Return
  attendi_elaborazione "$prima" 120
  sleep 1.5
  solo_principale 10 || fail "the levels dialog is still up after Enter ran the elaboration: $(altre_finestre)"
  import -window root "$DIR/livelli-risultato.png"
  [ "$(ini 'Par L002 1')" = 202401 ] && [ "$(ini 'Par L002 2')" = 202412 ] ||
    fail "the months typed did not reach the parameter boxes (stored: \"$(ini 'Par L002 1')\", \"$(ini 'Par L002 2')\")"
  codici=$(righe_risultato | grep -v '^TOTALE' | cut -f1)
  altri=$(grep -cvE '^C[0-9]{5}$' <<<"$codici" || true)
  if [ -z "$codici" ] || [ "$altri" != 0 ]; then
    fail "the result of \"Vendite mensili per livello a scelta\" does not list customers: $(head -n 3 <<<"$codici" | tr '\n' ' ')"
  fi

  # Esc on the dialog opened again: it closes and runs nothing.
  prima=$(storico)
  click "$MAIN" 110 119
  dialogo=$(window 30 "Vendite mensili per livello a scelta")
  sleep 1
  fuoco=$(xdotool getwindowfocus 2>/dev/null || true)
  [ "$fuoco" = "$dialogo" ] || fail "the levels dialog opened again does not have the keyboard focus"
  xdotool key Escape
  solo_principale 5 || fail "Esc did not close the levels dialog: $(altre_finestre)"
  sleep 1
  [ "$(storico)" = "$prima" ] || fail "Esc on the levels dialog ran an elaboration"
  echo "livelli: OK: level \"Cliente\" chosen by $scelta; months typed, Enter ran the elaboration ($(wc -l <<<"$codici") customers), the dialog closed; Esc closed the dialog opened again"
}

controllo_stampa() {
  local prima dialogo elenco salva righe mancanti testo
  # Close "Tempo" again, then the area "Anagrafiche", its key "Zona", the layout "Vendite per zona"
  # (the second under "Zona", after "Vendite per zona e agente").
  click "$MAIN" 13 65
  prima=$(storico)
  click "$MAIN" 13 83
  click "$MAIN" 29 101
  click "$MAIN" 110 137
  attendi_elaborazione "$prima" 120
  sleep 1
  nessuna_finestra "the elaboration of \"Vendite per zona\""
  righe=$(righe_risultato)

  click "$MAIN" 385 17 # "SetStampa"
  dialogo=$(window 15 "^ Imposta stampante\$")
  sleep 0.5
  import -window root "$DIR/stampa-dialogo.png"
  click "$dialogo" 200 34 # the list "Nome"
  sleep 0.5
  elenco=$(altre_finestre "$dialogo")
  [ -n "$elenco" ] || fail "a click on the list \"Nome\" did not open it"
  import -window root "$DIR/stampa-elenco.png"
  xdotool key End Return
  sleep 0.7
  import -window root "$DIR/stampa-scelta.png"
  nessuna_finestra "the choice of the printer" "$dialogo"
  click "$dialogo" 214 399 # "Stampa"
  salva=$(window 15 "^Salva con nome\$")
  sleep 0.7
  nessuna_finestra "the print" "$salva"
  xdotool key ctrl+a
  xdotool type --delay 40 "$PDF"
  sleep 0.3
  import -window root "$DIR/stampa-salva.png"
  xdotool key Return
  for _ in $(seq 1 300); do
    [ -s "$PDF" ] && solo_principale 0 && break
    nessuna_finestra "the print" "$salva"
    sleep 0.2
  done
  [ -s "$PDF" ] || fail "no PDF in $PDF 60 s after the file was given"
  solo_principale 10 || fail "a window is still up after the print: $(altre_finestre)"
  sleep 1
  [ "$(tr -d '\r' <"$HOME_DIR/KYX.INI" | sed -n '/^\[Stampante\]/,/^\[/s/^Nome=//p')" = "Stampa su file PDF" ] ||
    fail "the printer chosen was not \"Stampa su file PDF\""
  testo=$(pdftotext -layout "$PDF" - 2>"$DIR/pdftotext.err") || fail "pdftotext cannot read $PDF: $(cat "$DIR/pdftotext.err")"
  printf '%s\n' "$testo" >"$DIR/stampa/testo.txt"
  grep -q "Vendite per zona" <<<"$testo" || fail "the PDF does not show the layout's title (text in $DIR/stampa/testo.txt)"
  # Every row: its code (the total: "Totale") and its amount as the grid formats it, on one line.
  mancanti=$(python3 - "$DIR/stampa/testo.txt" <<PY
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
missing = []
for row in """$righe""".splitlines():
    code, value = row.split("\t")
    label = "Totale" if code == "TOTALE" else code
    amount = "{:,.2f}".format(float(value)) if value else ""
    if not any(label in l and amount in l for l in lines):
        missing.append("%s %s" % (label, amount))
print("; ".join(missing))
PY
)
  [ -z "$mancanti" ] || fail "the PDF lacks rows of the result: $mancanti (text in $DIR/stampa/testo.txt)"
  echo "stampa: OK: \"Stampa su file PDF\" chosen with the keys in the opened list, the file typed in the save dialog; $PDF shows the title and all $(wc -l <<<"$righe") rows (total included)"
}

# Run in the script's own shell (Kyx is its child): prints the line and returns non-zero on a fault.
controllo_uscita() {
  local status=0
  if [ -n "$(altre_finestre)" ]; then
    echo "uscita: FAILED: a window other than the main window is up before \"Uscita\": $(altre_finestre)"
    return 1
  fi
  xdotool mousemove --window "$MAIN" 15 17 click 1
  for _ in $(seq 1 100); do
    kill -0 "$KYX_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$KYX_PID" 2>/dev/null; then
    import -window root "$DIR/uscita.png" 2>/dev/null || true
    echo "uscita: FAILED: Kyx still runs 10 s after \"Uscita\" $(altre_finestre)"
    return 1
  fi
  wait "$KYX_PID" || status=$?
  KYX_PID=""
  if [ "$status" != 0 ]; then
    echo "uscita: FAILED: Kyx ended with status $status"
    return 1
  fi
  echo "uscita: OK: Kyx ended with status 0"
}

esito=0
for c in livelli stampa; do
  # Each check in a subshell of its own, which fail() ends; errexit holds inside it.
  set +e
  (
    set -e
    "controllo_$c"
  ) 2>"$DIR/$c.err"
  rc=$?
  set -e
  if [ "$rc" != 0 ]; then
    esito=1
    echo "$c: FAILED: $(sed 's/^stampa_tastiera: //' "$DIR/$c.err" | tail -n 3 | tr '\n' ' ')"
  fi
done
controllo_uscita || esito=1
if grep -E "terminate called|Segmentation|Aborted|core dumped|AddressSanitizer|runtime error" "$DIR/kyx.err"; then
  echo "Kyx's error output tells of a crash or an abort ($DIR/kyx.err)"
  esito=1
fi
echo "stampa_tastiera: pictures in $DIR"
exit "$esito"
