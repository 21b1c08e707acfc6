#pragma once

// The device's geocoder. Answers come later on the main queue, never inside
// the call that asked. A test scripts the answers in order; a request with no
// scripted answer fails with "no result". Cancelling still completes every
// running request, with the cancelled error.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/services/LocationTypes.h"

namespace platform {

using GeocodeCompletion =
    std::function<void(const std::optional<std::vector<Placemark>>& placemarks, const std::optional<Error>& error)>;

class Geocoder {
public:
    Geocoder();
    ~Geocoder();
    Geocoder(const Geocoder&) = delete;
    Geocoder& operator=(const Geocoder&) = delete;

    void reverseGeocodeLocation(const Location& location, GeocodeCompletion completion);
    void geocodeAddressString(const std::string& address, GeocodeCompletion completion);
    void geocodeAddressStringInRegion(const std::string& address, const std::optional<Region>& region,
                                      GeocodeCompletion completion);
    void cancelGeocode();
    bool isGeocoding() const;

    struct Answer {
        std::optional<std::vector<Placemark>> placemarks;
        std::optional<Error> error;
    };
    struct Request {
        std::optional<Location> location;  // reverse geocoding
        std::string address;               // forward geocoding
        std::optional<Region> region;
    };
    // Tests: answers for the next requests, in order; what was asked so far.
    static void scriptAnswer(Answer answer);
    static std::vector<Request> requestsForTests();
    static void resetForTests();

private:
    struct State;
    void start(Request request, GeocodeCompletion completion);
    std::shared_ptr<State> state_;
};

}  // namespace platform
