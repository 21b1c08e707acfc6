/*
 * Lays out a scrolling list of sections and rows from a data source and delegate, and creates
 * cells only for rows in view. loadGeometry asks for counts and heights and stores, per section,
 * header and footer heights and running row tops. placeTableViews then stacks the sections under
 * the table header to set each top and the content size. layoutPass finds the visible rows by
 * binary search, recycles cells that left, asks for cells that arrived, then places headers and
 * footers. A generation counter and the layingOut_/layoutAgain_ flags let callbacks reload or
 * scroll mid-pass: the pass stops and starts over.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

constexpr double kPlainHeaderHeight = 22;
constexpr double kGroupedHeaderHeight = 28;
constexpr double kGroupedFooterHeight = 10;
constexpr double kTitleInset = 15;
// Caps the restarts in layoutVisible, so a data source that reloads from every callback cannot
// loop forever; after the last pass the layout is left as it stands.
constexpr int kMaxLayoutPasses = 4;
// The light grey a grouped table's sections stand on, as the phone's.
const Color kGroupedBackground = Color::rgb(239, 239, 244);

// Heights from outside: nothing negative or undefined reaches the layout.
double sane(double h) { return std::isfinite(h) && h > 0 ? h : 0; }

}  // namespace

// Plain tables default to 22-point headers and no footer, grouped ones to 28 and 10; loadGeometry
// falls back to these when the delegate gives no height.
TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedHeaderHeight),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 0 : kGroupedFooterHeight) {
    // A list can be pulled past its ends even when its rows fit on screen.
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) setBackgroundColor(kGroupedBackground);
}

TableView::~TableView() = default;

std::shared_ptr<TableView> TableView::initWithFrame(Rect frame, TableViewStyle style) {
    return std::make_shared<TableView>(frame, style);
}

// Changing the source marks the table unloaded, so the next layout, hit test or query reloads
// everything.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate;
    // The table delegate also serves as the scroll delegate; if it has already expired, the scroll
    // delegate is cleared.
    if (auto d = delegate.lock()) scrollDelegate = std::shared_ptr<ScrollViewDelegate>(d);
    ScrollView::setDelegate(scrollDelegate);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts the background behind every cell and header; cellInsertionIndex counts on
        // it staying there.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // Before the first load only the subview changes, and the load places it.
    if (loaded_) {
        placeTableViews();
        layoutVisible();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        placeTableViews();
        layoutVisible();
    }
}

void TableView::ensureLoaded() {
    if (!loaded_) reloadData();
}

void TableView::reloadData() {
    // Holds the table alive while data-source callbacks run, in case one drops the last outside
    // reference.
    auto keep = weak_from_this().lock();
    loaded_ = true;
    // Bumping the generation makes any layout pass or geometry load already on the stack stop at
    // its next check.
    ++generation_;
    hideDeleteConfirmation();
    applySelection(std::nullopt, false);
    // Every visible cell goes back to the reuse pool for its identifier before the map is cleared.
    for (auto& [path, cell] : std::map(visibleCells_)) recycle(cell);
    visibleCells_.clear();
    for (auto& [s, v] : visibleHeaders_) v->removeFromSuperview();
    for (auto& [s, v] : visibleFooters_) v->removeFromSuperview();
    visibleHeaders_.clear();
    visibleFooters_.clear();
    loadGeometry();
    placeTableViews();
    // When called from inside a layout pass, the running pass is told to start over instead of a
    // second one nesting.
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    // A shorter content pulls the offset back, unless a finger holds it.
    double maxY = maximumContentOffset().y;
    if (!isDragging() && contentOffset().y > maxY) {
        setContentOffset({contentOffset().x, maxY});  // lays out through the offset change
        return;
    }
    layoutVisible();
}

// Fills sections_ from `from` onward and keeps earlier entries, which lets insertSections add
// sections at the end without asking again about the rest.
void TableView::loadGeometry(int64_t from) {
    auto ds = dataSource_.lock();
    auto dg = delegate_.lock();
    if (!ds) {
        sections_.clear();
        return;
    }
    const uint64_t generation = generation_;
    // A negative count is treated as 0.
    int64_t count = std::max<int64_t>(0, ds->numberOfSectionsInTableView(*this));
    if (generation != generation_) return;
    // The sections' storage is kept from the last load, so a reload of a long
    // list allocates only for what it added. A data source that reloads from
    // inside an answer has had the last word.
    sections_.resize(static_cast<size_t>(count));
    for (int64_t s = std::max<int64_t>(0, from); s < count; ++s) {
        const auto index = static_cast<size_t>(s);
        std::optional<double> header = dg ? dg->heightForHeaderInSection(*this, s) : std::nullopt;
        if (!header) {
            auto title = ds->titleForHeaderInSection(*this, s);
            // The header height is the delegate's answer if it gives one. Otherwise it is the
            // default height in grouped style, or when the data source gives a non-empty title,
            // and 0 in all other cases. Example: plain style, no delegate, title "A" gives 22; no
            // title gives 0.
            header = (style_ == TableViewStyle::Grouped || (title && !title->empty())) ? sectionHeaderHeight_ : 0;
        }
        std::optional<double> footer = dg ? dg->heightForFooterInSection(*this, s) : std::nullopt;
        int64_t rows = std::max<int64_t>(0, ds->numberOfRowsInSection(*this, s));
        if (generation != generation_) return;
        sections_[index].headerHeight = sane(*header);
        sections_[index].footerHeight =
            sane(footer.value_or(style_ == TableViewStyle::Grouped ? sectionFooterHeight_ : 0));
        // rowTops holds rows+1 running totals: rowTops[r] is row r's top within the section's
        // rows, and the last entry is their total height. Example: heights 44, 0 and 60 give {0,
        // 44, 44, 104}.
        sections_[index].rowTops.resize(static_cast<size_t>(rows) + 1);
        sections_[index].rowTops[0] = 0;
        // Rows without a delegate height use rowHeight_, with negative or non-finite values turned
        // to 0.
        double fallback = sane(rowHeight_);
        for (int64_t r = 0; r < rows; ++r) {
            std::optional<double> h = dg ? dg->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            if (generation != generation_) return;
            auto& tops = sections_[index].rowTops;
            tops[static_cast<size_t>(r) + 1] = tops[static_cast<size_t>(r)] + (h ? sane(*h) : fallback);
        }
    }
}

// Section tops, the table header and footer, and the content size.
void TableView::placeTableViews() {
    double y = 0;
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, width(), tableHeaderView_->height()});
        y = tableHeaderView_->height();
    }
    // Sections stack with no gaps, each starting at the previous one's bottom, so changing one
    // height moves every section below it.
    for (auto& sec : sections_) {
        sec.top = y;
        y = sec.bottom();
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, y, width(), tableFooterView_->height()});
        y += tableFooterView_->height();
    }
    // The content height is the table header plus all sections plus the table footer.
    setContentSize({width(), y});
}

void TableView::setFrame(Rect frame) {
    Size before = size();
    ScrollView::setFrame(frame);
    // Only a size change redoes the layout; a pure move leaves rows where they are, and an
    // unloaded table waits for its first load.
    if (frame.size == before || !loaded_) return;
    placeTableViews();
    layoutVisible();
}

void TableView::layoutSubviews() {
    if (!loaded_)
        reloadData();
    else
        layoutVisible();
}

// Loads first, so taps find cells even before the first layout.
std::shared_ptr<View> TableView::hitTest(Point p) {
    ensureLoaded();
    return ScrollView::hitTest(p);
}

void TableView::contentOffsetDidChange() {
    if (loaded_) layoutVisible();
}

void TableView::layoutVisible() {
    // Re-entry, such as a scroll set from a callback, only flags another pass for the outer loop.
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    auto keep = weak_from_this().lock();
    layingOut_ = true;
    // A data source may reload or scroll from inside its callbacks; the pass then starts over.
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        layoutAgain_ = false;
        layoutPass();
        if (!layoutAgain_) break;
    }
    layingOut_ = false;
}

void TableView::layoutPass() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    // The visible area's top and bottom edges in content coordinates.
    double top = contentOffset().y, bottom = top + height();

    // The rows that intersect the visible area.
    std::vector<IndexPath> wanted;
    // sections_ is ordered by top, so partition_point finds the first section whose bottom lies
    // below the visible top. Example: sections spanning 0-100 and 100-300 with top 150 give the
    // second.
    auto firstSection =
        std::partition_point(sections_.begin(), sections_.end(), [top](const Section& s) { return s.bottom() <= top; });
    for (auto it = firstSection; it != sections_.end() && it->top < bottom; ++it) {
        int64_t s = it - sections_.begin();
        double base = it->top + it->headerHeight;
        auto rowsBegin = it->rowTops.begin() + 1;
        // First row whose bottom lies below the top edge.
        auto first = std::upper_bound(rowsBegin, it->rowTops.end(), top - base);
        // Rows keep coming while a row's top lies above the visible bottom.
        for (auto r = first; r != it->rowTops.end() && *(r - 1) + base < bottom; ++r) {
            if (*r == *(r - 1)) continue;  // no height, nothing to show
            wanted.push_back({s, r - rowsBegin});
        }
    }

    // The loop iterates a copy, because entries are erased from visibleCells_ inside it.
    for (auto& [path, cell] : std::map(visibleCells_)) {
        if (std::binary_search(wanted.begin(), wanted.end(), path)) continue;
        visibleCells_.erase(path);
        recycle(cell);
    }

    auto ds = dataSource_.lock();
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    uint64_t generation = generation_;
    for (const auto& path : wanted) {
        auto found = visibleCells_.find(path);
        std::shared_ptr<TableViewCell> cell = found == visibleCells_.end() ? nullptr : found->second;
        // Only rows new to the screen are asked for a cell, given the selection and announced to
        // willDisplayCell; cells already shown just get their frame.
        bool fresh = !cell;
        if (fresh) {
            if (ds) cell = ds->cellForRowAtIndexPath(*this, path);
            // If the request reloaded or scrolled, the returned cell fits stale geometry. It goes
            // back to the pool, and the pass ends for layoutVisible's loop to redo.
            if (generation != generation_ || layoutAgain_) {
                if (cell) recycle(cell);
                return;
            }
            // A data source that gives no cell gets an empty row rather than a crash.
            if (!cell) cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "");
            cell->setTableView(self);
            visibleCells_[path] = cell;
            // Inserting at this index keeps cells behind the headers, footers and table header and
            // footer, which are added with addSubview.
            insertSubview(cell, cellInsertionIndex());
        }
        cell->setFrame(rowRect(path));
        if (fresh) {
            // The cell's selected state is set from selected_, the table's own record.
            bool selected = selected_ == path;
            if (cell->isSelected() != selected) cell->setSelected(selected, false);
            cell->setNeedsLayout();
            // The cell is laid out at its final frame before willDisplayCell, so the delegate sees
            // it ready.
            cell->layoutIfNeeded();
            if (auto dg = delegate_.lock()) dg->willDisplayCell(*this, *cell, path);
            if (generation != generation_ || layoutAgain_) return;
        }
    }

    // Headers are placed after the cells and footers after the headers; each step is skipped if a
    // callback started a new pass.
    layoutSupplementary(visibleHeaders_, true, top, bottom);
    if (generation != generation_ || layoutAgain_) return;
    layoutSupplementary(visibleFooters_, false, top, bottom);
}

// Section headers (or footers) whose area meets the visible one, asked for when they come into view.
void TableView::layoutSupplementary(std::map<int64_t, std::shared_ptr<View>>& shown, bool header, double top,
                                    double bottom) {
    auto dg = delegate_.lock();
    auto ds = dataSource_.lock();
    uint64_t generation = generation_;
    // A section's header and footer lie within the section, so only the
    // sections that meet the visible area are looked at: a long list costs
    // no more than a short one.
    const auto first =
        std::partition_point(sections_.begin(), sections_.end(), [top](const Section& s) { return s.bottom() <= top; });
    const int64_t begin = first - sections_.begin();
    // end stops at the first section whose top is at or below the visible bottom.
    int64_t end = begin;
    while (end < static_cast<int64_t>(sections_.size()) && sections_[static_cast<size_t>(end)].top < bottom) ++end;
    // Views of sections outside [begin, end) are removed; those inside the range are checked one
    // by one below.
    for (auto it = shown.begin(); it != shown.end();) {
        if (it->first >= begin && it->first < end) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        it = shown.erase(it);
    }
    for (int64_t s = begin; s < end; ++s) {
        Rect r = supplementaryRect(s, header);
        // A zero-height header or footer never gets a view, and neither does one lying off screen
        // within a visible section.
        bool inView = !r.isEmpty() && r.maxY() > top && r.minY() < bottom;
        auto it = shown.find(s);
        if (!inView) {
            if (it != shown.end()) {
                it->second->removeFromSuperview();
                shown.erase(it);
            }
            continue;
        }
        std::shared_ptr<View> view = it == shown.end() ? nullptr : it->second;
        if (!view) {
            view =
                dg ? (header ? dg->viewForHeaderInSection(*this, s) : dg->viewForFooterInSection(*this, s)) : nullptr;
            if (generation != generation_ || layoutAgain_) return;
            // Without a delegate view, a non-empty data-source title yields a plain view holding
            // an inset label; footers have no such fallback.
            if (!view && header && ds) {
                auto title = ds->titleForHeaderInSection(*this, s);
                if (title && !title->empty()) {
                    view = View::create();
                    auto label = Label::create(Rect{kTitleInset, 0, width() - 2 * kTitleInset, r.height()});
                    label->setText(*title);
                    view->addSubview(label);
                }
            }
            // With neither view nor title, nothing is stored, so the section is asked again on the
            // next pass.
            if (!view) continue;
            shown[s] = view;
            addSubview(view);
        }
        // The frame is reset on every pass, because a plain header's pinned position moves with
        // the offset.
        view->setFrame(r);
    }
}

// Where a section's header or footer stands now. A plain header is pinned to the
// top of the visible area while its section passes beneath.
Rect TableView::supplementaryRect(int64_t s, bool header) const {
    const Section& sec = sections_[static_cast<size_t>(s)];
    if (!header) return {0, sec.bottom() - sec.footerHeight, width(), sec.footerHeight};
    double y = sec.top;
    if (style_ == TableViewStyle::Plain) {
        double pinned = contentOffset().y + contentInset().top;
        // The pinned y stays between the section top and the point where the header's bottom meets
        // the section bottom, so the next section pushes it up. Example: section 100-400, header
        // 22: pinned 200 stays 200, pinned 390 becomes 378.
        y = std::clamp(pinned, sec.top, std::max(sec.top, sec.bottom() - sec.headerHeight));
    }
    return {0, y, width(), sec.headerHeight};
}

size_t TableView::cellInsertionIndex() const {
    // Cells stay behind everything else the table holds, but in front of its background.
    return backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    // If the delete button sits on this cell, it is closed first, which restores the cell's
    // bounds.
    if (deleteButton_ && deleteButton_->superview() == cell) hideDeleteConfirmation();
    cell->removeFromSuperview();
    // Cells are reset before pooling, so they never come back selected or highlighted.
    if (cell->isSelected()) cell->setSelected(false, false);
    if (cell->isHighlighted()) cell->setHighlighted(false, false);
    // Cells without an identifier are just dropped; identified ones are pooled, each at most once.
    if (cell->reuseIdentifier().empty()) return;
    auto& pool = reusePool_[cell->reuseIdentifier()];
    if (std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    // The pool hands out the most recently recycled cell first.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

int64_t TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int64_t>(sections_.size());
}

int64_t TableView::numberOfRowsInSection(int64_t section) {
    ensureLoaded();
    // An out-of-range section has 0 rows.
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return 0;
    return sections_[static_cast<size_t>(section)].rows();
}

bool TableView::validRow(const IndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<int64_t>(sections_.size()) && p.row >= 0 &&
           p.row < sections_[static_cast<size_t>(p.section)].rows();
}

Rect TableView::rowRect(const IndexPath& p) const {
    const Section& sec = sections_[static_cast<size_t>(p.section)];
    auto r = static_cast<size_t>(p.row);
    // Example: section top 200, header 22 and rowTops {0, 44, 88} put row 1 at y 266 with height
    // 44.
    return {0, sec.top + sec.headerHeight + sec.rowTops[r], width(), sec.rowTops[r + 1] - sec.rowTops[r]};
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : visibleCells_) paths.push_back(path);
    return paths;
}

// Only cells on screen have a path, and this lookup does not load the table.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [path, c] : visibleCells_)
        if (c.get() == &cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    // A point outside the table's width, in a header or footer, or past the last section gives no
    // row.
    if (p.x < 0 || p.x >= width()) return std::nullopt;
    auto it =
        std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.bottom() <= p.y; });
    if (it == sections_.end() || p.y < it->top) return std::nullopt;
    double local = p.y - it->top - it->headerHeight;
    if (local < 0 || local >= it->rowsHeight()) return std::nullopt;
    // Example: rowTops {0, 44, 88} with local 50 finds 88 first, so row 1.
    auto r = std::upper_bound(it->rowTops.begin() + 1, it->rowTops.end(), local) - (it->rowTops.begin() + 1);
    return IndexPath{it - sections_.begin(), r};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    return validRow(indexPath) ? rowRect(indexPath) : RectZero;
}

Rect TableView::rectForSection(int64_t section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return RectZero;
    const Section& sec = sections_[static_cast<size_t>(section)];
    return {0, sec.top, width(), sec.bottom() - sec.top};
}

Rect TableView::rectForHeaderInSection(int64_t section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return RectZero;
    const Section& sec = sections_[static_cast<size_t>(section)];
    // This is the header's unpinned place at the section top, even when it is shown pinned
    // elsewhere.
    return {0, sec.top, width(), sec.headerHeight};
}

Rect TableView::rectForFooterInSection(int64_t section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return RectZero;
    // Footers never move, so the current footer rect is also its fixed place at the section
    // bottom.
    return supplementaryRect(section, false);
}

std::shared_ptr<View> TableView::headerViewForSection(int64_t section) {
    ensureLoaded();
    auto it = visibleHeaders_.find(section);
    return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int64_t section) {
    ensureLoaded();
    auto it = visibleFooters_.find(section);
    return it == visibleFooters_.end() ? nullptr : it->second;
}

// Every row edit reloads the whole table, and the animation argument is not used.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }

void TableView::insertSections(int64_t first, int64_t count, TableViewRowAnimation) {
    auto ds = dataSource_.lock();
    const auto known = static_cast<int64_t>(sections_.size());
    // Only the case of exactly `count` sections appended at the end, with the source already
    // reporting the new total, takes the fast path; anything else reloads.
    if (!loaded_ || !ds || first != known || count < 0 || ds->numberOfSectionsInTableView(*this) != known + count) {
        reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    // The generation bump stops any pass on the stack, and loadGeometry(first) then asks only
    // about the new sections.
    ++generation_;
    loadGeometry(first);
    placeTableViews();
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    layoutVisible();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!validRow(indexPath)) return;
    Rect row = rowRect(indexPath);
    EdgeInsets inset = contentInset();
    double visibleTop = contentOffset().y + inset.top;
    double visibleHeight = height() - inset.top - inset.bottom;
    if (position == TableViewScrollPosition::None) {
        // With None, the table scrolls only when the row is not fully visible, and then to
        // whichever edge is nearer: the top if the row is above, the bottom if below.
        if (row.minY() >= visibleTop && row.maxY() <= visibleTop + visibleHeight) return;
        position = row.minY() < visibleTop ? TableViewScrollPosition::Top : TableViewScrollPosition::Bottom;
    }
    double y = row.minY();
    if (position == TableViewScrollPosition::Middle) y = row.midY() - visibleHeight / 2;
    if (position == TableViewScrollPosition::Bottom) y = row.maxY() - visibleHeight;
    // Example: Middle, a row at 500-544, visible height 400 and top inset 0 give y = 522 - 200 =
    // 322, which clampedOffset keeps within the content.
    Point target = clampedOffset({contentOffset().x, y - inset.top});
    setContentOffset(target, animated);
}

void TableView::applySelection(const std::optional<IndexPath>& selected, bool animated) {
    // The same selection touches no cell. Only cells on screen are updated; the others take
    // selected_ when they are laid out.
    if (selected_ == selected) return;
    auto previous = selected_;
    selected_ = selected;
    if (previous)
        if (auto cell = cellForRowAtIndexPath(*previous)) cell->setSelected(false, animated);
    if (selected)
        if (auto cell = cellForRowAtIndexPath(*selected)) cell->setSelected(true, animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    // An invalid path is ignored, while nullopt clears the selection.
    if (indexPath && !validRow(*indexPath)) return;
    applySelection(indexPath, animated);
    if (indexPath && position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (selected_ == indexPath) applySelection(std::nullopt, animated);
}

bool TableView::tapRowAtIndexPath(const IndexPath& indexPath) {
    auto cell = cellForRowAtIndexPath(indexPath);
    return cell && didTapCell(*cell);
}

bool TableView::didTapCell(TableViewCell& cell) {
    auto keep = weak_from_this().lock();
    auto path = indexPathForCell(cell);
    if (!path) return false;
    // With a delete button open, a tap elsewhere only closes it.
    if (deleteRow_) {
        hideDeleteConfirmation();
        return true;
    }
    // With selection off, the tap is still consumed, but nothing is selected or reported.
    if (!allowsSelection_) return true;
    applySelection(*path, false);
    // The selection is applied before the delegate hears of it, so the delegate can deselect at
    // once.
    if (auto dg = delegate_.lock()) dg->didSelectRowAtIndexPath(*this, *path);
    return true;
}

bool TableView::swipeToDelete(const IndexPath& indexPath) {
    auto keep = weak_from_this().lock();
    auto cell = cellForRowAtIndexPath(indexPath);
    auto ds = dataSource_.lock();
    // Delete is offered only for visible, editable rows; without a delegate the style defaults to
    // Delete.
    if (!cell || !ds || !ds->canEditRowAtIndexPath(*this, indexPath)) return false;
    auto dg = delegate_.lock();
    auto style = dg ? dg->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    std::optional<std::string> title;
    if (dg) title = dg->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath);
    // Closing any open button first keeps at most one row in delete mode.
    hideDeleteConfirmation();
    if (!cellForRowAtIndexPath(indexPath)) return false;  // a callback scrolled or reloaded
    auto button = Button::buttonWithType(ButtonType::Custom);
    // The row's content slides left by the button's width and the button,
    // standing just past the row's right edge, comes into view beside it.
    cell->setBounds({kDeleteButtonWidth, 0, cell->width(), cell->height()});
    button->setFrame({cell->width(), 0, kDeleteButtonWidth, cell->height()});
    button->setBackgroundColor(Color::redColor());
    button->setTitle(title.value_or("删除"), ControlStateNormal);
    button->setTitleColor(Color::whiteColor(), ControlStateNormal);
    // The action holds the table weakly, so the button stored on the table does not keep it alive
    // through its own target.
    std::weak_ptr<View> weak = weak_from_this();
    button->addTarget(
        this,
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->commitDelete();
        },
        ControlEventTouchUpInside);
    cell->addSubview(button);
    deleteButton_ = button;
    // deleteRow_ marks delete mode for didTapCell and commitDelete.
    deleteRow_ = indexPath;
    return true;
}

void TableView::commitDelete() {
    // The data source carries out the delete; the table neither reloads nor closes the button
    // here.
    if (!deleteRow_) return;
    auto keep = weak_from_this().lock();
    IndexPath path = *deleteRow_;
    if (auto ds = dataSource_.lock()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
}

void TableView::hideDeleteConfirmation() {
    if (deleteButton_) {
        // The button's superview is the cell it shifted; resetting the bounds origin to 0 slides
        // the content back.
        if (auto cell = deleteButton_->superview()) cell->setBounds({0, 0, cell->width(), cell->height()});
        deleteButton_->removeFromSuperview();
    }
    deleteButton_.reset();
    deleteRow_.reset();
}

}  // namespace platform
