/*
 * Puts the switches of AllocationFailure.h into effect by replacing the global allocation
 * functions. Two atomics hold the shared state: a countdown of allocations still allowed, where a
 * negative value means no limit, and a size from which every request fails, where 0 means none.
 * Every form of new funnels into plain operator new, which checks the size first, then takes one
 * from the countdown, then calls malloc; every delete calls free to match.
 */
#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> countdown{-1};
std::atomic<std::size_t> failFrom{0}; // 0: no size fails
} // namespace

namespace allocationfailure {
void FailAfter(long successes) {
    countdown.store(successes);
}
void FailFrom(std::size_t bytes) {
    failFrom.store(bytes);
}
void Disarm() {
    countdown.store(-1);
    failFrom.store(0);
}
} // namespace allocationfailure

// Replaces the program's allocation functions, all on top of malloc and free, so that every form of
// new, including the non-throwing one, passes through the countdown.
void* operator new(std::size_t size) {
    const std::size_t largest = failFrom.load();
    if (largest != 0 && size >= largest) {
        throw std::bad_alloc();
    }
    long remaining = countdown.load();
    // The compare-exchange takes one only if no other thread changed the count since it was read;
    // on failure remaining is reloaded and the loop retries, so each allocation uses exactly one
    // success. Once the count is 0, every allocation throws until FailAfter or Disarm resets it.
    while (remaining >= 0) {
        if (remaining == 0) {
            throw std::bad_alloc();
        }
        if (countdown.compare_exchange_weak(remaining, remaining - 1)) {
            break;
        }
    }
    // malloc(0) may return null, so a zero-size request asks for one byte and still gets a
    // distinct pointer.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

// Turns the throw into nullptr, so non-throwing allocations fail under the same countdown and size
// limit.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
