/*
 * Checks RandomSource. An injected function supplies next(), seeding gives a repeatable sequence
 * and drops any injection, and a fresh TestContext forgets an injection made under an earlier one.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/RandomSource.h"
#include "platform/testing/TestContext.h"

using platform::RandomSource;

TEST(RandomSourceTest, InjectedSeededAndResetSources) {
    platform::testing::TestContext context;
    std::vector<uint32_t> queued = {7, 9};
    size_t next = 0;
    // The injected function cycles through the queued values.
    RandomSource::inject([&] { return queued[next++ % queued.size()]; });
    EXPECT_EQ(RandomSource::next(), 7u);
    EXPECT_EQ(RandomSource::next(), 9u);

    // The same seed gives the same sequence, and seeding drops an injected source.
    RandomSource::seed(42);
    std::vector<uint32_t> first = {RandomSource::next(), RandomSource::next(), RandomSource::next()};
    RandomSource::seed(42);
    std::vector<uint32_t> second = {RandomSource::next(), RandomSource::next(), RandomSource::next()};
    EXPECT_EQ(first, second);
    // The three draws are not all the same, so a seed does not yield a constant source.
    EXPECT_NE(std::set<uint32_t>(first.begin(), first.end()).size(), 1u);
}

TEST(RandomSourceTest, AFreshContextForgetsAnInjectedSource) {
    {
        platform::testing::TestContext context;
        RandomSource::inject([] { return 5u; });
    }
    platform::testing::TestContext context;
    std::set<uint32_t> seen;
    for (int i = 0; i < 8; ++i) seen.insert(RandomSource::next());
    // More than one distinct value in eight draws shows the injected 5 is no longer returned.
    EXPECT_GT(seen.size(), 1u);
}
