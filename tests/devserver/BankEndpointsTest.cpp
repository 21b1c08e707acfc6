/*
 * Exercises the wallet server's bank-card endpoints through WalletServerTest, which supplies the
 * demo and newcomer tokens and the get, call, result and refused helpers. cards() reads a user's
 * list, and form() builds an add or modify form that the add test accepts; each case changes only
 * the fields it names, so a refusal can be traced to that change. Each test starts from the two
 * demo cards and checks listing, adding, changing and removing, and that only the owner can change
 * a card. It also checks that no id is handed out twice, both through the endpoints and directly
 * on DemoData, and that an expired token is refused on every path.
 */
#include <gtest/gtest.h>

#include <set>

#include "WalletTestSupport.h"
#include "devserver/DemoData.h"

namespace {

// The number the add test accepts. The "Luhn fails" case differs from it only in its last digit,
// and the add test expects a spaced form of it to be stored as exactly these digits.
constexpr const char* kGoodNumber = "6228480402564890018";

class BankEndpointsTest : public WalletServerTest {
protected:
    nlohmann::json cards(const std::string& token = "", const std::string& uid = kDemoUid) {
        // Goes through result(), so the value is the reply's result part. An empty token falls
        // back to the demo user's, so a bare cards() is the demo user's own list.
        return result(get("v1/userBankInfo/getBankInfoByUid", {{"uid", uid}}, token.empty() ? demo : token));
    }

    // A key in changes overwrites the default. A key set to "" is still sent with an empty value,
    // which is not the same as leaving it out; the bare form in the refusal test covers the
    // missing case.
    std::map<std::string, std::string> form(std::map<std::string, std::string> changes = {}) {
        std::map<std::string, std::string> params = {{"uid", kDemoUid},
                                                     {"bankType", "中国农业银行"},
                                                     {"userName", "张三"},
                                                     {"regBank", "北京海淀支行"},
                                                     {"cardNumber", kGoodNumber}};
        for (auto& [key, value] : changes) params[key] = value;
        return params;
    }
};

TEST_F(BankEndpointsTest, DemoUserHasTwoCardsOfDifferentBanksAndTheNewcomerNone) {
    auto list = cards();
    ASSERT_TRUE(list.is_array()) << list.dump();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& card : list) {
        for (const char* key : {"Id", "BankType", "RegBank", "UserName", "CardNumber"})
            EXPECT_TRUE(card.contains(key)) << key << card.dump();
        // Cards come back without the owner's uid; a list holds only the cards of the uid that was
        // asked for.
        EXPECT_FALSE(card.contains("Uid")) << card.dump();
    }
    EXPECT_NE(list[0]["BankType"], list[1]["BankType"]);
    // The newcomer, asking with its own token and uid, gets an empty array rather than a refusal.
    auto none = cards(newcomer, kNewUid);
    ASSERT_TRUE(none.is_array());
    EXPECT_TRUE(none.empty());
}

TEST_F(BankEndpointsTest, BankTypesAreTheFiveNamedBanks) {
    auto banks = result(get("v1/userBankInfo/getBankType", {}, demo));
    ASSERT_TRUE(banks.is_array());
    std::vector<std::string> names;
    for (const auto& bank : banks) names.push_back(bank.value("Name", ""));
    // The bank types come in this fixed order. Two of these names are the ones the add and modify
    // tests expect to be stored as codes 8 and 12.
    EXPECT_EQ(names, (std::vector<std::string>{"中国建设银行", "中国招商银行", "中国工商银行", "中国农业银行",
                                               "农村商业银行"}));
}

TEST_F(BankEndpointsTest, AnAddedCardIsListedWithItsBankCodeAndDigits) {
    // The number is sent with spaces. The card stores the bank as a numeric code rather than the
    // name sent, and the number as bare digits.
    auto reply = call("v1/userBankInfo/addBankInfo", form({{"cardNumber", "6228 4804 0256 4890 018"}}), demo);
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    auto list = cards();
    // A new card is appended, so it is the third entry.
    ASSERT_EQ(list.size(), 3u);
    const auto& card = list[2];
    EXPECT_EQ(card["BankType"], 8);
    EXPECT_EQ(card["UserName"], "张三");
    EXPECT_EQ(card["RegBank"], "北京海淀支行");
    EXPECT_EQ(card["CardNumber"], kGoodNumber);
    EXPECT_NE(card["Id"], list[0]["Id"]);
    EXPECT_NE(card["Id"], list[1]["Id"]);
    // The new card is the demo user's alone.
    EXPECT_TRUE(cards(newcomer, kNewUid).empty());
}

