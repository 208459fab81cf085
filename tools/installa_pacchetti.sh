#!/usr/bin/env bash
# Installs the Debian 12 packages Kyx needs, by purpose:
#   --build   to configure and build the three programs (compilers, CMake, Ninja, the libraries'
#             development files, the help compiler chmcmd of fp-utils)
#   --run     to run the installed programs (Qt's libraries and its X11 platform plugin, Qt's
#             Italian translations, the fonts, SQLite, unixODBC with the FreeTDS driver, libzip,
#             the help file reader)
#   --test    to build and run the tests, the demo and the installation check (GoogleTest,
#             PostgreSQL with psqlODBC, Xvfb and xdotool, the readers the export tests use)
# Several may be given; .ci/install gives all three. Only the missing packages are installed
# (none asked for: nothing happens). Idempotent and non-interactive; waits for another apt run to
# finish first. As root, or through sudo.
set -euo pipefail

BUILD=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev libsqlite3-dev unixodbc-dev libzip-dev libchm-dev
  fp-utils
)
RUN=(
  libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core fonts-liberation2
  libsqlite3-0 libodbc2 unixodbc odbcinst tdsodbc libzip4 libchm1
)
TEST=(
  ccache sqlite3 libsqliteodbc odbc-postgresql postgresql-15 zip unzip
  xvfb xauth x11-utils xdotool xclip imagemagick poppler-utils
  python3-openpyxl python3-xlrd python3-pil libreoffice-calc-nogui
  libgtest-dev libgmock-dev
)

usage() {
  echo "usage: tools/installa_pacchetti.sh [--build] [--run] [--test]" >&2
  exit 2
}
[ $# -gt 0 ] || usage
PKGS=()
for a in "$@"; do
  case "$a" in
    --build) PKGS+=("${BUILD[@]}") ;;
    --run) PKGS+=("${RUN[@]}") ;;
    --test) PKGS+=("${TEST[@]}") ;;
    *) usage ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    if [[ " ${missing[*]} " != *" $p "* ]]; then missing+=("$p"); fi
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "installa_pacchetti: all packages present"
  exit 0
fi
echo "installa_pacchetti: installing ${missing[*]}"

# A fresh postgresql install would create and start a default cluster; the tests make their own.
if [[ " ${missing[*]} " == *" postgresql-15 "* ]]; then
  $SUDO mkdir -p /etc/postgresql-common/createcluster.d
  echo "create_main_cluster = false" | $SUDO tee /etc/postgresql-common/createcluster.d/no-main.conf >/dev/null
fi

wait_apt() {
  command -v fuser >/dev/null 2>&1 || return 0
  local n=0
  while fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 600 ]; then echo "installa_pacchetti: apt lock held for 10 minutes" >&2; exit 1; fi
    sleep 1
  done
}

export DEBIAN_FRONTEND=noninteractive
wait_apt
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
wait_apt
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"

# psqlODBC logs every connection unless told not to.
if [ -f /etc/odbcinst.ini ] && grep -q '^\[PostgreSQL Unicode\]' /etc/odbcinst.ini && ! grep -q '^CommLog=0' /etc/odbcinst.ini; then
  $SUDO sed -i '/^\[PostgreSQL Unicode\]/a CommLog=0' /etc/odbcinst.ini
fi
echo "installa_pacchetti: done"
