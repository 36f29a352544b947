#!/usr/bin/env bash
# Opening a large painting in the real program and a freehand dab on it, timed as the painter waits:
# the program runs in Xvfb with openbox; the file name is typed into the open dialog (開く) and the clock
# starts when Return goes down; the opening is complete when the caption names the file and the
# canvas on the screen has stopped changing. Then a click with the tool box's brush at its start
# (シンプル, brush size 60) on the middle of the canvas: the dab is on the screen when the pixels there
# change; Ctrl+Z takes it back before the next. Input and watching are done by bench/window/ScreenWatch.cpp
# (built here with g++), which sends the key and the button itself so the clock starts with them.
#
#   bash bench/window-timing.sh [DOCUMENT.mb]
#
# Without a document it opens the painting of 400 random strokes that bench/run.sh paints (in
# build-bench/bench/paintings, or NURIMOKO_BENCH_PAINTINGS), or paints it first with nurimoko-sample
# (minutes). Environment: DISPLAY_NUMBER (default 92), REPEATS (default 5: openings and dabs), PROGRAM
# (default build/nurimoko), RENDER (default tools/nurimoko-render beside the program: the same document
# loaded and rendered without the window, for the ratio), SHOTS (folder for the screenshots; default a
# temporary one, kept).
# Needs xvfb, openbox, xdotool, x11-utils, imagemagick, g++, libx11-dev, libxext-dev and libxtst6.
set -u

here=$(cd "$(dirname "$0")/.." && pwd)
program=${PROGRAM:-$here/build/nurimoko}
display_number=${DISPLAY_NUMBER:-92}
repeats=${REPEATS:-5}
document=${1:-}
for tool in Xvfb openbox xdotool xwininfo xprop import convert g++; do
    command -v "$tool" > /dev/null || { echo "missing: $tool (apt-get install xvfb openbox xdotool x11-utils imagemagick g++)"; exit 2; }
done
[ -f /usr/include/X11/extensions/XShm.h ] || { echo "missing: X11 headers (apt-get install libx11-dev libxext-dev)"; exit 2; }
[ -x "$program" ] || { echo "no program at $program (build it first)"; exit 2; }

work=$(mktemp -d /tmp/window-timing.XXXXXX)
shots=${SHOTS:-$work/shots}
mkdir -p "$shots"
g++ -O2 -std=c++20 "$here/bench/window/ScreenWatch.cpp" -lX11 -lXext -l:libXtst.so.6 -o "$work/screen-watch" ||
    { echo "cannot build screen-watch (apt-get install libx11-dev libxext-dev libxtst6)"; exit 2; }

if [ -z "$document" ]; then
    folder=${NURIMOKO_BENCH_PAINTINGS:-$here/build-bench/bench/paintings}
    document=$(ls -t "$folder"/random-strokes-400-*.mb 2> /dev/null | head -1)
    if [ -z "$document" ]; then
        sample=$(dirname "$program")/tools/nurimoko-sample
        [ -x "$sample" ] || { echo "no nurimoko-sample at $sample"; exit 2; }
        mkdir -p "$folder"
        document=$folder/random-strokes-400-nurimoko-sample.mb
        echo "painting 400 random strokes into $document (minutes; later runs take the document)"
        "$sample" --canvas 1920x1080 --clock 1700000000 --random-strokes 400 --out "$document" || exit 1
    fi
fi
[ -f "$document" ] || { echo "no document $document"; exit 2; }
# Two names, opened in turn, so the caption changes at every opening.
cp "$document" "$work/a.mb"
cp "$document" "$work/b.mb"
# A private copy of the program: its settings and UNDO folder live beside it.
cp "$program" "$work/nurimoko"

export DISPLAY=:$display_number
width=1920
height=1080
xvfb_pid=
openbox_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -f "$work/a.mb" "$work/b.mb" "$work/nurimoko" "$work/screen-watch"
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 ${width}x${height}x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.1; done
openbox > "$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1

find_window() { xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -1; }
wait_for() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
active_is() { [ "$(xdotool getactivewindow 2> /dev/null)" = "$1" ]; }
left_of() { xwininfo -id "$1" 2> /dev/null | sed -n 's/.*Absolute upper-left X: *//p'; }
is_white() { [ "$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:)" = "255,255,255" ]; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
resident() { sed -n "s/^$1:[[:space:]]*//p" "/proc/$app_pid/status" 2> /dev/null; }

# Its own data and settings folders and no recovery copies: a copy left by another run would be offered at
# the start, and none is made here.
mkdir -p "$work/data" "$work/config"
(cd "$work" && XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config NURIMOKO_RECOVERY_SECONDS=0 \
    exec ./nurimoko > "$work/program.log" 2>&1) &
app_pid=$!
wait_for find_window 道具箱 > /dev/null
wait_for find_window キャンバス > /dev/null
sleep 1.5
main=$(find_window ヌリモコ)
toolbox=$(xdotool search --name "^道具箱\$" | head -1)
canvas=$(xdotool search --name "^キャンバス\$" | head -1)
[ -n "$main" ] || { echo "the program's window did not appear"; exit 1; }

# The canvas starts white at the top left of the view, below the menu and the tool bar; the tool windows
# stand at the right. The watched rectangle is the view left of them, above the status bar.
import -window root "$shots/start.png"
top=0
for y in $(seq 20 300); do is_white "$shots/start.png" 5 "$y" && { top=$y; break; }; done
right=$width
for w in "$toolbox" "$canvas"; do
    l=$(left_of "$w")
    [ -n "$l" ] && [ "$l" -gt 200 ] && [ "$l" -lt "$right" ] && right=$l
done
region_w=$((right - 10))
region_h=$((height - top - 60))
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), hardware threads: $(nproc)"
echo "document: $document ($(stat -c %s "$document") bytes); canvas view watched at 0,$top ${region_w}x$region_h"

