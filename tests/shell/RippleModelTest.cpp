#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/RippleModel.h"

namespace {

// An 8 x 8 grid, one point per cell, a single-cell stamp and a square picture:
// small enough to follow the wave equation by hand.
std::shared_ptr<RippleModel> smallPond() { return RippleModel::initWithScreenWidth(8, 8, 1, 0, 8, 8); }

// The phone pond: 320 x 568 points, 4 points per cell, radius 5.
std::shared_ptr<RippleModel> phonePond() { return RippleModel::initWithScreenWidth(320, 568, 4, 5, 1136, 640); }

float flatS(const RippleModel& m, uint32_t y) {
    return float(y) / float(m.poolHeight() - 1) * m.texCoordFactorS() + m.texCoordOffsetS();
}
float flatT(const RippleModel& m, uint32_t x) {
    return (1.f - float(x) / float(m.poolWidth() - 1)) * m.texCoordFactorT() + m.texCoordOffsetT();
}
float texS(const RippleModel& m, uint32_t x, uint32_t y) { return m.getTexCoords()[(y * m.poolWidth() + x) * 2]; }
float texT(const RippleModel& m, uint32_t x, uint32_t y) { return m.getTexCoords()[(y * m.poolWidth() + x) * 2 + 1]; }

}  // namespace

