#!/usr/bin/env bash
# The whole program for 64-bit Windows, built on Debian with MinGW-w64 and proven under Wine:
#  - a static Qt 6 for Windows, built once from Debian's own qt6-base source and kept (scripts/windows-qt.sh);
#  - nurimoko.exe (every window), nurimoko-render.exe, nurimoko-sample.exe and every test, the Qt
#    layer's included, cross-built; the manual PDF typeset by a Linux build beside it;
#  - every test run under Wine (the window tests on Qt's offscreen platform), then nurimoko-render and
#    nurimoko-sample on documents and pictures whose folder and file names are Japanese, each Windows
#    result compared byte for byte with the Linux build's;
#  - the installer nurimoko-setup-<version>.exe (NSIS), installed and uninstalled silently under Wine,
#    once on a free .mb and once beside another program's claim on .mb, which must come back whole.
# A summary ends it.
#
#   bash scripts/test-windows.sh
#
# Environment: NURIMOKO_WINDOWS_BUILD_DIR (build folder, default build-windows/), NURIMOKO_WINDOWS_QT
# (the static Qt's folder, default <build folder>/qt: point it at a Qt built by an earlier run, of this
# or another checkout, to reuse it), NURIMOKO_JOBS (parallel jobs, default: the number of processors).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${NURIMOKO_WINDOWS_BUILD_DIR:-$here/build-windows}"
jobs="${NURIMOKO_JOBS:-$(nproc)}"
qt="${NURIMOKO_WINDOWS_QT:-$out/qt}"
started=$SECONDS

bash "$here/scripts/install-deps.sh" windows

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
deps="$out/deps"

mkdir -p "$out"
wine_prefix="$out/wine-prefix"
. "$here/scripts/wine-env.sh"
# No lasting Wine server: Wine's own background programs would keep the output pipes of the tests open.
trap '"$wineserver" -k 2>/dev/null || true' EXIT

step() { printf '\n== %s (%ds)\n' "$1" "$((SECONDS - started))"; }

# GoogleTest and libpng are linked into the same programs as the project's code and are built with the
# same tool chain file: when it changes (its compiler flags), they are built again, and the program's
# build folder takes the new flags (CMake keeps the first ones in its cache).
toolchain_stamp_text="tool chain $(sha256sum <"$toolchain" | cut -c1-16)"
if [ "$(cat "$out/nurimoko-toolchain.stamp" 2>/dev/null)" != "$toolchain_stamp_text" ]; then
  rm -rf "$deps" "$out/googletest" "$out/libpng" "$out/nurimoko/CMakeCache.txt"
fi

step "GoogleTest for Windows"
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "${launcher[@]}" >/dev/null
  cmake --build "$out/googletest" --parallel "$jobs"
  cmake --install "$out/googletest" >/dev/null
fi

step "libpng for Windows"
# libpng for MinGW is not packaged: it is built from Debian's source package with the same compiler
# (zlib comes from libz-mingw-w64-dev). The source comes through apt from the system's own Debian
# archive, using a private list of sources, so the system's apt setup stays as it is.
if [ ! -f "$deps/lib/libpng.a" ]; then
  rm -rf "$out/libpng-source"
  png_source="$(bash "$here/scripts/debian-source.sh" libpng1.6 "$out/libpng-source")"
  cmake -S "$png_source" -B "$out/libpng" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$out/libpng" --parallel "$jobs" >/dev/null
  cmake --install "$out/libpng" >/dev/null
fi
echo "$toolchain_stamp_text" >"$out/nurimoko-toolchain.stamp"

step "static Qt 6 for Windows"
qt_started=$SECONDS
qt_state="$(NURIMOKO_JOBS="$jobs" bash "$here/scripts/windows-qt.sh" "$qt" "$out/qt-build" | tail -1)"
qt_seconds=$((SECONDS - qt_started))
echo "Qt: $qt_state ($qt_seconds s) in $qt"

step "the tools and the manual for Linux (to compare with, and to typeset the manual)"
cmake -S "$here" -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURIMOKO_BUILD_GUI=ON \
  -DNURIMOKO_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$out/linux" --parallel "$jobs" --target nurimoko-render nurimoko-sample nurimoko_manual
