#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"

// A bank card as the server keeps it: one object of the bank-list read's
// "Result" ("Id", "BankType", "RegBank", "UserName", "CardNumber"). Every
// wallet screen that shows or sends a card reads it through here, so a field
// of the wrong type reads the same everywhere and never throws.
class PVABankCard {
public:
    // The bank's name for a "BankType" code; the codes are plain values, not
    // flags. Any other code names no bank ("").
    static std::string bankName(int32_t bankType);
    // The card's "BankType" read as a 32-bit integer (number or numeric text).
    static int32_t bankType(const platform::Json& card);
    // The card's bank name, from its code.
    static std::string bankNameOf(const platform::Json& card);
    // "<bank>（<branch>）（户名：<holder>）"; a missing or non-text branch or
    // holder reads as empty.
    static std::string cardLine(const platform::Json& card);
    // "CardNumber" unchanged; empty when missing or not text.
    static std::string cardNumber(const platform::Json& card);
    // The card text of the withdrawal's card choice: "<bank> <number>" (a bank
    // without a name leaves the text beginning with the blank).
    static std::string cardText(const platform::Json& card);
    // The last four characters (UTF-16 units) of "CardNumber"; a shorter
    // number is its own tail, a missing one an empty tail.
    static std::string cardTail(const platform::Json& card);
    // One "*" for every character before the last four, then those four; a
    // number of four characters or fewer shows unmasked.
    static std::string maskedNumber(const std::string& number);
    static std::string regBank(const platform::Json& card);
    static std::string userName(const platform::Json& card);
    // The "%@" text of "Id" as it is sent back ("bankId"): a number 123 is
    // "123". None when the card has no "Id".
    static std::optional<std::string> cardId(const platform::Json& card);
    // The cards of a bank-list "Result": an array's object elements in order
    // (anything else in it is skipped); null or missing is no card. None when
    // "Result" is of another type, which no card list can be read from.
    static std::optional<std::vector<platform::Json>> cardsOfResult(const platform::Json* result);
};
