/*
 * Holds the demo data as one JSON object behind the mutex m_, with two views derived from it: a
 * per-user coin statement seeded from "bills" and the next bank-card id counter. The methods that
 * touch data_ lock m_ themselves and hand out copies. The exceptions are storedUser, applyMoves,
 * seedStatements and seedCardIds, which take no lock and rely on their caller holding it. Money
 * changes go through moveMoney, which checks every move before writing any, updates balances and
 * statements together, and can append a record in the same locked step.
 */
#include "devserver/DemoData.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "devserver/CoinAmount.h"
#include "devserver/LocalTime.h"

namespace devserver {

namespace {

// Ids may be stored as strings or numbers; this gives both the same text, so 3001 and "3001"
// compare equal.
std::string text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number()) return value.dump();
    return {};
}

constexpr const char* kBankCardsKey = "bankCards";
constexpr const char* kNextCardIdKey = "nextBankCardId";
constexpr int64_t kFirstCardId = 3001;

const char* purseKey(Purse purse) { return purse == Purse::Coins ? "Integral" : "Gold"; }

// A missing or unreadable purse reads as 0.
int64_t storedBalance(const nlohmann::json& user, Purse purse) {
    auto it = user.find(purseKey(purse));
    return it == user.end() ? 0 : hundredthsOf(*it).value_or(0);
}

std::string textField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? std::string() : text(*it);
}

}  // namespace

bool DemoData::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buf;
    buf << in.rdbuf();
    // Parsing throws no exceptions; a failed read or parse returns false and leaves the data
    // already loaded in place.
    auto parsed = nlohmann::json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    replace(std::move(parsed));
    return true;
}

void DemoData::replace(nlohmann::json data) {
    std::lock_guard lock(m_);
    // Anything but an object becomes an empty object, and both derived views are rebuilt under the
    // same lock, after data_ is set, since they read it.
    data_ = data.is_object() ? std::move(data) : nlohmann::json::object();
    seedStatements();
    seedCardIds();
}

// Past every card id the data names, also of cards removed before it was
// written that only a withdrawal still names, and past the kept counter.
void DemoData::seedCardIds() {
    // For example, cards 3001 and 3005 with a kept counter of 3003 give 3006; with no data at all
    // the counter is 3001.
    int64_t next = kFirstCardId;
    auto past = [&](const nlohmann::json& id) {
        // Ids that are not integers are passed over.
        if (id.is_number_integer()) next = std::max(next, id.get<int64_t>() + 1);
    };
    if (auto kept = data_.find(kNextCardIdKey); kept != data_.end() && kept->is_number_integer())
        next = std::max(next, kept->get<int64_t>());
    for (const auto& [list, key] : {std::pair{kBankCardsKey, "Id"}, std::pair{"withdrawals", "BankId"}}) {
        auto items = data_.find(list);
        if (items == data_.end() || !items->is_array()) continue;
        for (const auto& item : *items)
            if (auto id = item.is_object() ? item.find(key) : item.end(); id != item.end()) past(*id);
    }
    data_[kNextCardIdKey] = next;
}

// Each user's seeded entries in time order, their balances counted back from
// the balance the user record holds, so the statement ends where the balance is.
void DemoData::seedStatements() {
    statements_.clear();
    auto bills = data_.find("bills");
    if (bills == data_.end() || !bills->is_array()) return;
    for (const auto& bill : *bills) {
        if (!bill.is_object()) continue;
        auto amount = bill.contains("Amount") ? hundredthsOf(bill["Amount"]) : std::nullopt;
        auto time = parseIsoTime(textField(bill, "Time"));
        std::string owner = textField(bill, "Uid");
        // Bills missing an amount, a readable time or an owner are skipped; balances are filled in
        // below.
        if (!amount || !time || owner.empty()) continue;
        statements_[owner].push_back({textField(bill, "Code"), textField(bill, "Title"), *amount, 0, *time});
    }
    for (auto& [owner, entries] : statements_) {
        // The sort is stable, so bills with the same time keep their file order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const StatementEntry& a, const StatementEntry& b) { return a.time < b.time; });
        const nlohmann::json* user = storedUser(owner);
        int64_t after = user ? storedBalance(*user, Purse::Coins) : 0;
        // Walked from the newest: with a balance of 500 and entries of +200 then +300, the last
        // entry shows 500 and the first shows 200.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            it->balanceAfter = after;
            after -= it->amount;
        }
    }
}