manual="$out/linux/「ヌリモコ」説明書.pdf"

step "the whole program, its tests and its installer for Windows"
cmake -S "$here" -B "$out/nurimoko" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURIMOKO_BUILD_GUI=ON -DNURIMOKO_BUILD_TESTS=ON \
  -DNURIMOKO_WINDOWS_DEPS="$deps;$qt" -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DNURIMOKO_MANUAL_PDF="$manual" "${launcher[@]}" >/dev/null
cmake --build "$out/nurimoko" --parallel "$jobs"
cmake --build "$out/nurimoko" --target installer
setup="$(ls "$out/nurimoko"/nurimoko-setup-*.exe)"

step "every test under Wine"
# The offscreen platform reads its fonts from one folder: the build machine's fonts that the Linux
# tests use (its sans-serif and the Japanese one), gathered as links.
fonts="$out/test-fonts"
rm -rf "$fonts"
mkdir -p "$fonts"
for family in sans-serif 'Noto Sans CJK JP'; do
  for style in Regular Bold; do ln -sf "$(fc-match -f '%{file}' "$family:style=$style")" "$fonts/"; done
done
export QT_QPA_FONTDIR="Z:$fonts"
(cd "$out/nurimoko" && ctest --output-on-failure --parallel "$jobs" --timeout 600) | tee "$out/ctest.log"
tests_line="$(grep -E '^[0-9]+% tests passed' "$out/ctest.log" | tail -1)"

step "nurimoko-render and nurimoko-sample under Wine"
win_render="$out/nurimoko/tools/nurimoko-render.exe"
win_sample="$out/nurimoko/tools/nurimoko-sample.exe"
linux_render="$out/linux/tools/nurimoko-render"
linux_sample="$out/linux/tools/nurimoko-sample"
checks="$out/checks"
rm -rf "$checks"
mkdir -p "$checks/絵" "$checks/linux"
cd "$checks"
passed=0
failed=0
check() { # what is checked, then the command; the command's output goes to check.log
  local what="$1"
  shift
  if "$@" >check.log 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/    /' check.log
  fi
}
win() { "$wine" "$@"; }
same() { cmp "$1" "$2"; }
# The same strokes painted by the Windows and the Linux tools (the simple brush has no randomness).
check "Windows nurimoko-sample paints 絵/輪.mb as the Linux one paints it, byte for byte" bash -c '
  "$1" --brush simple --path line --out linux/輪.mb && "$2" "$3" --brush simple --path line --out 絵/輪.mb &&
  cmp 絵/輪.mb linux/輪.mb' _ "$linux_sample" "$wine" "$win_sample"
check "and the same picture 絵/見本.bmp" bash -c '
  "$1" --brush simple --path polyline --out linux/見本.bmp && "$2" "$3" --brush simple --path polyline --out 絵/見本.bmp &&
  cmp 絵/見本.bmp linux/見本.bmp' _ "$linux_sample" "$wine" "$win_sample"
# Brushes whose patterns use sin and cos lay some metaballs a last bit apart on Windows: the C
# libraries round those functions differently. Shown, not checked.
"$linux_sample" --brush bellows --path curve --out linux/蛇腹.mb
win "$win_sample" --brush bellows --path curve --out 絵/蛇腹.mb
echo "note: a bellows stroke painted on Windows and on Linux differs in $(cmp -l 絵/蛇腹.mb linux/蛇腹.mb | wc -l) of $(stat -c %s linux/蛇腹.mb) bytes"

# One painted document for both renders.
check "Linux nurimoko-sample paints a document" "$linux_sample" --brush bellows --path curve --out linux/作品.mb
cp linux/作品.mb 絵/作品.mb

