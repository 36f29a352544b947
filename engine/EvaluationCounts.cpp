/*
 * Keeps one set of running totals per evaluation pass in process-wide atomics, so many threads can
 * add to them at once. Each thread sums its own counts in a plain EvaluationCounts with operator+=
 * and hands them over with AddEvaluationCounts; EvaluationCountsOf reads the totals back.
 * CountEvaluations zeroes every pass's totals whether it turns counting on or off. A read taken
 * while threads still add loads each field on its own, so fields may come from different moments.
 */
#include "engine/EvaluationCounts.h"

#include <atomic>

namespace {

struct AtomicCounts {
    std::atomic<std::uint64_t> pixels{0};
    std::atomic<std::uint64_t> samples{0};
    std::atomic<std::uint64_t> listEntries{0};
    std::atomic<std::uint64_t> entriesRead{0};
    std::atomic<std::uint64_t> termsRead{0};
    std::atomic<std::uint64_t> fields{0};
    std::atomic<std::uint64_t> nonZero{0};
    std::atomic<std::uint64_t> bounds{0};
    std::atomic<std::uint64_t> nanoseconds{0};
};

std::atomic<bool> counting{false};
// Indexed by the EvaluationPass value cast to int, so EvaluationPassCount must cover every
// enumerator.
AtomicCounts totals[EvaluationPassCount];

} // namespace

// Plain, non-atomic sum for counts held by one thread before they reach the shared totals.
EvaluationCounts& EvaluationCounts::operator+=(const EvaluationCounts& other) {
    pixels += other.pixels;
    samples += other.samples;
    listEntries += other.listEntries;
    entriesRead += other.entriesRead;
    termsRead += other.termsRead;
    fields += other.fields;
    nonZero += other.nonZero;
    bounds += other.bounds;
    nanoseconds += other.nanoseconds;
    return *this;
}

void CountEvaluations(bool on) {
    for (AtomicCounts& t : totals) {
        t.pixels = 0;
        t.samples = 0;
        t.listEntries = 0;
        t.entriesRead = 0;
        t.termsRead = 0;
        t.fields = 0;
        t.nonZero = 0;
        t.bounds = 0;
        t.nanoseconds = 0;
    }
    counting.store(on, std::memory_order_relaxed);
}

bool CountingEvaluations() {
    return counting.load(std::memory_order_relaxed);
}

void AddEvaluationCounts(EvaluationPass pass, const EvaluationCounts& counts) {
    AtomicCounts& t = totals[static_cast<int>(pass)];
    // Relaxed order suffices because only the final sums matter; nothing else is published through
    // these counters.
    const auto add = [](std::atomic<std::uint64_t>& to, std::uint64_t value) {
        to.fetch_add(value, std::memory_order_relaxed);
    };
    add(t.pixels, counts.pixels);
    add(t.samples, counts.samples);
    add(t.listEntries, counts.listEntries);
    add(t.entriesRead, counts.entriesRead);
    add(t.termsRead, counts.termsRead);
    add(t.fields, counts.fields);
    add(t.nonZero, counts.nonZero);
    add(t.bounds, counts.bounds);
    add(t.nanoseconds, counts.nanoseconds);
}

EvaluationCounts EvaluationCountsOf(EvaluationPass pass) {
    const AtomicCounts& t = totals[static_cast<int>(pass)];
    EvaluationCounts c;
    c.pixels = t.pixels.load();
    c.samples = t.samples.load();
    c.listEntries = t.listEntries.load();
    c.entriesRead = t.entriesRead.load();
    c.termsRead = t.termsRead.load();
    c.fields = t.fields.load();
    c.nonZero = t.nonZero.load();
    c.bounds = t.bounds.load();
    c.nanoseconds = t.nanoseconds.load();
    return c;
}
