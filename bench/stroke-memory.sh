#!/usr/bin/env bash
# Memory while painting stroke by stroke, against loading the same painting:
#   1. nurimoko-sample paints RATIO_STROKES (default 700) random strokes through the stroke code, as a
#      painter's mouse would, and saves the document; its peak resident memory and time are read;
#   2. nurimoko-render loads and renders that document; its peak and time;
#   3. the ratio of the two peaks (target: painting <= 1.25 x loading and rendering);
#   4. nurimoko-sample paints PEAK_STROKES (default 1000) strokes; its peak and time (target <= 5 GB).
#
#   bash bench/stroke-memory.sh [RATIO_STROKES [PEAK_STROKES]]
#
# The strokes are those of `nurimoko-sample --random-strokes N` on a 1920 × 1080 canvas with the clock
# pinned, so every run paints the same particles. Environment: NURIMOKO_BENCH_BUILD (default
# build-bench, built here in Release), STROKE_MEMORY_WORK (where the documents go; default a temporary
# folder, removed afterwards unless KEEP=1), NURIMOKO_MEMORY_CAP_GB (default 12; 0 for none): a run that
# needs more address space than this fails with "out of memory" instead of taking the shared machine
# down. Each painting takes minutes (700 strokes: tens of minutes on a busy machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${NURIMOKO_BENCH_BUILD:-$root/build-bench}"
ratio_strokes=${1:-700}
peak_strokes=${2:-1000}
cap_gb=${NURIMOKO_MEMORY_CAP_GB:-12}
clock=1700000000

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNURIMOKO_BUILD_BENCH=ON \
  -DNURIMOKO_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target nurimoko-sample nurimoko-render -j2 >/dev/null
sample="$build/tools/nurimoko-sample"
render="$build/tools/nurimoko-render"

work=${STROKE_MEMORY_WORK:-$(mktemp -d /tmp/stroke-memory.XXXXXX)}
mkdir -p "$work"
if [ "${KEEP:-0}" != 1 ] && [ -z "${STROKE_MEMORY_WORK:-}" ]; then
  trap 'rm -rf "$work"' EXIT
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), hardware threads: $(nproc), memory cap: ${cap_gb} GB"

# Runs a command under the cap and GNU time; sets `seconds`, `peak_mb` and `status`.
measure() {
  local times=$work/time.txt
  status=0
  (
    if [ "$cap_gb" != 0 ]; then ulimit -v $((cap_gb * 1024 * 1024)); fi
    exec /usr/bin/time -f '%e %M' -o "$times" "$@"
  ) > "$work/out.txt" 2> "$work/err.txt" || status=$?
  read -r seconds kb < <(tail -1 "$times" 2> /dev/null || echo "0 0")
  peak_mb=$(awk -v kb="${kb:-0}" 'BEGIN { printf "%.0f", kb / 1024 }')
  if [ "$status" != 0 ]; then
    echo "   failed with status $status: $(tail -2 "$work/err.txt" | tr '\n' ' ')"
  fi
}

painting() { # strokes, output
  measure "$sample" --canvas 1920x1080 --clock "$clock" --random-strokes "$1" --out "$2"
}

echo "== $ratio_strokes strokes painted stroke by stroke (nurimoko-sample)"
painting "$ratio_strokes" "$work/strokes-$ratio_strokes.mb"
paint_status=$status paint_seconds=$seconds paint_mb=$peak_mb
echo "   peak $paint_mb MB, $paint_seconds s"
if [ "$paint_status" = 0 ]; then
  "$render" --info "$work/strokes-$ratio_strokes.mb" | sed -n 's/^metaballs: /   metaballs: /p'
  echo "== the saved document loaded and rendered (nurimoko-render)"
  measure "$render" "$work/strokes-$ratio_strokes.mb" "$work/strokes-$ratio_strokes.bmp"
  load_status=$status load_seconds=$seconds load_mb=$peak_mb
  echo "   peak $load_mb MB, $load_seconds s"
  if [ "$load_status" = 0 ]; then
    awk -v a="$paint_mb" -v b="$load_mb" 'BEGIN {
      r = a / b; printf "   painting / loading: %.2f x (target <= 1.25): %s\n", r, r <= 1.25 ? "met" : "NOT met" }'
  fi
fi
rm -f "$work/strokes-$ratio_strokes.bmp"

echo "== $peak_strokes strokes painted stroke by stroke (nurimoko-sample)"
painting "$peak_strokes" "$work/strokes-$peak_strokes.png"
echo "   peak $peak_mb MB, $seconds s"
if [ "$status" = 0 ]; then
  awk -v m="$peak_mb" 'BEGIN { printf "   peak (target <= 5120 MB): %s\n", m <= 5120 ? "met" : "NOT met" }'
else
  echo "   did not complete (target: completes with peak <= 5120 MB): NOT met"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
