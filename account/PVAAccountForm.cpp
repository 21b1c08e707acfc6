/*
 * Builds the parts the account forms share: a tap that ends text editing unless it lands on a
 * table row or web view, an orange navigation bar with a back button, the digest sent instead of a
 * password, a grouped table and a red submit button. The bar is 64 points tall and the table
 * starts at y 64, so a screen using both gets the table directly under the bar. Callbacks are
 * captured by the controls they are given to.
 */
#include "account/PVAAccountForm.h"

#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInput.h"

// Returns false in three cases so the tap reaches the row or page beneath: a view with one of the
// listed class names, a table cell itself, or the content view of the cell that is its superview.
// Any other view ends editing.
bool PVATapEndsEditing(platform::View& touched) {
    const std::string name = touched.className();
    if (name == "TableViewCellContentView" || name == "WebBrowserView" || name == "WebView") return false;
    if (dynamic_cast<platform::TableViewCell*>(&touched)) return false;
    // Our cells' content view is a plain view: recognise it by its place in the cell.
    if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(touched.superview()))
        if (cell->contentView().get() == &touched) return false;
    return true;
}

// The view is captured weakly, so the recognizer the view keeps does not keep the view alive in
// turn. The delegate's answers, such as those from PVATapEndsEditing, decide which taps reach the
// action.
void PVAAddEndEditingTap(platform::View& view, std::weak_ptr<platform::GestureRecognizerDelegate> delegate) {
    auto tap = platform::TapGestureRecognizer::create();
    std::weak_ptr<platform::View> weakView = view.shared_from_this();
    tap->addTarget(&view, [weakView](platform::GestureRecognizer&) {
        // Does nothing once the view is gone.
        if (auto v = weakView.lock()) platform::TextInput::endEditing(*v, true);
    });
    tap->setDelegate(std::move(delegate));
    view.addGestureRecognizer(tap);
}

// The 10x18 back image at (10, 33) sits under a clear 60x30 button at (10, 27), so the tap area is
// larger than the image. An empty back callback makes the button do nothing. With no title, the
// bar has no label. Otherwise a 100-point label is centred: on a 375-point screen it starts at x
// 137.5.
std::shared_ptr<platform::View> PVAMakeNavigationView(const std::optional<std::string>& title,
                                                      std::function<void()> back) {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto nav = platform::View::create({0, 0, width, 64});
    nav->setBackgroundColor(platform::Color::rgb(255, 128, 0));
    auto backImage = platform::ImageView::create({10, 33, 10, 18});
    backImage->setImage(platform::Image::named("返回.png"));
    nav->addSubview(backImage);
    auto backButton = platform::Button::create({10, 27, 60, 30});
    backButton->setBackgroundColor(platform::Color::clearColor());
    backButton->addTarget(
        nav.get(),
        [back = std::move(back)](platform::Control&) {
            if (back) back();
        },
        platform::ControlEventTouchUpInside);
    nav->addSubview(backButton);
    if (!title) return nav;
    auto titleLabel = platform::Label::create({(width - 100) / 2, 32, 100, 20});
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setFont(platform::Font::systemFontOfSize(17));
    titleLabel->setTextColor(platform::Color::whiteColor());
    titleLabel->setText(*title);
    nav->addSubview(titleLabel);
    return nav;
}

// substr(4, 16) keeps characters 4 through 19 of the MD5 result. Equal passwords give equal
// digests, which the edit screen uses to compare entries.
std::string PVAPasswordDigest(const std::string& password) { return MD5(password).substr(4, 16); }

std::shared_ptr<platform::TableView> PVAMakeFormTable(std::shared_ptr<platform::TableViewDataSource> dataSource,
                                                      std::shared_ptr<platform::TableViewDelegate> delegate) {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    const double height = static_cast<double>(PBUtils::fetchScreenHeight());
    // Fills the screen below the bar: on a 667-point screen the table is 603 points tall.
    auto table = platform::TableView::create({0, 64, width, height - 64}, platform::TableViewStyle::Grouped);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::SingleLine);
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    return table;
}

// owner is used only as the target given to addTarget. onTap is called without a check, so it must
// not be empty.
std::shared_ptr<platform::Button> PVAMakeSubmitButton(const platform::Rect& frame, const std::string& title,
                                                      const void* owner, std::function<void()> onTap) {
    auto button = platform::Button::create(frame);
    button->setBackgroundColor(platform::Color::rgb(196, 0, 0));
    button->setCornerRadius(6);
    button->setClipsToBounds(true);
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
    button->addTarget(
        owner, [onTap = std::move(onTap)](platform::Control&) { onTap(); }, platform::ControlEventTouchUpInside);
    return button;
}

PVAFormInputCell::PVAFormInputCell(const char* identifier, platform::TextAlignment titleAlignment, double titleWidth)
    : PBBaseCell(platform::TableViewCellStyle::Default, identifier),
      mTitleLabel(platform::Label::create()),
      mTextField(platform::TextField::create()),
      titleWidth_(titleWidth) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setFrame({0, 0, static_cast<double>(PBUtils::fetchScreenWidth()), 44});
    mTitleLabel->setBackgroundColor(platform::Color::clearColor());
    mTitleLabel->setTextAlignment(titleAlignment);
    mTitleLabel->setFont(platform::Font::systemFontOfSize(14));
    mTitleLabel->setTextColor(platform::Color::blackColor());
    mTextField->setBackgroundColor(platform::Color::clearColor());
    mTextField->setFont(platform::Font::systemFontOfSize(14));
    contentView()->addSubview(mTitleLabel);
    contentView()->addSubview(mTextField);
    // Gives the label and field their frames at once instead of waiting for the first layout pass.
    PVAFormInputCell::layoutSubviews();
}

// Uses the screen width, not the cell's bounds. For example, with a 375-point screen and
// titleWidth 80, the title spans x 10 to 90, and the field starts at 90 and is 375 - 20 - 90 = 265
// wide.
void PVAFormInputCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    const double fieldX = 10 + titleWidth_;
    mTitleLabel->setFrame({10, 12, titleWidth_, 20});
    mTextField->setFrame({fieldX, 12, width - 20 - fieldX, 20});
}
