/*
 * Reads and writes generic-password keychain items. Each item is found by its service, by the key
 * (used as both account and generic attribute) and by an optional access group. Static operations
 * go straight to the platform keychain. An instance resolves its service once, keeps writes in
 * itemsToUpdate_ and replays them through the static setData on synchronize(); its reads check
 * that map before the keychain. The default service is the bundle identifier, cached under a mutex
 * until setDefaultService replaces or clears it.
 */
#include "kit/PBKeyChainStore.h"

#include <cctype>
#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"

using platform::KeychainItem;
using platform::KeychainQuery;
using platform::OSStatus;

namespace {

// The cached default service and its lock; an empty value means the bundle identifier is read
// again on the next call.
struct DefaultService {
    std::mutex m;
    std::optional<std::string> value;
};
DefaultService& defaultServiceState() {
    static DefaultService s;
    return s;
}

// nullopt falls back to the default as it is at call time, so static calls follow later changes to
// it.
std::string resolve(const PBKeyChainStore::Service& service) {
    return service ? *service : PBKeyChainStore::defaultService();
}

KeychainQuery lookup(const std::string& key, const std::string& service, const PBKeyChainStore::AccessGroup& group) {
    // The key fills both the account and generic fields; removeAllItemsForService builds its
    // queries from stored items in the same field order.
    return KeychainQuery{service, key, key, group};
}

std::optional<std::string> decode(const std::optional<PBKeyChainStore::Data>& data) {
    if (!data) return std::nullopt;
    std::string text(data->begin(), data->end());
    // Bytes that are not valid UTF-8 read as nullopt, so stringForKey cannot tell them from a
    // missing item.
    if (!platform::isValidUtf8(text)) return std::nullopt;
    return text;
}

std::optional<PBKeyChainStore::Data> encode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return PBKeyChainStore::Data(text->begin(), text->end());
}

