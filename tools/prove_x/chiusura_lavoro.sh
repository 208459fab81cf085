#!/usr/bin/env bash
# Closing Kyx's main window while it works, as a window manager's close button does, under Xvfb
# with real X input, on the data server's "huge" sample. Two cases, each on a fresh copy of a
# program folder that has logged in once:
#   download     toolbar "Dati locali", "Nuovo ( da Filtro )", "Esegui" (the data sets of both
#                systems, about 1.25 million rows);
#   elaborazione "Prodotti per linea" from the structure tree, run by the data server (over
#                400,000 result rows).
# Kyx starts with "/AUTO"; once its login is over its main window is widened (so that the status
# bar shows its whole text), the operation is started with xdotool, and ATTESA seconds into it a
# WM_PROTOCOLS / WM_DELETE_WINDOW client message goes to the main window (Xvfb runs no window
# manager: a small Xlib program sends it). Pictures of the screen are taken during the first half
# second after it and one a second after it. Kyx must end by itself within LIMITE seconds with
# status 0, nothing on its error output telling of a crash or an abort, no window of its own
# coming up meanwhile (a message box), and every local database passing SQLite's integrity
# check. A download cut short must leave no data set marked complete that holds fewer rows than
# it registers; an elaboration closed while it waits on the data server (the server working on
# the query, or its reply still arriving: told from the link's received bytes and the server's
# processor time) must save nothing in the history, one closed after that runs to its end. Then,
# whatever the close did, Kyx starts again on the same folder, logs in, runs "Vendite per zona"
# with real input and leaves through the toolbar's "Uscita" with status 0. One line per case
# tells the time from the close to the end of the process, when the close came and the exit
# status; the faults found follow it.
# On demand, not part of the test suite (a few minutes).
#
#   tools/prove_x/chiusura_lavoro.sh KYX DATASERVER PROFILE_WRITER WORK
#
# WORK keeps what later calls reuse: the generated sample (server-huge.db) and the program folder
# after its first login (base/home, with the sample's descriptions). Each run serves a copy of the
# sample, so the original is never written; the cases' folders, pictures and outputs go to
# WORK/prova/CASE. A case that hangs leaves a backtrace of every thread in WORK/prova/CASE.
#
# Environment: KYX_CHIUSURA_ATTESA (default 3) seconds between the start of the operation and the
# close, KYX_CHIUSURA_LIMITE (default 120) seconds allowed for Kyx to end after the close,
# KYX_CHIUSURA_CASI (default "download elaborazione") the cases to run.
#
# Positions are in pixels from the main window's top-left corner, as at its first placement on
# Xvfb (630 x 400) with the fonts of .ci/install (demo/guida_x.sh); widening it moves none of
# them. Needs Xvfb, xdotool, ImageMagick, gcc with the Xlib and SQLite headers (libx11-dev,
# libsqlite3-dev), sqlite3, ss; gdb for the backtrace of a hang, xclip to read a box's text.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: tools/prove_x/chiusura_lavoro.sh KYX DATASERVER PROFILE_WRITER WORK" >&2
  exit 2
fi
KYX_BIN=$(realpath "$1")
SERVER_BIN=$(realpath "$2")
PROFILE_BIN=$(realpath "$3")
WORK=$(realpath -m "$4")
ATTESA=${KYX_CHIUSURA_ATTESA:-3}
LIMITE=${KYX_CHIUSURA_LIMITE:-120}
CASI=${KYX_CHIUSURA_CASI:-download elaborazione}
cd "$(dirname "$0")/../.."

source demo/schermo_x.sh
servono chiusura_lavoro "xvfb, xdotool, imagemagick, gcc, sqlite3, iproute2" Xvfb xdotool import gcc sqlite3 ss

fail() {
  echo "chiusura_lavoro: $*" >&2
  exit 1
}