# Rendering a document: the same bytes on Windows and Linux.
check "Windows nurimoko-render renders 絵/作品.mb into 絵/作品.bmp" win "$win_render" 絵/作品.mb 絵/作品.bmp
check "Linux nurimoko-render renders the same document" "$linux_render" linux/作品.mb linux/作品.bmp
check "the Windows render equals the Linux render byte for byte" same 絵/作品.bmp linux/作品.bmp
check "without anti-aliasing too" bash -c '
  "$1" "$2" --no-antialias 絵/作品.mb 絵/作品-粗.bmp && "$3" --no-antialias linux/作品.mb linux/作品-粗.bmp &&
  cmp 絵/作品-粗.bmp linux/作品-粗.bmp && ! cmp -s 絵/作品-粗.bmp 絵/作品.bmp' _ "$wine" "$win_render" "$linux_render"
check "Windows writes 絵/作品.png with the same bytes as Linux" bash -c '
  "$1" "$2" 絵/作品.mb 絵/作品.png && "$3" linux/作品.mb linux/作品.png && cmp 絵/作品.png linux/作品.png' \
  _ "$wine" "$win_render" "$linux_render"
check "Windows --info counts the document's metaballs as Linux does" bash -c '
  w=$("$1" "$2" --info 絵/作品.mb | tr -d "\r" | grep "^metaballs:") &&
  l=$("$3" --info linux/作品.mb | grep "^metaballs:") && echo "$w / $l" && [ "$w" = "$l" ] &&
  [ "${w#metaballs: }" -gt 100 ]' _ "$wine" "$win_render" "$linux_render"

# Threads that end (the render's workers, when the program ends) touch no freed memory: Wine's heap
# check fills freed blocks and says so when a pointer is read from one.
check "the render's worker threads end without touching freed memory (Wine's heap check)" bash -c '
  WINEDEBUG=warn+heap "$1" "$2" --gtest_filter="BandedRender.*" >heap.log 2>&1
  status=$?
  grep "warn:heap" heap.log | head -5
  [ $status -eq 0 ] && ! grep -q "warn:heap" heap.log' _ "$wine" "$out/nurimoko/tests/test_engine.exe"

# A BMP picture with a Japanese name becomes a document and a picture again.
check "Windows nurimoko-render makes a document of 絵/見本.bmp" win "$win_render" 絵/見本.bmp 絵/下絵.mb
check "that document renders back to the same picture" bash -c '
  "$1" "$2" 絵/下絵.mb 絵/下絵.bmp && cmp 絵/下絵.bmp 絵/見本.bmp' _ "$wine" "$win_render"
check "Linux reads the Windows document and writes the same bytes back" bash -c '
  "$1" 絵/下絵.mb linux/下絵.mb && cmp linux/下絵.mb 絵/下絵.mb' _ "$linux_render"
check "saving over an existing document with a Japanese name replaces it" bash -c '
  "$1" "$2" 絵/作品.mb 絵/下絵.mb && cmp 絵/下絵.mb 絵/作品.mb && [ "$(ls 絵 | grep -c tmp)" -eq 0 ]' \
  _ "$wine" "$win_render"
check "the Japanese names are on the disc as written" bash -c '
  for f in 作品.mb 作品.bmp 作品-粗.bmp 作品.png 輪.mb 見本.bmp 下絵.mb 下絵.bmp; do [ -f "絵/$f" ] || exit 1; done'
check "a missing Japanese file is reported (exit 1) and nothing is written" bash -c '
  code=0; "$1" "$2" 絵/無い.mb 絵/無い.bmp || code=$?; [ "$code" -eq 1 ] && [ ! -e 絵/無い.bmp ]' \
  _ "$wine" "$win_render"