TEST_F(BankEndpointsTest, EachFaultyFormIsRefusedAndNothingIsAdded) {
    // Each case breaks one field of an accepted form. "bank by code" shows that the form takes a
    // bank's name and refuses its numeric code. Numbers of 11 and 20 digits are refused, while the
    // 19-digit good number is accepted.
    const std::vector<std::pair<const char*, std::map<std::string, std::string>>> cases = {
        {"another user's uid", {{"uid", kNewUid}}},
        {"unknown user", {{"uid", "99999"}}},
        {"unknown bank", {{"bankType", "花旗银行"}}},
        {"bank by code", {{"bankType", "8"}}},
        {"empty holder", {{"userName", ""}}},
        {"blank holder", {{"userName", "  "}}},
        {"empty branch", {{"regBank", ""}}},
        {"Luhn fails", {{"cardNumber", "6228480402564890017"}}},
        {"11 digits", {{"cardNumber", "62284804025"}}},
        {"20 digits", {{"cardNumber", "62284804025648900183"}}},
        {"letters", {{"cardNumber", "6228a80402564890018"}}},
        {"spaces only", {{"cardNumber", "   "}}},
        {"empty number", {{"cardNumber", ""}}},
    };
    for (const auto& [name, changes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(refused(call("v1/userBankInfo/addBankInfo", form(changes), demo)));
        // The count is checked after every case, so a refused form that still stored a card is
        // caught at that case.
        EXPECT_EQ(cards().size(), 2u);
    }
    // Only the uid is sent; every other field is missing.
    auto bare = call("v1/userBankInfo/addBankInfo", {{"uid", kDemoUid}}, demo);
    EXPECT_TRUE(refused(bare));
    EXPECT_EQ(cards().size(), 2u);
}

TEST_F(BankEndpointsTest, AChangeRewritesOnlyTheOwnersCard) {
    auto before = cards();
    // dump() gives the id's JSON text, which is what the bankId parameter carries.
    std::string first = before[0]["Id"].dump();
    auto reply = call("v1/userBankInfo/modifyBankInfo",
                      form({{"bankId", first}, {"bankType", "农村商业银行"}, {"regBank", "宝安支行"}}), demo);
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    auto after = cards();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["Id"], before[0]["Id"]);
    // The new bank name is stored as its code, and the unchanged card number is kept.
    EXPECT_EQ(after[0]["BankType"], 12);
    EXPECT_EQ(after[0]["RegBank"], "宝安支行");
    EXPECT_EQ(after[0]["CardNumber"], kGoodNumber);
    EXPECT_EQ(after[1], before[1]);

    // Another user cannot change it, nor can anyone change a card that does not exist.
    auto mine = cards();
    // Another user's card gets the same not-found message as a card that does not exist, so the
    // two cannot be told apart.
    EXPECT_TRUE(refused(call("v1/userBankInfo/modifyBankInfo", form({{"uid", kNewUid}, {"bankId", first}}), newcomer),
                        "银行卡不存在"));
    // A missing id, an empty one and a non-numeric one.
    for (const char* id : {"99999", "", "abc"})
        EXPECT_TRUE(refused(call("v1/userBankInfo/modifyBankInfo", form({{"bankId", id}}), demo), "银行卡不存在"))
            << id;
    // A faulty form changes nothing.
    EXPECT_TRUE(refused(call("v1/userBankInfo/modifyBankInfo", form({{"bankId", first}, {"userName", ""}}), demo)));
    EXPECT_EQ(cards(), mine);
}

TEST_F(BankEndpointsTest, ACardIsRemovedOnlyByItsOwner) {
    auto before = cards();
    std::string second = before[1]["Id"].dump();
    EXPECT_TRUE(
        refused(call("v1/userBankInfo/removeBank", {{"uid", kNewUid}, {"bankId", second}}, newcomer), "银行卡不存在"));
    // The demo token with the newcomer's uid is also refused: the uid has to match the token's
    // user.
    EXPECT_TRUE(refused(call("v1/userBankInfo/removeBank", {{"uid", kNewUid}, {"bankId", second}}, demo)));
    EXPECT_EQ(cards(), before);

    auto reply = call("v1/userBankInfo/removeBank", {{"uid", kDemoUid}, {"bankId", second}}, demo);
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    auto after = cards();
    ASSERT_EQ(after.size(), 1u);
    // Removing the second card leaves the first exactly as it was.
    EXPECT_EQ(after[0], before[0]);
    // Gone: a second removal is refused.
    EXPECT_TRUE(
        refused(call("v1/userBankInfo/removeBank", {{"uid", kDemoUid}, {"bankId", second}}, demo), "银行卡不存在"));
}

