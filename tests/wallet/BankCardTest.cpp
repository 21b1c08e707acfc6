/*
 * Checks the static helpers of PVABankCard that turn a bank-card Json value into the texts the
 * wallet screens show: the bank name of a code, the descriptive line, the number, the Id, the
 * tail, the masked number and the card text, and the filter that reads a list result into card
 * objects. Wrong types, missing fields and values that are not objects are fed in, and empty text
 * or nullopt is expected rather than a failure. Lengths count UTF-16 units, as the platform does.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wallet/PVABankCard.h"

namespace {

using platform::Json;

TEST(BankCardTest, CodesNameTheirBankAndNothingElse) {
    struct Case {
        int32_t code;
        const char* name;
    };
    // Plain values, not flags: 12 is a bank of its own, 3 and 6 are none.
    const std::vector<Case> cases = {{1, "中国建设银行"},
                                     {2, "中国招商银行"},
                                     {4, "中国工商银行"},
                                     {8, "中国农业银行"},
                                     {12, "农村商业银行"},
                                     {3, ""},
                                     {6, ""},
                                     {0, ""},
                                     {-4, ""}};
    // Only the listed codes have names; 3 and 6 give empty text although they are sums of named
    // codes.
    for (const auto& c : cases) EXPECT_EQ(PVABankCard::bankName(c.code), c.name) << c.code;
}

TEST(BankCardTest, TheCardLineReadsEveryFieldOfAnyType) {
    struct Case {
        const char* name;
        Json card;
        const char* line;
        const char* number;
    };
    // A code given as text is read as a number and a fractional 12.7 as 12, while a field of any
    // other type reads as empty text.
    const std::vector<Case> cases = {
        {"number code",
         {{"BankType", 8}, {"RegBank", "南山支行"}, {"UserName", "张三"}, {"CardNumber", "6228"}},
         "中国农业银行（南山支行）（户名：张三）",
         "6228"},
        {"text code",
         {{"BankType", "8"}, {"RegBank", "南山支行"}, {"UserName", "张三"}, {"CardNumber", "6228"}},
         "中国农业银行（南山支行）（户名：张三）",
         "6228"},
        {"code outside the table",
         {{"BankType", 3}, {"RegBank", "南山支行"}, {"UserName", "张三"}},
         "（南山支行）（户名：张三）",
         ""},
        {"fractional code",
         {{"BankType", 12.7}, {"RegBank", "a"}, {"UserName", "b"}},
         "农村商业银行（a）（户名：b）",
         ""},
        {"missing fields", Json::object(), "（）（户名：）", ""},
        {"fields of other types",
         {{"BankType", Json::array({8})}, {"RegBank", 5}, {"UserName", nullptr}, {"CardNumber", 622848}},
         "（）（户名：）",
         ""},
        {"not an object", Json("card"), "（）（户名：）", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PVABankCard::cardLine(c.card), c.line);
        EXPECT_EQ(PVABankCard::cardNumber(c.card), c.number);
    }
}

TEST(BankCardTest, TheIdIsSentAsItsTextForm) {
    EXPECT_EQ(PVABankCard::cardId({{"Id", 123}}), "123");
    // A whole double is sent without a decimal part.
    EXPECT_EQ(PVABankCard::cardId({{"Id", 123.0}}), "123");
    EXPECT_EQ(PVABankCard::cardId({{"Id", "A-7"}}), "A-7");
    // Null and a missing Id both give nullopt, which the apply screen sends as an empty bankId.
    EXPECT_EQ(PVABankCard::cardId({{"Id", nullptr}}), std::nullopt);
    EXPECT_EQ(PVABankCard::cardId(Json::object()), std::nullopt);
}

TEST(BankCardTest, AListResultKeepsItsObjectsInOrder) {
    const Json a = {{"Id", 1}}, b = {{"Id", 2}};
    Json mixed = Json::array({a, 7, "x", nullptr, Json::array(), b});
    // Elements that are not objects are dropped and the order of the objects is kept.
    auto cards = PVABankCard::cardsOfResult(&mixed);
    ASSERT_TRUE(cards);
    EXPECT_EQ(*cards, (std::vector<Json>{a, b}));

    // Null and missing read as no card; any other type is no list at all.
    Json null = nullptr;
    EXPECT_EQ(PVABankCard::cardsOfResult(&null), std::vector<Json>{});
    EXPECT_EQ(PVABankCard::cardsOfResult(nullptr), std::vector<Json>{});
    // Text holding "[]" is not parsed; it counts as no list, like an object, a number or a bool.
    for (Json other : {Json::object(), Json("[]"), Json(3), Json(true)})
        EXPECT_EQ(PVABankCard::cardsOfResult(&other), std::nullopt) << other.dump();
}

// Characters are UTF-16 units: a Chinese character is one, an emoji two, and
// a pair is never cut in half.
TEST(BankCardTest, NumberFormsCountCharactersAsThePlatformDoes) {
    struct Case {
        const char* name;
        std::string number;
        std::string tail;
        std::string masked;
    };
    // The tail is the last four UTF-16 units, moved back when the cut would split a surrogate
    // pair; each unit before the tail becomes one "*". "12😀345" is 7 units, and a four-unit tail
    // would start inside the emoji, so the tail is "345" and the mask has 4 stars.
    const std::vector<Case> cases = {
        {"19 digits", "6222024000123456788", "6788", "***************6788"},
        {"16 digits", "6214837555012347", "2347", "************2347"},
        {"four", "6228", "6228", "6228"},
        {"three", "622", "622", "622"},
        {"empty", "", "", ""},
        {"Chinese", "卡号一二三四五六七", "四五六七", "*****四五六七"},
        {"emoji across the cut", "12😀345", "345", "****345"},
        {"emoji inside the tail", "123😀45", "😀45", "***😀45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PVABankCard::cardTail({{"CardNumber", c.number}}), c.tail);
        EXPECT_EQ(PVABankCard::maskedNumber(c.number), c.masked);
    }
    // Only a number stored as text has a tail.
    EXPECT_EQ(PVABankCard::cardTail({{"CardNumber", 62284802}}), "") << "a number that is not text has no tail";
    EXPECT_EQ(PVABankCard::cardTail(Json::object()), "");
}

TEST(BankCardTest, TheCardTextIsTheBankAndTheNumber) {
    EXPECT_EQ(PVABankCard::cardText({{"BankType", 4}, {"CardNumber", "6222024000123456788"}}),
              "中国工商银行 6222024000123456788");
    // A code without a name still gets the blank before the number.
    EXPECT_EQ(PVABankCard::cardText({{"BankType", 3}, {"CardNumber", "6212"}}), " 6212") << "no bank, a blank first";
    // A missing number leaves the trailing blank after the bank name.
    EXPECT_EQ(PVABankCard::cardText({{"BankType", "8"}}), "中国农业银行 ");
}

}  // namespace
