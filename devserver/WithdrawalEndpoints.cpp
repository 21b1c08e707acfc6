/*
 * Handles withdrawal requests and lists. applyCash validates the amount text, builds a pending
 * record and passes a debit plus a card lookup to moveMoney, so the card check, the balance change
 * and the record append happen in one step. Coins and gold share this code through PurseWords.
 * withdrawalsList filters stored records by owner and paid state, copies the display fields,
 * formats the time in the server's zone and sorts newest first.
 */
#include "devserver/WithdrawalEndpoints.h"

#include <fmt/format.h>

#include <algorithm>

#include "devserver/BankCards.h"
#include "devserver/CoinAmount.h"
#include "devserver/DemoData.h"
#include "devserver/Ledger.h"
#include "devserver/LocalTime.h"
#include "devserver/RequestUser.h"

namespace devserver {

namespace {

constexpr const char* kWithdrawalsKey = "withdrawals";
// Past this many digits an amount is beyond any balance.
constexpr size_t kLongestAmount = 15;

// grantType becomes the record's "GrantType", and shortOf is the refusal used when the balance is
// short.
struct PurseWords {
    Purse purse;
    const char* grantType;
    const char* shortOf;
};
constexpr PurseWords kCoinPurse{Purse::Coins, "P币", "可提现P币不足"};
constexpr PurseWords kGoldPurse{Purse::Gold, "金币", "可提现金币不足"};

int bankCodeOfCard(const nlohmann::json& card) {
    auto it = card.find("BankType");
    // A missing or non-integer "BankType" reads as bank code 0.
    if (it == card.end() || !it->is_number_integer()) return 0;
    return it->get<int>();
}

std::string cardText(const nlohmann::json& card, const char* key) {
    auto it = card.find(key);
    return it != card.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ApiReply applyCash(const PurseWords& words, const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    std::string cardId = request.param("bankId").value_or("");
    std::string amount = request.param("amount").value_or("");
    // A leading zero is refused, so both "0" and "0100" fail.
    bool whole = !amount.empty() && amount[0] != '0' &&
                 std::all_of(amount.begin(), amount.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!whole) return ApiReply::envelope(0, "提现金额必须是整数");
    // "100" and "2500" pass; "50" is too short and "150" does not end in "00".
    if (amount.size() < 3 || amount.compare(amount.size() - 2, 2, "00") != 0)
        return ApiReply::envelope(0, "提现金额必须是100的整数倍");
    // An over-long amount is answered as a short balance rather than as a format error.
    if (amount.size() > kLongestAmount) return ApiReply::envelope(0, words.shortOf);
    // Whole units to hundredths: "300" becomes 30000.
    int64_t hundredths = std::stoll(amount) * 100;
    // An optional hook that runs after validation and before the user is read and the money is
    // moved.
    if (state.beforeWithdrawal) state.beforeWithdrawal();

    auto user = state.data.userById(*uid);
    int64_t now = state.now();
    // Uses the stored "Id" when the user record is found, else the uid text itself.
    nlohmann::json record = {{"Uid", user ? (*user)["Id"] : nlohmann::json(*uid)},
                             {"GrantType", words.grantType},
                             {"Amount", amountJson(hundredths)},
                             {"Time", isoTime(now)},
                             {"isGrant", 0}};
    // Coins go through coinMove with the withdrawal code, so they appear on the statement; gold is
    // a plain move with empty texts.
    MoneyMove move = words.purse == Purse::Coins ? coinMove(*uid, -hundredths, kCoinWithdrawal)
                                                 : MoneyMove{*uid, Purse::Gold, -hundredths, "", ""};
    // The card is looked up in the same step as the debit, so a removal from
    // another phone lands either before (refused) or after (paid as asked).
    bool cardFound = false;
    // Runs inside moveMoney on the data it holds. cardFound tells the caller afterwards whether a
    // refusal happened after the card was found.
    auto toCard = [&](const nlohmann::json& data) -> std::optional<AppendedRecord> {
        const nlohmann::json* card = storedCardOf(data, *uid, cardId);
        if (!card) return std::nullopt;
        cardFound = true;
        nlohmann::json item = record;
        item["BankId"] = (*card)["Id"];
        item["BankName"] = bankNameOf(bankCodeOfCard(*card));
        item["UserName"] = cardText(*card, "UserName");
        item["CardNumber"] = cardText(*card, "CardNumber");
        return AppendedRecord{kWithdrawalsKey, std::move(item)};
    };
    // The balance never falls below zero, and the amount is whole hundreds:
    // so it is within the usable amount exactly when the move is accepted.
    if (!state.data.moveMoney({move}, now, toCard))
        return ApiReply::envelope(0, cardFound ? words.shortOf : "银行卡不存在");
    return ApiReply::envelope(1, "提现申请已提交");
}

std::optional<int64_t> recordTime(const nlohmann::json& record) {
    auto it = record.find("Time");
    // A missing or non-string "Time" gives no time.
    return it != record.end() && it->is_string() ? parseIsoTime(it->get<std::string>()) : std::nullopt;
}

std::string createTime(std::optional<int64_t> time, const std::string& timeZone) {
    // A record with no readable time shows an empty "CreateTime".
    if (!time) return {};
    LocalTime t = localTime(*time, timeZone);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

ApiReply withdrawalsList(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    auto isGrant = request.param("isGrant");
    // Only the exact texts "0" and "1" are accepted.
    if (!isGrant || (*isGrant != "0" && *isGrant != "1")) return ApiReply::envelope(0, "提现状态不正确");
    struct Row {
        int64_t time;
        nlohmann::json shown;
    };
    std::vector<Row> rows;
    auto records = state.data.list(kWithdrawalsKey);
    // Made later first, so records of one moment keep that order through the sort.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (!record->is_object() || ownerIdOf(*record) != *uid) continue;
        auto paid = record->find("isGrant");
        // The stored "isGrant" is compared as text through DemoData::textOf against the requested
        // value.
        if (paid == record->end() || DemoData::textOf(*paid) != *isGrant) continue;
        nlohmann::json shown = nlohmann::json::object();
        for (const char* key : {"Id", "GrantType", "Amount", "BankName", "UserName", "CardNumber"})
            if (auto it = record->find(key); it != record->end()) shown[key] = *it;
        auto time = recordTime(*record);
        shown["CreateTime"] = createTime(time, state.timeZone);
        // Echoes the requested text, not the stored value.
        shown["isGrant"] = *isGrant;
        // Records with no readable time sort as time 0, which puts them last.
        rows.push_back({time.value_or(0), std::move(shown)});
    }
    // Stable and descending, so ties keep the later-made-first order from the loop above.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
    nlohmann::json result = nlohmann::json::array();
    for (auto& row : rows) result.push_back(std::move(row.shown));
    return ApiReply::envelope(1, "", result);
}

}  // namespace

void addWithdrawalEndpoints(ApiRouter& router) {
    router.add("v1/userBankWithdrawals/applyCashByCoins", true,
               [](const ApiRequest& request, ServerState& state) { return applyCash(kCoinPurse, request, state); });
    router.add("v1/userBankWithdrawals/applyCashByGold", true,
               [](const ApiRequest& request, ServerState& state) { return applyCash(kGoldPurse, request, state); });
    router.add("v1/userBankWithdrawals/withdrawalsList", true, withdrawalsList);
}

}  // namespace devserver
