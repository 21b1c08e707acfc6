#include "platform/graphics/TextMeasurer.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/graphics/BidiControls.h"
#include "platform/graphics/FontConfig.h"
#include "platform/graphics/Graphemes.h"

// GCC tells of AddressSanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define PAVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAVO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(PAVO_ADDRESS_SANITIZER)
// Fontconfig links its patterns by offsets, not pointers, so LeakSanitizer
// takes the patterns Pango keeps cached for its fonts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace platform {

namespace {

// A cache of measured clusters that keeps at most a fixed number of them, and
// of their keys' bytes, however much new text arrives. Two generations: new
// entries go to the young one; when it is full it becomes the old one and the
// old one is dropped, and an old entry that is looked up again moves back to
// the young one. What is measured again and again (the app's own texts, the
// common characters) stays; a flood of text never seen before costs one
// generation's worth of memory at most.
template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
class TwoGenerations {
public:
    TwoGenerations(size_t entries, size_t keyBytes) : entries_(entries), keyBytes_(keyBytes) {}

    template <class K, class Measure>
    ClusterMetrics find(const K& key, Measure&& measure) {
        if (auto it = young_.find(key); it != young_.end()) return it->second;
        if (auto it = old_.find(key); it != old_.end()) {
            ClusterMetrics m = it->second;
            return add(Key(key), m);
        }
        return add(Key(key), measure());
    }

    size_t size() const { return young_.size() + old_.size(); }
    size_t keyBytes() const { return youngBytes_ + oldBytes_; }

private:
    static size_t bytesOf(const Key& key) {
        if constexpr (std::is_same_v<Key, std::string>)
            return key.size();
        else
            return 0;
    }

    const ClusterMetrics& add(Key key, ClusterMetrics m) {
        size_t bytes = bytesOf(key);
        if (young_.size() >= entries_ || youngBytes_ + bytes > keyBytes_) {
            old_ = std::move(young_);
            oldBytes_ = youngBytes_;
            young_ = {};
            youngBytes_ = 0;
        }
        youngBytes_ += bytes;
        return young_.emplace(std::move(key), m).first->second;
    }

    size_t entries_, keyBytes_;
    std::unordered_map<Key, ClusterMetrics, Hash, Equal> young_, old_;
    size_t youngBytes_ = 0, oldBytes_ = 0;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct TextMeasurer::Face::Cache {
    PangoLayout* layout = nullptr;
    std::array<ClusterMetrics, 128> ascii{};
    std::array<bool, 128> asciiKnown{};
    // Single code points, and clusters of more than one.
    TwoGenerations<char32_t> codePoints{kCodePointsKept, 0};
    TwoGenerations<std::string, StringHash> clusters{kClustersKept, kClusterBytesKept};
    size_t measured = 0;  // clusters laid out by Pango, all told
};

namespace {

// Recursive, so a measure taken while a face is held (a nested one) cannot deadlock.
std::recursive_mutex measurerMutex;

// The measurer's own font map and context, used under the lock only: Pango's
// objects are not to be shared between threads, and the renderer draws with
// its own on the main thread. Both load the same fonts (newFontMap).
PangoContext* measuringContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = TextMeasurer::newFontMap();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);
        TextMeasurer::prepareContext(c);
        return c;
    }();
    return context;
}

TextMeasurer::Face::Cache* faceCache(double pointSize, bool bold) {
    static std::map<std::pair<double, bool>, std::unique_ptr<TextMeasurer::Face::Cache>> faces;
    auto& cache = faces[{pointSize, bold}];
    if (!cache) {
        cache = std::make_unique<TextMeasurer::Face::Cache>();
        cache->layout = pango_layout_new(measuringContext());
        TextMeasurer::prepareLayout(cache->layout, pointSize, bold);
    }
    return cache.get();
}

