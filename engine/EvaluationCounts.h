#pragma once
// How much of the pixel lists the fast evaluation reads, counted when asked (for measuring how the work
// per sample follows the paint near the surface rather than everything painted on a pixel).

#include <cstdint>

enum class EvaluationPass : std::int32_t {
    Surface = 0, // one sample per pixel
    Smoothing,   // the samples of anti-aliased edge pixels
    Light,       // the march of light below the surface of transparent paint
};
inline constexpr int EvaluationPassCount = 3;

struct EvaluationCounts {
    std::uint64_t pixels = 0;
    std::uint64_t samples = 0;
    std::uint64_t listEntries = 0; // the length of the pixel's list, once per sample
    std::uint64_t entriesRead = 0; // list entries read, once per pixel
    std::uint64_t termsRead = 0;   // metaballs looked at for a sample, once per sample
    std::uint64_t fields = 0;      // fields computed
    std::uint64_t nonZero = 0;     // fields computed whose value is not 0: work no exact method skips
    std::uint64_t bounds = 0;      // bounds of a field over a span of heights (a run of search steps)
    std::uint64_t nanoseconds = 0; // time spent evaluating the pixels, summed over the threads

    EvaluationCounts& operator+=(const EvaluationCounts& other);
};

// Starts (and empties) or stops counting; off at start.
void CountEvaluations(bool on);
bool CountingEvaluations();
void AddEvaluationCounts(EvaluationPass pass, const EvaluationCounts& counts);
EvaluationCounts EvaluationCountsOf(EvaluationPass pass);
