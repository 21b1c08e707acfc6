#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class PickerView;

// Where a picker's rows come from.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    // The picker shows one component; more are not drawn.
    virtual int64_t numberOfComponentsInPickerView(PickerView& pickerView) {
        (void)pickerView;
        return 1;
    }
    virtual int64_t numberOfRowsInComponent(PickerView& pickerView, int64_t component) = 0;
};

// How a picker's rows look, and what a turn of the wheel tells. Every method
// is optional; none answered means the picker's own choice.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // None: the picker's width.
    virtual std::optional<double> widthForComponent(PickerView& pickerView, int64_t component) {
        (void)pickerView;
        (void)component;
        return std::nullopt;
    }
    // None: kDefaultRowHeight.
    virtual std::optional<double> rowHeightForComponent(PickerView& pickerView, int64_t component) {
        (void)pickerView;
        (void)component;
        return std::nullopt;
    }
    // The view of one row, laid in a box of the component's width and the row
    // height. The picker asks for every row at each load and offers no view
    // for reuse (`reusingView` is null). None: an empty row.
    virtual std::shared_ptr<View> viewForRow(PickerView& pickerView, int64_t row, int64_t component,
                                             std::shared_ptr<View> reusingView) {
        (void)pickerView;
        (void)row;
        (void)component;
        (void)reusingView;
        return nullptr;
    }
    // A finger turned the wheel to another row; not for selectRow().
    virtual void didSelectRow(PickerView& pickerView, int64_t row, int64_t component) {
        (void)pickerView;
        (void)row;
        (void)component;
    }
};

// A spinning wheel of rows with one component. The selected row stands in the
// middle band, the others above and below it, cut off at the picker's edges.
// The rows are loaded on first use (layout, a question about the rows) and by
// reloadAllComponents(); a new picker starts on row 0. The data source and the
// delegate are not owned (weak references).
class PickerView : public View {
public:
    static constexpr double kDefaultRowHeight = 32;

    explicit PickerView(Rect frame = {});
    static std::shared_ptr<PickerView> create(Rect frame = {}) { return std::make_shared<PickerView>(frame); }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

    // Asks the data source and the delegate again for everything. The
    // selection stays, moved onto the last row when the rows became fewer.
    void reloadAllComponents();

    int64_t numberOfRows();
    double rowHeight();
    // The selected row; -1 when there are no rows.
    int64_t selectedRow();
    // Turns the wheel to `row` (kept within the rows) without telling the delegate.
    void selectRow(int64_t row, bool animated);
    // A finger turning the wheel to `row` and letting go: the delegate hears
    // didSelectRow when the wheel comes to rest on another row than before.
    // False when there is no such row.
    bool turnToRow(int64_t row);

    // The view the delegate gave for the row (null for none, or no such row).
    std::shared_ptr<View> viewForRow(int64_t row);
    // The text a person reads on the row: the first text of its view, depth first.
    std::optional<std::string> textOfRow(int64_t row);

    // The middle band where the selected row stands, in the picker's bounds.
    Rect selectionBand() const;

    void layoutSubviews() override;
    std::string className() const override { return "PickerView"; }
    // The selected row and its text, for the screen print.
    std::string describeState() const override;

private:
    void ensureLoaded();
    void placeRows();

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool loaded_ = false;
    uint64_t generation_ = 0;
    double rowHeight_ = kDefaultRowHeight;
    double componentWidth_ = 0;
    int64_t selected_ = 0;
    // One box per row, holding the delegate's view.
    std::vector<std::shared_ptr<View>> boxes_;
    std::vector<std::shared_ptr<View>> rowViews_;
};

}  // namespace platform
