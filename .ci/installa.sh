#!/usr/bin/env bash
# The installation, as the README's "Installing" describes it:
# 1. its package command runs (nothing to install after .ci/install), and its configure command,
#    run as written into a scratch folder with the help compiler chmcmd hidden from PATH, stops
#    and says which program is missing, which package holds it and how to build without help;
# 2. the build installed into a temporary prefix holds the programs, the tables, the help file and
#    a desktop entry that starts the installed Kyx by its full path (also checked for a prefix
#    with a blank in it, installed under DESTDIR);
# 3. the installed Kyx, started from there offscreen with no KYX_HOME and the user's data folder in
#    a temporary folder, keeps its folder under that data folder (created with the shipped
#    character table and help file) and writes nothing into the installation, the home folder or
#    the folder it was started in;
# 4. the installed Kyx, with a profile for our data server (small sample) in that folder, started
#    with "/AUTO" under Xvfb and driven by demo/guida_x.sh, opens its help from the toolbar's
#    "Help" button: the help viewer shows the help file's default topic. Again nothing is written
#    into the installation or the home folder.
# Usage: .ci/installa.sh BUILD_DIR   (the build with help, as CI makes it)
set -euo pipefail
BUILD_DIR=$(realpath "${1:?build folder}")
cd "$(dirname "$0")/.."

fail() {
  echo "installa: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
SERVER_PID=""
source demo/servizio.sh
trap 'ferma_servizio; rm -rf "$scratch"' EXIT

# 1. The README's packages (all there after .ci/install) and its configure, with a PATH of links
# to every program on PATH but chmcmd.
passo() {
  sed -n '/^## Installing/,/^## /p' README.md | sed -n "s@^    \($1\)\( *#.*\)\{0,1\}\$@\1@p" | head -n1
}
pacchetti=$(passo 'bash tools/installa_pacchetti\.sh [^#]*[^ #]')
configura=$(passo 'cmake -S \. -B build [^#]*[^ #]')
[ -n "$pacchetti" ] || fail "no package command (bash tools/installa_pacchetti.sh ...) in the README's \"Installing\""
[ -n "$configura" ] || fail "no configure command (cmake -S . -B build ...) in the README's \"Installing\""
bash -c "$pacchetti" >/dev/null || fail "the README's \"$pacchetti\" failed"
senza=$scratch/senza-chmcmd
mkdir -p "$senza"
# The first folder of PATH that holds a name keeps it, as for the shell.
declare -A visti=()
programmi=()
IFS=: read -r -a cartelle <<<"$PATH"
for d in "${cartelle[@]}"; do
  for p in "$d"/*; do
    n=${p##*/}
    if [ -x "$p" ] && [ ! -d "$p" ] && [ -z "${visti[$n]:-}" ] && [ "$n" != chmcmd ]; then
      visti[$n]=1
      programmi+=("$p")
    fi
  done
done
ln -s -t "$senza" -- "${programmi[@]}"
status=0
PATH=$senza bash -c "${configura/ -B build / -B \"\$1\" }" configura "$scratch/build-senza-guida" \
  >"$scratch/configura.out" 2>&1 || status=$?
messaggio=$(tr -s ' \n' ' ' <"$scratch/configura.out")
if [ "$status" -eq 0 ]; then
  cat "$scratch/configura.out" >&2
  fail "the README's configure went through without the help compiler"
fi
for parola in chmcmd fp-utils -DKYX_HELP=OFF; do
  [[ "$messaggio" == *"$parola"* ]] || { cat "$scratch/configura.out" >&2; fail "the configure's message does not name $parola"; }
done
echo "installa: without chmcmd the README's configure stops: $(grep -m1 'help compiler' "$scratch/configura.out" | sed 's/^ *//')"

# 2. The installation.
prefix=$scratch/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
for f in bin/Kyx bin/Kyx_R bin/Kyx_ConvD share/kyx/KYX.Tbl share/kyx/Kyx_R.Tbl share/kyx/KYX.CHM \
         share/applications/kyx.desktop share/icons/hicolor/48x48/apps/kyx.png; do
  test -s "$prefix/$f" || fail "$f is missing from the installation"
