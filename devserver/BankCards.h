#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The bank cards the server keeps: the top-level "bankCards" of the demo data,
// each a card record ("Id", "BankType", "RegBank", "UserName", "CardNumber")
// with its owner's id under "Uid".

// The five banks a card may belong to, in the order "getBankType" lists them.
struct Bank {
    int code;
    const char* name;
};
const Bank* banksBegin();
const Bank* banksEnd();
std::optional<int> bankCodeOf(const std::string& name);
// The bank's name for a code; empty for a code outside the table.
std::string bankNameOf(int code);

// The card number with its spaces taken out when that leaves 12 to 19 digits
// that pass the Luhn check; none otherwise.
std::optional<std::string> validCardNumber(const std::string& text);

// Whether a stored card is the user's card of that "Id" (as text).
bool isCardOf(const nlohmann::json& card, const std::string& userId, const std::string& cardId);
// The user's stored card of that "Id" in the demo data as a whole, read where
// its lock is held (DemoData::moveMoney's check); none for an unknown card or
// another user's.
const nlohmann::json* storedCardOf(const nlohmann::json& data, const std::string& userId, const std::string& cardId);

// The user's cards in the stored order, each without its owner.
nlohmann::json cardsOfUser(const ServerState& state, const std::string& userId);
// The user's card with that "Id" (as text); none for an unknown card or
// another user's.
std::optional<nlohmann::json> cardOfUser(const ServerState& state, const std::string& userId,
                                         const std::string& cardId);

}  // namespace devserver
