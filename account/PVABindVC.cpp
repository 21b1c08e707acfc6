/*
 * Runs the WeChat binding screen. It builds its views in either the bound or unbound look, sends
 * an authorization request carrying a random state, and listens for the completion notification.
 * When it arrives, it checks the state, trades the returned code for tokens and an open id, and
 * fetches and saves the profile. Results are stored as WeiXinInfo records; a different, previously
 * bound id is unbound before the new one is saved. Unbinding clears the flag and rebuilds both
 * views. A static method renews the bound account's tokens against the same OAuth base,
 * independent of any screen.
 */
#include "account/PVABindVC.h"

#include <openssl/rand.h>

#include <array>

#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/core/Settings.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/services/WeChatClient.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXManager.h"
#include "social/WXWebRequest.h"

using platform::AlertView;
using platform::Application;
using platform::Button;
using platform::Color;
using platform::Control;
using platform::ControlEventTouchUpInside;
using platform::Font;
using platform::GestureRecognizer;
using platform::Image;
using platform::ImageView;
using platform::Json;
using platform::Label;
using platform::LineBreakMode;
using platform::MainQueue;
using platform::memberString;
using platform::memberText;
using platform::Notification;
using platform::NotificationCenter;
using platform::parseJson;
using platform::Rect;
using platform::Settings;
using platform::TableViewCell;
using platform::TapGestureRecognizer;
using platform::TextAlignment;
using platform::TextField;
using platform::TextInput;
using platform::View;
using platform::WeChatAuthRequest;
using platform::WeChatClient;

PAVO_REGISTER_SCREEN(PVABindVC);

namespace {

constexpr const char* kAuthScope = "snsapi_userinfo,snsapi_base";

// Adds a trailing slash to a non-empty base that lacks one, so paths such as sns/userinfo can be
// appended. An empty setting stays empty.
std::string oauthBaseUrl() {
    std::string base = Settings::string("wechat_api_base_url");
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// A fresh authorization state: 128 random bits as hex; none when the random
// source fails, so that no answer can match it.
std::optional<std::string> randomState() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string state;
    for (unsigned char b : bytes) {
        // Each byte becomes two hex digits, high nibble first, so 16 bytes give 32 characters. For
        // example, the byte 0xA3 becomes a then 3.
        state += hex[b >> 4];
        state += hex[b & 15];
    }
    return state;
}

// A reply as a JSON object; none for anything else.
std::optional<Json> replyObject(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto json = parseJson(*text);
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

// Returns the member's text, or an empty string when memberText finds none. Callers treat empty as
// missing, so an absent openid and an empty one both fail.
std::string nonEmptyMember(const Json& object, const char* key) {
    auto value = memberText(object, key);
    return value ? *value : std::string();
}

std::shared_ptr<Label> bindLabel(Rect frame, const std::string& text, Font font, Color color) {
    auto label = Label::create(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

}  // namespace

// Removes the observer that viewDidLoad registered with this as its key.
PVABindVC::~PVABindVC() { NotificationCenter::removeAll(this); }

void PVABindVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // The observer holds the screen weakly, so the notification center does not keep it alive. A
    // notification that arrives after the screen is gone is dropped.
    std::weak_ptr<PVABindVC> weak = std::static_pointer_cast<PVABindVC>(shared_from_this());
    NotificationCenter::addObserver(WeiXinBindDidCompletionNotification, this, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->didBindWeixin(&n);
    });
    // Both views read bind_ while being built, so setBind must be called before the view loads for
    // the bound look to appear.
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
}

void PVABindVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    addKeyboardObservers();
}

void PVABindVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

void PVABindVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }

// Same layout as PVAMakeNavigationView, but the title label is 200 points wide and tagged
// kTitleTag. When bound, it shows the nickname of the record found by openIdByBind. A missing
// record or nickname leaves only the prefix.
std::shared_ptr<View> PVABindVC::createNavigationView() {
    double width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto nav = View::create({0, 0, width, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));

    auto backImage = ImageView::create({10, 33, 10, 18});
    backImage->setImage(Image::named("返回.png"));
    nav->addSubview(backImage);

    auto back = Button::create({10, 27, 60, 30});
    back->setBackgroundColor(Color::clearColor());
    back->addTarget(
        this, [this](Control&) { clickBackBtn(); }, ControlEventTouchUpInside);
    nav->addSubview(back);

    std::string title = "绑定微信";
    if (bind_ == 1) {
        auto record = WeiXinInfo::initById(WeiXinInfo::openIdByBind());
        title = "微信昵称:" + (record && record->mNickName ? *record->mNickName : std::string());
    }
    auto titleLabel =
        bindLabel({(width - 200) / 2, 32, 200, 20}, title, Font::systemFontOfSize(17), Color::whiteColor());
    titleLabel->setTag(kTitleTag);
    nav->addSubview(titleLabel);
    return nav;
}