// The platform's description of a text value: bare when it is a plain word, else quoted.
std::string describeText(const std::string& text) {
    // An empty text is never plain, so it prints as a pair of quotes. "com.app_1" stays bare; "my
    // app" is quoted; a quote or backslash inside gets a backslash before it.
    bool plain = !text.empty();
    for (unsigned char c : text)
        if (!(std::isalnum(c) || c == '_' || c == '.')) plain = false;
    if (plain) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string PBKeyChainStore::defaultService() {
    auto& s = defaultServiceState();
    std::lock_guard lock(s.m);
    // Read lazily: on first use, and again after setDefaultService(nullopt).
    if (!s.value) s.value = platform::Bundle::infoValue("CFBundleIdentifier");
    return *s.value;
}

void PBKeyChainStore::setDefaultService(const std::optional<std::string>& service) {
    auto& s = defaultServiceState();
    std::lock_guard lock(s.m);
    s.value = service;
}

std::shared_ptr<PBKeyChainStore> PBKeyChainStore::keyChainStore() { return std::make_shared<PBKeyChainStore>(); }

std::shared_ptr<PBKeyChainStore> PBKeyChainStore::keyChainStoreWithService(const Service& service,
                                                                           const AccessGroup& accessGroup) {
    return initWithService(service, accessGroup);
}

std::shared_ptr<PBKeyChainStore> PBKeyChainStore::initWithService(const Service& service,
                                                                  const AccessGroup& accessGroup) {
    return std::make_shared<PBKeyChainStore>(service, accessGroup);
}

std::optional<PBKeyChainStore::Data> PBKeyChainStore::dataForKey(const Key& key, const Service& service,
                                                                 const AccessGroup& accessGroup) {
    // Without a key no lookup is made.
    if (!key) return std::nullopt;
    Data data;
    // Any status but success, not-found included, reads as nullopt.
    if (platform::Keychain::copyMatching(lookup(*key, resolve(service), accessGroup), &data) != platform::errSecSuccess)
        return std::nullopt;
    return data;
}

std::optional<std::string> PBKeyChainStore::stringForKey(const Key& key, const Service& service,
                                                         const AccessGroup& accessGroup) {
    return decode(dataForKey(key, service, accessGroup));
}

bool PBKeyChainStore::setData(const std::optional<Data>& data, const Key& key, const Service& service,
                              const AccessGroup& accessGroup) {
    if (!key) return false;
    const std::string svc = resolve(service);
    const KeychainQuery query = lookup(*key, svc, accessGroup);
    // A null result pointer only asks whether the item exists.
    const OSStatus exists = platform::Keychain::copyMatching(query, nullptr);
    if (exists == platform::errSecItemNotFound) {
        // Nothing stored and nothing to store: the key already has no value.
        if (!data) return true;
        KeychainItem item{svc, *key, *key, accessGroup, platform::kSecAttrAccessibleAfterFirstUnlock, *data};
        return platform::Keychain::add(item) == platform::errSecSuccess;
    }
    // Any other lookup failure returns before anything is written.
    if (exists != platform::errSecSuccess) return false;
    // An existing item is updated in place; only its data is passed.
    if (data) return platform::Keychain::update(query, *data) == platform::errSecSuccess;
    // nullopt data on an existing item removes that item.
    removeItemForKey(key, service, accessGroup);
    return true;
}

bool PBKeyChainStore::setString(const std::optional<std::string>& value, const Key& key, const Service& service,
                                const AccessGroup& accessGroup) {
    return setData(encode(value), key, service, accessGroup);
}

bool PBKeyChainStore::removeItemForKey(const Key& key, const Service& service, const AccessGroup& accessGroup) {
    if (!key) return false;
    const OSStatus status = platform::Keychain::remove(lookup(*key, resolve(service), accessGroup));
    // Not-found counts as success, so removing the same key twice returns true both times.
    return status == platform::errSecSuccess || status == platform::errSecItemNotFound;
}

std::optional<std::vector<KeychainItem>> PBKeyChainStore::itemsForService(const Service& service,
                                                                          const AccessGroup& accessGroup) {
    // No key is set, so the query matches every item of the service and group.
    KeychainQuery query;
    query.service = resolve(service);
    query.accessGroup = accessGroup;
    std::vector<KeychainItem> items;
    if (platform::Keychain::copyAllMatching(query, &items) != platform::errSecSuccess) return std::nullopt;
    return items;
}

bool PBKeyChainStore::removeAllItemsForService(const Service& service, const AccessGroup& accessGroup) {
    const auto items = itemsForService(service, accessGroup);
    // No list (nothing matched, or the listing failed) counts as nothing to remove.
    if (!items) return true;
    for (const auto& item : *items) {
        const KeychainQuery query{item.service, item.account, item.generic, item.accessGroup};
        // Stops at the first failed removal; items removed before it stay removed.
        if (platform::Keychain::remove(query) != platform::errSecSuccess) return false;
    }
    return true;
}

PBKeyChainStore::PBKeyChainStore() : PBKeyChainStore(std::nullopt, std::nullopt) {}

PBKeyChainStore::PBKeyChainStore(const Service& service, const AccessGroup& accessGroup)
    : service_(resolve(service)), accessGroup_(accessGroup) {}

void PBKeyChainStore::setData(const std::optional<Data>& data, const Key& key) {
    if (!key) return;
    if (!data) {
        // Goes through the instance removal: a pending value is dropped, and the stored item is
        // removed only when there was no pending value.
        removeItemForKey(key);
        return;
    }
    // A later write to the same key replaces the pending value.
    itemsToUpdate_[*key] = *data;
}

void PBKeyChainStore::setString(const std::optional<std::string>& value, const Key& key) {
    setData(encode(value), key);
}

std::optional<PBKeyChainStore::Data> PBKeyChainStore::dataForKey(const Key& key) const {
    if (!key) return std::nullopt;
    // A pending value wins even before synchronize() has written it.
    if (auto it = itemsToUpdate_.find(*key); it != itemsToUpdate_.end()) return it->second;
    return dataForKey(key, service_, accessGroup_);
}

std::optional<std::string> PBKeyChainStore::stringForKey(const Key& key) const { return decode(dataForKey(key)); }

void PBKeyChainStore::removeItemForKey(const Key& key) {
    if (!key) return;
    // erase returns how many entries it removed; when a pending value was dropped, the keychain is
    // left alone.
    if (itemsToUpdate_.erase(*key) > 0) return;
    removeItemForKey(key, service_, accessGroup_);
}

void PBKeyChainStore::removeAllItems() {
    itemsToUpdate_.clear();
    removeAllItemsForService(service_, accessGroup_);
}

void PBKeyChainStore::synchronize() {
    // The static setData creates, updates or removes each item; its result is not checked, so the
    // map is cleared either way.
    for (const auto& [key, data] : itemsToUpdate_) setData(data, key, service_, accessGroup_);
    itemsToUpdate_.clear();
}

std::string PBKeyChainStore::description() const {
    // Nothing stored (or a keychain error) lists as the empty array.
    const auto items = itemsForService(service_, accessGroup_).value_or(std::vector<KeychainItem>{});
    // For one item with account "token", service "com.app" and no group, this gives lines "(", "
    // {", "        Account = token;", "        Service = com.app;", the redacted Value line, "
    // }" and ")".
    std::string out = "(\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        out += "    {\n";
        if (item.accessGroup) out += "        AccessGroup = " + describeText(*item.accessGroup) + ";\n";
        out += "        Account = " + describeText(item.account) + ";\n";
        out += "        Service = " + describeText(item.service) + ";\n";
        out += "        Value = \"<redacted>\";\n";
        // Every entry but the last ends with a comma.
        out += i + 1 < items.size() ? "    },\n" : "    }\n";
    }
    return out + ")";
}