// Whether the text is exactly the one code point in UTF-8 (not a cluster of
// several, nor bytes that are not UTF-8).
bool isEncodingOf(std::string_view text, char32_t c) {
    size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (text.size() != n) return false;
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t k = n - 1; k > 0; --k, c >>= 6)
        if (static_cast<unsigned char>(text[k]) != (0x80 | (c & 0x3F))) return false;
    return static_cast<unsigned char>(text[0]) == (n == 1 ? c : kLead[n] | c);
}

ClusterMetrics measureCluster(PangoLayout* layout, std::string_view cluster) {
    TextMeasurer::setText(layout, cluster);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    ClusterMetrics m;
    m.advance = logical.width / double(PANGO_SCALE);
    m.inkRight = m.advance;
    if (ink.width > 0 && ink.height > 0) {
        m.inkLeft = std::min(0.0, (ink.x - logical.x) / double(PANGO_SCALE));
        m.inkRight = std::max(m.advance, (ink.x - logical.x + ink.width) / double(PANGO_SCALE));
    }
    return m;
}

// What HarfBuzz looks back over for a mark's base: marks, and the
// default-ignorable characters it skips between them. Below U+0300 only the
// soft hyphen is either.
bool inMarkRow(char32_t c) {
    if (c < 0x300) return c == 0xAD;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_ENCLOSING_MARK:
            return true;
        default:
            return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

// The longest row of marks setText has handed Pango in one part on this thread.
thread_local size_t longestMarkRowSet = 0;

// Where the UTF-8 text's shaping breaks (TextMeasurer::kLongestMarkRow): no
// breaks for text whose rows are all short, read once; else, for each row
// that would grow past the bound, the last character boundary inside it
// before that, or the code point itself where no boundary is inside it.
// `longest` is the longest row left between two breaks.
std::vector<size_t> markRowBreaks(std::string_view text, size_t& longest) {
    constexpr size_t kMost = TextMeasurer::kLongestMarkRow;
    std::vector<size_t> breaks;
    longest = 0;
    size_t row = 0;
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            row = 0;
            ++i;
            continue;
        }
        row = inMarkRow(nextCodePoint(text, i)) ? row + 1 : 0;
        longest = std::max(longest, row);
    }
    if (longest <= kMost) return breaks;
    // A row too long: read again with the characters' boundaries.
    GraphemeBreaks characters(text);
    size_t nextCharacter = characters.next(0);
    size_t boundary = 0, rowAtBoundary = 0;  // the last boundary inside the row since its last break; 0: none
    longest = row = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == nextCharacter) {
            if (row > 0) {
                boundary = i;
                rowAtBoundary = row;
            }
            nextCharacter = characters.next(i);
        }
        const size_t at = i;
        if (!inMarkRow(nextCodePoint(text, i))) {
            row = rowAtBoundary = 0;
            continue;
        }
        if (row == kMost) {
            breaks.push_back(rowAtBoundary > 0 ? boundary : at);
            row -= rowAtBoundary > 0 ? rowAtBoundary : row;
            rowAtBoundary = 0;
        }
        longest = std::max(longest, ++row);
    }
    return breaks;
}

// The layouts setText has broken the shaping of, marked so: the breaks are
// attributes (a rise of 0, which moves nothing but which Pango keeps
// constant within an item), taken off again for the next text.
GQuark brokenShapingQuark() {
    static const GQuark quark = g_quark_from_static_string("pavo-mark-row-breaks");
    return quark;
}

gboolean isShapingBreak(PangoAttribute* attribute, gpointer) {
    return attribute->klass->type == PANGO_ATTR_RISE && reinterpret_cast<PangoAttrInt*>(attribute)->value == 0;
}