std::shared_ptr<View> PVABindVC::createContentView() {
    double width = static_cast<double>(PBUtils::fetchScreenWidth());
    double height = static_cast<double>(PBUtils::fetchScreenHeight());
    // bound decides each text, the button's title, and whether the field can be edited. A bound
    // account shows its stored account id read-only.
    bool bound = bind_ == 1;
    auto content = View::create({0, 64, width, height - 64});
    content->setBackgroundColor(Color::whiteColor());

    content->addSubview(bindLabel({(width - 100) / 2, 50, 100, 20}, bound ? "已绑定" : "请输入",
                                  Font::boldSystemFontOfSize(20), Color::blackColor()));
    content->addSubview(bindLabel({(width - 200) / 2, 80, 200, 20}, bound ? "当前绑定的微信账号" : "本次转发的微信账号",
                                  Font::boldSystemFontOfSize(18), Color::blackColor()));

    // An image view without an image, used as a bordered box behind the field. The field sits 5
    // points right of and below its top-left corner.
    auto frame = ImageView::create({(width - 160) / 2, 120, 160, 40});
    frame->setBorderWidth(1);
    frame->setBorderColor(Color::blackColor());
    frame->setCornerRadius(4);
    frame->setClipsToBounds(true);
    content->addSubview(frame);

    auto field = TextField::create({(width - 160) / 2 + 5, 125, 160, 30});
    // clickConfirmBtn finds the field again by this tag.
    field->setTag(kAccountFieldTag);
    field->setBackgroundColor(Color::clearColor());
    field->setFont(Font::systemFontOfSize(15));
    if (bound) {
        auto record = WeiXinInfo::initById(WeiXinInfo::openIdByBind());
        field->setText(record && record->mAccountId ? *record->mAccountId : std::string());
        field->setEnabled(false);
    }
    content->addSubview(field);

    auto confirm = Button::create({(width - 120) / 2, 180, 120, 40});
    confirm->setBackgroundColor(Color::rgb(196, 0, 0));
    confirm->setCornerRadius(6);
    confirm->titleLabel()->setFont(Font::systemFontOfSize(17));
    confirm->setTitle(bound ? "解除绑定" : "确定");
    confirm->setTitleColor(Color::whiteColor());
    confirm->addTarget(
        this, [this](Control&) { clickConfirmBtn(); }, ControlEventTouchUpInside);
    content->addSubview(confirm);

    auto note = bindLabel({(width - 260) / 2, 320, 260, 72},
                          "注意：请填写正确的微信账号，雇主如果发现微信账号没有转发，将取消本次关系",
                          Font::boldSystemFontOfSize(17), Color::darkGrayColor());
    // With character wrapping and at most three lines, the long note stays within the 260-point
    // width.
    note->setLineBreakMode(LineBreakMode::CharWrap);
    note->setNumberOfLines(3);
    content->addSubview(note);
    return content;
}

// The tap goes on the content view, with this screen as its delegate, so
// gestureRecognizerShouldReceiveTouch decides which touches end editing. The action ends editing
// in the whole view.
void PVABindVC::addKeyboardObservers() {
    auto tap = TapGestureRecognizer::create(this, [this](GestureRecognizer&) {
        // dismissKeyboard: ends all editing in the view.
        TextInput::endEditing(*view(), true);
    });
    tap->setDelegate(std::static_pointer_cast<PVABindVC>(shared_from_this()));
    contentView_->addGestureRecognizer(tap);
}

void PVABindVC::removeKeyboardObservers() {}

std::optional<bool> PVABindVC::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

