#pragma once

#include <span>
#include <string>
#include <vector>

struct _FcConfig;

namespace platform {

// The fonts text is measured and drawn with, the same on every machine: a
// fontconfig configuration of the app's own that holds only these files (from
// Debian's font packages), never the machine's other fonts, with the rules of
// the system's configuration that measuring and drawing depend on.
namespace fontconfig {

// A font file and the Debian package that installs it.
struct FontFile {
    const char* path;
    const char* package;
};

// WenQuanYi Micro Hei for CJK, Latin and most else; DejaVu Sans, regular and
// bold, for what it lacks and for the few characters whose glyphs in it draw
// nothing or only part of the character; Noto Color Emoji for emoji, in colour. Then, only
// for characters none of those three has, DejaVu's other faces: Sans Oblique
// and Bold Oblique, Math TeX Gyre, Serif (with Bold, Italic and Bold Italic)
// and Sans Mono (with Bold), so that no character that a font file of these
// packages has is drawn as a box.
std::span<const FontFile> fontFiles();

// The configuration, made on first use and kept to the end of the process;
// it holds those of the files above that are installed. Null when none is:
// text then falls back to the system's configuration.
_FcConfig* config();

// A configuration of the rules and those of `fonts` that are there; null
// when none is. A file that is not there is told on standard error, with its
// package, once in the process. The caller destroys the configuration
// (FcConfigDestroy).
_FcConfig* makeConfig(std::span<const FontFile> fonts);

// The font files a configuration holds, a file once for each face in it.
std::vector<std::string> filesOf(_FcConfig* config);

}  // namespace fontconfig

}  // namespace platform