mkdir -p "$WORK"
user=$(sed -n 's/.*kUser\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
password=$(sed -n 's/.*kPassword\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
system=$(sed -n 's/.*kSales\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)

# The sample, once.
if [ ! -f "$WORK/server-huge.db" ]; then
  echo "chiusura_lavoro: generating the huge sample (about a minute)"
  rm -f "$WORK/server-huge.db.tmp"
  "$SERVER_BIN" --generate "$WORK/server-huge.db.tmp" --seed 42 --size huge --sql-databases no
  mv "$WORK/server-huge.db.tmp" "$WORK/server-huge.db"
fi

# The window manager's close: WM_PROTOCOLS carrying WM_DELETE_WINDOW, sent to the window.
CHIUDI=$WORK/chiudi_finestra
gcc -O2 -x c -o "$CHIUDI" - -lX11 <<'C'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char **argv) {
  if (argc != 2) return 2;
  Display *d = XOpenDisplay(NULL);
  if (!d) { fprintf(stderr, "chiudi_finestra: no display\n"); return 1; }
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(d, e.xclient.window, False, NoEventMask, &e)) return 1;
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
C

# The collation JET for the sqlite3 shell, as the local databases compare text: trailing blanks
# do not count, letters compare without case, an accented letter with its plain letter first and
# by its accent after (the first accent difference decides between texts equal so far); texts
# are UTF-8 of Windows-1252 characters.
gcc -O2 -shared -fPIC -x c -o "$WORK/jet.so" - <<'C'
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

/* Windows-1252 bytes 0x80-0x9F and their code points (0: the byte stands for itself). */
static const unsigned short kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

static unsigned upper_of(unsigned b) {
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return b - 0x20;
  if (b == 0x9A || b == 0x9C || b == 0x9E) return b - 0x10;
  if (b == 0xFF) return 0x9F;
  return b;
}

static unsigned plain_of(unsigned u) {
  if (u >= 0xC0 && u <= 0xC6) return 'A';
  if (u == 0xC7) return 'C';
  if (u >= 0xC8 && u <= 0xCB) return 'E';
  if (u >= 0xCC && u <= 0xCF) return 'I';
  if (u == 0xD0) return 'D';
  if (u == 0xD1) return 'N';
  if ((u >= 0xD2 && u <= 0xD6) || u == 0xD8 || u == 0x8C) return 'O';
  if (u >= 0xD9 && u <= 0xDC) return 'U';
  if (u == 0xDD || u == 0x9F) return 'Y';
  if (u == 0xDE) return 'T';
  if (u == 0xDF || u == 0x8A) return 'S';
  if (u == 0x8E) return 'Z';
  return u;
}

/* The weights of the character at s[*i]: primary (plain letter) and secondary (upper case). */
static void weigh(const unsigned char *s, int n, int *i, unsigned *p, unsigned *q) {
  unsigned c = s[*i], cp;
  int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || *i + len > n) {
    ++*i;
    *p = *q = 0x200000u + c;
    return;
  }
  cp = len == 1 ? c : c & (0x7Fu >> len);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[*i + k] & 0x3Fu);
  *i += len;
  int b = -1;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) b = (int)cp;
  else if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0) b = (int)cp;
  else
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp) b = 0x80 + k;
  if (b < 0) {
    *p = *q = 0x100u + cp;
    return;
  }
  *q = upper_of((unsigned)b);
  *p = plain_of(*q);
}

