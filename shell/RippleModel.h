#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

// The water surface of the ripple screen: a height field coarser than the
// screen by the mesh factor, its wave simulation, and the mesh that shows the
// picture bent by the waves. The picture lies turned by 90 degrees on the grid.
class RippleModel {
public:
    // nullptr when the grid cannot be made: a side below 2 cells, more vertices
    // than 16-bit indices can reach, a zero size, or memory that cannot be had.
    static std::shared_ptr<RippleModel> initWithScreenWidth(uint32_t screenWidth, uint32_t screenHeight,
                                                            uint32_t meshFactor, uint32_t touchRadius,
                                                            uint32_t textureWidth, uint32_t textureHeight);
    ~RippleModel();
    RippleModel(const RippleModel&) = delete;
    RippleModel& operator=(const RippleModel&) = delete;

    // One time step.
    void runSimulation();
    // A disturbance centred on a point in screen points.
    void initiateRippleAtLocation(platform::Point location);

    const float* getVertices() const { return rippleVertices_.data(); }
    const float* getTexCoords() const { return rippleTexCoords_.data(); }
    const uint16_t* getIndices() const { return rippleIndicies_.data(); }
    // Bytes of the position (and of the texture-coordinate) data.
    uint32_t getVertexSize() const;
    // Bytes of the index data, and the number of indices.
    uint32_t getIndexSize() const;
    uint32_t getIndexCount() const;

    void initRippleMap();
    void freeBuffers();

    uint32_t screenWidth() const { return screenWidth_; }
    uint32_t screenHeight() const { return screenHeight_; }
    uint32_t poolWidth() const { return poolWidth_; }
    uint32_t poolHeight() const { return poolHeight_; }
    uint32_t touchRadius() const { return touchRadius_; }
    uint32_t meshFactor() const { return meshFactor_; }
    float texCoordFactorS() const { return texCoordFactorS_; }
    float texCoordOffsetS() const { return texCoordOffsetS_; }
    float texCoordFactorT() const { return texCoordFactorT_; }
    float texCoordOffsetT() const { return texCoordOffsetT_; }
    // The disturbance stamp, (2r + 1) rows of (2r + 1) entries.
    const std::vector<float>& rippleCoeff() const { return rippleCoeff_; }
    // The current and the previous height of grid cell (x, y); 0 outside the grid.
    float heightAt(uint32_t x, uint32_t y) const;
    float previousHeightAt(uint32_t x, uint32_t y) const;

private:
    RippleModel() = default;
    void initRippleCoeff();
    void initMesh();
    size_t cell(uint32_t x, uint32_t y) const { return (size_t(y) + 1) * (poolWidth_ + 2) + (x + 1); }
    // Runs rowWork(y) for every grid row, rows spread over worker threads;
    // returns once every row is done.
    void forEachRow(const std::function<void(uint32_t)>& rowWork) const;

    uint32_t screenWidth_ = 0;
    uint32_t screenHeight_ = 0;
    uint32_t poolWidth_ = 0;
    uint32_t poolHeight_ = 0;
    uint32_t touchRadius_ = 0;
    uint32_t meshFactor_ = 0;
    float texCoordFactorS_ = 1;
    float texCoordOffsetS_ = 0;
    float texCoordFactorT_ = 1;
    float texCoordOffsetT_ = 0;
    std::vector<float> rippleCoeff_;
    std::vector<float> rippleSource_;  // current heights
    std::vector<float> rippleDest_;    // previous heights
    std::vector<float> rippleVertices_;
    std::vector<float> rippleTexCoords_;
    std::vector<uint16_t> rippleIndicies_;
};
