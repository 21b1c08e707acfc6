/*
 * Serves the bank-card paths: each handler first maps the request to its user through requestUser,
 * then reads or changes the "bankCards" list of the shared demo data. Adds and changes go through
 * readCardForm, which returns either the checked fields or the refusal to send, and writeCardForm
 * copies those fields onto a card. Changes and removals look the card up again inside updateList,
 * so they only touch a card that is still the user's when the list is written.
 */
#include "devserver/BankEndpoints.h"

#include <algorithm>
#include <variant>

#include "devserver/BankCards.h"
#include "devserver/DemoData.h"
#include "devserver/RequestUser.h"

namespace devserver {

namespace {

constexpr const char* kCardsKey = "bankCards";
constexpr const char* kNoCard = "银行卡不存在";

// An empty text counts as blank too, since all_of holds over no characters.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\t'; });
}

// The fields of a card as an add or a change sends them, checked.
struct CardForm {
    int bankType = 0;
    std::string userName;
    std::string regBank;
    std::string cardNumber;
};

// Checks run in the order bank, holder, branch, number, and the first failure is the reply; the
// bank arrives by its name and is stored by its code.
std::variant<CardForm, ApiReply> readCardForm(const ApiRequest& request) {
    CardForm form;
    auto bank = request.param("bankType");
    auto code = bank ? bankCodeOf(*bank) : std::nullopt;
    if (!code) return ApiReply::envelope(0, "不支持该银行");
    form.bankType = *code;
    form.userName = request.param("userName").value_or("");
    if (blank(form.userName)) return ApiReply::envelope(0, "请输入持卡人姓名");
    form.regBank = request.param("regBank").value_or("");
    if (blank(form.regBank)) return ApiReply::envelope(0, "请输入开户行名称");
    auto number = validCardNumber(request.param("cardNumber").value_or(""));
    if (!number) return ApiReply::envelope(0, "银行卡卡号不正确");
    form.cardNumber = *number;
    return form;
}

void writeCardForm(nlohmann::json& card, const CardForm& form) {
    card["BankType"] = form.bankType;
    card["RegBank"] = form.regBank;
    card["UserName"] = form.userName;
    card["CardNumber"] = form.cardNumber;
}

ApiReply bankList(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    // Only the caller's cards, each without its "Uid".
    return ApiReply::envelope(1, "", cardsOfUser(state, *uid));
}

ApiReply bankTypes(const ApiRequest&, ServerState&) {
    nlohmann::json banks = nlohmann::json::array();
    // Listed in table order, so the reply follows kBanks.
    for (const Bank* bank = banksBegin(); bank != banksEnd(); ++bank)
        banks.push_back({{"Id", bank->code}, {"Name", bank->name}});
    return ApiReply::envelope(1, "", banks);
}

ApiReply addCard(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    auto form = readCardForm(request);
    if (auto* refusal = std::get_if<ApiReply>(&form)) return *refusal;
    // The owner as the user's record writes its id.
    auto user = state.data.userById(*uid);
    // Taking "Id" from the record keeps its JSON type, number or string, so later owner
    // comparisons match the user's own id; without a record the request's id text is used.
    nlohmann::json owner = user ? (*user)["Id"] : nlohmann::json(*uid);
    nlohmann::json card = {{"Uid", owner}};
    writeCardForm(card, std::get<CardForm>(form));
    state.data.addBankCard(std::move(card));
    return ApiReply::envelope(1, "添加成功");
}

ApiReply modifyCard(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    std::string cardId = request.param("bankId").value_or("");
    // This is checked before the form, so an unknown card answers kNoCard even when the form is
    // also wrong.
    if (!cardOfUser(state, *uid, cardId)) return ApiReply::envelope(0, kNoCard);
    auto form = readCardForm(request);
    if (auto* refusal = std::get_if<ApiReply>(&form)) return *refusal;
    bool changed = false;
    state.data.updateList(kCardsKey, [&](nlohmann::json& cards) {
        for (auto& card : cards)
            if (isCardOf(card, *uid, cardId)) {
                writeCardForm(card, std::get<CardForm>(form));
                changed = true;
                return;
            }
    });
    // Removed meanwhile by another request.
    if (!changed) return ApiReply::envelope(0, kNoCard);
    return ApiReply::envelope(1, "修改成功");
}

ApiReply removeCard(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    std::string cardId = request.param("bankId").value_or("");
    bool removed = false;
    state.data.updateList(kCardsKey, [&](nlohmann::json& cards) {
        for (auto it = cards.begin(); it != cards.end(); ++it)
            if (isCardOf(*it, *uid, cardId)) {
                // Erasing invalidates the iterator, so the loop returns right after it; only the
                // first matching card is removed.
                cards.erase(it);
                removed = true;
                return;
            }
    });
    if (!removed) return ApiReply::envelope(0, kNoCard);
    return ApiReply::envelope(1, "删除成功");
}

}  // namespace

void addBankEndpoints(ApiRouter& router) {
    router.add("v1/userBankInfo/getBankInfoByUid", true, bankList);
    router.add("v1/userBankInfo/removeBank", true, removeCard);
    router.add("v1/userBankInfo/getBankType", true, bankTypes);
    router.add("v1/userBankInfo/addBankInfo", true, addCard);
    router.add("v1/userBankInfo/modifyBankInfo", true, modifyCard);
}

}  // namespace devserver
