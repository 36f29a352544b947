# Sourced by the Windows scripts: a Wine of the build folder's own, set up once, quiet, running as a
# Japanese Windows.
#
#   wine_prefix=<folder> . scripts/wine-env.sh     then "$wine" PROGRAM.exe ..., "$wineserver" -w
#
# The Japanese locale is what a painter's Windows has, and under Wine it is also what gives window
# titles, menus and dialogs a font with Japanese letters: in another locale Wine's own dialog font
# ("MS Shell Dlg", Tahoma) has none, so the captions that Wine draws itself (the tool windows') and
# the native menus showed boxes. UTF-8 all the same, so that command lines and file names pass
# unchanged.
wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver="$(command -v wineserver || true)"
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX="${wine_prefix:?}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  export LC_ALL=ja_JP.UTF-8
else
  export LC_ALL=C.UTF-8
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Setting up a new Wine folder takes a while: done once here, not inside the first test's time.
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w
  # Wine links the user's Documents, Desktop and the like to the Linux home folder: files saved there
  # would outlive the Wine folder and meet the next run. They become folders of the Wine folder's own.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link" && mkdir -p "$link"
    fi
  done
fi
# Wine draws the buttons and marks of the windows it frames itself (the tool windows' close box, check
# marks, scroll arrows) with its symbol font Marlett, from the package fonts-wine. Wine 8.0 looks for it
# at a path it cannot open (its data folder followed by "/../fonts"), so it is put where Windows keeps
# fonts; without it the close box shows the letter "r".
marlett=/usr/share/wine/fonts/marlett.ttf
if [ -f "$marlett" ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
fi
