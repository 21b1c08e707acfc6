#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Uniformly distributed 32-bit random numbers, the system's arc4random. The app
// uses a generator seeded from the system; tests inject their own sequence so a
// countdown's length is known in advance. Thread-safe.
class RandomSource {
public:
    using Generator = std::function<uint32_t()>;

    static uint32_t next();
    // A fixed, reproducible sequence (the demo, benchmarks).
    static void seed(uint64_t seed);
    // Every next() answers from `generator` until reset().
    static void inject(Generator generator);
    // Back to a generator seeded from the system.
    static void reset();
};

}  // namespace platform
