#pragma once

// The common base of the app's model objects; it adds nothing.
class PBBaseModel {
public:
    PBBaseModel() = default;
    virtual ~PBBaseModel();
};
