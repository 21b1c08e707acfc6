/*
 * Tests PBGPS and PBGeocoder over the platform LocationManager and Geocoder test doubles. PBGPS
 * starts location updates through its manager, asking for authorisation when the status is
 * undecided. It stores the first fix as six-decimal text under "latitude" and "longitude" in
 * UserDefaults, then stops updating, and reads those entries back as a dictionary. Authorisation
 * changes can clear the entries to "0.0" or ask again. PBGeocoder passes requests to the platform
 * Geocoder and calls each completion later on the main queue. reset() clears all four shared
 * states around every test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/PBGPS.h"
#include "kit/PBGeocoder.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/testing/TestContext.h"

namespace {

using platform::AuthorizationStatus;
using platform::Geocoder;
using platform::LocationManager;
using platform::Placemark;
using Dictionary = std::map<std::string, std::string>;

class LocationTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Resetting both shared singletons as well as the doubles keeps a previous test's instance and
    // manager from carrying over.
    static void reset() {
        LocationManager::resetForTests();
        Geocoder::resetForTests();
        PBGPS::resetSharedForTests();
        PBGeocoder::resetSharedForTests();
    }

    platform::testing::TestContext context;
};

// With nothing stored, both entries read "0.0", which is not the six-decimal form used for stored
// fixes.
TEST_F(LocationTest, NothingStoredReadsAsZero) {
    const Dictionary expected = {{"latitude", "0.0"}, {"longitude", "0.0"}};
    EXPECT_EQ(PBGPS::sharedGPS()->locationDictionary(), expected);
    EXPECT_EQ(PBGPS::create()->fetchLocation(), expected);
}

TEST_F(LocationTest, FirstFixIsStoredAndStopsUpdates) {
    auto gps = PBGPS::sharedGPS();
    auto manager = gps->locationManager();
    // fetchGPS on a new instance starts the shared instance's manager. That start records one
    // when-in-use request and one always request.
    PBGPS::create()->fetchGPS();  // starts the shared instance
    ASSERT_TRUE(manager->isUpdatingLocation());
    EXPECT_EQ(manager->whenInUseRequests(), 1);
    EXPECT_EQ(manager->alwaysRequests(), 1);

    // deliverLocations answers true while updates run. Only the first location of the list is
    // stored, formatted with six decimals, so 31.2304 becomes "31.230400".
    ASSERT_TRUE(manager->deliverLocations({{{31.2304, 121.4737}}, {{1, 2}}}));
    EXPECT_FALSE(manager->isUpdatingLocation());
    EXPECT_EQ(gps->locationDictionary(), (Dictionary{{"latitude", "31.230400"}, {"longitude", "121.473700"}}));
    // Stored as text in the persisted defaults.
    platform::UserDefaults::reset();
    EXPECT_EQ(platform::UserDefaults::stringForKey("latitude"), "31.230400");
    // Updates stopped after the first fix, so this delivery is refused and the stored longitude
    // stays the same.
    EXPECT_FALSE(manager->deliverLocations({{{5, 5}}}));  // updates have stopped
    EXPECT_EQ(gps->fetchLocation().at("longitude"), "121.473700");
}

// An error and an empty list each stop updates, but neither overwrites the fix stored from the
// first delivery.
TEST_F(LocationTest, ErrorsAndEmptyFixesLeaveTheStoredEntries) {
    auto gps = PBGPS::sharedGPS();
    auto manager = gps->locationManager();
    gps->startGPS();
    manager->deliverLocations({{{-33.8688, 151.2093}}});
    gps->startGPS();
    ASSERT_TRUE(manager->deliverError({platform::kLocationErrorDomain, platform::kLocationErrorNetwork, {}}));
    EXPECT_FALSE(manager->isUpdatingLocation());
    gps->startGPS();
    ASSERT_TRUE(manager->deliverLocations({}));
    EXPECT_FALSE(manager->isUpdatingLocation());
    EXPECT_EQ(gps->locationDictionary(), (Dictionary{{"latitude", "-33.868800"}, {"longitude", "151.209300"}}));
}

// Denied and Restricted write "0.0" to both entries, authorised keeps them, and NotDetermined adds
// one when-in-use request. None of these changes asks for always authorisation.
TEST_F(LocationTest, AuthorisationChanges) {
    struct Case {
        const char* name;
        AuthorizationStatus status;
        std::string stored;  // what both entries hold afterwards
        int extraWhenInUseRequests;
    };
    const std::vector<Case> cases = {
        {"denied clears the fix", AuthorizationStatus::Denied, "0.0", 0},
        {"restricted clears the fix", AuthorizationStatus::Restricted, "0.0", 0},
        {"authorised keeps it", AuthorizationStatus::AuthorizedWhenInUse, "10.000000", 0},
        {"undecided asks again", AuthorizationStatus::NotDetermined, "10.000000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries are seeded again for each case, because a denied case has just overwritten
        // them.
        platform::UserDefaults::set("latitude", "10.000000");
        platform::UserDefaults::set("longitude", "10.000000");
        auto gps = PBGPS::create();
        auto manager = gps->locationManager();
        manager->changeAuthorizationStatus(c.status);
        EXPECT_EQ(gps->locationDictionary(), (Dictionary{{"latitude", c.stored}, {"longitude", c.stored}}));
        EXPECT_EQ(manager->whenInUseRequests(), c.extraWhenInUseRequests);
        EXPECT_EQ(manager->alwaysRequests(), 0);
    }
}

// With AuthorizedAlways, nothing is asked and updates start. With an undecided status but no
// request offered, nothing is asked either, and updates still start.
TEST_F(LocationTest, AuthorisationIsAskedOnlyWhenUndecidedAndOffered) {
    LocationManager::setAuthorizationStatusForTests(AuthorizationStatus::AuthorizedAlways);
    auto gps = PBGPS::create();
    gps->startGPS();
    EXPECT_EQ(gps->locationManager()->whenInUseRequests(), 0);
    EXPECT_TRUE(gps->locationManager()->isUpdatingLocation());

    LocationManager::setAuthorizationStatusForTests(AuthorizationStatus::NotDetermined);
    LocationManager::setOffersAuthorizationRequestsForTests(false);
    auto older = PBGPS::create();
    older->startGPS();
    EXPECT_EQ(older->locationManager()->whenInUseRequests(), 0);
    EXPECT_EQ(older->locationManager()->alwaysRequests(), 0);
    EXPECT_TRUE(older->locationManager()->isUpdatingLocation());
}

// Outcome counts calls and keeps the thread flag and the results from the last call.
struct Outcome {
    int calls = 0;
    bool onMainThread = false;
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<platform::Error> error;
};

// The completion holds outcome by reference, so outcome must live until the completion has run.
// Every test pumps the main queue before leaving.
platform::GeocodeCompletion recordInto(Outcome& outcome) {
    return [&outcome](const auto& placemarks, const auto& error) {
        ++outcome.calls;
        outcome.onMainThread = platform::MainQueue::isMainThread();
        outcome.placemarks = placemarks;
        outcome.error = error;
    };
}

// The completion is not called within reverseGeocode. After pumping it runs once on the main
// thread with the scripted placemarks unchanged, and the Geocoder saw exactly one request carrying
// the coordinate.
TEST_F(LocationTest, GeocodeAnswersArriveLaterOnTheMainQueueUnchanged) {
    const Placemark shanghai{{31.23, 121.47}, "人民广场", "人民大道", "上海", "上海市", "中国", "CN"};
    Geocoder::scriptAnswer({std::vector<Placemark>{shanghai}, std::nullopt});
    Outcome outcome;
    PBGeocoder::sharedGeocoder()->reverseGeocode({31.23, 121.47}, recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.placemarks, std::vector<Placemark>{shanghai});
    EXPECT_EQ(outcome.error, std::nullopt);
    const auto requests = Geocoder::requestsForTests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].location);
    EXPECT_EQ(requests[0].location->coordinate, (platform::LocationCoordinate{31.23, 121.47}));
}

// With no scripted answer, the completion gets no placemarks and a found-no-result error. The
// region reaches the Geocoder as given.
TEST_F(LocationTest, UnscriptedGeocodeFailsWithAnError) {
    Outcome outcome;
    const platform::Region region{{39.9, 116.4}, 5000, "beijing"};
    PBGeocoder::sharedGeocoder()->geocodeRegion("天安门", region, recordInto(outcome));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.placemarks, std::nullopt);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, platform::kLocationErrorDomain);
    EXPECT_EQ(outcome.error->code, platform::kLocationErrorGeocodeFoundNoResult);
    EXPECT_EQ(Geocoder::requestsForTests().at(0).region, region);
}

// A cancelled request still completes exactly once, with the canceled error; the extra pump shows
// that no second call follows. The geocoder then serves the next request with the newly scripted
// answer.
TEST_F(LocationTest, CancelStillCompletesAndLaterRequestsAreServed) {
    Geocoder::scriptAnswer({std::vector<Placemark>{}, std::nullopt});
    Outcome cancelled;
    auto geocoder = PBGeocoder::sharedGeocoder();
    geocoder->geocode("somewhere", recordInto(cancelled));
    geocoder->cancel();
    platform::MainQueue::pumpUntil([&] { return cancelled.calls > 0; });
    platform::MainQueue::pump();
    EXPECT_EQ(cancelled.calls, 1);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, platform::kLocationErrorGeocodeCanceled);

    const Placemark place{{1, 2}, "place", "", "", "", "", ""};
    Geocoder::scriptAnswer({std::vector<Placemark>{place}, std::nullopt});
    Outcome later;
    geocoder->geocode("place", recordInto(later));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return later.calls > 0; }));
    EXPECT_EQ(later.placemarks, std::vector<Placemark>{place});
}

}  // namespace
