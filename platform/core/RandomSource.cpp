/*
 * Hands out 32-bit numbers from one shared Mersenne Twister, or from an injected generator, which
 * takes precedence while set. Both are reached under one mutex.
 */
#include "platform/core/RandomSource.h"

#include <mutex>
#include <random>

namespace platform {

namespace {

struct RandomState {
    std::mutex m;
    std::mt19937 engine{std::random_device{}()};
    RandomSource::Generator injected;
};

RandomState& randomState() {
    static RandomState s;
    return s;
}

}  // namespace

uint32_t RandomSource::next() {
    auto& s = randomState();
    std::unique_lock lock(s.m);
    if (s.injected) {
        // Called unlocked, so an injected generator may itself be anything.
        auto generator = s.injected;
        lock.unlock();
        return generator();
    }
    return static_cast<uint32_t>(s.engine());
}

void RandomSource::seed(uint64_t seed) {
    auto& s = randomState();
    std::lock_guard lock(s.m);
    s.injected = nullptr;
    // Both halves of the 64-bit seed feed the engine, so seeds 1 and 1 + 2^32 give different
    // sequences. Seeding also ends any injection.
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    s.engine.seed(seq);
}

void RandomSource::inject(Generator generator) {
    auto& s = randomState();
    std::lock_guard lock(s.m);
    s.injected = std::move(generator);
}

void RandomSource::reset() {
    auto& s = randomState();
    std::lock_guard lock(s.m);
    s.injected = nullptr;
    s.engine.seed(std::random_device{}());
}

}  // namespace platform
