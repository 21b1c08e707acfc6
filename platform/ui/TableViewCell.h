#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. Subviews go into contentView. The built-in labels and the
// image view are made on first use and placed by layoutSubviews per style.
class TableViewCell : public View {
public:
    static constexpr double kDefaultHeight = 44;
    // An accessory type's mark takes this much of the row's right, where the
    // content view gives way to it; the disclosure chevron ends this far from the edge.
    static constexpr double kAccessoryWidth = 33;
    static constexpr double kDisclosureRightMargin = 15;

    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;
    static std::shared_ptr<TableViewCell> initWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }

    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    // nullptr in the default style, which has no detail line.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Replaces the accessory type's mark when set.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    // Before the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse() {}
    virtual void awakeFromNib() {}

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown over the background while selected or highlighted, unless the selection style is none.
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    // The table showing the cell, if any (not owned).
    std::shared_ptr<TableView> tableView() const { return tableView_.lock(); }
    void setTableView(const std::shared_ptr<TableView>& table);

    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(Point p) override;
    // A tap on the cell's own area selects its row in its table.
    bool handleTap(Point p) override;
    std::string className() const override { return "TableViewCell"; }
    std::string describeState() const override;

private:
    // Subviews can only be adopted once the cell is owned by a shared_ptr, which a
    // subclass constructor cannot rely on; every entry point makes sure of it.
    void attachSubviews();
    void updateBackgrounds();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    std::weak_ptr<TableView> tableView_;
};

}  // namespace platform