// Gives the layout's text (of `size` bytes) items that start at `breaks`,
// and takes off those the last text was given: the renderer sets line after
// line on one layout, preparing it anew only for another face.
void breakShaping(PangoLayout* layout, const std::vector<size_t>& breaks, size_t size) {
    const bool broken = g_object_get_qdata(G_OBJECT(layout), brokenShapingQuark()) != nullptr;
    if (breaks.empty() && !broken) return;
    PangoAttrList* current = pango_layout_get_attributes(layout);
    PangoAttrList* attributes = current ? pango_attr_list_copy(current) : pango_attr_list_new();
    if (PangoAttrList* removed = pango_attr_list_filter(attributes, isShapingBreak, nullptr))
        pango_attr_list_unref(removed);
    for (size_t k = 0; k < breaks.size(); ++k) {
        PangoAttribute* part = pango_attr_rise_new(0);
        part->start_index = static_cast<guint>(breaks[k]);
        part->end_index = static_cast<guint>(k + 1 < breaks.size() ? breaks[k + 1] : size);
        pango_attr_list_insert(attributes, part);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    g_object_set_qdata(G_OBJECT(layout), brokenShapingQuark(), breaks.empty() ? nullptr : GINT_TO_POINTER(1));
}

// Sets the layout's text, UTF-8, its rows of marks broken.
void setShapedText(PangoLayout* layout, std::string_view text) {
    size_t longest = 0;
    breakShaping(layout, markRowBreaks(text, longest), text.size());
    longestMarkRowSet = std::max(longestMarkRowSet, longest);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
}

}  // namespace

TextMeasurer::Face::Face(double pointSize, bool bold) {
    measurerMutex.lock();
    cache_ = faceCache(pointSize, bold);
}

TextMeasurer::Face::~Face() { measurerMutex.unlock(); }

ClusterMetrics TextMeasurer::Face::metrics(std::string_view cluster, char32_t first) {
    auto measure = [&] {
        ++cache_->measured;
        return measureCluster(cache_->layout, cluster);
    };
    if (first < 0x80 && isEncodingOf(cluster, first)) {
        if (!cache_->asciiKnown[first]) {
            cache_->ascii[first] = measure();
            cache_->asciiKnown[first] = true;
        }
        return cache_->ascii[first];
    }
    if (isEncodingOf(cluster, first)) return cache_->codePoints.find(first, measure);
    // A cluster this long is rare enough to measure each time it is asked for.
    if (cluster.size() > kLongestClusterKept) return measure();
    return cache_->clusters.find(cluster, measure);
}

TextMeasurer::CacheSize TextMeasurer::Face::cacheSize() const {
    return {cache_->codePoints.size(), cache_->clusters.size(), cache_->clusters.keyBytes(), cache_->measured};
}

void TextMeasurer::setText(PangoLayout* layout, std::string_view text) {
    gchar* valid = nullptr;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text = valid;
    }
    // Pango's fribidi gets only the bidi controls it reads safely, at the
    // same byte offsets (BidiControls.h).
    if (bidi::hasControls(text)) {
        const std::string safe = bidi::safeControls(text);
        setShapedText(layout, safe);
    } else {
        setShapedText(layout, text);
    }
    g_free(valid);
}

size_t TextMeasurer::longestMarkRow() { return longestMarkRowSet; }

void TextMeasurer::forgetMarkRows() { longestMarkRowSet = 0; }

PangoFontMap* TextMeasurer::newFontMap() {
    PangoFontMap* map = pango_cairo_font_map_new();
    // Without the app's fonts installed, the system's configuration serves.
    if (FcConfig* config = fontconfig::config(); config && PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

void TextMeasurer::prepareContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Rounded positions would make a glyph's advance depend on where it stands.
    pango_context_set_round_glyph_positions(context, FALSE);
}

void TextMeasurer::prepareLayout(PangoLayout* layout, double pointSize, bool bold) {
    PangoFontDescription* description = pango_font_description_from_string(kFontFamilies);
    pango_font_description_set_absolute_size(description, std::max(1.0, pointSize) * PANGO_SCALE);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Kerning and ligatures would make a pair of characters narrower than the two apart.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
}

}  // namespace platform