done
# The desktop entry's Exec: the installed program, quoted when its path holds a blank.
esegui() { sed -n 's/^Exec=//p' "$1"; }
[ "$(esegui "$prefix/share/applications/kyx.desktop")" = "$prefix/bin/Kyx" ] ||
  fail "the desktop entry starts \"$(esegui "$prefix/share/applications/kyx.desktop")\", not $prefix/bin/Kyx"
DESTDIR=$scratch/dest cmake --install "$BUILD_DIR" --prefix "/opt/Kyx prova" >/dev/null
voce="$scratch/dest/opt/Kyx prova/share/applications/kyx.desktop"
[ "$(esegui "$voce")" = '"/opt/Kyx prova/bin/Kyx"' ] || fail "under DESTDIR the desktop entry starts $(esegui "$voce")"
rm -rf "$scratch/dest"

# 3. The first start.
mkdir -p "$scratch/home" "$scratch/data" "$scratch/start" "$scratch/qt" "$scratch/shot"
mkdir -m 700 "$scratch/runtime"
touch "$scratch/stamp"
sleep 1
utente=(env -u KYX_HOME HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/qt"
        XDG_CACHE_HOME="$scratch/qt" XDG_RUNTIME_DIR="$scratch/runtime")
# With no profile the login dialog waits for a user; the picture hook saves it after two seconds
# and ends the program with status 3 (no main window): a start that needs no server.
status=0
(cd "$scratch/start" && "${utente[@]}" QT_QPA_PLATFORM=offscreen KYX_SCREENSHOT="$scratch/shot/start.png" \
   KYX_SCREENSHOT_TIMEOUT=2 KYX_EXIT_AFTER_SCREENSHOT=1 timeout 60 "$prefix/bin/Kyx") || status=$?
[ "$status" -eq 3 ] || fail "the installed Kyx ended with status $status (3 expected: login dialog waiting)"
test -s "$scratch/shot/start.png"
cartella=$scratch/data/kyx
test -s "$cartella/KYX.DAT" || fail "no KYX.DAT in the user's data folder"
cmp -s "$cartella/KYX.Tbl" "$prefix/share/kyx/KYX.Tbl" || fail "KYX.Tbl not copied"
cmp -s "$cartella/KYX.CHM" "$prefix/share/kyx/KYX.CHM" || fail "KYX.CHM not copied"
scritti() {
  local written
  written=$(find "$@" -newer "$scratch/stamp" -mindepth 1)
  if [ -n "$written" ]; then
    echo "installa: the installed Kyx wrote outside the user's data folder:" >&2
    echo "$written" >&2
    exit 1
  fi
}
scritti "$prefix" "$scratch/home" "$scratch/start"
echo "installa: installed, started, and wrote only under the user's data folder"

# 4. Help from the installed program's main window: a profile for our data server in its folder.
for b in tools/dataserver/app/kyx-dataserver demo/kyx_scrivi_profilo; do
  [ -x "$BUILD_DIR/$b" ] || fail "$BUILD_DIR/$b is not built"
done
mkdir -p "$scratch/servizio"
prepara_servizio "$BUILD_DIR/tools/dataserver/app/kyx-dataserver" "$BUILD_DIR/demo/kyx_scrivi_profilo" \
  "$scratch/servizio" "$cartella" small 42 "Vendite (installazione)" >/dev/null
touch "$scratch/stamp"
sleep 1
# The program runs in the user's environment; the script that drives it in this one.
printf '#!/usr/bin/env bash\nexec %s "$@"\n' "$(printf '%q ' "${utente[@]}" "$prefix/bin/Kyx")" >"$scratch/kyx-utente"
chmod +x "$scratch/kyx-utente"
KYX_GUIDA_DOPO="$(pwd)/.ci/aiuto_installato.sh" \
  bash demo/guida_x.sh "$scratch/kyx-utente" "$cartella" "$scratch/shot/finestra.png" >"$scratch/guida.out" 2>&1 ||
  { cat "$scratch/guida.out" >&2; fail "the installed Kyx did not open its help from its main window"; }
ferma_servizio
grep '^guida_x: the help viewer' "$scratch/guida.out" | sed 's/^guida_x/installa/'
scritti "$prefix" "$scratch/home"
echo "installa: the installed Kyx opened its help and wrote only under the user's data folder"
