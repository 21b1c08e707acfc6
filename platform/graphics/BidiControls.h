#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The explicit bidi controls of a text as the fribidi under Pango reads them
// safely. Debian 12's fribidi (1.0.8) reads freed memory, and the app dies,
// on some mixes of isolates and embeddings (words between unbalanced
// controls, nested deep), while it reads embeddings alone, well nested and
// not deep, as it should. Every text handed to Pango passes through this
// first (TextMeasurer::setText), so Pango sees only that:
// - an isolate becomes an embedding of the same direction: LRI an LRE, RLI
//   an RLE, FSI an LRE or an RLE by the first strong character (L, or R and
//   AL) up to its matching PDI or the paragraph's end, nested isolates
//   skipped, and an LRE when there is none; its PDI becomes a PDF;
// - a closer that closes nothing is dropped (a PDF with no embedding open
//   inside the innermost isolate, a PDI with no isolate open); a PDI also
//   closes the embeddings opened inside its isolate, and their openers are
//   dropped, so what Pango gets stays well nested;
// - at most kMostNested controls are open at once: an opener past that is
//   dropped and so is the closer that matches it (counted, as Unicode's
//   algorithm counts overflow, so the work and memory stay bounded);
// - a paragraph separator (bidi class B) closes everything open.
// Openers left open where a paragraph ends stay, as embeddings. A dropped
// control becomes U+2060 WORD JOINER: three bytes as every control here,
// of the same bidi class (BN), zero width and default-ignorable like them,
// so every byte offset of the text stays its own (what the painter reads
// back from a layout) and it draws as before. Ordinary text, and text with
// a few balanced embeddings, is unchanged; text with balanced isolates
// draws as the embeddings draw it (an isolate keeps its neighbours' numbers
// and brackets out of its run; an embedding does not).
namespace bidi {

// How many controls stay open at once, at most.
inline constexpr size_t kMostNested = 16;

// Whether the UTF-8 text holds any of the controls above (LRE, RLE, PDF,
// LRO, RLO, LRI, RLI, FSI, PDI); a scan for their lead byte first.
bool hasControls(std::string_view text);

// The UTF-8 text by the rule above, as long as it, byte for byte the same
// but where a control changed. Bytes that are not UTF-8 are kept and read
// as neutral characters.
std::string safeControls(std::string_view text);

}  // namespace bidi
}  // namespace platform
