/*
 * Implements the card helpers as static functions over one JSON object. The composed texts are
 * built from a few field readers (cardNumber, regBank, userName, bankNameOf), so each text
 * inherits their empty fallbacks.
 */
#include "wallet/PVABankCard.h"

namespace {

// The characters of a card number that stay readable.
constexpr size_t kCardTailLength = 4;

}  // namespace

std::string PVABankCard::bankName(int32_t bankType) {
    switch (bankType) {
        case 1:
            return "中国建设银行";
        case 2:
            return "中国招商银行";
        case 4:
            return "中国工商银行";
        case 8:
            return "中国农业银行";
        case 12:
            return "农村商业银行";
        default:
            return "";
    }
}

int32_t PVABankCard::bankType(const platform::Json& card) {
    // A missing "BankType" reads as 0, which bankName maps to no name.
    const platform::Json* code = platform::member(card, "BankType");
    return code ? platform::intValue(*code) : 0;
}

std::string PVABankCard::bankNameOf(const platform::Json& card) { return bankName(bankType(card)); }

std::string PVABankCard::cardLine(const platform::Json& card) {
    return bankNameOf(card) + "（" + regBank(card) + "）（户名：" + userName(card) + "）";
}

std::string PVABankCard::cardNumber(const platform::Json& card) {
    return platform::memberString(card, "CardNumber").value_or("");
}

std::string PVABankCard::cardText(const platform::Json& card) { return bankNameOf(card) + " " + cardNumber(card); }

std::string PVABankCard::cardTail(const platform::Json& card) {
    return platform::utf16Suffix(cardNumber(card), kCardTailLength);
}

std::string PVABankCard::maskedNumber(const std::string& number) {
    const std::string tail = platform::utf16Suffix(number, kCardTailLength);
    // Both lengths count UTF-16 units; for a 10-character number the tail is its last 4 characters
    // and hidden is 6, giving "******" followed by the tail.
    const size_t hidden = platform::utf16Length(number) - platform::utf16Length(tail);
    return std::string(hidden, '*') + tail;
}

std::string PVABankCard::regBank(const platform::Json& card) {
    return platform::memberString(card, "RegBank").value_or("");
}

std::string PVABankCard::userName(const platform::Json& card) {
    return platform::memberString(card, "UserName").value_or("");
}

std::optional<std::string> PVABankCard::cardId(const platform::Json& card) { return platform::memberText(card, "Id"); }

std::optional<std::vector<platform::Json>> PVABankCard::cardsOfResult(const platform::Json* result) {
    std::vector<platform::Json> cards;
    // A null pointer and a JSON null both give an empty list, unlike the nullopt returned only for
    // a non-array.
    if (!result || result->is_null()) return cards;
    if (!result->is_array()) return std::nullopt;
    // Non-object elements are dropped, so the list may be shorter than the array.
    for (const auto& element : *result)
        if (element.is_object()) cards.push_back(element);
    return cards;
}
