#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

// Shows one of its children at a time, full size, with a tab bar over the
// bottom edge. Switching tabs runs the appearance callbacks of the two children
// in the platform's order.
class TabBarController : public ViewController {
public:
    static constexpr int64_t kNoSelection = -1;

    TabBarController();

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    // Keeps the selected child when it stays, else the same index when it still
    // exists, else the first.
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    int64_t selectedIndex() const { return selected_; }
    // An index out of range changes nothing.
    virtual void setSelectedIndex(int64_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<TabBar> tabBar() const { return bar_; }

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenSharingAppearance() const override;
    void attachChildViews() override;

private:
    void select(int64_t index, bool animated);
    void showSelectedView();
    void refreshBar();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    int64_t selected_ = kNoSelection;
    std::shared_ptr<TabBar> bar_;
};

}  // namespace platform
