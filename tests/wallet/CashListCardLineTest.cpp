/*
 * Lays out one withdrawal-record cell at a 375-point profile, fills its card label from
 * PVACashListVC::cardText, then reads what the label really draws. Each case checks the label
 * frame and that text() keeps the full string. The drawn single line is either the whole text,
 * when short, or the caption, an ellipsis and the expected last four digits, fitting in 150
 * points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/TestContext.h"
#include "wallet/PVACashListCell.h"
#include "wallet/PVACashListVC.h"

// The withdrawal record's card line is narrower than "银行卡号：" and a masked
// number: it gives way in the middle, so the last digits, which tell the cards
// apart, stay in view.
namespace cash_list_card_line {

class CashListCardLineTest : public ::testing::Test {
protected:
    // The fixed profile makes the expected frame, derived from a 375-point width, hold on any
    // host.
    void SetUp() override { platform::Screen::setProfile({375, 667, 2}); }
    void TearDown() override { platform::Screen::reset(); }

    platform::testing::TestContext context;
};

TEST_F(CashListCardLineTest, TheCardLineKeepsItsCaptionAndItsLastDigits) {
    struct Case {
        const char* number;
        const char* tail;
        bool fits;
    };
    for (const Case& c : std::vector<Case>{{"6214837555012347", "2347", false},
                                           {"6222024000123456788", "6788", false},
                                           {"6228480402564890128", "0128", false},
                                           {"2347", "2347", true}}) {
        SCOPED_TRACE(c.number);
        auto cell = std::make_shared<PVACashListCell>();
        cell->setFrame({0, 0, 375, PVACashListCell::kHeight});
        std::string text = PVACashListVC::cardText(platform::Json{{"CardNumber", c.number}});
        cell->mCardLabel->setText(text);
        cell->layoutIfNeeded();
        // x is 375 − 160 = 215, so the 150-wide label ends 10 points before the cell's right edge.
        EXPECT_EQ(cell->mCardLabel->frame(), (platform::Rect{375 - 160, 35, 150, 20}));
        EXPECT_EQ(cell->mCardLabel->text(), text) << "the label keeps the whole text";
        auto lines = cell->mCardLabel->displayedLines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string& shown = lines[0];
        if (c.fits) {
            EXPECT_EQ(shown, text);
            continue;
        }
        EXPECT_EQ(shown.rfind("银行卡号：", 0), 0u) << shown;
        EXPECT_NE(shown.find("…"), std::string::npos) << shown;
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown.substr(shown.size() - 4), c.tail) << shown;
        // Measured with the label's own font, so the kept tail must not push the drawn line past
        // the frame.
        EXPECT_LE(cell->mCardLabel->font().widthOf(shown), 150) << shown;
    }
}

}  // namespace cash_list_card_line
