# Sourced by the X scripts of this folder: the windows of a running Kyx other than its main window.
# Expects KYX_PID, MAIN, DIR and a fail function.

# The visible windows of Kyx other than the main window and the ones named, one "id name" a line.
altre_finestre() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$KYX_PID" 2>/dev/null || true); do
    [ "$w" = "$MAIN" ] && continue
    case " $* " in *" $w "*) continue ;; esac
    echo "$w $(xdotool getwindowname "$w" 2>/dev/null || true)"
  done
}

# Fails, with the window's title, its text when the clipboard can be read (a message box copies
# its text on Ctrl+C) and a picture, when a window of Kyx other than the main window and the ones
# named is up.
nessuna_finestra() {
  local quando=$1 altre testo="" w
  shift
  altre=$(altre_finestre "$@")
  [ -z "$altre" ] && return 0
  import -window root "$DIR/finestra-inattesa.png" 2>/dev/null || true
  w=${altre%% *}
  if command -v xclip >/dev/null 2>&1; then
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+c 2>/dev/null || true
    sleep 0.5
    testo=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
  fi
  fail "$quando: a window came up: $altre${testo:+: $testo}"
}
