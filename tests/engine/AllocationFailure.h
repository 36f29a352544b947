#pragma once
// Makes the test program's allocations fail on purpose, to reach the out-of-memory paths.

#include <cstddef>

namespace allocationfailure {

// Lets `successes` more allocations through, then fails every later one until Disarm.
void FailAfter(long successes);
// Fails every allocation of `bytes` or more until Disarm, letting smaller ones through: a machine whose
// memory runs out for the large buffers of a picture or canvas while the program goes on.
void FailFrom(std::size_t bytes);
void Disarm();

// Disarms on scope exit so that a failed expectation cannot leave allocations failing.
class Scope {
public:
    explicit Scope(long successes) { FailAfter(successes); }
    ~Scope() { Disarm(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

class LargeScope {
public:
    explicit LargeScope(std::size_t bytes) { FailFrom(bytes); }
    ~LargeScope() { Disarm(); }
    LargeScope(const LargeScope&) = delete;
    LargeScope& operator=(const LargeScope&) = delete;
};

} // namespace allocationfailure
