#!/usr/bin/env bash
# Pictures that must not change by a single byte when the engine is made faster or smaller:
#
#   bash bench/same-pictures.sh make DIR     # on the code before the change: the reference pictures
#   bash bench/same-pictures.sh check DIR    # on the changed code: every picture again, compared with cmp
#
# The paintings: the benchmarks' heavy painting and their painting of 200 random strokes, and a small
# mixed painting that nurimoko-sample paints through the stroke code: 30 random strokes (clear, rainbow
# and watercolour paint among them), then an eraser, a recolouring and a stirring stroke across them.
# Its picture as the stroke code leaves it (the erased paint still in the pixel lists) is kept, and its
# document; that picture must equal the document rendered. Every document is rendered by nurimoko-render
# with and without anti-aliasing on 1, 2 and 7 threads; all thread counts must give the same bytes.
# `make` keeps the documents in DIR too, and `check` renders those same documents, so a difference is
# the renderer's; it also paints the mixed painting again and compares its picture and document.
#
# Builds in build-bench (Release; NURIMOKO_BENCH_BUILD for another folder). Some minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
dir=${2:-}
if { [ "$mode" != make ] && [ "$mode" != check ]; } || [ -z "$dir" ]; then
    echo "usage: bash bench/same-pictures.sh make|check DIR" >&2
    exit 2
fi
build="${NURIMOKO_BENCH_BUILD:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNURIMOKO_BUILD_BENCH=ON \
    -DNURIMOKO_BUILD_GUI=OFF > /dev/null
cmake --build "$build" --target nurimoko_bench nurimoko-sample nurimoko-render -j2 > /dev/null
sample="$build/tools/nurimoko-sample"
render="$build/tools/nurimoko-render"
mkdir -p "$dir"
work=$(mktemp -d /tmp/same-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The mixed painting: 30 random strokes on 480 × 270 (all ten brushes among them), then the three
# kinds that work on paint there.
mixed() { # output file (.mb or .bmp)
    "$sample" --canvas 480x270 --clock 1700000000 --random-strokes 30 \
        --stroke --brush eraser --brush-size 40 --points "40,40 120,90 200,120 300,150 420,230" \
        --stroke --brush recolour --colour 20,160,90 --points "60,220 180,160 300,100 440,40" \
        --stroke --brush stir --points "200,60 240,110 280,160 240,200 200,150" \
        --out "$1"
}

failures=0
same() { # what, reference, candidate
    if cmp -s "$2" "$3"; then
        echo "same      $1"
    else
        echo "DIFFERENT $1"
        failures=$((failures + 1))
    fi
}

if [ "$mode" = make ]; then
    cp "$("$build/bench/nurimoko_bench" --painting-document heavy)" "$dir/heavy.mb"
    cp "$("$build/bench/nurimoko_bench" --painting-document 200)" "$dir/strokes-200.mb"
    mixed "$dir/mixed.mb"
    mixed "$dir/mixed-painted.bmp"
else
    mixed "$work/mixed.mb"
    mixed "$work/mixed-painted.bmp"
    same "mixed painting: document" "$dir/mixed.mb" "$work/mixed.mb"
    same "mixed painting: picture as painted (erased paint in the lists)" "$dir/mixed-painted.bmp" \
        "$work/mixed-painted.bmp"
fi

# What the stroke code painted is what its document shows when it is opened again.
painted=$work
[ "$mode" = make ] && painted=$dir
"$render" "$painted/mixed.mb" "$work/mixed-opened.bmp"
same "mixed painting: picture as painted equals its document opened" "$painted/mixed-painted.bmp" \
    "$work/mixed-opened.bmp"

for painting in heavy strokes-200 mixed; do
    [ -f "$dir/$painting.mb" ] || { echo "no $dir/$painting.mb: run 'make' first"; exit 2; }
    for aa in antialias plain; do
        option=
        [ "$aa" = plain ] && option=--no-antialias
        reference=$dir/$painting-$aa.bmp
        for threads in 1 2 7; do
            picture=$work/$painting-$aa-$threads.bmp
            NURIMOKO_THREADS=$threads "$render" "$dir/$painting.mb" "$picture" $option
            if [ "$mode" = make ] && [ "$threads" = 1 ]; then
                cp "$picture" "$reference"
            fi
            same "$painting, $aa, $threads thread(s)" "$reference" "$picture"
        done
    done
done
if [ "$failures" = 0 ]; then
    echo "every picture the same"
else
    echo "$failures picture(s) differ"
    exit 1
fi
