/*
 * Shows a content controller over a left menu controller and opens the menu by sliding and
 * shrinking the content aside. The menu's view lies under a container holding the content's view
 * and a close button, so opening reveals the menu and a tap on the moved content closes it.
 * Opening, closing, dragging and appearance all read and set the shared menuVisible flag, and
 * delegate calls come before and after each change. The child views exist only after loadView and
 * attachChildViews have run.
 */
#include "platform/ui/SideMenuController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/graphics/Screen.h"

namespace platform {

namespace {

// The content's size while the menu shows, as a part of its full size.
constexpr double kContentScale = 0.7;

}  // namespace

struct SideMenuController::Impl {
    std::shared_ptr<ViewController> content;
    std::shared_ptr<ViewController> leftMenu;
    std::shared_ptr<ViewController> rightMenu;
    std::weak_ptr<SideMenuDelegate> delegate;
    bool menuVisible = false;
    bool panEnabled = true;
    // The open content's center lies this far past the screen's right edge.
    double portraitOffset = 30;
    // Holds the content's view and moves with it; the close button lies over
    // the content while the menu shows, so a tap on the moved content closes it.
    std::shared_ptr<View> contentContainer;
    std::shared_ptr<Button> closeButton;
    std::shared_ptr<PanGestureRecognizer> pan;
    bool tracking = false;
    double dragStartX = 0;
};

SideMenuController::SideMenuController() : impl_(std::make_shared<Impl>()) {}

SideMenuController::~SideMenuController() = default;

std::shared_ptr<SideMenuController> SideMenuController::initWithContentViewController(
    std::shared_ptr<ViewController> content, std::shared_ptr<ViewController> leftMenu,
    std::shared_ptr<ViewController> rightMenu) {
    auto menu = std::make_shared<SideMenuController>();
    // Every child that is given becomes a child controller, in this order; null ones are skipped.
    for (auto& child : {content, leftMenu, rightMenu})
        if (child) menu->addChildViewController(child);
    menu->impl_->content = std::move(content);
    menu->impl_->leftMenu = std::move(leftMenu);
    menu->impl_->rightMenu = std::move(rightMenu);
    return menu;
}

std::shared_ptr<ViewController> SideMenuController::contentViewController() const { return impl_->content; }

std::shared_ptr<ViewController> SideMenuController::leftMenuViewController() const { return impl_->leftMenu; }

void SideMenuController::setContentViewController(std::shared_ptr<ViewController> content, bool animated) {
    auto from = impl_->content;
    if (!content || content == from) return;
    auto keep = weak_from_this().lock();
    // The new content joins as a child before the transition; the old one leaves only after it.
    addChildViewController(content);
    impl_->content = content;
    transitionBetween(from, content, animated, [&] {
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        if (!isViewLoaded() || !impl_->contentContainer) return;
        auto shown = content->view();
        shown->setFrame(impl_->contentContainer->bounds());
        // Inserted below the close button so that the button stays on top of the new content.
        impl_->contentContainer->insertSubviewBelow(shown, impl_->closeButton.get());
    });
    if (from) {
        from->willMoveToParentViewController(nullptr);
        from->removeFromParentViewController();
    }
    content->didMoveToParentViewController(this);
}

// On a 375-wide screen this is 187.5, and openCenterX is 375 + 30 = 405.
double SideMenuController::closedCenterX() const { return Screen::main().width / 2; }

double SideMenuController::openCenterX() const { return Screen::main().width + impl_->portraitOffset; }

void SideMenuController::moveContent(double centerX) {
    auto& container = impl_->contentContainer;
    if (!container) return;
    // The content shrinks as it moves aside, so the menu's right side shows
    // beside it: full size when closed, kContentScale when open.
    double closed = closedCenterX(), open = openCenterX();
    // Halfway, at 296.25, progress is 0.5 and the scale 1 - 0.3 × 0.5 = 0.85. The equality check
    // avoids dividing by zero.
    double progress = open == closed ? 1 : std::clamp((centerX - closed) / (open - closed), 0.0, 1.0);
    container->setTransformScale(1 - (1 - kContentScale) * progress);
    container->setCenter({centerX, container->centerY()});
}

void SideMenuController::presentLeftMenuViewController() {
    auto left = impl_->leftMenu;
    if (!left || impl_->menuVisible) return;
    auto keep = weak_from_this().lock();
    // Loads the view so that the container and close button exist before they are used below.
    view();
    impl_->menuVisible = true;
    if (auto d = delegate()) d->sideMenuWillShowMenu(*this, *left);
    bool live = isAppearingOrAppeared();
    // The menu gets appearance calls only while this controller is itself on screen.
    if (live) left->beginAppearanceTransition(true, true);
    left->view()->setHidden(false);
    moveContent(openCenterX());
    impl_->closeButton->setHidden(false);
    if (live) left->endAppearanceTransition();
    if (auto d = delegate()) d->sideMenuDidShowMenu(*this, *left);
}

void SideMenuController::hideMenuViewController() {
    auto left = impl_->leftMenu;
    auto keep = weak_from_this().lock();
    if (!left || !impl_->menuVisible) {
        // A drag that peeked at the menu without opening it goes back quietly.
        if (isViewLoaded()) {
            moveContent(closedCenterX());
            if (left && left->isViewLoaded()) left->view()->setHidden(true);
        }
        return;
    }
    impl_->menuVisible = false;
    if (auto d = delegate()) d->sideMenuWillHideMenu(*this, *left);
    // Unlike presenting, this reads the menu's own appearance state.
    bool live = left->isAppearingOrAppeared();
    if (live) left->beginAppearanceTransition(false, true);
    moveContent(closedCenterX());
    impl_->closeButton->setHidden(true);
    left->view()->setHidden(true);
    if (live) left->endAppearanceTransition();
    if (auto d = delegate()) d->sideMenuDidHideMenu(*this, *left);
}

bool SideMenuController::isMenuVisible() const { return impl_->menuVisible; }

bool SideMenuController::panGestureEnabled() const { return impl_->panEnabled; }

void SideMenuController::setPanGestureEnabled(bool enabled) { impl_->panEnabled = enabled; }

double SideMenuController::contentViewInPortraitOffsetCenterX() const { return impl_->portraitOffset; }

void SideMenuController::setContentViewInPortraitOffsetCenterX(double offset) {
    impl_->portraitOffset = offset;
    // An open menu moves at once to the new position; a closed one uses it next time.
    if (impl_->menuVisible) moveContent(openCenterX());
}

std::shared_ptr<SideMenuDelegate> SideMenuController::delegate() const { return impl_->delegate.lock(); }

void SideMenuController::setDelegate(std::weak_ptr<SideMenuDelegate> delegate) { impl_->delegate = std::move(delegate); }

std::shared_ptr<SideMenuController> SideMenuController::containing(const ViewController& controller) {
    // Starts from the controller itself, so a side menu passed in returns itself; the cast drops
    // the const that weak_from_this gives here.
    auto self = std::const_pointer_cast<ViewController>(controller.weak_from_this().lock());
    for (auto c = self; c; c = c->parentViewController())
        if (auto menu = std::dynamic_pointer_cast<SideMenuController>(c)) return menu;
    return nullptr;
}

void SideMenuController::loadView() { setView(View::create(Screen::main().bounds())); }

void SideMenuController::attachChildViews() {
    auto host = view();
    auto bounds = host->bounds();
    if (auto left = impl_->leftMenu) {
        auto menuView = left->view();
        // Added first, the menu view lies beneath the content container.
        menuView->setFrame(bounds);
        menuView->setHidden(!impl_->menuVisible);
        host->addSubview(menuView);
    }
    impl_->contentContainer = View::create(bounds);
    host->addSubview(impl_->contentContainer);
    if (auto content = impl_->content) {
        auto shown = content->view();
        shown->setFrame(impl_->contentContainer->bounds());
        impl_->contentContainer->addSubview(shown);
    }
    impl_->closeButton = Button::create(impl_->contentContainer->bounds());
    impl_->closeButton->setHidden(!impl_->menuVisible);
    // A weak reference keeps the button's target from holding this controller alive.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    impl_->closeButton->addTarget(
        this,
        [weakSelf](Control&) {
            if (auto self = std::dynamic_pointer_cast<SideMenuController>(weakSelf.lock()))
                self->hideMenuViewController();
        },
        ControlEventTouchUpInside);
    impl_->contentContainer->addSubview(impl_->closeButton);
    if (impl_->menuVisible) moveContent(openCenterX());