TEST(RippleModelTest, TheStampIsACosineBowlFromMinus512AtTheCentreToZeroAtTheRim) {
    auto model = phonePond();
    ASSERT_TRUE(model);
    const auto& stamp = model->rippleCoeff();
    ASSERT_EQ(stamp.size(), 11u * 11u);
    struct Case {
        int dx, dy;
        float expected;
    };
    // (cos(d / 5 * pi) + 1) * -256, by hand.
    const Case cases[] = {
        {0, 0, -512.f},       {1, 0, -463.10834f}, {0, -1, -463.10834f}, {1, 1, -417.41248f}, {2, 2, -203.54680f},
        {-3, 0, -176.89163f}, {3, 4, 0.f},         {5, 0, 0.f},          {4, 4, 0.f},  // outside the circle
        {-5, -5, 0.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(stamp[size_t((c.dy + 5) * 11 + (c.dx + 5))], c.expected, 1e-3) << c.dx << "," << c.dy;
}

TEST(RippleModelTest, ASingleTouchOnFlatWaterStampsTheCellUnderTheFinger) {
    auto model = phonePond();
    ASSERT_TRUE(model);
    // 161.9 / 320 * 80 = 40.475 and 300 / 568 * 142 = 75: cell (40, 75).
    model->initiateRippleAtLocation({161.9, 300});
    EXPECT_FLOAT_EQ(model->heightAt(40, 75), -512.f);
    EXPECT_NEAR(model->heightAt(41, 75), -463.10834f, 1e-3);
    EXPECT_NEAR(model->heightAt(42, 77), -203.54680f, 1e-3);
    EXPECT_FLOAT_EQ(model->heightAt(45, 75), 0.f);
    EXPECT_FLOAT_EQ(model->heightAt(46, 75), 0.f);
    EXPECT_FLOAT_EQ(model->previousHeightAt(40, 75), 0.f);
    // A second touch adds to what is there.
    model->initiateRippleAtLocation({161.9, 300});
    EXPECT_FLOAT_EQ(model->heightAt(40, 75), -1024.f);
}

TEST(RippleModelTest, TouchesNearTheEdgesChangeOnlyCellsInsideTheGrid) {
    struct Case {
        const char* name;
        double x, y;
        uint32_t cellX, cellY;
        float expected;
    };
    const Case cases[] = {
        // Corner: the stamp's centre on cell (0, 0), three quarters of it cut away.
        {"top left", 0, 0, 0, 0, -512.f},
        {"top left", 0, 0, 3, 0, -176.89163f},
        // Off the screen at (-2.5, -2.5) cells, truncated to (-2, -2): cell (0, 0) takes entry (2, 2).
        {"off screen", -10, -10, 0, 0, -203.54680f},
        // Cell (1, 0) takes entry (3, 2): d = sqrt(13).
        {"off screen", -10, -10, 1, 0, -92.13246f},
        // The far corner: centre at cell (80, 142), just outside; cell (79, 141) takes entry (-1, -1).
        {"bottom right", 320, 568, 79, 141, -417.41248f},
    };
    for (const auto& c : cases) {
        auto model = phonePond();
        ASSERT_TRUE(model);
        model->initiateRippleAtLocation({c.x, c.y});
        EXPECT_NEAR(model->heightAt(c.cellX, c.cellY), c.expected, 1e-3) << c.name;
    }
    // Nothing spills over: the sum equals the part of the stamp inside the grid.
    auto model = phonePond();
    model->initiateRippleAtLocation({0, 0});
    float inGrid = 0, stampQuarter = 0;
    for (uint32_t y = 0; y < model->poolHeight(); ++y)
        for (uint32_t x = 0; x < model->poolWidth(); ++x) inGrid += model->heightAt(x, y);
    for (int j = 5; j <= 10; ++j)
        for (int i = 5; i <= 10; ++i) stampQuarter += model->rippleCoeff()[size_t(j * 11 + i)];
    EXPECT_FLOAT_EQ(inGrid, stampQuarter);
}

TEST(RippleModelTest, OneStepSpreadsAndDampsTheWaveAsTheEquationGives) {
    auto model = smallPond();
    ASSERT_TRUE(model);
    model->initiateRippleAtLocation({3.5, 3.5});
    ASSERT_FLOAT_EQ(model->heightAt(3, 3), -512.f);

    model->runSimulation();
    // Neighbours: -512 * 0.5 = -256, damped by 1/32: -248. The centre: 0.
    EXPECT_FLOAT_EQ(model->heightAt(3, 3), 0.f);
    for (auto [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {4, 3}, {3, 2}, {3, 4}})
        EXPECT_FLOAT_EQ(model->heightAt(x, y), -248.f) << x << "," << y;
    EXPECT_FLOAT_EQ(model->heightAt(2, 2), 0.f);
    // The old current heights became the previous ones.
    EXPECT_FLOAT_EQ(model->previousHeightAt(3, 3), -512.f);

    // Texture coordinates follow the slopes of the new heights: at (2, 2) the
    // cell below is -248 and the one to the right is -248.
    EXPECT_FLOAT_EQ(texS(*model, 2, 2), 2.f / 7.f - 248.f / 2048.f);
    EXPECT_FLOAT_EQ(texT(*model, 2, 2), 1.f - 2.f / 7.f + 248.f / 2048.f);
    EXPECT_FLOAT_EQ(texS(*model, 0, 0), 0.f);
    EXPECT_FLOAT_EQ(texT(*model, 0, 0), 1.f);

    model->runSimulation();
    // Centre: 4 x -248 x 0.5 - (-512) = 16, damped: 15.5.
    EXPECT_FLOAT_EQ(model->heightAt(3, 3), 15.5f);
    EXPECT_FLOAT_EQ(model->heightAt(2, 3), 0.f);
    EXPECT_FLOAT_EQ(model->heightAt(1, 3), -120.125f);
    EXPECT_FLOAT_EQ(model->heightAt(2, 2), -240.25f);
}

TEST(RippleModelTest, TextureOffsetsAreClampedToHalfAUnit) {
    auto model = smallPond();
    for (int i = 0; i < 100; ++i) model->initiateRippleAtLocation({3.5, 3.5});
    model->runSimulation();
    // Unclamped the slope at (2, 2) would move s by -24800 / 2048.
    EXPECT_FLOAT_EQ(texS(*model, 2, 2), 2.f / 7.f - 0.5f);
    EXPECT_FLOAT_EQ(texT(*model, 2, 2), 1.f - 2.f / 7.f + 0.5f);
    for (int step = 0; step < 20; ++step) {
        model->runSimulation();
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                EXPECT_LE(std::fabs(texS(*model, x, y) - flatS(*model, y)), 0.5f + 1e-6f);
                EXPECT_LE(std::fabs(texT(*model, x, y) - flatT(*model, x)), 0.5f + 1e-6f);
            }
    }
}

TEST(RippleModelTest, WithoutFurtherTouchesTheWaterCalmsBackToTheFlatPicture) {
    auto model = phonePond();
    model->initiateRippleAtLocation({160, 284});
    for (int i = 0; i < 10; ++i) model->runSimulation();
    EXPECT_GT(std::fabs(texS(*model, 40, 73) - flatS(*model, 73)), 1e-3);
    for (int i = 0; i < 1500; ++i) model->runSimulation();
    float worst = 0;
    for (uint32_t y = 0; y < model->poolHeight(); ++y)
        for (uint32_t x = 0; x < model->poolWidth(); ++x) {
            worst = std::max(worst, std::fabs(model->heightAt(x, y)));
            EXPECT_NEAR(texS(*model, x, y), flatS(*model, y), 1e-4);
            EXPECT_NEAR(texT(*model, x, y), flatT(*model, x), 1e-4);
        }
    EXPECT_LT(worst, 0.1f);
}

TEST(RippleModelTest, TheMeshIsOneStripWithDegenerateJoinsBetweenBands) {
    auto model = RippleModel::initWithScreenWidth(3, 3, 1, 0, 3, 3);
    ASSERT_TRUE(model);
    const std::vector<uint16_t> expected = {
        0, 0, 3, 1, 4, 2, 5, 5,  // even band: first index repeated, pairs downwards, last repeated
        6, 6, 3, 7, 4, 8, 5, 5,  // odd band: (y + 1) * width first, pairs upwards
    };
    ASSERT_EQ(model->getIndexCount(), expected.size());
    EXPECT_EQ(std::vector<uint16_t>(model->getIndices(), model->getIndices() + expected.size()), expected);

    const float* v = model->getVertices();
    const std::vector<float> corners = {-1, 1, 0, 1, 1, 1, -1, 0, 0, 0, 1, 0, -1, -1, 0, -1, 1, -1};
    EXPECT_EQ(std::vector<float>(v, v + 18), corners);
    // The picture lies turned: s runs down the screen, t from right to left.
    EXPECT_FLOAT_EQ(texS(*model, 0, 2), 1.f);
    EXPECT_FLOAT_EQ(texT(*model, 0, 2), 1.f);
    EXPECT_FLOAT_EQ(texT(*model, 2, 0), 0.f);
}

TEST(RippleModelTest, SizesForAPhoneScreen) {
    auto model = phonePond();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->poolWidth(), 80u);
    EXPECT_EQ(model->poolHeight(), 142u);
    EXPECT_EQ(model->getIndexCount(), 162u * 141u);
    EXPECT_EQ(model->getIndexSize(), 162u * 141u * 2u);
    EXPECT_EQ(model->getVertexSize(), 80u * 142u * 8u);
    // Every index names a vertex of the grid.
    const uint16_t* idx = model->getIndices();
    uint16_t highest = 0;
    for (uint32_t i = 0; i < model->getIndexCount(); ++i) highest = std::max(highest, idx[i]);
    EXPECT_EQ(highest, 80 * 142 - 1);
}

