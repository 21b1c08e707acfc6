#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The explicit bidi controls of a text as the fribidi under Pango reads them
// safely. Debian 12's fribidi (1.0.8) reads freed memory, and the app dies,
// on some mixes of isolates and embeddings: nested past its depth, or an
// isolate still open at a paragraph separator (it resolves no control past
// the text's first separator, then joins the runs on either side of it as if
// both were outside the isolate, and keeps a link to the run it freed). Well
// nested controls, not deep, whose isolates close before a separator, it
// reads as it should. Pango hands it a layout's whole text as one paragraph,
// separators and all. Every text handed to Pango passes through this first
// (TextMeasurer::setText), so Pango sees only that, each paragraph (up to a
// separator, bidi class B) read apart:
// - an isolate (LRI, RLI, FSI) that its PDI closes in its paragraph stays,
//   and so does the PDI; an isolate still open where its paragraph ends is
//   dropped;
// - a closer that closes nothing is dropped (a PDF with no embedding open
//   inside the innermost isolate, a PDI with no isolate open); a PDI also
//   closes the embeddings opened inside its isolate, and their openers are
//   dropped, so what Pango gets stays well nested;
// - at most kMostNested controls are open at once: an opener past that is
//   dropped and so is the closer that matches it (counted, as Unicode's
//   algorithm counts overflow, so the work and memory stay bounded; a PDI
//   ends the count inside its isolate);
// - a paragraph separator closes everything open.
// Embeddings and overrides left open where a paragraph ends stay. So across
// a whole text: within each paragraph the controls are well nested and at
// most kMostNested open, and no isolate is open at any separator or at the
// end; what is open counted over the whole text is not bounded, but fribidi
// resolves no control past the first separator.
// A dropped control becomes U+2060 WORD JOINER, three bytes as every control
// here, so every byte offset of the text stays its own (what the painter
// reads back from a layout). The controls have bidi classes of their own
// (LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI); the word joiner is of class
// BN, zero width and default-ignorable as they are. It is safe in their
// place: fribidi takes a BN out of the text before it resolves levels, as it
// takes out the embeddings' controls (Unicode's rule X9), so it opens and
// closes nothing, and it draws nothing. Ordinary text, and text with a few
// balanced embeddings and isolates, is unchanged.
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
