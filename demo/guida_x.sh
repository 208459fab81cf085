#!/usr/bin/env bash
# Drives Kyx under Xvfb with real X input events, as a user would, through one elaboration:
# log in with "/AUTO", download the data sets of the user's filter as a newcomer first does
# (toolbar "Dati locali", "Nuovo ( da Filtro )", "Esegui": both systems of the sample, with no
# message box), open the area "Rete commerciale" and its key "Agente" in the structure tree,
# click the layout "Vendite per zona e agente", type the reference year in the levels dialog,
# press its "Elabora" button, save a picture of the main window with the result grid, and leave
# through the toolbar's exit button. Nothing inside the program helps: the steps wait
# on what any user sees (windows appearing) or what the program writes (its databases, the
# history file of the run).
#
#   demo/guida_x.sh KYX_BINARY PROGRAM_FOLDER PICTURE
#
# KYX_GUIDA_PASSI may name a file of further steps, run on the result before the picture, and
# KYX_GUIDA_DOPO one run after the picture, before leaving.
#
# Positions are in pixels from the top-left corner of the window they fall in; they follow the
# window's layout on Xvfb with the fonts of .ci/install (DejaVu).
set -euo pipefail
KYX_BIN=$1
HOME_DIR=$2
SHOT=$3
DATI=$HOME_DIR/Dati
YEAR=2024
LAYOUT_TITLE="Vendite per zona e agente"

fail() {
  echo "guida_x: $*" >&2
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/schermo_x.sh"
avvia_schermo

QT_QPA_PLATFORM=xcb "$KYX_BIN" /AUTO &
KYX_PID=$!


# Waits up to 15 seconds for the help viewer's window, titled $1 (the topic's title), apart from
# the main window; then takes it off the screen, so that the main window's toolbar is free again.
help_viewer() {
  local viewer
  viewer=$(window 15 "^$1\$")
  [ "$viewer" != "$MAIN" ] || fail "the help did not open a window of its own"
  echo "guida_x: the help viewer shows \"$(xdotool getwindowname "$viewer")\""
  xdotool windowunmap --sync "$viewer"
  sleep 0.5
}

# Fails when a message box (a window titled with the program's title alone) is up, with its
# text when the clipboard can be read.
no_box() {
  local box
  box=$(xdotool search --onlyvisible --name "^Q-KRE\$" 2>/dev/null | head -n1 || true)
  [ -z "$box" ] && return 0
  local text="(text not read: xclip is not installed)"
  if command -v xclip >/dev/null 2>&1; then
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+c
    sleep 0.5
    text=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || echo "(text not read)")
  fi
  fail "$1: a message box came up: $text"
}

MAIN=$(window 60 "Q-KRE")
echo "guida_x: main window up; waiting for the download"
until_data 240 downloaded
sleep 1

# The toolbar starts 4 pixels in; "Dati locali" is its fourth button, after "Uscita", a separator,
# "SInf" and "Server" (23-pixel buttons, an 8-pixel separator). Its menu shows the three items
# 20 pixels apart from y 4, then "Annulla" and "Esegui" side by side.
echo "guida_x: downloading the data sets of the filter (\"Nuovo ( da Filtro )\")"
click "$MAIN" 92 17
MENU=$(window 15 "^ Dati locali\$")
click "$MENU" 60 52    # "Nuovo  ( da Filtro )"
click "$MENU" 185 55   # "Esegui"
for _ in $(seq 1 1200); do
  no_box "the first download of data sets"
  xdotool search --onlyvisible --name "^ Dati locali\$" >/dev/null 2>&1 || break
  kill -0 "$KYX_PID" 2>/dev/null || fail "Kyx ended while downloading the data sets"
  sleep 0.2
done
if xdotool search --onlyvisible --name "^ Dati locali\$" >/dev/null 2>&1; then
  fail "the download of data sets did not end in 240 s"
fi
sleep 1.5
no_box "after the first download of data sets"
python3 demo/controlla.py --check "$DATI" scaricati ||
  fail "the first download did not store the data sets of every system whole"
echo "guida_x: the data sets of every system downloaded, no message box"

echo "guida_x: opening the layout in the structure tree"
click "$MAIN" 13 101   # expand the area "Rete commerciale"
click "$MAIN" 29 119   # expand its key "Agente"
click "$MAIN" 110 137  # the layout "Vendite per zona e agente"
DIALOG=$(window 30 "$LAYOUT_TITLE")

echo "guida_x: levels dialog open; typing the year and pressing Elabora"
click "$DIALOG" 250 64 # the parameter box "Anno di riferimento"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$YEAR"
sleep 0.3
click "$DIALOG" 36 14  # the dialog's "Elabora" button
until_data 240 elaborated
sleep 2

# Further steps on the result, when a caller names a file of them (sourced here: it uses MAIN,
# click, window, help_viewer and fail).
if [ -n "${KYX_GUIDA_PASSI:-}" ]; then
  # shellcheck source=/dev/null
  source "$KYX_GUIDA_PASSI"
fi

import -window "$MAIN" "$SHOT"
echo "guida_x: picture saved"
if [ -n "${KYX_GUIDA_DOPO:-}" ]; then
  # shellcheck source=/dev/null
  source "$KYX_GUIDA_DOPO"
fi
echo "guida_x: leaving through the toolbar's exit button"
esci_da_kyx "$MAIN"
