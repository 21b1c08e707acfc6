#pragma once

#include <memory>
#include <string>

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

// The tap recogniser the waterfall puts on each of its cells. The waterfall
// knows its own recognisers by this exact class. It remembers the cell it was
// put on, so the touch filter can find that cell before any tap has fired.
class PBCollectionViewTapGestureRecognizer : public platform::TapGestureRecognizer {
public:
    std::shared_ptr<platform::View> cell() const { return cell_.lock(); }
    void setCell(std::weak_ptr<platform::View> cell) { cell_ = std::move(cell); }
    std::string className() const override { return "PBCollectionViewTapGestureRecognizer"; }

private:
    std::weak_ptr<platform::View> cell_;
};
