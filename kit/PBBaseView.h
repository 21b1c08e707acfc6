#pragma once

#include "platform/ui/View.h"

// The common base of the app's own views; it adds nothing.
class PBBaseView : public platform::View {
public:
    using platform::View::View;
    ~PBBaseView() override;
};
