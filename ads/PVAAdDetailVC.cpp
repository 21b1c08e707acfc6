/*
 * Shows an ad's picture over the whole screen, with its question and one row per answer, and sends
 * the answer the user taps. viewDidLoad turns on shake events, builds the navigation, content and
 * retry views, and loads either the ad named by adID_ or a random one. takeLoad draws a usable
 * reply and keeps it in adInfo_ along with its ad and question ids. A tap disables every row and
 * sends the answer with ids fixed at that moment; the reply marks each row, and a successful
 * answer brings a random ad three seconds later. drawing_ counts draws so that a late reply leaves
 * a newer question untouched, while shake_ and answering_ gate shake loads.
 */
#include "ads/PVAAdDetailVC.h"

#include <string>

#include "ads/PVAFullScreenAd.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/Toast.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAAdDetailVC);

using platform::Color;
using platform::Json;

namespace {

const char* const kInfoPath = "v1/ads/getAdInfo";
const char* const kDetailRandomPath = "v1/ads/getSrandomAd";
const char* const kAnswerPath = "v1/user/makeMoney";
const char* const kDetailLoadingText = "获取广告...";

double detailScreenWidth() { return static_cast<double>(PBUtils::fetchScreenWidth()); }
double detailScreenHeight() { return static_cast<double>(PBUtils::fetchScreenHeight()); }

// The answers of a reply; an empty array when there are none.
const Json& answersOf(const Json& reply) {
    // The static empty array lets callers hold a reference that outlives the call when the reply
    // has no usable Answers.
    static const Json none = Json::array();
    const Json* answers = platform::member(PBReplyResult(reply), "Answers");
    return answers && answers->is_array() ? *answers : none;
}

// Whether a load can be shown: answers, when given, are a list, and a
// non-empty list comes with its question (an answer needs the question's id).
bool isUsableLoad(const Json& reply) {
    const Json& result = PBReplyResult(reply);
    const Json* answers = platform::member(result, "Answers");
    // A missing Answers means an ad without a question, which is still shown. Answers given as an
    // object or as text rejects the load.
    if (!answers) return true;
    if (!answers->is_array()) return false;
    if (answers->empty()) return true;
    const Json* question = platform::member(result, "Question");
    // For example, two answers with a Question object that has an Id pass. Two answers with no
    // Question, or with a Question that is not an object, fail.
    return question && question->is_object() && platform::member(*question, "Id");
}

// Returns none when the result has no Question; otherwise it returns whatever memberText gives for
// the question's Id.
std::optional<std::string> questionIdOf(const Json& reply) {
    const Json* question = platform::member(PBReplyResult(reply), "Question");
    return question ? platform::memberText(*question, "Id") : std::nullopt;
}

// Builds a black, left-aligned, transparent label: answer titles use 15 points and the question
// uses 16.
std::shared_ptr<platform::Label> detailLabel(platform::Rect frame, double fontSize) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(Color::blackColor());
    return label;
}

}  // namespace

// The scroll view is looked up by tag each time rather than stored. It is null before the content
// view exists, or when the tagged view is not a scroll view.
std::shared_ptr<platform::ScrollView> PVAAdDetailVC::container() const {
    return contentView_ ? std::dynamic_pointer_cast<platform::ScrollView>(contentView_->viewWithTag(kContainerTag))
                        : nullptr;
}

// Shake-to-edit is switched on for the whole app, and shake_ starts true so the first shake can
// load. adInfo_ is reset so answersOf finds no answers until a load succeeds.
void PVAAdDetailVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    platform::Application::shared().setApplicationSupportsShakeToEdit(true);
    view()->setBackgroundColor(Color::whiteColor());
    adInfo_ = Json::object();
    shake_ = true;
    navView_ = createNavigationView();
    contentView_ = createContentView();
    errorView_ = createErrorView();
    PVAInstallFullScreenViews(*view(), navView_, contentView_, errorView_);
    if (!adID_.empty())
        getAdInfo();
    else
        getSrandomAd();
}

