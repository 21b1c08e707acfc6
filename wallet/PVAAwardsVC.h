/*
 * Declares the lottery page: tag constants for views it builds, the public view fields viewDidLoad
 * fills, and one create method per part, each returning a fresh view for viewDidLoad to store and
 * place.
 */
#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/ScrollView.h"

// The lottery tab page: a fixed layout with a prize panel whose buttons do
// nothing. The tab bar creates it but never shows it.
class PVAAwardsVC : public PBBaseVC {
public:
    // Tags of the top strip's two titles and its bar, handed to the strip's builder.
    static constexpr int64_t kFirstTitleTag = 3030;
    static constexpr int64_t kSecondTitleTag = 4040;
    static constexpr int64_t kStripBarTag = 5050;
    static constexpr int64_t kPrizePictureTag = 5015;
    static constexpr int64_t kMarqueeTag = 6016;
    // The first prize button's tag; the other two follow as 7025 and 7026.
    static constexpr int64_t kFirstPrizeButtonTag = 7024;
    static constexpr int64_t kCountdownTag = 3013;
    static constexpr int64_t kWheelTag = 4014;

    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::ScrollView> adView;
    std::shared_ptr<platform::ScrollView> bottomView;
    std::shared_ptr<platform::View> turntableView;
    std::shared_ptr<platform::View> scoreView;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::ScrollView> createAdView();
    std::shared_ptr<platform::ScrollView> createBottomView();
    std::shared_ptr<platform::View> createTurntableView();
    std::shared_ptr<platform::View> createScoreView();
    void clickToolBtn();

    std::string className() const override { return "PVAAwardsVC"; }
};
