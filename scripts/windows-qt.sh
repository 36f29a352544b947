#!/usr/bin/env bash
# Builds a static Qt 6 for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source, against the
# Linux system's Qt 6 host tools (moc, rcc, uic), and installs it into one folder. The build takes
# about half an hour of CPU; it is done once: a stamp in the folder records the source version and the
# options, and a second run with the same ones only says "reused".
#
#   bash scripts/windows-qt.sh FOLDER [WORK_FOLDER]
#
# FOLDER receives the installed Qt (FOLDER/lib/cmake/Qt6/...). WORK_FOLDER (default FOLDER-build)
# holds the source and the build; it can be deleted afterwards. Prints "built" or "reused" last.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$1"
work="${2:-$prefix-build}"
jobs="${NURIMOKO_JOBS:-$(nproc)}"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"

# Lean: only what the program and its tests use. Qt's own tests and examples, D-Bus, ICU, OpenGL and
# the modules the program does not use are left out, and so is the Direct2D platform plugin (which
# compiles the whole Windows platform plugin a second time). The bundled image and font libraries are
# built in, so the program needs no DLL. Tablet events stay on: pen input comes through Windows'
# pointer messages (see wintab_off below).
options=(-release -static -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests
  -no-dbus -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -no-opengl
  -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-concurrent
  -no-feature-xml -no-feature-direct2d -no-feature-vulkan
  -feature-tabletevent)
# The stamp names the source version, the options, the two changes made to the source (with a number
# that grows when one changes) and the tool chain file's contents (its compiler flags).
stamp_text="qt6-base $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown); ${options[*]}; wintab off 1; directwrite with direct2d 1; tool chain $(sha256sum <"$toolchain" | cut -c1-16)"
stamp="$prefix/nurimoko-qt.stamp"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ] && [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo reused
  exit 0
fi

rm -rf "$work" "$prefix"
mkdir -p "$work"
# The same version as the Linux host tools that the cross build runs.
source_dir="$(bash "$here/scripts/debian-source.sh" qt6-base "$work/source")"

# Debian's source leaves out Qt's copy of the Wintab headers (src/3rdparty/wintab), which only the
# Windows platform plugin's Wintab tablet support uses. Since Windows 8 Qt takes pen input (position,
# pressure, tilt, buttons) from Windows' pointer messages (WM_POINTER) and opens Wintab only where
# those are missing or turned off (-platform windows:nowmpointer). The Wintab part is compiled out;
# the pointer messages' pen input stays, and with it QTabletEvent.
wintab_off() {
  local plugin="$source_dir/src/plugins/platforms/windows"
  python3 - "$plugin" <<'EOF'
import re, sys
plugin = sys.argv[1]
cmake = open(plugin + "/CMakeLists.txt").read()
block = re.search(r"qt_internal_extend_target\(QWindowsIntegrationPlugin CONDITION QT_FEATURE_tabletevent\n"
                  r"    SOURCES\n        qwindowstabletsupport.cpp qwindowstabletsupport.h\n"
                  r"    INCLUDE_DIRECTORIES\n[^\n]*wintab\n\)\n", cmake)
assert block, "the Wintab sources are not where they were expected"
open(plugin + "/CMakeLists.txt", "w").write(cmake.replace(block.group(0), ""))
for name in ("qwindowscontext.cpp", "qwindowspointerhandler.cpp"):
    text = open(plugin + "/" + name).read()
    count = text.count("#if QT_CONFIG(tabletevent)")
    assert count > 0, name
    if name == "qwindowspointerhandler.cpp":
        # Only the header's include; the pen input of the pointer messages keeps its own guards.
        text = text.replace('#if QT_CONFIG(tabletevent)\n#  include "qwindowstabletsupport.h"\n#endif\n', "")
    else:
        # Every tablet block of the context is the Wintab context.
        text = text.replace("#if QT_CONFIG(tabletevent)", "#if 0 // Wintab is not built")
    open(plugin + "/" + name, "w").write(text)
EOF
  # Its absence is what a Windows without Wintab drivers gives: no Wintab context.
  if grep -q qwindowstabletsupport "$plugin/qwindowspointerhandler.cpp" "$plugin/CMakeLists.txt" ||
     grep -q "#if QT_CONFIG(tabletevent)" "$plugin/qwindowscontext.cpp"; then
    echo "the Wintab part could not be taken out" >&2
    exit 1
  fi
}
wintab_off

# Qt 6.4 builds its DirectWrite font database into Qt GUI only together with Direct2D, while the
# Windows platform plugin offers it (-platform windows:fontengine=directwrite) whenever DirectWrite 3
# is there: without Direct2D the program would not link. The plugin offers it under the same condition
# as Qt GUI builds it; the default font database (GDI) is as it was.
directwrite_with_direct2d() {
  local integration="$source_dir/src/plugins/platforms/windows/qwindowsintegration.cpp"
  [ "$(grep -c '^#if QT_CONFIG(directwrite3)$' "$integration")" = 2 ]
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$integration"
}
directwrite_with_direct2d

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$work/build"
(cd "$work/build" && "$source_dir/configure" -prefix "$prefix" "${options[@]}" -- \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  "${launcher[@]}" >"$work/configure.log" 2>&1) || { tail -40 "$work/configure.log"; exit 1; }
# Without the tool chain the build would silently target Linux: make sure it targets Windows.
grep -q "QT_FEATURE_tabletevent:INTERNAL=ON" "$work/build/CMakeCache.txt"
grep -q "^CMAKE_CXX_FLAGS:STRING=.*-fno-ipa-ra" "$work/build/CMakeCache.txt" ||
  { echo "the tool chain's compiler flags did not reach Qt's build" >&2; exit 1; }
grep -q "CMAKE_SYSTEM_NAME:INTERNAL=Windows\|CMAKE_SYSTEM_NAME:STRING=Windows" "$work/build/CMakeCache.txt" ||
  grep -q "x86_64-w64-mingw32" "$work/build/CMakeCache.txt"
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1
[ -f "$prefix/plugins/platforms/libqwindows.a" ] || { echo "no Windows platform plugin was built" >&2; exit 1; }
echo "$stamp_text" >"$stamp"
echo built
