/*
 * Out-of-line destructor for the empty base of the app's views.
 */
#include "kit/PBBaseView.h"

PBBaseView::~PBBaseView() = default;
