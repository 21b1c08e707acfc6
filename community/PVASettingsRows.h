#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"

// Pieces the settings and about screens share.

inline const platform::Color kPVASettingsGrey = platform::Color::rgb(249, 249, 249);
inline constexpr double kPVASettingsRowHeight = 44;

// The grouped table below the navigation view, without section footers.
std::shared_ptr<platform::TableView> PVAMakeSettingsTable(platform::TableViewCellSeparatorStyle separators,
                                                          std::shared_ptr<platform::TableViewDataSource> dataSource,
                                                          std::shared_ptr<platform::TableViewDelegate> delegate);

// A plain row with a disclosure indicator showing `title`, reused under `identifier`.
std::shared_ptr<platform::TableViewCell> PVASettingsRow(platform::TableView& tableView, const std::string& identifier,
                                                        const std::string& title);