static int jet(void *unused, int na, const void *va, int nb, const void *vb) {
  const unsigned char *a = va, *b = vb;
  (void)unused;
  while (na > 0 && a[na - 1] == ' ') --na;
  while (nb > 0 && b[nb - 1] == ' ') --nb;
  int i = 0, j = 0, accent = 0;
  while (i < na && j < nb) {
    unsigned pa, qa, pb, qb;
    weigh(a, na, &i, &pa, &qa);
    weigh(b, nb, &j, &pb, &qb);
    if (pa != pb) return pa < pb ? -1 : 1;
    if (accent == 0 && qa != qb) accent = qa < qb ? -1 : 1;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return accent;
}

int sqlite3_jet_init(sqlite3 *db, char **error, const sqlite3_api_routines *api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_collation(db, "JET", SQLITE_UTF8, 0, jet);
}
C

python3 tools/dataserver/make_tbl.py "$WORK/KYX.Tbl"
cp "$WORK/server-huge.db" "$WORK/server.db"
source demo/servizio.sh
trap ferma_servizio EXIT
avvia_server_dati "$SERVER_BIN" "$WORK/server.db" "$WORK/KYX.Tbl" "$WORK"
avvia_schermo
trap 'ferma_servizio; fine_schermo' EXIT

profilo() {
  "$PROFILE_BIN" "$1" 127.0.0.1 "$PORT" "$user" "$password" "$system" "Vendite (grande)"
}

adesso() { date +%s.%N; }
secondi() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# avvia_kyx PREFIX: Kyx with "/AUTO" on $HOME_DIR, its output in PREFIX.out and PREFIX.err;
# MAIN is its main window.
avvia_kyx() {
  KYX_HOME=$HOME_DIR QT_QPA_PLATFORM=xcb "$KYX_BIN" /AUTO >"$1.out" 2>"$1.err" &
  KYX_PID=$!
  MAIN=$(window 120 "Q-KRE  -  ")
}

source tools/prove_x/finestre.sh

# Waits up to $1 seconds for the login to be over: socket 1 open to the data server and both
# Kyx and the server idle for two seconds.
attendi_login() {
  local limite=$1 quieti=0 k s k0 s0
  k0=$(cpu "$KYX_PID")
  s0=$(cpu "$SERVER_PID")
  for _ in $(seq 1 $((limite * 2))); do
    sleep 0.5
    kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended during its login"
    nessuna_finestra "the login"
    k=$(cpu "$KYX_PID")
    s=$(cpu "$SERVER_PID")
    if ss -tnpH state established "( dport = :$PORT )" 2>/dev/null | grep -q "pid=$KYX_PID," &&
      [ $((k - k0)) -le 2 ] && [ $((s - s0)) -le 2 ]; then
      quieti=$((quieti + 1))
      [ "$quieti" -ge 4 ] && return 0
    else
      quieti=0
    fi
    k0=$k
    s0=$s
  done
  fail "the login was not over after $limite s"
}

# The crash and abort texts of a run's error output.
nessun_crollo() {
  if grep -E "terminate called|Segmentation|Aborted|core dumped|AddressSanitizer|runtime error" "$1"; then
    fail "$2: Kyx's error output tells of a crash or an abort ($1)"
  fi
}

# SQLite's integrity check of every local database, by the sqlite3 shell with the case-blind
# collation the tables declare (jet.so below).
integrita() {
  local f risposta bad=0
  for f in "$@"; do
    risposta=$(sqlite3 -readonly -cmd ".load $WORK/jet" "$f" 'PRAGMA integrity_check' 2>&1 | head -n 5 | tr '\n' ' ')
    echo "  ${f##*/}: $risposta"
    [ "$risposta" = "ok " ] || bad=1
  done
  return "$bad"
}

# The data sets KYX_2.MDB registers, one line each; fails when one is marked complete (state
# blank) but holds another number of rows than it registers.
insiemi_dati() {
  python3 - "$1" <<'PY'
import sqlite3, sys
con = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
con.create_collation("JET", lambda a, b: (a.rstrip().lower() > b.rstrip().lower()) - (a.rstrip().lower() < b.rstrip().lower()))
bad = 0
sets = con.execute("SELECT IDX, SINF, NUM_REC, STATO, DATAORA FROM KYX_CARICATI ORDER BY SINF, IDX").fetchall()
for idx, sinf, num, state, when in sets:
    sinf = sinf.strip()
    stored = con.execute("SELECT COUNT(*) FROM KYX_D0_00F_%s WHERE IDX = ?" % sinf, (idx,)).fetchone()[0]
    print("  data set %d of %s: %d registered, state \"%s\", %d stored, %s" % (idx, sinf, num, state, stored, when))
    if state.strip() == "" and num != stored:
        bad = 1
if not sets:
    print("  no data set registered")
sys.exit(bad)
PY
}

# The history's files of results (one per elaboration saved).
storico() { find "$DATI/STORICO" -name 'KYX_E_*_2.DAT' 2>/dev/null | wc -l; }

# Rows of the current result and whether it has its grand total.
risultato() {
  python3 - "$DATI/KYX_3.MDB" <<'PY'
import sqlite3, sys
con = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
con.create_collation("JET", lambda a, b: (a.rstrip().lower() > b.rstrip().lower()) - (a.rstrip().lower() < b.rstrip().lower()))
try:
    kinds = [r[0] for r in con.execute("SELECT substr(c000, 7, 1) FROM DATI")]
except sqlite3.Error:
    kinds = []
print(len(kinds), kinds.count("4"))
PY
}

# The operations, started with real input; AVVIO is the time of the press that starts each, and
# in_corso_* tells whether it still runs.
avvia_download() {
  click "$MAIN" 92 17 # toolbar "Dati locali"
  MENU=$(window 15 "^ Dati locali\$")
  click "$MENU" 60 52 # "Nuovo  ( da Filtro )"
  AVVIO=$(adesso)
  xdotool mousemove --window "$MENU" 185 55 click 1 # "Esegui"
}
in_corso_download() { xdotool search --onlyvisible --name "^ Dati locali\$" >/dev/null 2>&1; }

avvia_elaborazione() {
  MENU=""
  click "$MAIN" 13 119 # the area "Prodotti"
  click "$MAIN" 29 137 # its key "Prodotto"
  AVVIO=$(adesso)
  xdotool mousemove --window "$MAIN" 110 155 click 1 # the layout "Prodotti per linea"
}
in_corso_elaborazione() { [ "$(storico)" = 0 ]; }

# Bytes Kyx has received on its link to the data server, and the server's processor time: when
# either grows, Kyx is waiting on the server (for its reply, or for the rest of it).
legame() {
  echo "$(ss -tniH state established "( dport = :$PORT )" 2>/dev/null |
    grep -o 'bytes_received:[0-9]*' | awk -F: '{ n += $2 } END { print n + 0 }') $(cpu "$SERVER_PID")"
}

