/*
 * Answers geocode requests from a process-wide script: each request is recorded and takes the next
 * queued answer, or a no-result error when none is queued. Completions wait in a State keyed by id
 * and shared with the main-queue tasks that deliver the answers, so cancelGeocode can take them
 * out first and fail them with a cancel error.
 */
#include "platform/services/Geocoder.h"

#include <deque>
#include <map>
#include <mutex>

#include "platform/core/MainQueue.h"

namespace platform {

namespace {
// Process-wide and shared by every Geocoder, so answers are consumed in FIFO order across all
// instances.
struct Script {
    std::mutex m;
    std::deque<Geocoder::Answer> answers;
    std::vector<Geocoder::Request> requests;
};
Script& script() {
    static Script s;
    return s;
}

Error canceledError() { return Error{kLocationErrorDomain, kLocationErrorGeocodeCanceled, std::nullopt}; }
}  // namespace

// Shared with the queued answers, so that an answer arriving after the geocoder
// is gone still completes its request.
struct Geocoder::State {
    std::mutex m;
    std::map<uint64_t, GeocodeCompletion> running;
    uint64_t nextId = 1;
};

Geocoder::Geocoder() : state_(std::make_shared<State>()) {}
Geocoder::~Geocoder() = default;

void Geocoder::reverseGeocodeLocation(const Location& location, GeocodeCompletion completion) {
    start(Request{location, {}, std::nullopt}, std::move(completion));
}

void Geocoder::geocodeAddressString(const std::string& address, GeocodeCompletion completion) {
    start(Request{std::nullopt, address, std::nullopt}, std::move(completion));
}

void Geocoder::geocodeAddressStringInRegion(const std::string& address, const std::optional<Region>& region,
                                            GeocodeCompletion completion) {
    start(Request{std::nullopt, address, region}, std::move(completion));
}

void Geocoder::start(Request request, GeocodeCompletion completion) {
    Answer answer;
    {
        auto& s = script();
        std::lock_guard lock(s.m);
        // The request is recorded even when no answer is queued.
        s.requests.push_back(std::move(request));
        if (!s.answers.empty()) {
            answer = std::move(s.answers.front());
            s.answers.pop_front();
        } else {
            answer.error = Error{kLocationErrorDomain, kLocationErrorGeocodeFoundNoResult, "No result"};
        }
    }
    uint64_t id = 0;
    {
        std::lock_guard lock(state_->m);
        id = state_->nextId++;
        // Ids only grow, so a cancelled id is never reused by a later request, and the async task
        // for it finds no entry.
        state_->running[id] = std::move(completion);
    }
    MainQueue::async([state = state_, id, answer = std::move(answer)] {
        GeocodeCompletion done;
        {
            std::lock_guard lock(state->m);
            auto it = state->running.find(id);
            if (it == state->running.end()) return;  // cancelled meanwhile
            done = std::move(it->second);
            state->running.erase(it);
        }
        // Called outside the lock so a completion may start or cancel another geocode without
        // deadlocking on state->m.
        if (done) done(answer.placemarks, answer.error);
    });
}

void Geocoder::cancelGeocode() {
    std::map<uint64_t, GeocodeCompletion> running;
    {
        std::lock_guard lock(state_->m);
        // Swapping empties running under the lock, so isGeocoding turns false at once and the
        // already-queued answers find nothing.
        running.swap(state_->running);
    }
    for (auto& [id, done] : running) {
        if (!done) continue;
        // Each cancelled completion still runs once, later on the main queue, with no placemarks.
        MainQueue::async([done = std::move(done)] { done(std::nullopt, canceledError()); });
    }
}

bool Geocoder::isGeocoding() const {
    std::lock_guard lock(state_->m);
    return !state_->running.empty();
}

void Geocoder::scriptAnswer(Answer answer) {
    auto& s = script();
    std::lock_guard lock(s.m);
    s.answers.push_back(std::move(answer));
}

std::vector<Geocoder::Request> Geocoder::requestsForTests() {
    auto& s = script();
    std::lock_guard lock(s.m);
    return s.requests;
}

void Geocoder::resetForTests() {
    auto& s = script();
    std::lock_guard lock(s.m);
    s.answers.clear();
    s.requests.clear();
}

}  // namespace platform