void PVAAdDetailVC::viewWillAppear(bool animated) {
    // The screen takes first responder so motion events reach motionEnded; it gives it up again
    // when it disappears.
    becomeFirstResponder();
    PBBaseVC::viewWillAppear(animated);
    PVAShowDarkStatusBar(true);
}

void PVAAdDetailVC::viewWillDisappear(bool animated) {
    resignFirstResponder();
    PBBaseVC::viewWillDisappear(animated);
    PVAShowDarkStatusBar(false);
}

std::shared_ptr<platform::View> PVAAdDetailVC::createNavigationView() {
    return PVACreateClearNavView(kTitleTag, this, [this] { clickBackBtn(); });
}

std::shared_ptr<platform::View> PVAAdDetailVC::createContentView() {
    return PVACreateFullScreenContentView(kContainerTag);
}

std::shared_ptr<platform::View> PVAAdDetailVC::createErrorView() {
    return PVACreateRetryView(this, [this] { clickRefreshBtn(); });
}

// Actions.

void PVAAdDetailVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PVAAdDetailVC::clickRefreshBtn() {
    // The retry view is hidden before the new load; showLoadFailed shows it again if that load
    // also fails.
    errorView_->setHidden(true);
    makeSrandomAd();
}

void PVAAdDetailVC::clickToolBtn(const platform::Button& sender) {
    const Json& answers = answersOf(adInfo_);
    auto box = container();
    // Every answer row is disabled first, so no second answer can be sent for the same question,
    // even when the sender's index turns out to be invalid.
    for (size_t i = 0; i < answers.size(); ++i)
        if (auto button = std::dynamic_pointer_cast<platform::Button>(
                box ? box->viewWithTag(kAnswerTag + static_cast<int64_t>(i)) : nullptr))
            button->setEnabled(false);
    // The index is the tag offset: tag kAnswerTag + 2 picks answers[2]. A tag outside the list
    // sends nothing.
    int64_t index = sender.tag() - kAnswerTag;
    if (index < 0 || static_cast<size_t>(index) >= answers.size()) return;
    answerId_ = platform::memberText(answers[static_cast<size_t>(index)], "Id");
    makeMoney();
}

void PVAAdDetailVC::motionBegan(platform::EventSubtype motion, const platform::MotionEvent& event) {
    PBBaseVC::motionBegan(motion, event);
}

void PVAAdDetailVC::motionEnded(platform::EventSubtype motion, const platform::MotionEvent& event) {
    // One shake, one load; none while an answer is out, whose marks would
    // otherwise land on the next question.
    if (motion == platform::EventSubtype::MotionShake && shake_ && !answering_) {
        // shake_ is cleared here and set again only by makeSrandomAd's answered callback, so
        // shakes during a load are ignored.
        shake_ = false;
        makeSrandomAd();
    }
    PBBaseVC::motionEnded(motion, event);
}

void PVAAdDetailVC::motionCancelled(platform::EventSubtype motion, const platform::MotionEvent& event) {
    PBBaseVC::motionCancelled(motion, event);
}

// Loads.

void PVAAdDetailVC::getAdInfo() { loadFirstAd(kInfoPath, true); }

void PVAAdDetailVC::getSrandomAd() { loadFirstAd(kDetailRandomPath, false); }

