/*
 * Tests PBKeyChainStore against the platform Keychain, both through its class-level calls, which
 * address an item by key, service and optional access group, and through store instances, which
 * hold pending writes until synchronize. Some tests also check the Keychain's own status codes and
 * its backing file directly. Failure injection and the default service are cleared in both SetUp
 * and TearDown, so one test's settings never reach the next. The all() helper shows what actually
 * landed in the Keychain, independent of what the store reports.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/PBKeyChainStore.h"
#include "platform/core/Bundle.h"
#include "platform/core/Keychain.h"
#include "platform/testing/TestContext.h"

namespace {

using platform::Keychain;
using platform::KeychainData;
using platform::KeychainItem;
using platform::KeychainQuery;
using Data = PBKeyChainStore::Data;

class KeyChainStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Passing nullopt turns failure injection off; a test that sets it and then fails midway
        // is still undone by TearDown.
        Keychain::failAllCallsForTests(std::nullopt);
        PBKeyChainStore::setDefaultService(std::nullopt);
    }
    void TearDown() override {
        Keychain::failAllCallsForTests(std::nullopt);
        PBKeyChainStore::setDefaultService(std::nullopt);
    }

    // An empty query matches every item of every service and group. The returned status is
    // ignored, so callers see only the list.
    static std::vector<KeychainItem> all() {
        std::vector<KeychainItem> items;
        Keychain::copyAllMatching({}, &items);
        return items;
    }

    platform::testing::TestContext context;
};

// The Keychain on its own reports missing items with errSecItemNotFound for read, update and
// remove. A second add of the same item gives errSecDuplicateItem, and update replaces {1, 2} with
// {9}.
TEST_F(KeyChainStoreTest, KeychainAnswersThePlatformStatusCodes) {
    // The fields are, in order, service, account, generic, no access group, accessibility and
    // data. The query repeats the first four.
    const KeychainItem item{"svc", "acct", "acct", std::nullopt, platform::kSecAttrAccessibleAfterFirstUnlock, {1, 2}};
    const KeychainQuery query{"svc", "acct", "acct", std::nullopt};
    KeychainData data;
    EXPECT_EQ(Keychain::copyMatching(query, &data), platform::errSecItemNotFound);
    EXPECT_EQ(Keychain::update(query, {9}), platform::errSecItemNotFound);
    EXPECT_EQ(Keychain::remove(query), platform::errSecItemNotFound);
    EXPECT_EQ(Keychain::add(item), platform::errSecSuccess);
    EXPECT_EQ(Keychain::add(item), platform::errSecDuplicateItem);
    EXPECT_EQ(Keychain::copyMatching(query, &data), platform::errSecSuccess);
    EXPECT_EQ(data, (KeychainData{1, 2}));
    EXPECT_EQ(Keychain::update(query, {9}), platform::errSecSuccess);
    EXPECT_EQ(Keychain::copyMatching(query, &data), platform::errSecSuccess);
    EXPECT_EQ(data, (KeychainData{9}));
    EXPECT_EQ(Keychain::remove(query), platform::errSecSuccess);
    // A null output pointer is accepted when only the item's existence is checked.
    EXPECT_EQ(Keychain::copyMatching(query, nullptr), platform::errSecItemNotFound);
}

// The store's file must be readable and writable only by its owner. A file that no longer parses
// must make reads give nothing and writes fail, rather than being replaced.
TEST_F(KeyChainStoreTest, KeychainFileIsOwnerOnlyAndUnreadableFileIsNotOverwritten) {
    ASSERT_TRUE(PBKeyChainStore::setString("secret-value", "token", "svc"));
    struct stat st {};
    ASSERT_EQ(::stat(Keychain::filePathForTests().c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits, so 0600 means owner read and write with
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    { std::ofstream(Keychain::filePathForTests(), std::ios::trunc) << "not json"; }
    EXPECT_EQ(PBKeyChainStore::stringForKey("token", "svc"), std::nullopt);
    // A new key is used so that the failure can only come from the unreadable file, not from an
    // existing item.
    EXPECT_FALSE(PBKeyChainStore::setString("other", "token2", "svc"));
    std::stringstream kept;
    kept << std::ifstream(Keychain::filePathForTests()).rdbuf();
    EXPECT_EQ(kept.str(), "not json");
}

// A second set updates the item in place. Account and generic both hold the key, and accessibility
// stays AfterFirstUnlock.
TEST_F(KeyChainStoreTest, SettingTwiceKeepsOneItemWithSecondValueAndItsAccessibility) {
    ASSERT_TRUE(PBKeyChainStore::setString("first", "k", "svc"));
    ASSERT_TRUE(PBKeyChainStore::setString("second", "k", "svc"));
    const auto items = all();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].service, "svc");
    EXPECT_EQ(items[0].account, "k");
    EXPECT_EQ(items[0].generic, "k");
    EXPECT_EQ(items[0].accessible, platform::kSecAttrAccessibleAfterFirstUnlock);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), "second");
}

// Removing a missing item counts as success. A missing key fails even when an item is stored.
TEST_F(KeyChainStoreTest, RemovalAnswers) {
    struct Case {
        const char* name;
        bool stored;
        PBKeyChainStore::Key key;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"missing item", false, "k", true},
        {"stored item", true, "k", true},
        {"no key", true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty service, whatever the previous case left.
        PBKeyChainStore::removeAllItemsForService("svc");
        if (c.stored) {
            ASSERT_TRUE(PBKeyChainStore::setString("v", "k", "svc"));
        }
        EXPECT_EQ(PBKeyChainStore::removeItemForKey(c.key, "svc"), c.expected);
    }
    // A missing key is refused for writing and gives nothing for reading as well.
    EXPECT_FALSE(PBKeyChainStore::setString("v", std::nullopt, "svc"));
    EXPECT_EQ(PBKeyChainStore::dataForKey(std::nullopt, "svc"), std::nullopt);
}

// Setting no data removes the item, and it answers true whether or not an item existed.
TEST_F(KeyChainStoreTest, SettingNoDataRemovesTheItem) {
    ASSERT_TRUE(PBKeyChainStore::setString("v", "k", "svc"));
    EXPECT_TRUE(PBKeyChainStore::setData(std::nullopt, "k", "svc"));
    EXPECT_TRUE(all().empty());
    // With no item there is nothing to remove and nothing is stored.
    EXPECT_TRUE(PBKeyChainStore::setData(std::nullopt, "k", "svc"));
    EXPECT_TRUE(all().empty());
}

// While calls fail with the injected status, a set answers false, a read gives nothing, a remove
// answers false and listing gives nullopt. Once failure injection is cleared, "v" is still there,
// so the failed set changed nothing.
TEST_F(KeyChainStoreTest, KeychainErrorsGiveNoAndNothing) {
    ASSERT_TRUE(PBKeyChainStore::setString("v", "k", "svc"));
    Keychain::failAllCallsForTests(-34018);
    EXPECT_FALSE(PBKeyChainStore::setString("w", "k", "svc"));
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), std::nullopt);
    EXPECT_FALSE(PBKeyChainStore::removeItemForKey("k", "svc"));
    EXPECT_EQ(PBKeyChainStore::itemsForService("svc", std::nullopt), std::nullopt);
    Keychain::failAllCallsForTests(std::nullopt);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), "v");
}

// The service and the access group are both part of an item's address. Listing svc1 in "group"
// finds one item, while listing with no group finds both, so a missing group matches items in any
// group.
TEST_F(KeyChainStoreTest, ServicesAndAccessGroupsAddressSeparateItems) {
    ASSERT_TRUE(PBKeyChainStore::setString("a", "k", "svc1"));
    ASSERT_TRUE(PBKeyChainStore::setString("b", "k", "svc2"));
    ASSERT_TRUE(PBKeyChainStore::setString("c", "k", "svc1", "group"));
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc1", "group"), "c");
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc2"), "b");
    EXPECT_EQ(PBKeyChainStore::itemsForService("svc1", "group")->size(), 1u);
    EXPECT_EQ(PBKeyChainStore::itemsForService("svc1", std::nullopt)->size(), 2u);

    EXPECT_TRUE(PBKeyChainStore::removeAllItemsForService("svc1"));
    // An emptied service lists as nullopt, not as an empty list.
    EXPECT_EQ(PBKeyChainStore::itemsForService("svc1", std::nullopt), std::nullopt);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc2"), "b");
    EXPECT_TRUE(PBKeyChainStore::removeAllItemsForService("svc1"));  // nothing to list
}

// An instance reads values written by class calls with the same service and group. Its own writes
// reach the Keychain only at synchronize.
TEST_F(KeyChainStoreTest, ClassAndInstanceReadEachOthersValues) {
    ASSERT_TRUE(PBKeyChainStore::setString("from class", "k", "svc", "group"));
    auto store = PBKeyChainStore::keyChainStoreWithService("svc", "group");
    EXPECT_EQ(store->stringForKey("k"), "from class");
    // Subscript reads go through the same lookup as stringForKey.
    EXPECT_EQ((*store).objectForKeyedSubscript("k"), "from class");

    store->setObject("from instance", "k2");
    EXPECT_EQ(PBKeyChainStore::stringForKey("k2", "svc", "group"), std::nullopt);
    store->synchronize();
    EXPECT_EQ(PBKeyChainStore::stringForKey("k2", "svc", "group"), "from instance");
}

// A pending value shadows the stored one only for that instance's reads. Synchronize writes it and
// empties the pending set.
TEST_F(KeyChainStoreTest, PendingValueShadowsStoredOneUntilSynchronize) {
    ASSERT_TRUE(PBKeyChainStore::setString("stored", "k", "svc"));
    auto store = PBKeyChainStore::keyChainStoreWithService("svc");
    store->setString("pending", "k");
    EXPECT_EQ(store->stringForKey("k"), "pending");
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), "stored");
    store->synchronize();
    EXPECT_EQ(store->pendingCountForTests(), 0u);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), "pending");
}

// The first instance remove drops only the pending value, so the stored "stored" shows again.
// Setting nullopt also drops "again" from pending, so pending ends at zero.
TEST_F(KeyChainStoreTest, RemovingAPendingValueKeepsTheStoredOne) {
    ASSERT_TRUE(PBKeyChainStore::setString("stored", "k", "svc"));
    auto store = PBKeyChainStore::keyChainStoreWithService("svc");
    store->setString("pending", "k");
    store->removeItemForKey("k");
    EXPECT_EQ(store->stringForKey("k"), "stored");
    store->removeItemForKey("k");  // no pending value now: removes at once
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "svc"), std::nullopt);
    store->setString("again", "k");
    store->setString(std::nullopt, "k");  // no value removes as well
    EXPECT_EQ(store->pendingCountForTests(), 0u);
}

// Synchronize empties the pending set even when the write fails, so "lost" is neither pending nor
// stored afterwards.
TEST_F(KeyChainStoreTest, FailedWritesAreDroppedBySynchronize) {
    auto store = PBKeyChainStore::keyChainStoreWithService("svc");
    store->setString("lost", "k");
    Keychain::failAllCallsForTests(platform::errSecIO);
    store->synchronize();
    Keychain::failAllCallsForTests(std::nullopt);
    EXPECT_EQ(store->pendingCountForTests(), 0u);
    EXPECT_EQ(store->stringForKey("k"), std::nullopt);
}

// removeAllItems clears both pending and stored values of its own service, and leaves "elsewhere"
// untouched.
TEST_F(KeyChainStoreTest, RemoveAllItemsDiscardsPendingAndStored) {
    ASSERT_TRUE(PBKeyChainStore::setString("stored", "k", "svc"));
    ASSERT_TRUE(PBKeyChainStore::setString("other", "k", "elsewhere"));
    auto store = PBKeyChainStore::keyChainStoreWithService("svc");
    store->setString("pending", "p");
    store->removeAllItems();
    EXPECT_EQ(store->pendingCountForTests(), 0u);
    EXPECT_EQ(store->stringForKey("k"), std::nullopt);
    EXPECT_EQ(store->stringForKey("p"), std::nullopt);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", "elsewhere"), "other");
}

// 0xff can never appear in UTF-8, so a string read gives nothing while the bytes come back intact,
// from class calls and from instances alike.
TEST_F(KeyChainStoreTest, BytesThatAreNotUtf8ReadAsNoString) {
    const Data bytes = {0xff, 0xfe, 0x00, 0x41};
    ASSERT_TRUE(PBKeyChainStore::setData(bytes, "bin", "svc"));
    EXPECT_EQ(PBKeyChainStore::stringForKey("bin", "svc"), std::nullopt);
    EXPECT_EQ(PBKeyChainStore::dataForKey("bin", "svc"), bytes);
    auto store = PBKeyChainStore::keyChainStoreWithService("svc");
    EXPECT_EQ(store->stringForKey("bin"), std::nullopt);
    EXPECT_EQ(store->dataForKey("bin"), bytes);
}

// A nullopt service means the default, which is the bundle identifier until setDefaultService
// replaces it. New stores and class calls follow the replacement. Resetting it to nullopt brings
// back the bundle identifier, and "v" can be read again.
TEST_F(KeyChainStoreTest, DefaultServiceIsTheBundleIdentifierUntilReplaced) {
    const std::string bundleId = platform::Bundle::infoValue("CFBundleIdentifier");
    EXPECT_EQ(PBKeyChainStore::defaultService(), bundleId);
    ASSERT_TRUE(PBKeyChainStore::setString("v", "k", std::nullopt));
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0].service, bundleId);
    EXPECT_EQ(PBKeyChainStore::keyChainStore()->service(), bundleId);

    PBKeyChainStore::setDefaultService("custom");
    EXPECT_EQ(PBKeyChainStore::keyChainStore()->service(), "custom");
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", std::nullopt), std::nullopt);
    PBKeyChainStore::setDefaultService(std::nullopt);
    EXPECT_EQ(PBKeyChainStore::stringForKey("k", std::nullopt), "v");
}

// The description lists stored items as "Name = value;" lines for account, service and access
// group, never the secret itself. An empty service gives "(\n)", and pending values are left out
// because only stored items are listed.
TEST_F(KeyChainStoreTest, DescriptionListsItemsWithoutTheirValues) {
    ASSERT_TRUE(PBKeyChainStore::setString("hunter2-secret", "password", "svc", "team.group"));
    auto store = PBKeyChainStore::keyChainStoreWithService("svc", "team.group");
    const std::string text = store->description();
    EXPECT_NE(text.find("Account = password;"), std::string::npos) << text;
    EXPECT_NE(text.find("Service = svc;"), std::string::npos) << text;
    EXPECT_NE(text.find("AccessGroup = team.group;"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(PBKeyChainStore::keyChainStoreWithService("empty")->description(), "(\n)");
    // Pending values are not listed.
    auto pending = PBKeyChainStore::keyChainStoreWithService("empty");
    pending->setString("not yet", "k");
    EXPECT_EQ(pending->description(), "(\n)");
}

}  // namespace
