/*
 * Out-of-line virtual destructor for the empty base of model objects.
 */
#include "kit/PBBaseModel.h"

PBBaseModel::~PBBaseModel() = default;
