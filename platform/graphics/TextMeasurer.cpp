#include "platform/graphics/TextMeasurer.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/graphics/BidiControls.h"
#include "platform/graphics/FontConfig.h"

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
        pango_layout_set_text(layout, safe.data(), static_cast<int>(safe.size()));
    } else {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    }
    g_free(valid);
}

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
