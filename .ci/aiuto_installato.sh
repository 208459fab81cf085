# Steps after the main window's picture, sourced by demo/guida_x.sh (MAIN, click and help_viewer
# are its own) for the installed Kyx (.ci/installa.sh): the toolbar's "Help" button opens the help
# viewer on the help file's default topic, whose title the viewer takes.
#
# Positions are in pixels of the main window, for its first placement on Xvfb (630 x 400 at the
# top left) with the fonts of .ci/install.
Y_BARRA=17
X_HELP=485                     # "Help", the button before the last, "Help_1"
TITOLO_GUIDA="Guida di Kyx"    # the title of help/index.htm

echo "guida_x: the toolbar's Help button"
click "$MAIN" "$X_HELP" "$Y_BARRA"
help_viewer "$TITOLO_GUIDA"
