/*
 * Keeps generic-password items as a JSON array in one file in the data folder, each value as
 * lowercase hex. Every public call takes one process-wide mutex, reloads the whole file, works on
 * the in-memory list and, when it changed something, writes the whole list back through save(). As
 * a result, no two calls' read-modify-write steps interleave within this process. A status forced
 * for tests is checked first under the same lock and answers before any file is touched.
 */
#include "platform/core/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"

namespace platform {

namespace {

// Shared by every call: the mutex serializes file access, and forcedStatus, when set, is returned
// instead of doing any work.
struct KeychainState {
    std::mutex m;
    std::optional<OSStatus> forcedStatus;
};
KeychainState& keychainState() {
    static KeychainState s;
    return s;
}

std::string keychainFilePath() { return Paths::dataFolder() + "/Keychain.json"; }

// Two lowercase digits per byte, high nibble first: 0xA7 gives "a7", so the text is always twice
// the data's length.
std::string toHex(const KeychainData& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Only lowercase digits are accepted, so any other character or an odd length gives nullopt, which
// load() turns into errSecIO.
std::optional<KeychainData> fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    KeychainData out;
    out.reserve(hex.size() / 2);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

// Loads every item; a missing file is an empty keychain, an unreadable one an error
// (so that a write never replaces items it could not read).
OSStatus load(std::vector<KeychainItem>& items) {
    items.clear();
    std::ifstream in(keychainFilePath(), std::ios::binary);
    // Failing to open is an empty keychain only when the file is absent; an existing but
    // unreadable file gives errSecIO, stopping the caller before it could save over it.
    if (!in) return std::filesystem::exists(keychainFilePath()) ? errSecIO : errSecSuccess;
    std::stringstream buf;
    buf << in.rdbuf();
    auto parsed = parseJson(buf.str());
    if (!parsed || !parsed->is_array()) return errSecIO;
    for (const Json& entry : *parsed) {
        KeychainItem item;
        auto service = memberString(entry, "service");
        auto account = memberString(entry, "account");
        auto data = memberString(entry, "data");
        auto bytes = data ? fromHex(*data) : std::nullopt;
        // One entry lacking service, account or valid hex data fails the whole load, not just that
        // entry.
        if (!service || !account || !bytes) return errSecIO;
        item.service = *service;
        item.account = *account;
        // Missing generic and accessible read as empty text; a missing accessGroup stays absent.
        item.generic = memberString(entry, "generic").value_or("");
        item.accessGroup = memberString(entry, "accessGroup");
        item.accessible = memberString(entry, "accessible").value_or("");
        item.data = std::move(*bytes);
        items.push_back(std::move(item));
    }
    return errSecSuccess;
}

// Writes the whole keychain through a temporary file created owner-only, then
// renames it into place, so a crash never leaves half a keychain.
OSStatus save(const std::vector<KeychainItem>& items) {
    Json array = Json::array();
    for (const auto& item : items) {
        Json entry = {{"service", item.service},
                      {"account", item.account},
                      {"generic", item.generic},
                      {"accessible", item.accessible},
                      {"data", toHex(item.data)}};
        if (item.accessGroup) entry["accessGroup"] = *item.accessGroup;
        array.push_back(std::move(entry));
    }
    // The replace handler writes invalid UTF-8 in an attribute as a replacement character instead
    // of throwing.
    const std::string text = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::error_code ec;
    std::filesystem::create_directories(Paths::dataFolder(), ec);
    const std::string tmp = keychainFilePath() + ".tmp";
    // The mode given to open() applies only when the file is created and is reduced by the umask,
    // so fchmod below sets owner read/write also on a leftover temporary file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return errSecIO;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t written = 0;
    // write() may take fewer bytes than asked; the loop resumes at the offset, and a zero or
    // negative return ends it as a failure.
    while (ok && written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    // fsync and close run even after a failed write, so the descriptor is always closed; fsync
    // puts the bytes on disk before the rename makes them the keychain.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the old keychain file stays as it was.
    if (!ok || std::rename(tmp.c_str(), keychainFilePath().c_str()) != 0) {
        ::unlink(tmp.c_str());
        return errSecIO;
    }
    return errSecSuccess;
}

// Each attribute the query sets must equal the item's; access groups compare as optionals, so a
// query naming a group never matches an item without one.
bool matches(const KeychainItem& item, const KeychainQuery& q) {
    if (q.service && item.service != *q.service) return false;
    if (q.account && item.account != *q.account) return false;
    if (q.generic && item.generic != *q.generic) return false;
    if (q.accessGroup && item.accessGroup != q.accessGroup) return false;
    return true;
}

}  // namespace

// Items are searched in file order, so with several matches the earliest stored one answers.
OSStatus Keychain::copyMatching(const KeychainQuery& query, KeychainData* data) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    if (s.forcedStatus) return *s.forcedStatus;
    std::vector<KeychainItem> items;
    if (OSStatus st = load(items); st != errSecSuccess) return st;
    for (const auto& item : items) {
        if (!matches(item, query)) continue;
        if (data) *data = item.data;
        return errSecSuccess;
    }
    return errSecItemNotFound;
}

// `out` is left untouched when nothing matches.
OSStatus Keychain::copyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* out) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    if (s.forcedStatus) return *s.forcedStatus;
    std::vector<KeychainItem> items;
    if (OSStatus st = load(items); st != errSecSuccess) return st;
    std::vector<KeychainItem> found;
    for (auto& item : items)
        if (matches(item, query)) found.push_back(std::move(item));
    if (found.empty()) return errSecItemNotFound;
    if (out) *out = std::move(found);
    return errSecSuccess;
}

OSStatus Keychain::add(const KeychainItem& item) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    if (s.forcedStatus) return *s.forcedStatus;
    std::vector<KeychainItem> items;
    if (OSStatus st = load(items); st != errSecSuccess) return st;
    // The duplicate check uses the group the item will be stored under, so an item added without a
    // group conflicts with one already in the app's own group.
    const std::string group = item.accessGroup.value_or(Bundle::infoValue("CFBundleIdentifier"));
    for (const auto& existing : items) {
        if (existing.service == item.service && existing.account == item.account && existing.accessGroup == group)
            return errSecDuplicateItem;
    }
    items.push_back(item);
    // As on the device, an item added without an access group joins the app's
    // own group, so that every stored item names its group.
    if (!items.back().accessGroup) items.back().accessGroup = Bundle::infoValue("CFBundleIdentifier");
    return save(items);
}

OSStatus Keychain::update(const KeychainQuery& query, const KeychainData& data) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    if (s.forcedStatus) return *s.forcedStatus;
    std::vector<KeychainItem> items;
    if (OSStatus st = load(items); st != errSecSuccess) return st;
    bool any = false;
    for (auto& item : items) {
        if (!matches(item, query)) continue;
        item.data = data;
        any = true;
    }
    return any ? save(items) : errSecItemNotFound;
}

OSStatus Keychain::remove(const KeychainQuery& query) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    if (s.forcedStatus) return *s.forcedStatus;
    std::vector<KeychainItem> items;
    if (OSStatus st = load(items); st != errSecSuccess) return st;
    const size_t before = items.size();
    std::erase_if(items, [&](const KeychainItem& item) { return matches(item, query); });
    // The file is rewritten only when at least one item was removed.
    return items.size() == before ? errSecItemNotFound : save(items);
}

void Keychain::failAllCallsForTests(std::optional<OSStatus> status) {
    auto& s = keychainState();
    std::lock_guard lock(s.m);
    s.forcedStatus = status;
}

std::string Keychain::filePathForTests() { return keychainFilePath(); }

}  // namespace platform
