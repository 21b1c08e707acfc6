#include "platform/core/MainQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Manual time moves in whole microseconds: a clock advanced 0.1 s three times
// then stands exactly where a 0.3 s delay set at the start falls due, however
// the additions round.
double onTick(double t) { return std::round(t * 1e6) / 1e6; }

constexpr double kMinimumInterval = 0.0001;

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct ClockState {
    std::mutex m;
    bool manual = false;
    double manualNow = 0;
};
ClockState& clockState() {
    static ClockState s;
    return s;
}

struct QueueState {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> posted;
    // Keyed by (fire time, sequence) so equal times keep their order.
    std::map<std::pair<double, TimerId>, std::function<void()>> timers;
    std::map<TimerId, double> timerTimes;
    TimerId nextId = 1;
    // Counts posts, so a watch for work can see one without taking the lock.
    std::atomic<uint64_t> posts{0};
    // Until when work from another thread is expected soon (steady clock).
    std::atomic<std::chrono::steady_clock::rep> expectedUntil{0};
    std::thread::id mainThread = std::this_thread::get_id();
    bool quit = false;
};
QueueState& q() {
    static QueueState s;
    return s;
}

// Takes the work that is ready now: everything posted, then the earliest due timer.
bool runReady() {
    auto& s = q();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.m);
        batch.swap(s.posted);
    }
    bool ran = !batch.empty();
    for (auto& work : batch) work();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(s.m);
            if (s.timers.empty() || s.timers.begin()->first.first > Clock::now()) break;
            auto it = s.timers.begin();
            work = std::move(it->second);
            s.timerTimes.erase(it->first.second);
            s.timers.erase(it);
        }
        work();
        ran = true;
        std::lock_guard lock(s.m);
        if (!s.posted.empty()) break;  // keep posting order ahead of later timers
    }
    return ran;
}

// While work from another thread is expected soon, watches for it instead of
// sleeping: waking a sleeping thread costs more than a quick reply takes.
// Each look yields the processor, so the thread that is to post gets it on a
// machine with few cores. Called with `lock` held; returns with it held, and
// whether work came.
bool watchForExpectedWork(QueueState& s, std::unique_lock<std::mutex>& lock) {
    using SteadyClock = std::chrono::steady_clock;
    const auto until = SteadyClock::time_point(SteadyClock::duration(s.expectedUntil.load(std::memory_order_relaxed)));
    if (SteadyClock::now() >= until) return false;
    const uint64_t seen = s.posts.load(std::memory_order_relaxed);
    lock.unlock();
    bool came = false;
    while (!came && SteadyClock::now() < until) {
        came = s.posts.load(std::memory_order_acquire) != seen;
        if (!came) std::this_thread::yield();
    }
    lock.lock();
    return came || !s.posted.empty();
}

}  // namespace

double Clock::now() {
    auto& c = clockState();
    std::lock_guard lock(c.m);
    return c.manual ? c.manualNow : systemNow();
}
bool Clock::isManual() {
    auto& c = clockState();
    std::lock_guard lock(c.m);
    return c.manual;
}
void Clock::useManual(double start) {
    auto& c = clockState();
    std::lock_guard lock(c.m);
    c.manual = true;
    c.manualNow = onTick(start);
}
void Clock::useSystem() {
    auto& c = clockState();
    std::lock_guard lock(c.m);
    c.manual = false;
}
void Clock::set(double t) {
    auto& c = clockState();
    std::lock_guard lock(c.m);
    c.manualNow = onTick(t);
}

void MainQueue::async(std::function<void()> work) {
    auto& s = q();
    {
        std::lock_guard lock(s.m);
        s.posted.push_back(std::move(work));
        s.posts.fetch_add(1, std::memory_order_release);
    }
    s.cv.notify_all();
}

void MainQueue::expectWorkWithin(double seconds) {
    using SteadyClock = std::chrono::steady_clock;
    auto& s = q();
    const auto until =
        (SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)))
            .time_since_epoch()
            .count();
    auto current = s.expectedUntil.load(std::memory_order_relaxed);
    while (current < until && !s.expectedUntil.compare_exchange_weak(current, until, std::memory_order_relaxed)) {
    }
}

TimerId MainQueue::after(double seconds, std::function<void()> work) {
    auto& s = q();
    double when = Clock::now() + std::max(0.0, seconds);
    if (Clock::isManual()) when = onTick(when);
    TimerId id;
    {
        std::lock_guard lock(s.m);
        id = s.nextId++;
        s.timers.emplace(std::make_pair(when, id), std::move(work));
        s.timerTimes[id] = when;
    }
    s.cv.notify_all();
    return id;
}

void MainQueue::cancel(TimerId id) {
    auto& s = q();
    std::lock_guard lock(s.m);
    auto it = s.timerTimes.find(id);
    if (it == s.timerTimes.end()) return;
    s.timers.erase({it->second, id});
    s.timerTimes.erase(it);
}

bool MainQueue::pump() {
    bool any = false;
    while (runReady()) any = true;
    return any;
}