void PVAAdDetailVC::loadFirstAd(const std::string& path, bool withID) {
    PBRequest request;
    request.path = path;
    if (withID) request.parameters = [this] { return parameterList({{"aid", adID_}}); };
    request.loadingText = kDetailLoadingText;
    request.success = [this](const Json& reply) {
        // On the first load, an unusable reply shows a message and the retry view. A request
        // failure shows only the retry view.
        if (!isUsableLoad(reply)) {
            PBShowMessage("获取广告失败");
            showLoadFailed();
            return;
        }
        takeLoad(reply);
    };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) { showLoadFailed(); };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdDetailVC::makeSrandomAd() {
    PBRequest request;
    request.path = kDetailRandomPath;
    request.loadingText = kDetailLoadingText;
    request.silentFailure = true;
    request.holdsScreen = true;
    // answered runs on any reply, so shake_ is re-armed whether or not the load succeeds.
    request.answered = [this](const std::optional<Json>&) { shake_ = true; };
    request.success = [this](const Json& reply) {
        if (!isUsableLoad(reply)) {
            showLoadFailed();
            return;
        }
        errorView_->setHidden(true);
        // The container is cleared and the content view reinserted at index 0, below the
        // navigation bar and retry view, because showLoadFailed may have removed it.
        removeFromContentView();
        contentView_->removeFromSuperview();
        view()->insertSubview(contentView_, 0);
        takeLoad(reply);
    };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) { showLoadFailed(); };
    PBSendRequest(shared_from_this(), std::move(request));
}

// The ids kept here are the ones makeMoney sends: adInfo_ supplies the ad id and the answer list,
// and questionId_ supplies the question. adID_ becomes empty when the result has no Id.
void PVAAdDetailVC::takeLoad(const Json& reply) {
    reloadContentView(reply);
    adInfo_ = reply;
    adID_ = platform::memberText(PBReplyResult(reply), "Id").value_or("");
    questionId_ = questionIdOf(reply);
}

void PVAAdDetailVC::showLoadFailed() {
    // The container is cleared as well as detached, so a later reinsertion starts empty.
    removeFromContentView();
    contentView_->removeFromSuperview();
    errorView_->setHidden(false);
}

// Drawing.

void PVAAdDetailVC::reloadContentView(const Json& reply) {
    // Always from a clear container: two draws never stack rows with the same tags.
    removeFromContentView();
    // The increment makes every earlier answer stale, even when this draw stops early because the
    // container is missing or there are no answers.
    ++drawing_;
    const double w = detailScreenWidth();
    const double h = detailScreenHeight();
    const Json& result = PBReplyResult(reply);
    if (auto title = std::dynamic_pointer_cast<platform::Label>(navView_->viewWithTag(kTitleTag)))
        title->setText(platform::memberString(result, "Name").value_or(""));
    auto box = container();
    if (!box) return;

    auto image = platform::ImageView::create({0, 0, w, h});
    image->setBackgroundColor(Color::clearColor());
    box->addSubview(image);
    if (auto url = PVAFullScreenImageURL(result)) image->setImageWithURL(*url);

    const Json& answers = answersOf(reply);
    const auto n = static_cast<int64_t>(answers.size());
    if (n == 0) return;
    // Rows stack upward from h − 50, 38 points apart, with the last answer lowest. With n = 3 on a
    // 568-high screen, the rows sit at 442, 480 and 518, and the question label sits 30 above the
    // first, at 412.
    auto rowY = [&](int64_t i) { return h - 50 - 38.0 * static_cast<double>(n - 1 - i); };
    for (int64_t i = n - 1; i >= 0; --i) {
        const double y = rowY(i);
        auto row = platform::View::create({30, y, w - 50, 30});
        row->setBackgroundColor(Color::blackColor());
        row->setCornerRadius(5);
        row->setClipsToBounds(true);
        auto white = platform::View::create({10, 0, w - 60, 30});
        white->setBackgroundColor(Color::whiteColor());
        row->addSubview(white);
        auto label = detailLabel({15, 5, w - 80, 20}, 15);
        label->setText(platform::memberString(answers[i], "Title").value_or(""));
        row->addSubview(label);
        box->addSubview(row);

        // Each mark starts hidden with the wrong image. layoutContentView picks the final image
        // and shows it once the answer's reply arrives.
        auto mark = platform::ImageView::create({w - 40, y + 10, 10, 10});
        mark->setTag(kMarkTag + i);
        mark->setHidden(true);
        mark->setImage(platform::Image::named("错误.png"));
        box->addSubview(mark);

        // The transparent button is added after the row and its mark, over the row's frame, so it
        // receives the row's taps. Its tag gives clickToolBtn the answer's index.
        auto button = platform::Button::create({30, y, w - 50, 30});
        button->setTag(kAnswerTag + i);
        button->setBackgroundColor(Color::clearColor());
        button->addTarget(
            this, [this](platform::Control& sender) { clickToolBtn(static_cast<platform::Button&>(sender)); },
            platform::ControlEventTouchUpInside);
        box->addSubview(button);
    }
    auto question = detailLabel({30, rowY(0) - 30, w - 50, 20}, 16);
    const Json* q = platform::member(result, "Question");
    question->setText(q ? platform::memberString(*q, "Title").value_or("") : "");
    box->addSubview(question);
}

