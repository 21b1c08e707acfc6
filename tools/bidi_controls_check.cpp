// Hands Pango, and the fribidi under it, many texts of short words between
// explicit bidi controls (about 1,024 characters), each as the app hands it:
// through the rule of platform/graphics/BidiControls.h. The texts are of the
// mixes of platform/testing/BidiText.h in turn (isolates, embeddings and
// overrides, unbalanced, balanced, left open, with stray controls, nested up
// to 300 deep, with paragraph separators), or of one (--mix N). Meant to run
// under a detector of reads of freed memory: in a build without sanitizers
// under valgrind, or in the sanitized build against a fribidi built with
// AddressSanitizer (fribidi's library folder first on LD_LIBRARY_PATH):
//
//   valgrind --error-exitcode=1 bidi_controls_check <count> [--raw] [--seed N] [--mix N]
//   LD_LIBRARY_PATH=<folder> bidi_controls_check <count> [--raw] [--seed N] [--mix N]
//
// Each text is laid out by Pango (TextMeasurer::setText, then the layout's
// extents) and its levels read by fribidi_get_par_embedding_levels_ex
// directly, as Pango asks for them, in turn with each base direction.
// --raw hands both the text as it is, without the rule: Debian 12's fribidi
// (1.0.8) then reads freed memory within a few texts. Prints how many texts
// it handed over, and every thousandth as it goes.

#include <fribidi.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/BidiControls.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/BidiText.h"

namespace {

constexpr size_t kLongest = 1024;  // characters
constexpr FriBidiParType kBaseDirections[] = {FRIBIDI_PAR_WLTR, FRIBIDI_PAR_WRTL, FRIBIDI_PAR_LTR, FRIBIDI_PAR_RTL,
                                              FRIBIDI_PAR_ON};

// The levels of a paragraph, as Pango asks fribidi for them.
int levelsOf(std::string_view text, FriBidiParType direction) {
    std::vector<FriBidiChar> chars;
    for (size_t i = 0; i < text.size();) chars.push_back(platform::nextCodePoint(text, i));
    const auto length = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    return fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data());
}

}  // namespace

int main(int argc, char** argv) {
    long count = 0;
    bool raw = false;
    unsigned seed = 1;
    long only = -1;
    const auto& mixes = platform::testing::bidiMixes();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw") == 0)
            raw = true;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--mix") == 0 && i + 1 < argc)
            only = std::strtol(argv[++i], nullptr, 10);
        else
            count = std::strtol(argv[i], nullptr, 10);
    }
    if (count <= 0 || only >= static_cast<long>(mixes.size())) {
        std::fprintf(stderr, "usage: bidi_controls_check <count> [--raw] [--seed N] [--mix N]\nmixes:\n");
        for (size_t m = 0; m < mixes.size(); ++m) std::fprintf(stderr, "  %zu  %s\n", m, mixes[m].name);
        return 2;
    }

    PangoFontMap* map = platform::TextMeasurer::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    platform::TextMeasurer::prepareContext(context);
    PangoLayout* layout = pango_layout_new(context);
    platform::TextMeasurer::prepareLayout(layout, 15, false);

    std::mt19937 random(seed);
    long changed = 0;
    for (long k = 0; k < count; ++k) {
        const auto& mix = mixes[only >= 0 ? static_cast<size_t>(only) : static_cast<size_t>(k) % mixes.size()];
        const std::string text = platform::testing::bidiMixText(random, 1 + random() % kLongest, mix);
        const FriBidiParType direction = kBaseDirections[k % std::size(kBaseDirections)];
        if (raw) {
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            levelsOf(text, direction);
        } else {
            platform::TextMeasurer::setText(layout, text);
            const std::string safe = platform::bidi::safeControls(text);
            changed += safe != text;
            levelsOf(safe, direction);
        }
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        if ((k + 1) % 1000 == 0) std::printf("%ld texts\n", k + 1), std::fflush(stdout);
    }
    std::printf("%ld texts handed to Pango and fribidi%s (seed %u)", count, raw ? " as they are" : " through the rule",
                seed);
    if (!raw) std::printf(", %ld of them changed by it", changed);
    std::printf("\n");

    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    return 0;
}