step "the installer under Wine"
cd "$out"
program_files="$WINEPREFIX/drive_c/Program Files/ヌリモコ"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ヌリモコ"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\nurimoko'
version=$(basename "$setup" .exe)
version=${version#nurimoko-setup-}
registered() { "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | grep -q "$2"; }
# One value of a registry key as reg prints it ("EstimatedSize    REG_DWORD    0x1234"): its data.
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name {print $3}'; }
# The uninstaller copies itself away and starts the copy: wait for every Windows process.
uninstall() { "$wine" "C:\\Program Files\\ヌリモコ\\uninstall.exe" /S && "$wineserver" -w; }
if [ -f "$program_files/uninstall.exe" ]; then uninstall; fi
"$wine" reg delete 'HKLM\Software\Classes\.mb' /f >/dev/null 2>&1 || true
"$wine" reg delete 'HKLM\Software\Classes\Other.Scene' /f >/dev/null 2>&1 || true
check "$(basename "$setup") installs silently (/S)" "$wine" "$setup" /S
check "the program, the tool, the manual, the licence and the notices are in Program Files\\ヌリモコ" bash -c '
  for f in nurimoko.exe nurimoko-render.exe 「ヌリモコ」説明書.pdf LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ -s "$1/$f" ] || exit 1; done' _ "$program_files"
check "the licence is the GNU GPL version 3, with Windows line ends" bash -c '
  head -2 "$1/LICENSE.txt" | grep -q "GNU GENERAL PUBLIC LICENSE" && head -2 "$1/LICENSE.txt" | grep -q "Version 3" &&
  [ "$(grep -c $'"'"'\r$'"'"' "$1/LICENSE.txt")" = "$(wc -l < "$1/LICENSE.txt")" ]' _ "$program_files"
check "the notices give the LGPL and libpng's licence" bash -c '
  grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$1" && grep -q "PNG Reference Library License version 2" "$1"' \
  _ "$program_files/THIRD-PARTY-NOTICES.txt"
objdump_w=x86_64-w64-mingw32-objdump
check "the installed programs carry no debug information but name their symbols' file" bash -c '
  for f in nurimoko nurimoko-render; do
    sections=$("$1" -h "$2/$f.exe") && ! grep -q "\.debug_" <<< "$sections" && grep -q "\.gnu_debuglink" <<< "$sections" &&
    [ -s "$3/$f.exe.debug" ] && "$1" -h "$3/$f.exe.debug" | grep -q "\.debug_info" || exit 1
  done' _ "$objdump_w" "$program_files" "$out/nurimoko"
echo "note: nurimoko.exe is $(stat -c %s "$out/nurimoko/nurimoko.exe") bytes in the build, $(stat -c %s "$program_files/nurimoko.exe") bytes installed"
# The version resource's strings are UTF-16: "FileVersion" followed by its value.
check "nurimoko.exe and nurimoko-render.exe carry version information $version" bash -c '
  for f in nurimoko nurimoko-render; do
    strings -el "$1/$f.exe" | grep -A1 -x FileVersion | grep -qx "$2" &&
    strings -el "$1/$f.exe" | grep -A1 -x OriginalFilename | grep -qx "$f.exe" || exit 1
  done' _ "$program_files" "$version"
check "the installed tool runs and says its version" bash -c '
  "$1" "C:\\Program Files\\ヌリモコ\\nurimoko-render.exe" --help | grep -q usage &&
  [ "$("$1" "C:\\Program Files\\ヌリモコ\\nurimoko-render.exe" --version | tr -d "\r")" = "nurimoko-render $2" ]' _ "$wine" "$version"
check "the start menu has ヌリモコ and its manual" bash -c '[ -s "$1/ヌリモコ.lnk" ] && [ -s "$1/「ヌリモコ」説明書.lnk" ]' _ "$start_menu"
check ".mb, free before, is registered as Ovane.Document" registered 'HKCR\.mb' Ovane.Document
check "and offered in its OpenWithProgids" bash -c '"$1" reg query "HKCR\\.mb\\OpenWithProgids" /v Ovane.Document >/dev/null 2>&1' _ "$wine"
check "which opens with the program and the file as its argument" \
  registered 'HKCR\Ovane.Document\shell\open\command' 'nurimoko.exe" "%1"'
check "and shows the program's icon" registered 'HKCR\Ovane.Document\DefaultIcon' 'nurimoko.exe,0'
size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
folder_kb=$(du -sk --apparent-size "$program_files" | cut -f1)
check "Apps & features shows version $version and the installed size ($size_kb KB; the folder holds $folder_kb KB)" bash -c '
  [ "$1" = "$2" ] && [ "$3" -gt 1000 ] && [ $(($3 * 10)) -ge $(($4 * 9)) ] && [ $(($3 * 9)) -le $(($4 * 10)) ]' \
  _ "$(reg_value "$uninstall_key" DisplayVersion)" "$version" "$size_kb" "$folder_kb"
# What the painter made stays: a settings file and recovery copies in the local application data folder.
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData"
mkdir -p "$appdata/Local/nurimoko/recovery"
echo kept >"$appdata/Local/nurimoko/recovery/copy.mb"
echo kept >"$appdata/Local/nurimoko/nurimoko.ini"
check "the uninstaller runs silently (/S)" uninstall
check "and takes the program's folder, the start-menu entry and the .mb registration it made away" bash -c '
  [ ! -e "$1" ] && [ ! -e "$2" ] && ! "$3" reg query "HKCR\\.mb" >/dev/null 2>&1 &&
  ! "$3" reg query "HKCR\\Ovane.Document" >/dev/null 2>&1 && ! "$3" reg query "$4" >/dev/null 2>&1' \
  _ "$program_files" "$start_menu" "$wine" "$uninstall_key"
check "but leaves the settings and the recovery copies" bash -c '
  [ -s "$1/Local/nurimoko/recovery/copy.mb" ] && [ -s "$1/Local/nurimoko/nurimoko.ini" ]' _ "$appdata"
rm -rf "$appdata/Local/nurimoko"

# ".mb" is another well-known program's scene too: its claim stays through an install and comes back
# whole after the uninstall.
"$wine" reg add 'HKLM\Software\Classes\.mb' /ve /d Other.Scene /f >/dev/null
"$wine" reg add 'HKLM\Software\Classes\.mb' /v "Content Type" /d application/x-other-scene /f >/dev/null
"$wine" reg add 'HKLM\Software\Classes\Other.Scene\shell\open\command' /ve /d '"C:\Other\other.exe" "%1"' /f >/dev/null
mb_before=$("$wine" reg query 'HKLM\Software\Classes\.mb' /s 2>/dev/null | tr -d '\r')
check "with another program's .mb, $(basename "$setup") installs silently" "$wine" "$setup" /S
check "the other program keeps .mb" registered 'HKCR\.mb' Other.Scene
check "ヌリモコ is offered beside it (OpenWithProgids)" bash -c '"$1" reg query "HKCR\\.mb\\OpenWithProgids" /v Ovane.Document >/dev/null 2>&1' _ "$wine"
check "the uninstaller runs silently again" uninstall
mb_after=$("$wine" reg query 'HKLM\Software\Classes\.mb' /s 2>/dev/null | tr -d '\r')
check "and gives .mb back exactly as it was" bash -c '[ -n "$1" ] && [ "$1" = "$2" ]' _ "$mb_before" "$mb_after"
check "the other program's type is untouched, ヌリモコ's is gone" bash -c '
  "$1" reg query "HKCR\\Other.Scene\\shell\\open\\command" /ve 2>/dev/null | grep -q other.exe &&
  ! "$1" reg query "HKCR\\Ovane.Document" >/dev/null 2>&1' _ "$wine"
"$wine" reg delete 'HKLM\Software\Classes\.mb' /f >/dev/null 2>&1
"$wine" reg delete 'HKLM\Software\Classes\Other.Scene' /f >/dev/null 2>&1

step "done"
echo
echo "== summary"
echo "Qt 6 for Windows: $([ "$qt_state" = built ] && echo "built (cold)" || echo "reused (warm)") in $qt_seconds s ($qt)"
echo "program: $(du -h "$out/nurimoko/nurimoko.exe" | cut -f1) nurimoko.exe with its debug information ($(du -h "$out/nurimoko/installer/nurimoko.exe" | cut -f1) as installed, without), nurimoko-render.exe, nurimoko-sample.exe, the manual"
echo "tests under Wine: $tests_line"
echo "installer: $setup ($(stat -c %s "$setup") bytes, $(du -h "$setup" | cut -f1))"
echo "time: $((SECONDS - started)) s"
echo "tools and installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
