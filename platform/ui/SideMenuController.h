#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

class PanGestureRecognizer;
class SideMenuController;

// What the side menu tells its owner. The pan callback runs when a drag
// begins on the content, before the menu checks whether panning is enabled,
// so the owner can switch it on or off for this drag.
class SideMenuDelegate {
public:
    virtual ~SideMenuDelegate() = default;
    virtual void sideMenuDidRecognizePanGesture(SideMenuController& sideMenu, PanGestureRecognizer& recognizer) {
        (void)sideMenu;
        (void)recognizer;
    }
    virtual void sideMenuWillShowMenu(SideMenuController& sideMenu, ViewController& menu) {
        (void)sideMenu;
        (void)menu;
    }
    virtual void sideMenuDidShowMenu(SideMenuController& sideMenu, ViewController& menu) {
        (void)sideMenu;
        (void)menu;
    }
    virtual void sideMenuWillHideMenu(SideMenuController& sideMenu, ViewController& menu) {
        (void)sideMenu;
        (void)menu;
    }
    virtual void sideMenuDidHideMenu(SideMenuController& sideMenu, ViewController& menu) {
        (void)sideMenu;
        (void)menu;
    }
};

// A container with a content screen and a left menu under it. Presenting the
// menu slides the content to the right (its centre moves by half the screen
// width plus the portrait offset) and scales it to 0.7 around its centre, so
// the menu shows beside it; hiding slides it back to full size. A drag moves
// and scales it in step.
// A rightward drag on the content opens the menu while panning is enabled,
// a leftward one (or a tap on the moved content) closes it.
class SideMenuController : public ViewController {
public:
    static std::shared_ptr<SideMenuController> initWithContentViewController(
        std::shared_ptr<ViewController> content, std::shared_ptr<ViewController> leftMenu,
        std::shared_ptr<ViewController> rightMenu = nullptr);

    std::shared_ptr<ViewController> contentViewController() const;
    // Replaces the content; the old one gets its disappear callbacks.
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated);
    std::shared_ptr<ViewController> leftMenuViewController() const;

    void presentLeftMenuViewController();
    void hideMenuViewController();
    // Whether the left menu is shown now.
    bool isMenuVisible() const;

    bool panGestureEnabled() const;
    void setPanGestureEnabled(bool enabled);
    // How far right of the screen's middle the content's centre stands while
    // the menu shows, in portrait.
    double contentViewInPortraitOffsetCenterX() const;
    void setContentViewInPortraitOffsetCenterX(double offset);

    std::shared_ptr<SideMenuDelegate> delegate() const;
    void setDelegate(std::weak_ptr<SideMenuDelegate> delegate);

    // The container that holds `controller`, found by walking its parents; null when none does.
    static std::shared_ptr<SideMenuController> containing(const ViewController& controller);

    std::string className() const override { return "SideMenuController"; }

    SideMenuController();
    ~SideMenuController() override;
    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenSharingAppearance() const override;
    void attachChildViews() override;

private:
    struct Impl;
    void handlePan(PanGestureRecognizer& pan);
    void moveContent(double centerX);
    double closedCenterX() const;
    double openCenterX() const;

    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