# The program folder after its first login, once.
if [ ! -d "$WORK/base/home" ]; then
  echo "chiusura_lavoro: first login on a new program folder (the descriptions of the huge sample)"
  rm -rf "$WORK/base.tmp"
  DIR=$WORK/base.tmp
  HOME_DIR=$DIR/home
  DATI=$HOME_DIR/Dati
  mkdir -p "$DATI/STORICO" "$DATI/EXPORT" "$DATI/PREFERITI"
  cp "$WORK/KYX.Tbl" "$HOME_DIR/"
  profilo "$HOME_DIR"
  avvia_kyx "$DIR/kyx"
  until_data 900 downloaded
  attendi_login 900
  esci_da_kyx "$MAIN"
  nessun_crollo "$DIR/kyx.err" "the first login"
  mv "$WORK/base.tmp" "$WORK/base"
fi

# problema TEXT: a fault of the case, told at once; the case goes on to the next start and fails
# at its end.
problema() {
  echo "chiusura_lavoro: $*" >&2
  echo "$*" >>"$DIR/problemi"
}

# caso NAME: one close during the operation NAME, then the next start on the same folder.
caso() {
  local nome=$1 t_chiusura t_fine status altre visto="" righe totali prima l0 l1 fase
  DIR=$WORK/prova/$nome
  HOME_DIR=$DIR/home
  DATI=$HOME_DIR/Dati
  rm -rf "$DIR"
  mkdir -p "$DIR"
  cp -a "$WORK/base/home" "$HOME_DIR"
  profilo "$HOME_DIR"
  trap 'if [ -n "${KYX_PID:-}" ] && kill -0 "$KYX_PID" 2>/dev/null; then kill "$KYX_PID"; fi' EXIT

  avvia_kyx "$DIR/kyx"
  attendi_login 300
  # Wide enough for the status bar to show its whole text; what is pressed sits at the left.
  xdotool windowsize "$MAIN" 1250 700
  sleep 1
  echo "chiusura_lavoro: $nome: logged in; starting the operation"
  "avvia_$nome"
  sleep "$(awk -v a="$AVVIO" -v n="$(adesso)" -v w="$ATTESA" 'BEGIN { d = a + w - 0.3 - n; print (d > 0 ? d : 0) }')"
  l0=$(legame)
  sleep 0.3
  l1=$(legame)
  "in_corso_$nome" || fail "$nome: the operation was over before the close, $(secondi "$AVVIO" "$(adesso)") s after its start"
  if [ "${l0% *}" != "${l1% *}" ] || [ "$((${l1#* } - ${l0#* }))" -gt 2 ]; then
    fase="waiting on the data server"
  else
    fase="working on its own (the data server idle)"
  fi
  import -window root "$DIR/prima.png"
  t_chiusura=$(adesso)
  "$CHIUDI" "$MAIN" || fail "$nome: the close could not be sent"
  # Pictures every tenth of a second for the first half second (a download gives up within it),
  # taken aside so that the end of the process is seen when it comes.
  (
    for k in 0 1 2 3 4 5; do
      import -window root "$DIR/chiusura-$k.png" 2>/dev/null &
      sleep 0.1
    done
    wait
  ) &
  FOTO=$!
  echo "chiusura_lavoro: $nome: close sent $(secondi "$AVVIO" "$t_chiusura") s into the operation, Kyx $fase"
  for i in $(seq 1 $((LIMITE * 10))); do
    kill -0 "$KYX_PID" 2>/dev/null || break
    altre=$(altre_finestre "${MENU:-}")
    if [ -n "$altre" ] && [ -z "$visto" ]; then
      visto=$altre
      import -window root "$DIR/finestra.png" 2>/dev/null || true
    fi
    if [ "$i" = 10 ]; then import -window root "$DIR/chiusura-1s.png" 2>/dev/null & fi
    sleep 0.1
  done
  t_fine=$(adesso)
  wait "$FOTO" || true
  if kill -0 "$KYX_PID" 2>/dev/null; then
    import -window root "$DIR/bloccato.png" 2>/dev/null || true
    if command -v gdb >/dev/null 2>&1; then
      gdb -batch -p "$KYX_PID" -ex "thread apply all bt" >"$DIR/bloccato.bt" 2>&1 || true
    fi
    kill "$KYX_PID"
    fail "$nome: Kyx still runs $LIMITE s after the close${visto:+, a window came up: $visto} (pictures and backtrace in $DIR)"
  fi
  status=0
  wait "$KYX_PID" || status=$?
  KYX_PID=""
  echo "$nome: ended $(secondi "$t_chiusura" "$t_fine") s after the close (sent $(secondi "$AVVIO" "$t_chiusura") s into the operation, Kyx $fase), status $status" >"$DIR/esito"
  echo "chiusura_lavoro: $(cat "$DIR/esito")"
  [ "$status" = 0 ] || problema "$nome: Kyx ended with status $status after the close"
  if grep -E "terminate called|Segmentation|Aborted|core dumped|AddressSanitizer|runtime error" "$DIR/kyx.err"; then
    problema "$nome: Kyx's error output tells of a crash or an abort ($DIR/kyx.err)"
  fi
  [ -z "$visto" ] || problema "$nome: a window came up while closing: $visto (picture in $DIR/finestra.png)"
  grep -a "Errore" "$DIR/kyx.err" | tr '\r' ' ' | sed 's/^/  logged while closing: /' || true
  integrita "$DATI"/KYX_*.MDB || problema "$nome: a local database fails its integrity check"
  insiemi_dati "$DATI/KYX_2.MDB" || problema "$nome: a data set is marked complete without all its rows"
  if [ "$nome" = elaborazione ]; then
    if [ "$fase" = "waiting on the data server" ] && [ "$(storico)" != 0 ]; then
      problema "$nome: the elaboration cut short was saved in the history"
    fi
    echo "  results saved in the history: $(storico)"
  fi

  # The next start on the same folder: login, "Vendite per zona", "Uscita".
  avvia_kyx "$DIR/kyx2"
  attendi_login 300
  nessuna_finestra "$nome, next start: after the login"
  prima=$(storico)
  import -window "$MAIN" "$DIR/dopo-login.png"
  click "$MAIN" 13 83   # the area "Anagrafiche"
  click "$MAIN" 29 101  # its key "Zona"
  click "$MAIN" 110 155 # the layout "Vendite per zona"
  for _ in $(seq 1 600); do
    [ "$(storico)" -gt "$prima" ] && break
    kill -0 "$KYX_PID" 2>/dev/null || fail "$nome, next start: Kyx ended during the elaboration"
    nessuna_finestra "$nome, next start: the elaboration"
    sleep 0.2
  done
  [ "$(storico)" -gt "$prima" ] || fail "$nome, next start: no elaboration saved after 120 s"
  sleep 1
  nessuna_finestra "$nome, next start: after the elaboration"
  read -r righe totali < <(risultato)
  import -window "$MAIN" "$DIR/dopo.png"
  if [ "$totali" != 1 ] || [ "$righe" -ge 50 ]; then
    fail "$nome, next start: the result of \"Vendite per zona\" has $righe rows, $totali grand totals"
  fi
  esci_da_kyx "$MAIN"
  nessun_crollo "$DIR/kyx2.err" "$nome, next start"
  echo "chiusura_lavoro: $nome, next start: logged in, \"Vendite per zona\" ($righe rows), left with status 0"
  echo "  next start: logged in, \"Vendite per zona\" ($righe rows), left with status 0" >>"$DIR/esito"
  if [ -s "$DIR/problemi" ]; then
    sed 's/^/  FAULT: /' "$DIR/problemi" >>"$DIR/esito"
    exit 1
  fi
}

mkdir -p "$WORK/prova"
esito=0
for c in $CASI; do
  rm -f "$WORK/prova/$c/esito"
  # Each case in a subshell of its own, which fail() ends; errexit holds inside it.
  set +e
  (
    set -e
    caso "$c"
  )
  rc=$?
  set -e
  if [ "$rc" != 0 ]; then
    esito=1
    mkdir -p "$WORK/prova/$c"
    echo "  FAILED (see above; files in $WORK/prova/$c)" >>"$WORK/prova/$c/esito"
  fi
done
echo "chiusura_lavoro: results"
for c in $CASI; do
  grep -q "^$c:" "$WORK/prova/$c/esito" || echo "$c: did not reach the close"
  cat "$WORK/prova/$c/esito"
done
exit "$esito"
