#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The time every timer, animation and date reading goes by. In tests the clock
// is manual and only moves when a test advances it; in the app it follows the
// system clock. Seconds since 1970-01-01 UTC.
class Clock {
public:
    static double now();
    static bool isManual();
    // Switches to a manual clock standing at `start`.
    static void useManual(double start);
    static void useSystem();
    // Manual clock only: moves time on without running anything.
    static void set(double t);
};

using TimerId = uint64_t;

// The one main thread's queue. Work posted from any thread runs here in the
// order posted, never inside the call that posted it.
class MainQueue {
public:
    static void async(std::function<void()> work);
    // Work from another thread is due within `seconds` (say, the reply to a
    // request just sent): until then the main thread watches for it rather
    // than sleeping, so it runs without the cost of a wake-up. Real time, for
    // waits of a millisecond or so at most.
    static void expectWorkWithin(double seconds);
    // Runs `work` once the clock has moved `seconds` on.
    static TimerId after(double seconds, std::function<void()> work);
    static void cancel(TimerId id);

    // Runs posted work and due timers until nothing more is ready now.
    // Returns whether anything ran.
    static bool pump();
    // Manual clock: moves time forward in steps to each due timer, pumping as it goes.
    static void advance(double seconds);
    // Pumps, waiting in real time for work from other threads, until `done` holds
    // or `realTimeout` seconds pass. Returns whether `done` held.
    static bool pumpUntil(const std::function<bool()>& done, double realTimeout = 10.0);
    // The app's run loop: serves the queue with the system clock until quit().
    static void run();
    static void quit();

    static bool isMainThread();
    // Makes the calling thread the main thread (tests, app start).
    static void adoptCurrentThread();
    // Drops all posted work and timers; for a fresh test.
    static void reset();
    static size_t pendingTimers();
};

// A repeating or one-shot timer on the main queue.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void()> fire);
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }

private:
    void arm();
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    TimerId pending_ = 0;
    std::function<void()> fire_;
};

// A queue of work off the main thread (one worker, in order).
class BackgroundQueue {
public:
    static void async(std::function<void()> work);
    // Blocks until all work posted so far has run.
    static void drain();
};

}  // namespace platform