// Refuses a touch on a table cell, or on a view whose class name is one of the four listed. Any
// other touched view lets the tap end editing.
std::optional<bool> PVABindVC::gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& touched) {
    static const std::array<const char*, 4> kPassThrough = {"UITableViewCellContentView", "TableViewCellContentView",
                                                            "UIWebBrowserView", "UIWebView"};
    if (dynamic_cast<TableViewCell*>(&touched)) return false;
    std::string name = touched.className();
    for (const char* pass : kPassThrough)
        if (name == pass) return false;
    return true;
}

void PVABindVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// When bound, the button only asks for confirmation, and alertViewClickedButtonAtIndex does the
// unbinding. Otherwise editing ends first so the field's text is final, the text goes through
// deleteSpecialChar, and an empty result stops with a prompt. The account is kept in accountId_
// because the token answer arrives later and writes it into the saved record.
void PVABindVC::clickConfirmBtn() {
    if (bind_ == 1) {
        AlertView::initWithTitle("提示", "你确定要解除微信绑定？",
                                 std::static_pointer_cast<PVABindVC>(shared_from_this()), "取消", {"确定"})
            ->show();
        return;
    }
    TextInput::endEditing(*view(), true);
    auto field = std::dynamic_pointer_cast<TextField>(view()->viewWithTag(kAccountFieldTag));
    std::string account = field ? deleteSpecialChar(field->text()) : std::string();
    if (account.empty()) {
        AlertView::initWithTitle(std::nullopt, "请输入微信账号", {}, std::nullopt, {"确定"})->show();
        return;
    }
    accountId_ = account;
    if (WeChatClient::isInstalled())
        sendAuthReq();
    else
        WXShowInstallPrompt(std::static_pointer_cast<PVABindVC>(shared_from_this()));
}

// Serves both alerts shown with this screen as delegate. Index 0 is their cancel button. A button
// titled like the unbinding confirmation unbinds, and any other button opens WeChat's install
// address.
void PVABindVC::alertViewClickedButtonAtIndex(AlertView& alert, int64_t buttonIndex) {
    if (buttonIndex == 0) return;
    if (alert.buttonTitleAtIndex(buttonIndex) == std::optional<std::string>("确定"))
        unbind();
    else
        Application::shared().openURL(WeChatClient::installUrl());
}

// bind_ is cleared before the rebuild so both views take the unbound look. The stored flag is then
// cleared on the record that openIdByBind still finds.
void PVABindVC::unbind() {
    bind_ = 0;
    if (navView_) navView_->removeFromSuperview();
    if (contentView_) contentView_->removeFromSuperview();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    WeiXinInfo::updateBindById(WeiXinInfo::openIdByBind(), 0);
    AlertView::initWithTitle(std::nullopt, "已成功解除绑定", {}, std::nullopt, {"确定"})->show();
}

void PVABindVC::sendAuthReq() {
    // A new state replaces any earlier one, so only the answer to the latest request can match. If
    // the random source fails, an empty state is sent, but authState_ stays empty and
    // didBindWeixin rejects every answer.
    authState_ = randomState();
    WeChatAuthRequest request;
    request.scope = kAuthScope;
    request.state = authState_.value_or("");
    WeChatClient::sendAuth(request);
}

void PVABindVC::didBindWeixin(const Notification* notification) {
    if (!notification) return;
    auto returned = memberString(notification->userInfo, kWeiXinStateKey);
    // A missing state on either side never matches; a state answers once.
    if (!returned || !authState_ || *returned != *authState_) return;
    authState_.reset();
    // A missing code still reaches getAccessToken, which reports the failure.
    getAccessToken(memberString(notification->userInfo, kWeiXinCodeKey));
}