std::string DemoData::textOf(const nlohmann::json& value) { return text(value); }

std::string DemoData::idText(const nlohmann::json& user) {
    if (!user.is_object()) return {};
    auto it = user.find("Id");
    return it == user.end() ? std::string() : text(*it);
}

std::optional<nlohmann::json> DemoData::findUser(const std::string& key, const std::string& value) const {
    std::lock_guard lock(m_);
    auto users = data_.find("users");
    if (users == data_.end() || !users->is_array()) return std::nullopt;
    for (const auto& user : *users) {
        if (!user.is_object()) continue;
        auto field = user.find(key);
        if (field != user.end() && text(*field) == value) return user;
    }
    return std::nullopt;
}

const nlohmann::json* DemoData::storedUser(const std::string& id) const {
    auto users = data_.find("users");
    if (users == data_.end() || !users->is_array()) return nullptr;
    for (const auto& user : *users)
        if (user.is_object() && idText(user) == id) return &user;
    return nullptr;
}

nlohmann::json* DemoData::storedUser(const std::string& id) {
    // Reuses the const lookup; because this object is non-const, the record it points at may be
    // written through the result.
    return const_cast<nlohmann::json*>(std::as_const(*this).storedUser(id));
}

std::optional<nlohmann::json> DemoData::userByPhone(const std::string& phone) const { return findUser("Phone", phone); }

std::optional<nlohmann::json> DemoData::userById(const std::string& id) const { return findUser("Id", id); }

// A copy, or an empty array when the key is absent or not an array.
nlohmann::json DemoData::list(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = data_.find(key);
    return it != data_.end() && it->is_array() ? *it : nlohmann::json::array();
}

std::optional<int64_t> DemoData::balance(const std::string& id, Purse purse) const {
    std::lock_guard lock(m_);
    const nlohmann::json* user = storedUser(id);
    // An unknown user gives none; a known user without that purse gives 0.
    if (!user) return std::nullopt;
    return storedBalance(*user, purse);
}

std::optional<std::vector<int64_t>> DemoData::moveMoney(const std::vector<MoneyMove>& moves, int64_t time,
                                                        const std::optional<AppendedRecord>& record) {
    std::lock_guard lock(m_);
    return applyMoves(moves, time, record);
}

std::optional<std::vector<int64_t>> DemoData::moveMoney(const std::vector<MoneyMove>& moves, int64_t time,
                                                        const RecordCheck& check) {
    std::lock_guard lock(m_);
    // The check runs under the same lock as the moves, so what it saw cannot change before they
    // apply; if it returns no record, nothing is moved.
    auto record = check(std::as_const(data_));
    if (!record) return std::nullopt;
    return applyMoves(moves, time, record);
}

