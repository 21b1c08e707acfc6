#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/records/PBBaseInfo.h"

// The stored version mark: the row of tbl_versioninfo with id kMarkId.
class VersionInfo : public PBBaseInfo {
public:
    static constexpr int32_t kMarkId = 9527;

    int32_t mVerId = 0;
    std::optional<std::string> mVersion;

    // Loads the mark; without a row the fields have no value.
    VersionInfo();

    bool saveItem() override;
    bool isHasItem() override;
};
