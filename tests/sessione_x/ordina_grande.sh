#!/usr/bin/env bash
# A session under Xvfb with real X input on the data server's "huge" sample: Kyx logs in with
# "/AUTO" and runs "Prodotti per linea" (432,375 result rows) from the structure tree; the user
# presses the header of "Importo" and, while the sort holds the window, a product cell. That press
# was made on the old picture and must come to nothing: no filter on the product (which would
# leave no current elaboration, "Salva", "Stampa" and "Precedente" grey). Then "Salva" pressed
# opens the save dialog. Pictures of the main window after each step are kept in WORK. On demand
# (about a minute: the first login stores two million description rows, the elaboration reads a
# two-million-row data set); not part of the test suite.
#
#   tests/sessione_x/ordina_grande.sh KYX DATASERVER PROFILE_WRITER SERVER_DB WORK [DELAY]
#
# SERVER_DB is the generated huge sample (kyx-dataserver --generate F --size huge; bench/grande
# keeps one as build-grande/server-huge.db); it is copied into WORK, so the original is never
# written. DELAY (0.05 s by default) is the time between the header press and the cell press: the
# cell's press must come while the sort runs (about 0.2 s here), after the sort's first pump of
# the queued input; xdotool's own lag on a busy machine can put it after the sort, where it
# filters as any press on a cell does.
set -euo pipefail
KYX_BIN=$(realpath "$1")
SERVER_BIN=$(realpath "$2")
PROFILE_BIN=$(realpath "$3")
SERVER_DB=$(realpath "$4")
WORK=$(realpath -m "$5")
DELAY=${6:-0.05}
cd "$(dirname "$0")/../.."

source demo/schermo_x.sh
servono ordina_grande "xvfb, xdotool, imagemagick" Xvfb xdotool import

fail() {
  echo "ordina_grande: $*" >&2
  [ -n "${MAIN:-}" ] && import -window "$MAIN" "$WORK/fallito.png" 2>/dev/null || true
  exit 1
}

HOME_DIR=$WORK/home
DATI=$HOME_DIR/Dati
rm -rf "$WORK"
mkdir -p "$DATI/STORICO" "$DATI/EXPORT" "$DATI/PREFERITI"
cp "$SERVER_DB" "$WORK/server.db"
source demo/servizio.sh
trap 'ferma_servizio; fine_schermo' EXIT
python3 tools/dataserver/make_tbl.py "$HOME_DIR/KYX.Tbl"
avvia_server_dati "$SERVER_BIN" "$WORK/server.db" "$HOME_DIR/KYX.Tbl" "$WORK"
user=$(sed -n 's/.*kUser\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
password=$(sed -n 's/.*kPassword\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
system=$(sed -n 's/.*kSales\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
"$PROFILE_BIN" "$HOME_DIR" 127.0.0.1 "$PORT" "$user" "$password" "$system" "Vendite (grande)"

avvia_schermo
trap 'ferma_servizio; fine_schermo' EXIT
export KYX_HOME=$HOME_DIR
QT_QPA_PLATFORM=xcb "$KYX_BIN" /AUTO &
KYX_PID=$!

shot() { import -window "$MAIN" "$WORK/$1.png"; }
# Filter rows on the key "Prodotto" (10) in the user's filter.
filtri_prodotto() {
  python3 - "$DATI/KYX_0.MDB" <<'PY'
import sqlite3, sys
con = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
con.create_collation("JET", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
print(con.execute("SELECT COUNT(*) FROM FILTRO WHERE KEY = 10 AND VALO_1 <> '*'").fetchone()[0])
PY
}

MAIN=$(window 120 "Q-KRE")
t0=$(date +%s)
echo "ordina_grande: main window up; waiting for the first login's download"
until_data 900 downloaded
echo "ordina_grande: logged in after $(( $(date +%s) - t0 )) s"
sleep 2

echo "ordina_grande: \"Prodotti per linea\" from the structure tree"
click "$MAIN" 13 119   # the area "Prodotti"
click "$MAIN" 29 137   # its key "Prodotto"
shot albero
click "$MAIN" 110 155  # the layout "Prodotti per linea"
t0=$(date +%s)
until_data 1200 elaborated
echo "ordina_grande: result after $(( $(date +%s) - t0 )) s"
sleep 3
shot risultato
PRIMA=$(filtri_prodotto)

# Positions in the main window at its first placement on Xvfb (630 x 400) with the fonts of
# .ci/install: the header strip over the grid's header row at y 68, "Importo" the third column of
# the result (IMPORTO_X), a product cell (CELLA_X, CELLA_Y), "Salva" at 431, 17 on the toolbar.
IMPORTO_X=${IMPORTO_X:-430}
CELLA_X=${CELLA_X:-200}
CELLA_Y=${CELLA_Y:-110}
echo "ordina_grande: header press on \"Importo\", then a product cell ${DELAY} s later"
xdotool mousemove --window "$MAIN" "$IMPORTO_X" 68 click 1 sleep "$DELAY" \
  mousemove --window "$MAIN" "$CELLA_X" "$CELLA_Y" click 1
sleep 4
shot dopo_ordina
DOPO=$(filtri_prodotto)
echo "ordina_grande: filter rows on \"Prodotto\" before $PRIMA, after $DOPO"
[ "$DOPO" = "$PRIMA" ] || fail "the press on the cell made during the sort added a filter on its product"

echo "ordina_grande: \"Salva\" pressed now opens the save dialog"
click "$MAIN" 431 17
for _ in $(seq 1 100); do
  DIALOGO=$(xdotool search --onlyvisible --name "." 2>/dev/null | grep -vx "$MAIN" | head -n1 || true)
  [ -n "$DIALOGO" ] && break
  sleep 0.1
done
[ -n "$DIALOGO" ] || fail "\"Salva\" opened no dialog after the sort"
echo "ordina_grande: the save dialog is up: \"$(xdotool getwindowname "$DIALOGO")\""
sleep 0.5
import -window root "$WORK/salva.png"
xdotool windowfocus --sync "$DIALOGO" 2>/dev/null || true
xdotool key Escape
sleep 1
esci_da_kyx "$MAIN"
echo "ordina_grande: done; pictures in $WORK"
