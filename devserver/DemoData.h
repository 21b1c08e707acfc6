#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// A user's two balances: P币 ("Integral") and 金币 ("Gold").
enum class Purse { Coins, Gold };

// One change of a balance. Changes of P币 are entered in the user's statement
// under `code` and `title`; gold keeps no statement.
struct MoneyMove {
    std::string userId;
    Purse purse = Purse::Coins;
    int64_t hundredths = 0;  // signed: a credit or a debit
    std::string code;
    std::string title;
};

// An entry of a user's P币 statement.
struct StatementEntry {
    std::string code;
    std::string title;
    int64_t amount = 0;        // signed, in hundredths
    int64_t balanceAfter = 0;  // in hundredths
    int64_t time = 0;          // seconds since 1970
};

// A record kept beside a set of moves, in the same step (a withdrawal's entry
// in "withdrawals").
struct AppendedRecord {
    std::string list;
    nlohmann::json item;
};

// The server's records, read from the demo data file: the users (each an object
// with the keys a login reply carries; "Password" holds the password form the
// app sends), their statements and the other demo lists. Thread-safe; lookups
// hand out copies.
//
// Every change of a balance goes through moveMoney(), which records the P币
// statement: a user's balance is always the last entry's balance after it.
// The statement is seeded from the top-level "bills" (each with "Uid", "Code",
// "Title", "Amount" and an ISO 8601 "Time"), whose balances are counted back
// from the user's balance.
class DemoData {
public:
    // False when the file is missing or not a JSON object; the data stays empty.
    bool load(const std::string& path);
    void replace(nlohmann::json data);

    std::optional<nlohmann::json> userByPhone(const std::string& phone) const;
    std::optional<nlohmann::json> userById(const std::string& id) const;
    // Changes the stored user of that id in place; false when there is none.
    // Balances change only through moveMoney(): the change may not touch them.
    bool updateUser(const std::string& id, const std::function<void(nlohmann::json& user)>& change);
    // Changes a top-level array ("bankCards") in place, made empty when it is
    // absent or not an array. Balances never change this way: "users" is refused.
    bool updateList(const std::string& key, const std::function<void(nlohmann::json& list)>& change);
    // Appends a card to "bankCards" under a new "Id", answered. An id is never
    // given twice, even once its card is removed: the next one is kept with
    // the data ("nextBankCardId") and starts past every card id the data
    // names, its withdrawals' included.
    int64_t addBankCard(nlohmann::json card);
    // A copy of a top-level entry ("guideAds"); none when absent.
    std::optional<nlohmann::json> value(const std::string& key) const;

    // The text form of a user's "Id" (numbers as decimal text).
    static std::string idText(const nlohmann::json& user);
    // A value's text: text as it is, numbers in decimal; empty for anything else.
    static std::string textOf(const nlohmann::json& value);

    // A copy of a top-level array ("ads"); an empty array when there is none.
    nlohmann::json list(const std::string& key) const;

    // A user's balance in hundredths; none for an unknown user.
    std::optional<int64_t> balance(const std::string& id, Purse purse) const;

    // Applies every move, in order, or none: refused when a user is unknown
    // or a balance would fall below zero. P币 moves enter the statement at
    // `time`; `record`, when given, is appended in the same step (without an
    // "Id" it gets the next of its list). Answers the balance after each move.
    std::optional<std::vector<int64_t>> moveMoney(const std::vector<MoneyMove>& moves, int64_t time,
                                                  const std::optional<AppendedRecord>& record = std::nullopt);
    // As above, with a check of the data as it is under the same lock, made
    // before the balances: it answers the record to append, or none to refuse
    // the moves. What a move depends on (a card) cannot go in between.
    using RecordCheck = std::function<std::optional<AppendedRecord>(const nlohmann::json& data)>;
    std::optional<std::vector<int64_t>> moveMoney(const std::vector<MoneyMove>& moves, int64_t time,
                                                  const RecordCheck& check);

    // A user's P币 statement, oldest first (entries of one moment in the order
    // they were made).
    std::vector<StatementEntry> statement(const std::string& id) const;

private:
    std::optional<nlohmann::json> findUser(const std::string& key, const std::string& value) const;
    // The stored record of a user; the caller holds the lock.
    const nlohmann::json* storedUser(const std::string& id) const;
    nlohmann::json* storedUser(const std::string& id);
    void seedStatements();
    void seedCardIds();
    // Applies the moves and appends the record; the caller holds the lock.
    std::optional<std::vector<int64_t>> applyMoves(const std::vector<MoneyMove>& moves, int64_t time,
                                                   const std::optional<AppendedRecord>& record);

    mutable std::mutex m_;
    nlohmann::json data_ = nlohmann::json::object();
    std::map<std::string, std::vector<StatementEntry>> statements_;
};

}  // namespace devserver