    impl_->pan = PanGestureRecognizer::create(this, [weakSelf](GestureRecognizer& g) {
        auto self = std::dynamic_pointer_cast<SideMenuController>(weakSelf.lock());
        if (auto pan = dynamic_cast<PanGestureRecognizer*>(&g); self && pan) self->handlePan(*pan);
    });
    host->addGestureRecognizer(impl_->pan);
}

void SideMenuController::handlePan(PanGestureRecognizer& pan) {
    auto keep = weak_from_this().lock();
    // The delegate hears of the drag first and may switch panning on or off for it.
    if (auto d = delegate()) d->sideMenuDidRecognizePanGesture(*this, pan);
    // tracking lets a drag that already began finish even if panning is turned off meanwhile.
    if (!impl_->panEnabled && !impl_->tracking) return;
    auto left = impl_->leftMenu;
    auto& container = impl_->contentContainer;
    if (!left || !container) return;

    switch (pan.state()) {
        case GestureState::Began:
            impl_->tracking = true;
            impl_->dragStartX = container->centerX();
            // The menu shows during the drag even before the menu counts as visible.
            left->view()->setHidden(false);
            break;
        case GestureState::Changed:
            moveContent(std::clamp(impl_->dragStartX + pan.translationInView().x, closedCenterX(), openCenterX()));
            break;
        case GestureState::Ended:
        case GestureState::Cancelled: {
            impl_->tracking = false;
            double vx = pan.velocityInView().x;
            // With no velocity the midpoint decides: on a 375-wide screen, a center past 296.25
            // opens.
            bool open = vx > 0 || (vx == 0 && container->centerX() > (closedCenterX() + openCenterX()) / 2);
            if (open && impl_->menuVisible)
                moveContent(openCenterX());
            else if (open)
                presentLeftMenuViewController();
            else
                hideMenuViewController();
            break;
        }
        default:
            break;
    }
}

// The menu shares appearance calls only while it shows; the content always does.
std::vector<std::shared_ptr<ViewController>> SideMenuController::childrenSharingAppearance() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    if (impl_->content) shown.push_back(impl_->content);
    if (impl_->leftMenu && impl_->menuVisible) shown.push_back(impl_->leftMenu);
    return shown;
}

}  // namespace platform
