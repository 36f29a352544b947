#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program.
# Only missing packages are installed; running it again is cheap.
#   install-deps.sh           the Linux build and its tests
#   install-deps.sh windows   in addition the Windows cross-build of the whole program, Wine to run
#                             its tests, NSIS for the installer and the tools that drive the program
#                             in a real window (scripts/test-windows.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk qt6-translations-l10n
  xvfb xauth
  desktop-file-utils shared-mime-info
)
if [ "${1:-}" = windows ]; then
  # googletest: GoogleTest's sources (/usr/src/googletest), built with the cross compiler;
  # libz-mingw-w64-dev: zlib for Windows, which libpng (built from Debian's source) needs.
  # nsis: makensis writes the installer; xvfb, openbox, xdotool, x11-utils, imagemagick: the program's
  # windows under Wine are driven and photographed (scripts/check-windows.sh); xclip: Japanese names
  # reach Wine's file dialogs through the clipboard (xdotool cannot type them there); e2fsprogs
  # (chattr): the program's folder is made unwritable, as Program Files is on Windows
  # (scripts/check-windows-installer.sh). fonts-wine: Wine's own fonts, whose symbol font draws the
  # window buttons Wine paints itself (without it the tool windows' close box shows the letter "r").
  packages+=(g++-mingw-w64-x86-64-posix googletest libz-mingw-w64-dev dpkg-dev wine64 fonts-wine nsis
             locales openbox xdotool x11-utils imagemagick xclip e2fsprogs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

japanese_locale() {
  # Wine runs as a Japanese Windows (ja_JP.UTF-8): its dialogs, menus and window titles then use a
  # Japanese font. Made from the locales package's data when the system lacks it.
  if [ "${1:-}" = windows ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || true
  fi
}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
if [ ${#missing[@]} -eq 0 ]; then
  japanese_locale "${1:-}"
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
japanese_locale "${1:-}"
