#!/usr/bin/env bash
# A short session of Kyx under Xvfb driven by real X input: the profile names a port nobody
# listens on, the user presses the toolbar button "Server", and one message box, titled with the
# program's title, says which server and port could not be reached and why. Its text is taken as
# a user would, with Ctrl+C on the box, and read back from the clipboard; after the box is
# answered no second one follows, and the program leaves through its exit button.
#
#   server_assente.sh KYX PROFILE_WRITER WORK_FOLDER   (run from the source folder)
#
# Exit status 77 (a skipped test for ctest) when Xvfb, xdotool, xclip (the clipboard reader) or
# python3 is missing.
set -euo pipefail
KYX_BIN=$1
PROFILE_BIN=$2
WORK=$3

source demo/schermo_x.sh
servono server_assente "xvfb, xdotool, xclip, python3" Xvfb xdotool xclip python3

fail() {
  echo "server_assente: $*" >&2
  exit 1
}

HOME_DIR=$WORK/home
rm -rf "$WORK"
mkdir -p "$HOME_DIR/Dati/STORICO" "$HOME_DIR/Dati/EXPORT" "$HOME_DIR/Dati/PREFERITI"
python3 tools/dataserver/make_tbl.py "$HOME_DIR/KYX.Tbl"
# A loopback port that was free a moment ago and that nobody listens on.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
user=$(sed -n 's/.*kUser\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
password=$(sed -n 's/.*kPassword\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
system=$(sed -n 's/.*kSales\[\] = "\(.*\)";.*/\1/p' tools/dataserver/generator.h)
"$PROFILE_BIN" "$HOME_DIR" 127.0.0.1 "$PORT" "$user" "$password" "$system" "Vendite (test)"

avvia_schermo

# Without "/AUTO": the login confirms by itself (the password is stored) and the main window
# opens unconnected.
KYX_HOME=$HOME_DIR QT_QPA_PLATFORM=xcb "$KYX_BIN" &
KYX_PID=$!

MAIN=$(window 60 " Q-KRE  - ")
sleep 1
echo "server_assente: pressing \"Server\" against 127.0.0.1:$PORT"
# The toolbar starts 4 pixels in; "Server" is its third button, after "Uscita", a separator and
# "SInf" (23-pixel buttons, an 8-pixel separator).
xdotool mousemove --window "$MAIN" 69 17 click 1
BOX=$(window 30 "^Q-KRE\$")
sleep 0.5
xdotool windowfocus --sync "$BOX" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+c
sleep 0.5
TEXT=$(timeout 10 xclip -o -selection clipboard) ||
  fail "the box's text could not be read from the clipboard"
echo "$TEXT" | sed 's/^/server_assente: | /'
WANTED="Collegamento con il server 127.0.0.1 porta $PORT non riuscito: "
grep -qF "$WANTED" <<<"$TEXT" || fail "the box does not say \"$WANTED\""
grep -qiE "refused|rifiutat" <<<"$TEXT" || fail "the box does not say why"

xdotool key Return
for _ in $(seq 1 30); do
  xdotool search --onlyvisible --name "^Q-KRE\$" >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 1.5
if xdotool search --onlyvisible --name "^Q-KRE\$" >/dev/null 2>&1; then fail "a second box followed"; fi

echo "server_assente: leaving through the toolbar's exit button"
esci_da_kyx "$MAIN"
echo "server_assente: one box, whole reason"
