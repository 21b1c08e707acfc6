#pragma once

// The device keychain: generic-password items answered with the platform's
// status codes. Items live in one file in the data folder that only its owner
// may read. Nothing here ever writes a stored value to the log.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using OSStatus = int32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;  // a query or item that lacks what the call needs
inline constexpr OSStatus errSecIO = -36;     // the store's file could not be read or written
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;

inline constexpr char kSecAttrAccessibleAfterFirstUnlock[] = "kSecAttrAccessibleAfterFirstUnlock";

using KeychainData = std::vector<uint8_t>;

// One generic-password item with its attributes and value.
struct KeychainItem {
    std::string service;
    std::string account;
    std::string generic;
    std::optional<std::string> accessGroup;
    std::string accessible;
    KeychainData data;
    bool operator==(const KeychainItem&) const = default;
};

// Lookup attributes: an attribute left out matches any value.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> generic;
    std::optional<std::string> accessGroup;
};

class Keychain {
public:
    // The first matching item's value; with `data` null only tells whether one exists.
    static OSStatus copyMatching(const KeychainQuery& query, KeychainData* data);
    // Every matching item with its attributes and value; errSecItemNotFound when none.
    static OSStatus copyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* items);
    // errSecDuplicateItem when an item with the same service, account and group
    // exists. Without an access group the item joins the app's own group.
    static OSStatus add(const KeychainItem& item);
    // Replaces the value of every matching item; attributes stay.
    static OSStatus update(const KeychainQuery& query, const KeychainData& data);
    // Deletes every matching item.
    static OSStatus remove(const KeychainQuery& query);

    // Tests: every call answers `status` (nullopt: normal service again).
    static void failAllCallsForTests(std::optional<OSStatus> status);
    static std::string filePathForTests();
};

}  // namespace platform