std::optional<std::vector<int64_t>> DemoData::applyMoves(const std::vector<MoneyMove>& moves, int64_t time,
                                                         const std::optional<AppendedRecord>& record) {
    // Checked as a whole first (one user may appear in several moves), then applied.
    std::map<std::pair<std::string, Purse>, int64_t> balances;
    // Balances run per user and purse: a balance of 100 with moves of -80 then -30 reaches -10, so
    // every move is refused and nothing is written.
    std::vector<int64_t> after;
    for (const auto& move : moves) {
        const nlohmann::json* user = storedUser(move.userId);
        if (!user) return std::nullopt;
        auto key = std::make_pair(move.userId, move.purse);
        auto [it, fresh] = balances.try_emplace(key, 0);
        if (fresh) it->second = storedBalance(*user, move.purse);
        it->second += move.hundredths;
        if (it->second < 0) return std::nullopt;
        after.push_back(it->second);
    }
    // Every move passed, so all are written; for a user moved twice, the later write holds the
    // final balance. Only coin moves get statement entries.
    for (size_t i = 0; i < moves.size(); ++i) {
        const auto& move = moves[i];
        (*storedUser(move.userId))[purseKey(move.purse)] = amountJson(after[i]);
        if (move.purse == Purse::Coins)
            statements_[move.userId].push_back({move.code, move.title, move.hundredths, after[i], time});
    }
    if (record) {
        auto& list = data_[record->list];
        if (!list.is_array()) list = nlohmann::json::array();
        nlohmann::json item = record->item;
        // A record without "Id" gets one past the largest integer "Id" in its list, or 1 for an
        // empty list.
        if (item.is_object() && !item.contains("Id")) {
            int64_t last = 0;
            for (const auto& other : list)
                if (auto id = other.is_object() ? other.find("Id") : other.end();
                    id != other.end() && id->is_number_integer())
                    last = std::max(last, id->get<int64_t>());
            item["Id"] = last + 1;
        }
        list.push_back(std::move(item));
    }
    // One balance per move, in move order.
    return after;
}

std::vector<StatementEntry> DemoData::statement(const std::string& id) const {
    std::lock_guard lock(m_);
    auto it = statements_.find(id);
    // A copy; an unknown user has an empty statement.
    return it == statements_.end() ? std::vector<StatementEntry>{} : it->second;
}

bool DemoData::updateUser(const std::string& id, const std::function<void(nlohmann::json& user)>& change) {
    std::lock_guard lock(m_);
    nlohmann::json* user = storedUser(id);
    if (!user) return false;
    // Balances are saved before the change and put back after it, so change cannot alter, add or
    // remove the "Integral" or "Gold" purse; money moves only through moveMoney.
    std::map<std::string, nlohmann::json> balances;
    for (Purse purse : {Purse::Coins, Purse::Gold})
        if (auto it = user->find(purseKey(purse)); it != user->end()) balances[purseKey(purse)] = *it;
    change(*user);
    // If the change replaced the record with a non-object, an empty object takes its place.
    if (!user->is_object()) *user = nlohmann::json::object();
    for (Purse purse : {Purse::Coins, Purse::Gold}) user->erase(purseKey(purse));
    for (auto& [key, value] : balances) (*user)[key] = value;
    return true;
}

bool DemoData::updateList(const std::string& key, const std::function<void(nlohmann::json& list)>& change) {
    // Users are changed only through updateUser, which guards their balances.
    if (key == "users") return false;
    std::lock_guard lock(m_);
    auto& list = data_[key];
    if (!list.is_array()) list = nlohmann::json::array();
    change(list);
    return true;
}

int64_t DemoData::addBankCard(nlohmann::json card) {
    std::lock_guard lock(m_);
    // Data never loaded has no counter yet.
    if (auto kept = data_.find(kNextCardIdKey); kept == data_.end() || !kept->is_number_integer()) seedCardIds();
    auto& counter = data_[kNextCardIdKey];
    int64_t id = counter.get<int64_t>();
    // The counter only grows, so an id is not handed out again after its card is removed.
    counter = id + 1;
    auto& cards = data_[kBankCardsKey];
    if (!cards.is_array()) cards = nlohmann::json::array();
    // Any "Id" the card brought is replaced by the counter's value.
    card["Id"] = id;
    cards.push_back(std::move(card));
    return id;
}

std::optional<nlohmann::json> DemoData::value(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = data_.find(key);
    // A copy of the value; none for an absent key.
    if (it == data_.end()) return std::nullopt;
    return *it;
}

}  // namespace devserver