TEST(RippleModelTest, ThePictureIsFittedAlongItsLongerSideAndCentred) {
    struct Case {
        uint32_t textureWidth, textureHeight;
        float factorS, offsetS, factorT, offsetT;
    };
    const Case cases[] = {
        // Same ratio as the screen (568 / 320 = 1136 / 640): t keeps factor 1, offset 0.
        {1136, 640, 1.f, 0.f, 1.f, 0.f},
        // Longer than the screen: only s shrinks, (568 * 1000) / (320 * 2000) = 0.8875.
        {2000, 1000, 0.8875f, 0.05625f, 1.f, 0.f},
        // Square: only t shrinks, (320 * 1000) / (568 * 1000).
        {1000, 1000, 1.f, 0.f, 320.f / 568.f, (1.f - 320.f / 568.f) * 0.5f},
    };
    for (const auto& c : cases) {
        auto model = RippleModel::initWithScreenWidth(320, 568, 4, 5, c.textureWidth, c.textureHeight);
        ASSERT_TRUE(model);
        EXPECT_FLOAT_EQ(model->texCoordFactorS(), c.factorS) << c.textureWidth;
        EXPECT_FLOAT_EQ(model->texCoordOffsetS(), c.offsetS) << c.textureWidth;
        EXPECT_FLOAT_EQ(model->texCoordFactorT(), c.factorT) << c.textureWidth;
        EXPECT_FLOAT_EQ(model->texCoordOffsetT(), c.offsetT) << c.textureWidth;
    }
}

TEST(RippleModelTest, GridsThatCannotBeMeshedGiveNoModel) {
    struct Case {
        const char* why;
        uint32_t width, height, factor;
        bool made;
    };
    const Case cases[] = {
        {"no mesh factor", 320, 568, 0, false},
        {"one cell wide", 7, 568, 4, false},
        {"one cell high", 320, 4, 4, false},
        {"257 x 257 vertices overflow 16-bit indices", 257, 257, 1, false},
        {"256 x 256 vertices just fit", 256, 256, 1, true},
        {"2 x 2 is the smallest mesh", 2, 2, 1, true},
    };
    for (const auto& c : cases) {
        auto model = RippleModel::initWithScreenWidth(c.width, c.height, c.factor, 5, 100, 100);
        EXPECT_EQ(model != nullptr, c.made) << c.why;
    }
    EXPECT_FALSE(RippleModel::initWithScreenWidth(320, 568, 4, 5, 0, 100)) << "a picture without pixels";
    auto largest = RippleModel::initWithScreenWidth(256, 256, 1, 5, 100, 100);
    const uint16_t* idx = largest->getIndices();
    EXPECT_EQ(idx[largest->getIndexCount() - 1], 255 * 256 + 255);
}