echo "== opening (開く, the name typed, Return), $repeats times"
open_ms=()
for n in $(seq "$repeats"); do
    file=$work/a.mb
    [ $((n % 2)) = 0 ] && file=$work/b.mb
    timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
    xdotool key ctrl+o
    wait_for find_window 開く > /dev/null || { echo "no open dialog (see $shots/no-dialog.png)"; import -window root "$shots/no-dialog.png"; exit 1; }
    dialog=$(find_window 開く)
    # The dialog takes a moment to be ready for keys the first time, the more so on a busy machine.
    sleep 1
    timeout 5 xdotool windowactivate --sync "$dialog" 2> /dev/null
    wait_for active_is "$dialog" || { echo "the open dialog does not take the focus"; exit 1; }
    xdotool key ctrl+a
    xdotool type --delay 5 "$file"
    sleep 0.7
    import -window root "$shots/typed-$n.png"
    read -r first last caption < <("$work/screen-watch" open "$main" 0 "$top" "$region_w" "$region_h" "$file" 1500 300000)
    if [ "${caption:--1.0}" = "-1.0" ]; then
        echo "   $n: the painting did not open within 300 s (see $shots/typed-$n.png)"
        exit 1
    fi
    complete=$(awk -v a="$last" -v b="$caption" 'BEGIN { printf "%.1f", (a > b ? a : b) }')
    open_ms+=("$complete")
    echo "   $n: complete after $complete ms (caption at $caption ms; picture first changed at $first ms," \
        "last at $last ms); program's resident memory $(resident VmRSS), peak $(resident VmHWM)"
    sleep 1
done
import -window root "$shots/opened.png"

echo "== Simple 60 dab in the middle of the canvas (click, then Ctrl+Z), $repeats times"
px=$((region_w / 2))
py=$((top + region_h / 2))
dab_ms=()
for n in $(seq "$repeats"); do
    read -r first last released < <("$work/screen-watch" dab "$px" "$py" $((px - 90)) $((py - 90)) 180 180 400 30000)
    [ "$n" = 1 ] && import -window root "$shots/dab.png"
    read -r undo_first undo_last < <("$work/screen-watch" keys Control_L z $((px - 90)) $((py - 90)) 180 180 400 30000)
    dab_ms+=("$first")
    echo "   $n: on the screen after $first ms (settled at $last ms, after the release at $released ms); undone in $undo_first ms"
    sleep 0.5
done

# The engine alone on the same document, for comparison: nurimoko-render loading and rendering it whole
# (and writing the picture, a few milliseconds), as many times, in turn with nothing else running here.
render=${RENDER:-$(dirname "$program")/tools/nurimoko-render}
render_ms=()
if [ -x "$render" ]; then
    echo "== nurimoko-render on the same document, $repeats times"
    for n in $(seq "$repeats"); do
        start=$(date +%s%N)
        "$render" "$document" "$work/rendered.bmp" > /dev/null || { echo "nurimoko-render failed"; exit 1; }
        render_ms+=("$(( ($(date +%s%N) - start) / 1000000 ))")
        echo "   $n: ${render_ms[-1]} ms"
    done
    rm -f "$work/rendered.bmp"
fi

echo "== summary (medians; times from the key press or the button press)"
echo "   opening until complete: $(printf '%s\n' "${open_ms[@]}" | median) ms of: ${open_ms[*]}"
if [ "${#render_ms[@]}" -gt 0 ]; then
    open_median=$(printf '%s\n' "${open_ms[@]}" | median)
    render_median=$(printf '%s\n' "${render_ms[@]}" | median)
    echo "   nurimoko-render:        $render_median ms of: ${render_ms[*]}"
    echo "   opening / nurimoko-render: $(awk -v a="$open_median" -v b="$render_median" 'BEGIN { printf "%.2f", a / b }') x"
fi
echo "   dab on the screen:      $(printf '%s\n' "${dab_ms[@]}" | median) ms of: ${dab_ms[*]}"
if [ "$repeats" -gt 1 ]; then
    echo "   dab without the first:  $(printf '%s\n' "${dab_ms[@]:1}" | median) ms"
fi
echo "   program's peak resident memory: $(resident VmHWM)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "screenshots (the status bar of opened.png shows the program's own 処理時間 of the redraw): $shots"