// Trades the authorization code for tokens, with app id, secret and code each passed through
// WXQueryValue. The callback holds the screen weakly. If the screen is gone, the record is still
// saved, but without the account id and without the profile fetch.
void PVABindVC::getAccessToken(const std::optional<std::string>& code) {
    if (!code) {
        AlertView::initWithTitle(std::nullopt, "绑定微信失败", {}, std::nullopt, {"确定"})->show();
        return;
    }
    auto manager = WXManager::sharedManager();
    std::string url = oauthBaseUrl() + "sns/oauth2/access_token?appid=" + WXQueryValue(manager->getAppId()) +
                      "&secret=" + WXQueryValue(manager->getAppSecret()) + "&code=" + WXQueryValue(*code) +
                      "&grant_type=authorization_code";
    std::weak_ptr<PVABindVC> weak = std::static_pointer_cast<PVABindVC>(shared_from_this());
    WXFetchTextAsync(url, [weak](std::optional<std::string> text) {
        auto reply = replyObject(text);
        std::string openId = reply ? nonEmptyMember(*reply, "openid") : std::string();
        if (openId.empty()) {
            AlertView::initWithTitle(std::nullopt, "绑定微信失败", {}, std::nullopt, {"确定"})->show();
            return;
        }
        std::string previous = WeiXinInfo::openIdByBind();
        // Rebinding the same id leaves its record as it is. A different id that is still bound is
        // unbound first, so the old and new records do not both stay marked bound.
        if (!previous.empty() && previous != openId) WeiXinInfo::updateBindById(previous, 0);

        auto self = weak.lock();
        // The record is built from the whole token reply, and then its id, account and bound flag
        // are set over it. If the record cannot be built, nothing is saved, but the profile fetch
        // still runs.
        auto record = WeiXinInfo::initWithDictionary(*reply);
        if (record) {
            record->mOpenId = openId;
            record->mAccountId = self ? std::optional<std::string>(self->accountId_) : std::nullopt;
            record->mBind = 1;
            record->saveItem();
        }
        if (self) self->getUserInfo(openId);
    });
}

// Reads the access token from the bound record, so it relies on getAccessToken having saved that
// record with mBind 1 first.
void PVABindVC::getUserInfo(const std::string& openId) {
    std::string url = oauthBaseUrl() + "sns/userinfo?access_token=" + WXQueryValue(WeiXinInfo::accessTokenByBind()) +
                      "&openid=" + WXQueryValue(openId);
    // Held until the answer, so the profile is stored even when the user left.
    auto self = std::static_pointer_cast<PVABindVC>(shared_from_this());
    WXFetchTextAsync(url, [self, openId](std::optional<std::string> text) {
        auto reply = replyObject(text);
        // A profile of another account would mark a second row bound.
        if (!reply || nonEmptyMember(*reply, "openid") != openId) {
            AlertView::initWithTitle(std::nullopt, "绑定微信失败", {}, std::nullopt, {"确定"})->show();
            return;
        }
        // Merges the profile into the record already saved under this id. The screen pops only
        // after the record is stored.
        auto record = WeiXinInfo::initById(openId);
        record->loadByDictionary(*reply);
        record->saveItem();
        if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
}

// With nobody logged in, it fails through the main queue, so the completion still runs later
// rather than inside this call. The open id is captured before the request, and the answer is
// written only if that id is still bound when it arrives. Even so, finish(true) reports any
// non-empty access token paired with a non-empty captured id.
void PVABindVC::refreshTokenWithCompletion(std::function<void(bool)> completion) {
    auto finish = [completion = std::move(completion)](bool ok) {
        if (completion) completion(ok);
    };
    if (!UserInfo::isLoginByOnly()) {
        MainQueue::async([finish] { finish(false); });
        return;
    }
    std::string openId = WeiXinInfo::openIdByBind();
    std::string url = oauthBaseUrl() +
                      "sns/oauth2/refresh_token?appid=" + WXQueryValue(WXManager::sharedManager()->getAppId()) +
                      "&grant_type=refresh_token&refresh_token=" + WXQueryValue(WeiXinInfo::refreshTokenByBind());
    WXFetchTextAsync(url, [finish, openId](std::optional<std::string> text) {
        auto reply = replyObject(text);
        std::string accessToken = reply ? nonEmptyMember(*reply, "access_token") : std::string();
        // An empty captured id means no account was bound when the refresh began.
        if (accessToken.empty() || openId.empty()) {
            finish(false);
            return;
        }
        // Only the account that was refreshed, and only while it is still bound.
        if (WeiXinInfo::openIdByBind() == openId) {
            auto record = WeiXinInfo::initById(openId);
            record->mAccessToken = accessToken;
            record->mExpiresIn = memberText(*reply, "expires_in");
            record->mRefreshToken = memberText(*reply, "refresh_token");
            record->saveItem();
        }
        finish(true);
    });
}