void PVAAdDetailVC::removeFromContentView() {
    PVAClearScrollView(container());
}

// With no reply, or no Answer in the result, right stays empty and every row is marked wrong.
// Otherwise the row whose Id equals the answer's Id is marked right. For example, answers with Ids
// 7, 8 and 9 and an Answer Id of 8 mark only the second row right.
void PVAAdDetailVC::layoutContentView(const std::optional<Json>& reply) {
    std::optional<std::string> right;
    if (reply)
        if (const Json* answer = platform::member(PBReplyResult(*reply), "Answer"))
            right = platform::memberText(*answer, "Id");
    const Json& answers = answersOf(adInfo_);
    auto box = container();
    if (!box) return;
    for (size_t i = 0; i < answers.size(); ++i) {
        auto mark =
            std::dynamic_pointer_cast<platform::ImageView>(box->viewWithTag(kMarkTag + static_cast<int64_t>(i)));
        if (!mark) continue;
        auto id = platform::memberText(answers[i], "Id");
        bool isRight = right && id && *id == *right;
        mark->setImage(platform::Image::named(isRight ? "正确.png" : "错误.png"));
        mark->setHidden(false);
    }
}

// The answer.

void PVAAdDetailVC::makeMoney() {
    // The answer is fixed at the tap: a repeat after a renewal sends the same one.
    sendAnswer(platform::memberText(PBReplyResult(adInfo_), "Id"), questionId_, answerId_, drawing_, false);
}

void PVAAdDetailVC::sendAnswer(const std::optional<std::string>& aid, const std::optional<std::string>& questionId,
                               const std::optional<std::string>& answerId, uint64_t drawing, bool isRepeat) {
    // answering_ blocks shake loads until any reply arrives, whether success or failure.
    answering_ = true;
    PBRequest request;
    request.path = kAnswerPath;
    // The ad, question and answer ids are captured by value; only uid is read at send time.
    request.parameters = [aid, questionId, answerId] {
        return parameterList(
            {{"uid", UserInfo::userIdByLogin()}, {"aid", aid}, {"questionId", questionId}, {"answerId", answerId}});
    };
    request.loadingText = "处理中...";
    request.holdsScreen = true;
    request.isRepeat = isRepeat;
    // A repeat resends the same ids and drawing with isRepeat set, so after a login renewal the
    // question that was tapped is the one answered.
    request.repeat = [this, aid, questionId, answerId, drawing] {
        sendAnswer(aid, questionId, answerId, drawing, true);
    };
    request.answered = [this, drawing](const std::optional<Json>& reply) {
        answering_ = false;
        // A reply for a question no longer shown marks nothing.
        if (drawing == drawing_) layoutContentView(reply);
    };
    request.success = [this, drawing](const Json& reply) {
        // A reply that arrives after a redraw shows no message and schedules nothing.
        if (drawing != drawing_) return;
        auto message = platform::memberString(reply, "Message");
        if (message && !message->empty()) makeToast(*message);
        // The three-second wait leaves the right and wrong marks visible before the next ad
        // replaces them.
        performAfterDelay(3.0, [this] { makeSrandomAd(); });
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdDetailVC::makeToast(const std::string& text) {
    // Unlike PVAAdContentVC, this screen centres its toast in the middle of the screen.
    platform::Toast::show(view(), text, {detailScreenWidth() / 2, detailScreenHeight() / 2}, 2.0);
}
