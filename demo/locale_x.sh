# Steps sourced by demo/guida_x.sh after the main window's picture (MAIN, DATI, SHOT, YEAR,
# LAYOUT_TITLE, click, window, fail, storico and until_run are its own): the demo's elaboration
# again, without the data server, on the data sets downloaded before. The result of the run on the
# server is kept in $KYX_COLLEGATO (demo/controlla.py --copy); the toolbar's "Server" disconnects
# and the data server (process $KYX_SERVER_PID) is stopped, so that the next run cannot be
# anything but a local one; the layout is opened again in the structure tree, the year typed over
# the one the dialog remembers, and "Elabora" pressed. demo/controlla.py then compares the two
# results.
#
# Positions are those of guida_x.sh: the toolbar's "Server" is its third button (after "Uscita",
# a separator and "SInf"), the structure tree as guida_x.sh leaves it.
python3 demo/controlla.py --copy "$DATI" "$KYX_COLLEGATO" || fail "the connected result could not be kept"
prima=$(storico)

echo "guida_x: disconnecting (\"Server\") and stopping the data server"
click "$MAIN" 69 17
kill "$KYX_SERVER_PID" 2>/dev/null || true
sleep 1

echo "guida_x: the same layout again, on the local data sets"
click "$MAIN" 110 137  # the layout "Vendite per zona e agente"
DIALOG=$(window 30 "$LAYOUT_TITLE")
click "$DIALOG" 250 64 # the parameter box "Anno di riferimento", holding the year of the last run
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "$YEAR"
sleep 0.3
click "$DIALOG" 36 14  # "Elabora"
until_run 240 "$prima" elaborated
sleep 2
import -window "$MAIN" "${SHOT%.png}-locale.png"
echo "guida_x: local result, picture ${SHOT%.png}-locale.png"
