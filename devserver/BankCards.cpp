/*
 * Keeps the fixed table of banks and the card rules: bank name and code lookups scan the table,
 * card numbers are cleaned and Luhn-checked, and a card belongs to a user only when both its id
 * text and its owner match. storedCardOf reads raw data that its caller has locked and returns a
 * pointer into it. cardsOfUser and cardOfUser work on copies from the demo data's list and drop
 * each card's "Uid" before it leaves.
 */
#include "devserver/BankCards.h"

#include <iterator>

#include "devserver/DemoData.h"
#include "devserver/RequestUser.h"

namespace devserver {

namespace {

// Codes are not consecutive and lookups go by exact match, so bankNameOf(3) is empty.
constexpr Bank kBanks[] = {
    {1, "中国建设银行"}, {2, "中国招商银行"}, {4, "中国工商银行"}, {8, "中国农业银行"}, {12, "农村商业银行"},
};

// Digits are taken from the right, and every second one is doubled, less 9 when that passes 9; for
// "18" the 8 counts 8 and the doubled 1 counts 2, so the sum 10 passes.
bool passesLuhn(const std::string& digits) {
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

}  // namespace

const Bank* banksBegin() { return std::begin(kBanks); }
const Bank* banksEnd() { return std::end(kBanks); }

std::optional<int> bankCodeOf(const std::string& name) {
    for (const auto& bank : kBanks)
        if (name == bank.name) return bank.code;
    return std::nullopt;
}

std::string bankNameOf(int code) {
    for (const auto& bank : kBanks)
        if (code == bank.code) return bank.name;
    return {};
}

std::optional<std::string> validCardNumber(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        // Only digits and spaces are allowed; a dash or tab refuses the whole number rather than
        // being dropped.
        if (c < '0' || c > '9') return std::nullopt;
        digits += c;
    }
    if (digits.size() < 12 || digits.size() > 19 || !passesLuhn(digits)) return std::nullopt;
    return digits;
}

bool isCardOf(const nlohmann::json& card, const std::string& userId, const std::string& cardId) {
    return card.is_object() && !cardId.empty() && DemoData::idText(card) == cardId && ownerIdOf(card) == userId;
}

const nlohmann::json* storedCardOf(const nlohmann::json& data, const std::string& userId, const std::string& cardId) {
    auto cards = data.find("bankCards");
    if (cards == data.end() || !cards->is_array()) return nullptr;
    for (const auto& card : *cards)
        if (isCardOf(card, userId, cardId)) return &card;
    return nullptr;
}

nlohmann::json cardsOfUser(const ServerState& state, const std::string& userId) {
    nlohmann::json cards = nlohmann::json::array();
    for (const auto& card : state.data.list("bankCards")) {
        if (!card.is_object() || ownerIdOf(card) != userId) continue;
        nlohmann::json shown = card;
        shown.erase("Uid");
        cards.push_back(std::move(shown));
    }
    return cards;
}

std::optional<nlohmann::json> cardOfUser(const ServerState& state, const std::string& userId,
                                         const std::string& cardId) {
    for (auto& card : state.data.list("bankCards"))
        if (isCardOf(card, userId, cardId)) {
            card.erase("Uid");
            return card;
        }
    return std::nullopt;
}

}  // namespace devserver
