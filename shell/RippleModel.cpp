/*
 * Simulates water ripples on a grid that is coarser than the screen by meshFactor, and bends a
 * picture over a mesh to show them. The factory checks the sizes, fits the picture's texture
 * coordinates, and allocates every buffer. It then fills the stamp, clears the heights and builds
 * the mesh, in that order. Touches add the precomputed stamp into the current heights. Each
 * runSimulation advances the wave one step into the other height buffer, bends the texture
 * coordinates by the slope, and swaps the buffers. The grid rows of each pass are spread over a
 * process-wide RowQueue of worker threads, and the caller works too.
 */
#include "shell/RippleModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

// 16-bit indices reach this many vertices.
constexpr uint64_t kMaxVertices = 65536;

// A concurrent queue for the rows of one time step: a few workers that live
// for the process (starting threads every frame costs more than the step),
// and the caller helps too. run() returns once every row is done.
class RowQueue {
public:
    // A single queue is shared by every model. It is built on first use and destroyed at process
    // exit, which joins the workers.
    static RowQueue& shared() {
        static RowQueue queue;
        return queue;
    }

    // runLock_ serializes callers, so only one job is ever in flight. With no workers, or fewer
    // than 2 rows, the rows simply run inline.
    void run(uint32_t rows, const std::function<void(uint32_t)>& work) {
        std::lock_guard one(runLock_);
        if (threads_.empty() || rows < 2) {
            for (uint32_t y = 0; y < rows; ++y) work(y);
            return;
        }
        {
            std::lock_guard lock(m_);
            job_ = &work;
            rows_ = rows;
            next_ = 0;
            busy_ = threads_.size();
            // Workers start a job when the generation number changes, so the same job is never
            // picked up twice by one worker.
            ++generation_;
        }
        wake_.notify_all();
        // The caller takes rows from the same atomic counter as the workers, so each row runs
        // exactly once whichever thread claims it.
        drain(work, rows);
        std::unique_lock lock(m_);
        // Waits until every worker has finished draining. After that no thread still refers to
        // work, which lives only for this call.
        done_.wait(lock, [&] { return busy_ == 0; });
        job_ = nullptr;
    }

    ~RowQueue() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    RowQueue() {
        // The caller counts as one thread, so there are at most 3 workers. On an 8-thread machine
        // that makes 4 threads per job. If hardware_concurrency reports 0, it clamps to 1, which
        // gives no workers and inline work.
        unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1;
        for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
    }

    void drain(const std::function<void(uint32_t)>& work, uint32_t rows) {
        // fetch_add hands out row numbers in order. Once the counter passes rows, every thread
        // drains out.
        for (uint32_t y = next_.fetch_add(1); y < rows; y = next_.fetch_add(1)) work(y);
    }

    void serve() {
        uint64_t seen = 0;
        std::unique_lock lock(m_);
        for (;;) {
            // A worker sleeps until stop is set or a new job is published. Its local copy of the
            // generation makes spurious wakeups harmless.
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            const auto* work = job_;
            uint32_t rows = rows_;
            // The lock is released while rows run, so the other workers and the caller work in
            // parallel.
            lock.unlock();
            drain(*work, rows);
            lock.lock();
            // The last worker to finish wakes the caller waiting in run.
            if (--busy_ == 0) done_.notify_all();
        }
    }

