# Steps sourced by tests/sessione_x/dopo.sh (MAIN, DATI, LAYOUT_TITLE, click, window, no_box,
# storico, until_run and fail are demo/guida_x.sh's own): the year "Vendite per zona e agente"
# asks for. Its first result, for the year 2024 that guida_x.sh typed, holds each agent's amount
# and the total as sqlite3 sums them from the data server's sample ($SESSIONE_CAMPIONE) for 2024
# within the user's limits; the layout opened again in the structure tree, 2023 typed over the
# year the dialog remembers (a year the sample holds, which the server keeps from this user) and
# "Elabora" pressed, the run ends with no row and no message box.
#
# Positions are those of guida_x.sh, the structure tree as it leaves it.
python3 demo/controlla.py --year "$DATI" "$SESSIONE_CAMPIONE" 2024 || fail "the result for 2024 is not the sample's"
prima=$(storico)
echo "guida_x: \"$LAYOUT_TITLE\" again, the year 2023 typed"
click "$MAIN" 110 137  # the layout "Vendite per zona e agente"
DIALOG=$(window 30 "$LAYOUT_TITLE")
click "$DIALOG" 250 64 # the parameter box "Anno di riferimento"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 2023
sleep 0.3
click "$DIALOG" 36 14  # "Elabora"
until_run 120 "$prima"
sleep 1
no_box "the run for 2023"
python3 demo/controlla.py --year "$DATI" "$SESSIONE_CAMPIONE" 2023 || fail "the result for 2023 is not empty"
