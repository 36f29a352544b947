#!/bin/sh
# Builds the benchmarks in their own optimised build folder and prints the median of five runs of each,
# then a summary: for the heavy painting and the paintings of 200 and 400 random strokes, how many times
# faster the fast path is than the plain one (loading, rendering, both), the time the fast path takes on
# one thread per field whose value is not 0 (the work no exact method skips), the peak memory of loading
# and of painting stroke by stroke, the Simple 60 dabs, what the lists take per entry and per metaball,
# and the targets those figures are held against; the painting of 1000 random strokes on the fast path.
#
# Usage: bench/run.sh [extra benchmark options, e.g. --benchmark_filter=Dab]
# Environment: NURIMOKO_BENCH_REPETITIONS (default 5), NURIMOKO_BENCH_BUILD (default build-bench),
# NURIMOKO_BENCH_PAINTINGS (where the stroke paintings' documents are kept; default
# build-bench/bench/paintings, painted on the first run, some minutes).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${NURIMOKO_BENCH_BUILD:-$root/build-bench}"
repetitions="${NURIMOKO_BENCH_REPETITIONS:-5}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNURIMOKO_BUILD_BENCH=ON \
  -DNURIMOKO_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target nurimoko_bench -j2 >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), hardware threads: $(nproc)"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/nurimoko_bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json "$@" 2>&1 |
  grep -v -e '_mean ' -e '_stddev ' -e '_cv '
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The summary, from the medians (a benchmark run once: its one value) in the JSON output. Times in ms.
awk '
  function text(line) { sub(/^[^:]*: *"/, "", line); sub(/",? *$/, "", line); return line }
  /^ *"run_name":/ { run = text($0); sub(/\/(iterations|repeats|real_time).*$/, "", run) }
  /^ *"run_type":/ { type = text($0) }
  /^ *"aggregate_name":/ { aggregate = text($0) }
  /^ *"time_unit":/ { unit = text($0) }
  /^ *"[A-Za-z_]+": -?[0-9.]+(e[-+]?[0-9]+)?,?$/ {
    key = $1; gsub(/[":]/, "", key); number = $2; sub(/,$/, "", number); field[key] = number + 0
  }
  /^ *},?$/ {
    if (run != "" && (type == "iteration" || aggregate == "median")) {
      scale = unit == "s" ? 1000 : unit == "us" ? 0.001 : unit == "ns" ? 0.000001 : 1
      for (key in field) value[run, key] = key == "real_time" ? field[key] * scale : field[key]
      seen[run] = 1
    }
    run = ""; type = ""; aggregate = ""; unit = ""; delete field
  }
  function has(run, key) { return (run, key) in value }
  function get(run, key) { return value[run, key] }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f x", a / b) : "-" }
  function ms(t) { return t > 0 ? sprintf("%.1f", t) : "-" }
  function verdict(ok) { return ok ? "met" : "NOT met" }
  END {
    threads = 1
    for (run in seen) if (match(run, /\/fast:1\/threads:[0-9]+$/)) {
      n = substr(run, RSTART + 16) + 0; if (n > threads) threads = n
    }
    plain = "/fast:0/threads:1"; fast = "/fast:1/threads:" threads; one = "/fast:1/threads:1"
    split("Heavy Strokes200 Strokes400 Strokes1000", paintings, " ")
    split("Load Render LoadAndRender", works, " ")
    printf "\nplain: reference evaluation, one-by-one deposition, 1 thread; fast: banded deposition, fast evaluation\n"
    printf "%-11s %-14s %10s %10s %10s %12s %14s\n", "painting", "ms (median)", "plain", "fast " threads "t", "fast 1t",
           "plain/fast", "plain/fast 1t"
    for (p = 1; p <= 4; p++) for (w = 1; w <= 3; w++) {
      base = "BM_" paintings[p] works[w]
      if (!has(base plain, "real_time") && !has(base fast, "real_time")) continue
      a = has(base plain, "real_time") ? get(base plain, "real_time") : 0
      b = has(base fast, "real_time") ? get(base fast, "real_time") : 0
      c = threads > 1 && has(base one, "real_time") ? get(base one, "real_time") : 0
      printf "%-11s %-14s %10s %10s %10s %12s %14s\n", paintings[p], works[w], ms(a), ms(b), ms(c),
             (a > 0 ? ratio(a, b) : "-"), (a > 0 ? ratio(a, c) : "-")
    }
    printf "\nthe floor: fields whose value is not 0, and the fast render on one thread per such field\n"
    for (p = 1; p <= 3; p++) {
      name = "BM_" paintings[p] "Render" one
      if (has(name, "ns_per_nonzero"))
        printf "%-11s %14.0f fields not 0   %6.2f ns per field not 0 (render %.1f ms)\n", paintings[p],
               get(name, "nonzero_fields"), get(name, "ns_per_nonzero"), get(name, "real_time")
    }
    printf "\npeak resident memory, MB (a fresh process each)\n"
    for (p = 1; p <= 4; p++) {
      name = "BM_" paintings[p]
      if (has(name "PeakResident", "peak_MB"))
        printf "%-11s load + render (fast) %8.0f   after loading %8.0f\n", paintings[p],
               get(name "PeakResident", "peak_MB"), get(name "PeakResident", "load_peak_MB")
      if (has(name "PaintPeakResident", "peak_MB")) {
        line = sprintf("%-11s painted stroke by stroke %4.0f   (%.0f s; %s the peak of load + render; lists hold %.2f entries per entry in use)",
                       paintings[p], get(name "PaintPeakResident", "peak_MB"), get(name "PaintPeakResident", "seconds"),
                       has(name "PeakResident", "peak_MB") ? ratio(get(name "PaintPeakResident", "peak_MB"), get(name "PeakResident", "peak_MB")) : "-",
                       get(name "PaintPeakResident", "held_per_entry"))
        print line
      }
    }
    printf "\nSimple 60 dab, ms (median), and the entries of the pixel list under it\n"
    split("Fresh TenLayers HeavyPainting Strokes200 Strokes400 Strokes1000", dabs, " ")
    for (d = 1; d <= 6; d++) if (has("BM_DabSimple60_" dabs[d], "real_time"))
      printf "%-14s %8.2f   %6.0f entries\n", dabs[d], get("BM_DabSimple60_" dabs[d], "real_time"),
             get("BM_DabSimple60_" dabs[d], "entries_under_dab")
    printf "\nlists after loading\n%-11s %10s %12s %12s %17s %17s %15s\n", "painting", "metaballs", "entries",
           "entry bytes", "entries/metaball", "list B/metaball", "all B/metaball"
    for (p = 1; p <= 4; p++) {
      name = "BM_" paintings[p] "Memory"
      if (has(name, "entries"))
        printf "%-11s %10.0f %12.0f %12.0f %17.1f %17.1f %15.1f\n", paintings[p], get(name, "metaballs"),
               get(name, "entries"), get(name, "entry_bytes"), get(name, "entries_per_metaball"),
               get(name, "list_bytes_per_metaball"), get(name, "bytes_per_metaball")
    }
    printf "\ntargets\n"
    lr = "BM_HeavyLoadAndRender"
    if (has(lr plain, "real_time") && has(lr fast, "real_time")) {
      r = get(lr plain, "real_time") / get(lr fast, "real_time")
      printf "  heavy, load + render, fast / plain          %6.2f x   (>= 4)      %s\n", r, verdict(r >= 4)
    }
    if (has("BM_HeavyPeakResident", "peak_MB")) {
      m = get("BM_HeavyPeakResident", "peak_MB")
      printf "  heavy, peak memory                          %6.0f MB  (<= 700)    %s\n", m, verdict(m <= 700)
    }
    lr = "BM_Strokes400LoadAndRender"
    if (has(lr plain, "real_time") && has(lr fast, "real_time")) {
      r = get(lr plain, "real_time") / get(lr fast, "real_time")
      printf "  400 strokes, load + render, fast / plain    %6.2f x   (>= 5)      %s\n", r, verdict(r >= 5)
    }
    if (threads > 1 && has(lr plain, "real_time") && has(lr one, "real_time")) {
      r = get(lr plain, "real_time") / get(lr one, "real_time")
      printf "  400 strokes, load + render, one thread each %6.2f x   (>= 2.5)    %s\n", r, verdict(r >= 2.5)
    }
    if (has("BM_Strokes400PeakResident", "peak_MB")) {
      m = get("BM_Strokes400PeakResident", "peak_MB")
      printf "  400 strokes, peak memory                    %6.0f MB  (<= 1500)   %s\n", m, verdict(m <= 1500)
    }
    if (has("BM_DabSimple60_Strokes400", "real_time")) {
      t = get("BM_DabSimple60_Strokes400", "real_time")
      printf "  400 strokes, Simple 60 dab                  %6.2f ms  (<= 8)      %s\n", t, verdict(t <= 8)
    }
    if (has("BM_Strokes1000PeakResident", "peak_MB")) {
      m = get("BM_Strokes1000PeakResident", "peak_MB")
      printf "  1000 strokes, peak memory                   %6.0f MB  (<= 4096)   %s\n", m, verdict(m <= 4096)
    }
    printf "  (opening in the program: bench/window-timing.sh, against nurimoko-render on the same document;\n"
    printf "   painting 700 and 1000 strokes: bench/stroke-memory.sh)\n"
  }' "$json"