    std::mutex runLock_;
    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(uint32_t)>* job_ = nullptr;
    uint32_t rows_ = 0;
    std::atomic<uint32_t> next_{0};
    size_t busy_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace

std::shared_ptr<RippleModel> RippleModel::initWithScreenWidth(uint32_t screenWidth, uint32_t screenHeight,
                                                              uint32_t meshFactor, uint32_t touchRadius,
                                                              uint32_t textureWidth, uint32_t textureHeight) {
    // A zero mesh factor or texture side would cause a division by zero below, so these sizes
    // return nullptr.
    if (meshFactor == 0 || textureWidth == 0 || textureHeight == 0) return nullptr;
    uint32_t poolWidth = screenWidth / meshFactor;
    uint32_t poolHeight = screenHeight / meshFactor;
    // A side of one cell would divide by zero in the mesh; more vertices than
    // 16-bit indices reach would wrap the indices into a corrupt strip.
    if (poolWidth < 2 || poolHeight < 2 || uint64_t(poolWidth) * poolHeight > kMaxVertices) return nullptr;
    // The stamp must fit in the arrays' index range at all.
    if (touchRadius > 4096) return nullptr;

    std::shared_ptr<RippleModel> model(new RippleModel());
    model->screenWidth_ = screenWidth;
    model->screenHeight_ = screenHeight;
    model->poolWidth_ = poolWidth;
    model->poolHeight_ = poolHeight;
    model->touchRadius_ = touchRadius;
    model->meshFactor_ = meshFactor;

    // Fit the picture: scale the direction in which it is too long, and centre it.
    float screenRatio = float(screenHeight) / float(screenWidth);
    // The grid is turned, so the screen's height/width ratio is compared with the texture's
    // width/height ratio. For example, with a 320×480 screen and a 640×480 texture, 1.5 is not
    // below 1.333, so T is scaled: 204800/230400 gives about 0.889, and the offset is about 0.056.
    float textureRatio = float(textureWidth) / float(textureHeight);
    if (screenRatio < textureRatio) {
        model->texCoordFactorS_ =
            float(uint64_t(screenHeight) * textureHeight) / float(uint64_t(screenWidth) * textureWidth);
        model->texCoordOffsetS_ = (1.f - model->texCoordFactorS_) * 0.5f;
        model->texCoordFactorT_ = 1.f;
        model->texCoordOffsetT_ = 0.f;
    } else {
        model->texCoordFactorS_ = 1.f;
        model->texCoordOffsetS_ = 0.f;
        model->texCoordFactorT_ =
            float(uint64_t(screenWidth) * textureWidth) / float(uint64_t(screenHeight) * textureHeight);
        model->texCoordOffsetT_ = (1.f - model->texCoordFactorT_) * 0.5f;
    }

    try {
        size_t stampSide = size_t(touchRadius) * 2 + 1;
        // The height grids carry a border of one cell on each side. The border is never written,
        // so it stays 0, and every neighbour read in runSimulation stays within the buffer.
        size_t heights = (size_t(poolWidth) + 2) * (size_t(poolHeight) + 2);
        size_t vertices = size_t(poolWidth) * poolHeight;
        model->rippleCoeff_.assign(stampSide * stampSide, 0.f);
        model->rippleSource_.assign(heights, 0.f);
        model->rippleDest_.assign(heights, 0.f);
        model->rippleVertices_.assign(vertices * 2, 0.f);
        model->rippleTexCoords_.assign(vertices * 2, 0.f);
        // Each of the ph-1 bands takes 2*pw+2 indices. A pool of 80×120 gives 162 × 119 = 19278.
        model->rippleIndicies_.assign((size_t(poolWidth) * 2 + 2) * (poolHeight - 1), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The stamp must come before any touch, and the mesh uses the texture factors set above.
    model->initRippleMap();
    model->initRippleCoeff();
    model->initMesh();
    return model;
}

RippleModel::~RippleModel() { freeBuffers(); }

// Two floats per vertex: 80×120 vertices take 76800 bytes.
uint32_t RippleModel::getVertexSize() const { return poolWidth_ * poolHeight_ * 2 * sizeof(float); }

uint32_t RippleModel::getIndexSize() const {
    // This is 2*(ph-1)*(2*pw+2), which equals the index count times the 2 bytes of a uint16_t.
    return poolHeight_ < 1 ? 0 : (poolHeight_ * 2 - 2) * (poolWidth_ * 2 + 2);
}

uint32_t RippleModel::getIndexCount() const { return getIndexSize() / sizeof(uint16_t); }

void RippleModel::initRippleMap() {
    std::fill(rippleSource_.begin(), rippleSource_.end(), 0.f);
    std::fill(rippleDest_.begin(), rippleDest_.end(), 0.f);
}

void RippleModel::freeBuffers() {
    // Releases the memory as well as the contents. Afterwards runSimulation and
    // initiateRippleAtLocation return early, and the height lookups return 0.
    for (auto* v : {&rippleCoeff_, &rippleSource_, &rippleDest_, &rippleVertices_, &rippleTexCoords_}) {
        v->clear();
        v->shrink_to_fit();
    }
    rippleIndicies_.clear();
    rippleIndicies_.shrink_to_fit();
}

void RippleModel::initRippleCoeff() {
    const int r = int(touchRadius_);
    const int side = 2 * r + 1;
    for (int j = 0; j <= 2 * r; ++j) {
        for (int i = 0; i <= 2 * r; ++i) {
            float d = std::sqrt(float((i - r) * (i - r) + (j - r) * (j - r)));
            if (d <= float(r)) {
                // A radius of 0 is a single cell at full depth.
                float ratio = r == 0 ? 0.f : d / float(r);
                // The depth follows a cosine: -512 at the centre, -256 halfway out, and 0 at the
                // radius. With r = 2, the centre gets -512 and the four cells at distance 1 get
                // -256.
                rippleCoeff_[size_t(j) * side + i] = float((std::cos(double(ratio) * M_PI) + 1.0) * -256.0);
            } else {
                rippleCoeff_[size_t(j) * side + i] = 0.f;
            }
        }
    }
}

void RippleModel::initMesh() {
    const uint32_t pw = poolWidth_, ph = poolHeight_;
    for (uint32_t y = 0; y < ph; ++y) {
        for (uint32_t x = 0; x < pw; ++x) {
            size_t v = (size_t(y) * pw + x) * 2;
            // Positions run from -1 to 1 left to right, and from 1 down to -1 top to bottom. The
            // divisions are safe because the factory rejects sides below 2.
            rippleVertices_[v] = float(x) * 2.f / float(pw - 1) - 1.f;
            rippleVertices_[v + 1] = 1.f - float(y) * 2.f / float(ph - 1);
            // The picture is turned: S follows the grid row and T follows the reversed column,
            // each scaled and offset to fit.
            rippleTexCoords_[v] = float(y) / float(ph - 1) * texCoordFactorS_ + texCoordOffsetS_;
            rippleTexCoords_[v + 1] = (1.f - float(x) / float(pw - 1)) * texCoordFactorT_ + texCoordOffsetT_;
        }
    }
    // One strip over all bands, joined by repeated indices (degenerate triangles).
    size_t index = 0;
    auto put = [&](uint32_t value) { rippleIndicies_[index++] = uint16_t(value); };
    // Even bands run left to right and odd bands right to left. Each starts and ends with a
    // repeated index, so the bands join into one strip of 2*pw+2 indices per band.
    for (uint32_t y = 0; y + 1 < ph; ++y) {
        if (y % 2 == 0) {
            put(y * pw);
            for (uint32_t x = 0; x < pw; ++x) {
                put(y * pw + x);
                put((y + 1) * pw + x);
            }
            put((y + 1) * pw + pw - 1);
        } else {
            put((y + 1) * pw);
            for (uint32_t x = 0; x < pw; ++x) {
                put((y + 1) * pw + x);
                put(y * pw + x);
            }
            put(y * pw + pw - 1);
        }
    }
}

void RippleModel::forEachRow(const std::function<void(uint32_t)>& rowWork) const {
    RowQueue::shared().run(poolHeight_, rowWork);
}

// Does nothing after freeBuffers.
void RippleModel::runSimulation() {
    if (rippleSource_.empty()) return;
    const uint32_t pw = poolWidth_, ph = poolHeight_;
    const size_t stride = size_t(pw) + 2;
    float* source = rippleSource_.data();
    float* dest = rippleDest_.data();

    forEachRow([&](uint32_t y) {
        for (uint32_t x = 0; x < pw; ++x) {
            size_t c = cell(x, y);
            float a = source[c - stride];
            float b = source[c + stride];
            float l = source[c - 1];
            float r = source[c + 1];
            // A wave step: half the sum of the four neighbours minus the height from the step
            // before. It is written over that older height in dest.
            float next = (a + b + l + r) * 0.5f - dest[c];
            // Damping: each step keeps 31/32 of the value, so ripples die out.
            next += next * -0.03125f;
            dest[c] = next;
        }
    });

    // This pass reads the neighbours that the first pass wrote. forEachRow returns only when every
    // row is done, so it acts as the barrier between the passes.
    forEachRow([&](uint32_t y) {
        for (uint32_t x = 0; x < pw; ++x) {
            size_t c = cell(x, y);
            // The slope is scaled by 1/2048 and limited to ±0.5. A height difference of 512 moves
            // the coordinate by 0.25.
            float ds = std::clamp((dest[c + stride] - dest[c - stride]) * 0.00048828125f, -0.5f, 0.5f);
            float dt = std::clamp((dest[c - 1] - dest[c + 1]) * 0.00048828125f, -0.5f, 0.5f);
            size_t v = (size_t(y) * pw + x) * 2;
            rippleTexCoords_[v] = float(y) / float(ph - 1) * texCoordFactorS_ + texCoordOffsetS_ + ds;
            rippleTexCoords_[v + 1] = (1.f - float(x) / float(pw - 1)) * texCoordFactorT_ + texCoordOffsetT_ + dt;
        }
    });

    // After the swap, the new heights are current and the old ones become the previous step for
    // the next call.
    rippleSource_.swap(rippleDest_);
}

void RippleModel::initiateRippleAtLocation(platform::Point location) {
    if (rippleSource_.empty() || screenWidth_ == 0 || screenHeight_ == 0) return;
    // Maps screen points to grid cells: on a 320×480 screen with an 80×120 pool, a touch at (100,
    // 200) lands on cell (25, 50).
    double gx = location.x / screenWidth_ * poolWidth_;
    double gy = location.y / screenHeight_ * poolHeight_;
    // Far outside the screen (or not a number): no cell of the stamp can reach the grid.
    const double reach = double(touchRadius_) + 1.0;
    // NaN fails every comparison and is rejected here. The bounds also keep the conversion to
    // int64_t below in range.
    if (!(gx > -reach - 1 && gx < poolWidth_ + reach && gy > -reach - 1 && gy < poolHeight_ + reach)) return;
    const int64_t cx = int64_t(gx), cy = int64_t(gy);
    const int64_t r = touchRadius_;
    const int64_t side = 2 * r + 1;
    // Stamp cells that fall outside the grid are skipped, so a touch near an edge adds only the
    // part of the stamp that lies inside.
    for (int64_t y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= int64_t(poolHeight_)) continue;
        for (int64_t x = cx - r; x <= cx + r; ++x) {
            if (x < 0 || x >= int64_t(poolWidth_)) continue;
            rippleSource_[cell(uint32_t(x), uint32_t(y))] +=
                rippleCoeff_[size_t((y - (cy - r)) * side + (x - (cx - r)))];
        }
    }
}

float RippleModel::heightAt(uint32_t x, uint32_t y) const {
    if (x >= poolWidth_ || y >= poolHeight_ || rippleSource_.empty()) return 0.f;
    return rippleSource_[cell(x, y)];
}

// After a step, the dest buffer holds the heights from before that step.
float RippleModel::previousHeightAt(uint32_t x, uint32_t y) const {
    if (x >= poolWidth_ || y >= poolHeight_ || rippleDest_.empty()) return 0.f;
    return rippleDest_[cell(x, y)];
}
