#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Degrees.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate&) const = default;
};

struct Location {
    LocationCoordinate coordinate;
    double horizontalAccuracy = 0;  // metres
    double timestamp = 0;           // clock seconds
    bool operator==(const Location&) const = default;
};

// A circular region to narrow a forward geocode.
struct Region {
    LocationCoordinate center;
    double radius = 0;  // metres
    std::string identifier;
    bool operator==(const Region&) const = default;
};

// What a geocoder answers about a place.
struct Placemark {
    LocationCoordinate coordinate;
    std::string name;
    std::string thoroughfare;
    std::string locality;
    std::string administrativeArea;
    std::string country;
    std::string isoCountryCode;
    bool operator==(const Placemark&) const = default;
};

enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

// The location error domain and its codes.
inline constexpr char kLocationErrorDomain[] = "kCLErrorDomain";
inline constexpr int64_t kLocationErrorLocationUnknown = 0;
inline constexpr int64_t kLocationErrorDenied = 1;
inline constexpr int64_t kLocationErrorNetwork = 2;
inline constexpr int64_t kLocationErrorGeocodeFoundNoResult = 8;
inline constexpr int64_t kLocationErrorGeocodeCanceled = 10;

}  // namespace platform
