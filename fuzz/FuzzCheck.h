#pragma once

// What a harness asserts about a result: a failed check stops the run at once,
// under libFuzzer (which then saves the input) and under the replay main alike.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);       \
            std::abort();                                                                              \
        }                                                                                              \
    } while (0)