// A removed card's id is never given to a later card: a withdrawal sent from
// a list that still shows the removed card is refused, not paid to another.
TEST_F(BankEndpointsTest, ARemovedCardsIdIsNotGivenAgain) {
    // seen holds every id handed out so far, starting with the demo cards' ids.
    std::set<std::string> seen;
    for (const auto& card : cards()) seen.insert(card["Id"].dump());
    std::string removed;
    // Three rounds of adding and removing a card. A server that reused the highest free id would
    // return the same id each round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(call("v1/userBankInfo/addBankInfo", form(), demo)["StatusCode"], 1);
        std::string id = cards().back()["Id"].dump();
        // insert's second member is false when the id was already in seen.
        EXPECT_TRUE(seen.insert(id).second) << id << " given again";
        ASSERT_EQ(call("v1/userBankInfo/removeBank", {{"uid", kDemoUid}, {"bankId", id}}, demo)["StatusCode"], 1);
        removed = id;
    }
    // Also the highest of the demo's own cards.
    ASSERT_EQ(call("v1/userBankInfo/removeBank", {{"uid", kDemoUid}, {"bankId", "3002"}}, demo)["StatusCode"], 1);
    ASSERT_EQ(call("v1/userBankInfo/addBankInfo", form(), demo)["StatusCode"], 1);
    // Even after the top demo card is removed, the next card gets an id not seen before.
    EXPECT_TRUE(seen.insert(cards().back()["Id"].dump()).second) << cards().dump();

    // A withdrawal to either stale id is refused as a missing card, and the coin balance does not
    // move.
    double before = coins(demo);
    for (const std::string& stale : {removed, std::string("3002")})
        EXPECT_TRUE(refused(call("v1/userBankWithdrawals/applyCashByCoins",
                                 {{"uid", kDemoUid}, {"bankId", stale}, {"amount", "100"}}, demo),
                            "银行卡不存在"))
            << stale;
    EXPECT_DOUBLE_EQ(coins(demo), before);
}

// Data written before ids were counted, or with the counter kept: the next id
// is past every card id the data names, even one only a withdrawal names.
TEST(BankCardIds, StartPastEveryIdTheDataNamesAndCarryOnWithTheData) {
    // Each case is loaded with replace() and lists the id the first addBankCard must return.
    // "cards, no counter" has a highest id of 3007, so it expects 3008. A withdrawal naming 3012
    // pushes the start to 3013. A counter of 3002 behind a card with id 3005 gives 3006, and a
    // counter of 3100 ahead of the cards is kept.
    const struct {
        const char* name;
        const char* data;
        int64_t next;
    } cases[] = {
        {"no cards", R"({})", 3001},
        {"cards, no counter", R"({"bankCards": [{"Id": 3001}, {"Id": 3007}, {"Id": 3004}]})", 3008},
        {"a removed card a withdrawal names",
         R"({"bankCards": [{"Id": 3001}], "withdrawals": [{"Id": 4001, "BankId": 3012}]})", 3013},
        {"the counter kept", R"({"nextBankCardId": 3100, "bankCards": [{"Id": 3001}]})", 3100},
        {"a counter behind the cards", R"({"nextBankCardId": 3002, "bankCards": [{"Id": 3005}]})", 3006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        devserver::DemoData data;
        data.replace(nlohmann::json::parse(c.data));
        EXPECT_EQ(data.addBankCard({{"Uid", 10001}}), c.next);
        // Every card gone: the next id is still a new one.
        data.updateList("bankCards", [](nlohmann::json& cards) { cards.clear(); });
        EXPECT_EQ(data.addBankCard({{"Uid", 10001}}), c.next + 1);

        // Written out with the rest of the data and read again, it carries on.
        devserver::DemoData reread;
        // Only the cards and the counter are carried over, not the withdrawals. The third id,
        // c.next + 2, must therefore come from the stored nextBankCardId.
        reread.replace({{"bankCards", data.list("bankCards")}, {"nextBankCardId", *data.value("nextBankCardId")}});
        EXPECT_EQ(reread.addBankCard({{"Uid", 10001}}), c.next + 2);
    }
    // A DemoData that was never given data starts at 3001.
    devserver::DemoData never;
    EXPECT_EQ(never.addBankCard({{"Uid", 10001}}), 3001);
}

TEST_F(BankEndpointsTest, EveryCardPathNeedsALiveToken) {
    // After the demo token expires, each path answers 401 even when sent a full form with a
    // bankId. The newcomer's token still works.
    server->tokens().expire(demo);
    for (const char* path :
         {"v1/userBankInfo/getBankInfoByUid", "v1/userBankInfo/removeBank", "v1/userBankInfo/getBankType",
          "v1/userBankInfo/addBankInfo", "v1/userBankInfo/modifyBankInfo"})
        EXPECT_EQ(get(path, form({{"bankId", "3001"}}), demo).status, 401) << path;
    EXPECT_EQ(cards(newcomer, kNewUid).size(), 0u);
}

}  // namespace
