#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// Pieces the account forms (login, change of password) share.

// Whether a tap that landed on `touched` should end editing: not when it lands
// on an input row (or a web page), so those taps reach the text fields.
bool PVATapEndsEditing(platform::View& touched);
// Adds to `view` a tap recognizer that ends all editing in it, asking `delegate`.
void PVAAddEndEditingTap(platform::View& view, std::weak_ptr<platform::GestureRecognizerDelegate> delegate);
// The orange 64-point navigation view: back image and button, centred white
// title (none: no title label, as on the screens with a control there instead).
std::shared_ptr<platform::View> PVAMakeNavigationView(const std::optional<std::string>& title,
                                                      std::function<void()> back);

// The password form the server knows: 16 characters from index 4 of the MD5.
std::string PVAPasswordDigest(const std::string& password);

// The grouped table below the navigation view that holds a form's input rows.
std::shared_ptr<platform::TableView> PVAMakeFormTable(std::shared_ptr<platform::TableViewDataSource> dataSource,
                                                      std::shared_ptr<platform::TableViewDelegate> delegate);

// A form's red, rounded submit button; `owner` is the target the tap is registered for.
std::shared_ptr<platform::Button> PVAMakeSubmitButton(const platform::Rect& frame, const std::string& title,
                                                      const void* owner, std::function<void()> onTap);

// One input row of a form: a caption `titleWidth` points wide, then its field.
class PVAFormInputCell : public PBBaseCell {
public:
    PVAFormInputCell(const char* identifier, platform::TextAlignment titleAlignment, double titleWidth);

    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::TextField> mTextField;

    void layoutSubviews() override;

private:
    double titleWidth_;
};
