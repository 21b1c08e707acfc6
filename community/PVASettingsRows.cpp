/*
 * Builds the grouped table that sits under a 64-point navigation view and the disclosure rows it
 * shows, reusing a queued cell when the table has one.
 */
#include "community/PVASettingsRows.h"

#include "kit/PBUtils.h"
#include "platform/ui/Label.h"

std::shared_ptr<platform::TableView> PVAMakeSettingsTable(platform::TableViewCellSeparatorStyle separators,
                                                          std::shared_ptr<platform::TableViewDataSource> dataSource,
                                                          std::shared_ptr<platform::TableViewDelegate> delegate) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // The table starts at y 64 and fills the rest of the screen: on a screen 667 high, it is 603
    // high.
    auto table = platform::TableView::create({0, 64, w, h - 64}, platform::TableViewStyle::Grouped);
    table->setSeparatorStyle(separators);
    // A zero footer height leaves no gap after each section.
    table->setSectionFooterHeight(0);
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    return table;
}

std::shared_ptr<platform::TableViewCell> PVASettingsRow(platform::TableView& tableView, const std::string& identifier,
                                                        const std::string& title) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    // Accessory and selection style are set only on a new cell; a reused cell keeps them, and only
    // its title is written on every call.
    if (!cell) {
        cell = platform::TableViewCell::initWithStyle(platform::TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    cell->textLabel()->setText(title);
    return cell;
}
