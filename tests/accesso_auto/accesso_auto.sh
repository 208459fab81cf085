#!/usr/bin/env bash
# The whole program logs in by itself: our data server serving a generated sample, a program
# folder with one profile for it (password stored), and Kyx started with "/AUTO" on Qt's offscreen
# platform. The login must end with the profile's key "Data" written by the description update,
# the definitions stored, and no message box: the program is asked (KYX_SCREENSHOT and
# KYX_EXIT_AFTER_SCREENSHOT) to leave through "Uscita" once its main window is up after the
# connection, which it does with status 0 only when connected. Offscreen nobody answers a box: one
# shown at any time holds the program until the wait runs out.
#
#   accesso_auto.sh KYX DATASERVER PROFILE_WRITER WORK_FOLDER SIZE [DESCRIPTIONS] [COMPATTARE] [WAIT]
#
# SIZE is a size of kyx-dataserver --generate (edge, small, worst, ...); DESCRIPTIONS is passed on
# as --descriptions (worst only); COMPATTARE, when given, is written as the option "Compattare"
# ("S" or "N"); WAIT bounds the login in seconds (default 300). Prints the seconds the login took.
# ACCESSO_CAMPIONE may name a file that keeps the generated sample for the next run: when it
# exists it is served instead of generating again (the sample must then be of SIZE).
# Run from the source folder.
set -euo pipefail
KYX_BIN=$1
SERVER_BIN=$2
PROFILE_BIN=$3
WORK=$4
SIZE=$5
DESCRIPTIONS=${6:-}
COMPATTARE=${7:-}
WAIT=${8:-300}

fail() {
  echo "accesso_auto: $*" >&2
  exit 1
}

HOME_DIR=$WORK/home
DATI=$HOME_DIR/Dati
rm -rf "$WORK"
mkdir -p "$DATI/STORICO" "$DATI/EXPORT" "$DATI/PREFERITI"
python3 tools/dataserver/make_tbl.py "$HOME_DIR/KYX.Tbl"

if [ -n "${ACCESSO_CAMPIONE:-}" ] && [ -f "$ACCESSO_CAMPIONE" ]; then
  echo "accesso_auto: the sample generated before, $ACCESSO_CAMPIONE"
  cp "$ACCESSO_CAMPIONE" "$WORK/sample.db"
else
  GENERATE=("$SERVER_BIN" --generate "$WORK/sample.db" --size "$SIZE")
  [ -n "$DESCRIPTIONS" ] && GENERATE+=(--descriptions "$DESCRIPTIONS")
  echo "accesso_auto: generating the $SIZE sample${DESCRIPTIONS:+ with $DESCRIPTIONS descriptions}"
  "${GENERATE[@]}"
  if [ -n "${ACCESSO_CAMPIONE:-}" ]; then cp "$WORK/sample.db" "$ACCESSO_CAMPIONE"; fi
fi

source demo/servizio.sh
trap ferma_servizio EXIT
avvia_server_dati "$SERVER_BIN" "$WORK/sample.db" "$HOME_DIR/KYX.Tbl" "$WORK" || fail "the data server did not start"

# The sample's first user; the widest sample's system is SIS01, every other sample's the sales one.
constant() { sed -n "s/.*$1\[\] = \"\(.*\)\";.*/\1/p" tools/dataserver/generator.h; }
USER_NAME=$(constant kUser)
PASSWORD=$(constant kPassword)
SYSTEM=$(constant kSales)
[ "$SIZE" = worst ] && SYSTEM=$(constant kWorstCaseSystem)
"$PROFILE_BIN" "$HOME_DIR" 127.0.0.1 "$PORT" "$USER_NAME" "$PASSWORD" "$SYSTEM" "Accesso automatico"
if [ -n "$COMPATTARE" ]; then printf '[OPZ]\r\nCompattare=%s\r\n' "$COMPATTARE" >>"$HOME_DIR/KYX.INI"; fi

echo "accesso_auto: Kyx /AUTO on 127.0.0.1:$PORT as $USER_NAME, system $SYSTEM"
START=$(date +%s.%N)
STATUS=0
KYX_HOME=$HOME_DIR QT_QPA_PLATFORM=offscreen KYX_SCREENSHOT=$WORK/auto.png KYX_EXIT_AFTER_SCREENSHOT=1 \
  KYX_SCREENSHOT_TIMEOUT=$WAIT timeout --kill-after=10 "$WAIT" "$KYX_BIN" /AUTO >"$WORK/kyx.out" 2>&1 || STATUS=$?
END=$(date +%s.%N)
SECONDS_TAKEN=$(python3 -c "print('%.1f' % ($END - $START))")
cat "$WORK/kyx.out"
case $STATUS in
  0) ;;
  3 | 124 | 137) fail "Kyx did not get through within $WAIT s: a message box holds it (status $STATUS)" ;;
  4) fail "\"/AUTO\" did not connect" ;;
  *) fail "Kyx ended with status $STATUS" ;;
esac

# "Data" of the profile: the server's time, written at the end of the description update.
DATA=$(python3 - "$HOME_DIR/KYX.INI" <<'PY'
import re, sys
section = None
for line in open(sys.argv[1], encoding="cp1252"):
    line = line.strip()
    m = re.match(r"^\[(.*)\]$", line)
    if m:
        section = m.group(1)
    elif section == "001" and line.lower().startswith("data="):
        print(line[5:])
        break
PY
)
[[ "$DATA" =~ ^[0-9]{14}$ ]] || fail "the profile's \"Data\" is \"$DATA\", not a time"
python3 - "$DATI/KYX_0.MDB" <<'PY' || fail "the definitions were not stored"
import sqlite3, sys
con = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
con.create_collation("JET", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
for table in ("SINF", "CHIAVI", "VALORI", "LAYOUT", "LAY_ELEM"):
    n = con.execute("SELECT COUNT(*) FROM %s" % table).fetchone()[0]
    print("accesso_auto: %s holds %d rows" % (table, n))
    if n == 0:
        sys.exit(1)
PY
echo "accesso_auto: logged in on the $SIZE sample in $SECONDS_TAKEN s, \"Data\" $DATA, no message box"