void MainQueue::advance(double seconds) {
    auto& s = q();
    if (!Clock::isManual()) {
        // The system clock cannot be moved: wait for it instead.
        pumpUntil([] { return false; }, std::max(0.0, seconds));
        return;
    }
    double target = onTick(Clock::now() + seconds);
    pump();
    for (;;) {
        double next;
        {
            std::lock_guard lock(s.m);
            if (s.timers.empty() || s.timers.begin()->first.first > target) break;
            next = s.timers.begin()->first.first;
        }
        if (next > Clock::now()) Clock::set(next);
        pump();
    }
    if (target > Clock::now()) Clock::set(target);
    pump();
}

bool MainQueue::pumpUntil(const std::function<bool()>& done, double realTimeout) {
    auto& s = q();
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(realTimeout));
    for (;;) {
        pump();
        if (done()) return true;
        std::unique_lock lock(s.m);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!s.posted.empty() || watchForExpectedWork(s, lock)) continue;
        auto wake = deadline;
        if (!Clock::isManual() && !s.timers.empty()) {
            auto dueIn = std::chrono::duration<double>(s.timers.begin()->first.first - Clock::now());
            wake = std::min(wake, std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(dueIn));
        }
        s.cv.wait_until(lock, std::min(wake, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
}

void MainQueue::run() {
    auto& s = q();
    {
        std::lock_guard lock(s.m);
        s.quit = false;
    }
    for (;;) {
        pump();
        std::unique_lock lock(s.m);
        if (s.quit) return;
        if (!s.posted.empty() || watchForExpectedWork(s, lock)) continue;
        if (s.timers.empty()) {
            s.cv.wait(lock);
        } else {
            double dueIn = s.timers.begin()->first.first - Clock::now();
            s.cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, std::min(dueIn, 0.5))));
        }
    }
}

void MainQueue::quit() {
    auto& s = q();
    {
        std::lock_guard lock(s.m);
        s.quit = true;
    }
    s.cv.notify_all();
}

bool MainQueue::isMainThread() {
    auto& s = q();
    std::lock_guard lock(s.m);
    return s.mainThread == std::this_thread::get_id();
}

void MainQueue::adoptCurrentThread() {
    auto& s = q();
    std::lock_guard lock(s.m);
    s.mainThread = std::this_thread::get_id();
}

void MainQueue::reset() {
    auto& s = q();
    // Destroyed outside the lock: captured objects may post again as they go,
    // and what they post is dropped too. Bounded, in case each one posts anew.
    for (int round = 0; round < 16; ++round) {
        std::deque<std::function<void()>> posted;
        std::map<std::pair<double, TimerId>, std::function<void()>> timers;
        {
            std::lock_guard lock(s.m);
            if (s.posted.empty() && s.timers.empty()) return;
            posted.swap(s.posted);
            timers.swap(s.timers);
            s.timerTimes.clear();
        }
    }
}

size_t MainQueue::pendingTimers() {
    auto& s = q();
    std::lock_guard lock(s.m);
    return s.timers.size();
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void()> fire) {
    auto t = std::make_shared<Timer>();
    // As the platform does: no interval below 0.1 ms, so a repeating timer of
    // zero cannot keep the queue busy forever.
    t->interval_ = interval > kMinimumInterval ? interval : kMinimumInterval;
    t->repeats_ = repeats;
    t->fire_ = std::move(fire);
    t->arm();
    return t;
}

// The queue holds the timer strongly while it is armed, as a run loop does.
void Timer::arm() {
    pending_ = MainQueue::after(interval_, [self = shared_from_this()] {
        self->pending_ = 0;
        if (!self->valid_) return;
        if (self->repeats_) self->arm();
        else self->valid_ = false;
        auto fire = self->fire_;
        if (fire) fire();
    });
}

void Timer::invalidate() {
    valid_ = false;
    if (pending_) MainQueue::cancel(pending_);
    pending_ = 0;
    fire_ = nullptr;
}

namespace {
struct Background {
    std::mutex m;
    std::condition_variable cv;
    std::condition_variable idle;
    std::deque<std::function<void()>> work;
    bool busy = false;
    std::thread worker;
    Background() {
        worker = std::thread([this] {
            for (;;) {
                std::function<void()> w;
                {
                    std::unique_lock lock(m);
                    cv.wait(lock, [this] { return !work.empty(); });
                    w = std::move(work.front());
                    work.pop_front();
                    busy = true;
                }
                w();
                std::lock_guard lock(m);
                busy = false;
                if (work.empty()) idle.notify_all();
            }
        });
        worker.detach();
    }
};
Background& background() {
    static auto* b = new Background;  // lives for the whole process with its detached worker
    return *b;
}
}  // namespace

void BackgroundQueue::async(std::function<void()> work) {
    auto& b = background();
    {
        std::lock_guard lock(b.m);
        b.work.push_back(std::move(work));
    }
    b.cv.notify_one();
}

void BackgroundQueue::drain() {
    auto& b = background();
    std::unique_lock lock(b.m);
    b.idle.wait(lock, [&b] { return b.work.empty() && !b.busy; });
}

}  // namespace platform
