#pragma once

// Small values kept in the device keychain as generic-password items addressed
// by service, key and optionally access group. Class operations write at once;
// an instance binds one service and group and collects writes until synchronize().
//
// Class operations take the service as an optional: nullopt means the default
// service (so the key-only form is `PBKeyChainStore::dataForKey(key, std::nullopt)`).
// Failures show only as false or nullopt, never as a message.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Keychain.h"

class PBKeyChainStore {
public:
    using Data = platform::KeychainData;
    using Key = std::optional<std::string>;
    using Service = std::optional<std::string>;
    using AccessGroup = std::optional<std::string>;

    // The service used when none is given: the bundle identifier until replaced.
    static std::string defaultService();
    // nullopt forgets the replacement, so the bundle identifier is used again.
    static void setDefaultService(const std::optional<std::string>& service);

    static std::shared_ptr<PBKeyChainStore> keyChainStore();
    static std::shared_ptr<PBKeyChainStore> keyChainStoreWithService(const Service& service,
                                                                     const AccessGroup& accessGroup = std::nullopt);
    static std::shared_ptr<PBKeyChainStore> initWithService(const Service& service,
                                                            const AccessGroup& accessGroup = std::nullopt);

    static std::optional<Data> dataForKey(const Key& key, const Service& service,
                                          const AccessGroup& accessGroup = std::nullopt);
    static std::optional<std::string> stringForKey(const Key& key, const Service& service,
                                                   const AccessGroup& accessGroup = std::nullopt);
    // Creates, updates or (for nullopt data) removes the item.
    static bool setData(const std::optional<Data>& data, const Key& key, const Service& service,
                        const AccessGroup& accessGroup = std::nullopt);
    static bool setString(const std::optional<std::string>& value, const Key& key, const Service& service,
                          const AccessGroup& accessGroup = std::nullopt);
    // True also when there was no such item.
    static bool removeItemForKey(const Key& key, const Service& service, const AccessGroup& accessGroup = std::nullopt);
    // Every item of the service (and group); nullopt when none or on error.
    static std::optional<std::vector<platform::KeychainItem>> itemsForService(const Service& service,
                                                                              const AccessGroup& accessGroup);
    static bool removeAllItemsForService(const Service& service, const AccessGroup& accessGroup = std::nullopt);

    // Binds the default service and no access group.
    PBKeyChainStore();
    PBKeyChainStore(const Service& service, const AccessGroup& accessGroup);

    const std::string& service() const { return service_; }
    const AccessGroup& accessGroup() const { return accessGroup_; }

    // Pending writes; nullopt removes (see removeItemForKey).
    void setData(const std::optional<Data>& data, const Key& key);
    void setString(const std::optional<std::string>& value, const Key& key);
    // The pending value first, else the keychain.
    std::optional<Data> dataForKey(const Key& key) const;
    std::optional<std::string> stringForKey(const Key& key) const;
    // A pending value is only discarded (what is stored stays); otherwise the
    // stored item is removed at once.
    void removeItemForKey(const Key& key);
    // Discards every pending value and removes every stored item of the service and group.
    void removeAllItems();
    // Writes every pending value, then forgets them all, also those whose write failed.
    void synchronize();

    std::optional<std::string> objectForKeyedSubscript(const Key& key) const { return stringForKey(key); }
    void setObject(const std::optional<std::string>& value, const Key& key) { setString(value, key); }

    // The stored items of the service and group: service, account and access
    // group. Values are shown redacted, never in clear.
    std::string description() const;

    size_t pendingCountForTests() const { return itemsToUpdate_.size(); }

private:
    std::map<std::string, Data> itemsToUpdate_;
    std::string service_;
    AccessGroup accessGroup_;
};
