/*
 * Builds the app's own fontconfig configuration from two fixed parts: a table of thirteen font
 * files in the order characters look for a font, and an embedded rules document. The rules put the
 * app's families at the end of every request, take the broken glyphs out of WenQuanYi Micro Hei's
 * character set and hinting, embolden outline faces that have no bold, and scale the emoji
 * bitmaps. makeConfig loads the rules into an empty configuration, then adds each file, reporting
 * each missing one once per process through sayOnce, and returns null when no face got in.
 * config() makes the shared configuration from the table on first use, and filesOf lists the file
 * behind each face a configuration holds.
 */
#include "platform/graphics/FontConfig.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform::fontconfig {

namespace {

// In the order characters look for a font: WenQuanYi Micro Hei, DejaVu Sans
// (regular and bold) and Noto Color Emoji draw all they have, the others only
// what those lack (see the rules below).
constexpr std::array<FontFile, 13> kFontFiles = {{
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", "fonts-dejavu-extra"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", "fonts-dejavu-extra"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", "fonts-dejavu-extra"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", "fonts-dejavu-extra"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", "fonts-dejavu-extra"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
}};

// The rules of Debian's configuration that measuring and drawing depend on,
// for these fonts only.
constexpr const char* kRules = R"(<?xml version="1.0"?>
<fontconfig>
  <!-- Pango asks for a run of emoji in "emoji", and draws the code of a
       character no font has in a box, in "monospace". Every request ends in
       the app's families, so that the locale's language never picks a font. -->
  <match target="pattern">
    <test name="family"><string>emoji</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Noto Color Emoji</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>WenQuanYi Micro Hei Mono</string></edit>
  </match>
  <!-- Fontconfig ranks the fonts by the first family of the request each
       matches, so DejaVu's other families come after the three and draw only
       what those lack: Math TeX Gyre first, which has all the mathematical
       letters (bold, script, fraktur, double-struck, monospace) in one design,
       then Serif and Sans Mono for the rest. Sans Oblique and Bold Oblique
       are DejaVu Sans: they come after its upright faces, regular and bold,
       and hold nothing the emoji font has that those lack. -->
  <match target="pattern">
    <edit name="family" mode="append_last" binding="strong">
      <string>WenQuanYi Micro Hei</string><string>DejaVu Sans</string><string>Noto Color Emoji</string>
      <string>DejaVu Math TeX Gyre</string><string>DejaVu Serif</string><string>DejaVu Sans Mono</string>
    </edit>
  </match>

  <!-- WenQuanYi Micro Hei draws the angle brackets U+2329 and U+232A as the
       CJK brackets they are equivalent to (U+3008 and U+3009), which the
       shaper puts in their place; it has no glyphs under their own codes, so
       it is told it has them, or DejaVu Math TeX Gyre would take them.
       It maps other characters to glyphs that draw nothing (the pinyin
       letters with a caron, the tone marks, degrees Celsius and Fahrenheit,
       the Angstrom sign, the Roman numerals five and ten, the tilde operator,
       the overline) or only part of the character (its one half draws as
       "1/", three quarters and three eighths lack the 3, u with diaeresis
       and macron is a macron alone): it is told it lacks them, and DejaVu
       Sans, which has them all, draws them. The font tests find these: each
       character drawn with ink, each composite glyph as long in outline as
       DejaVu Sans's. -->
  <match target="scan">
    <test name="family"><string>WenQuanYi Micro Hei</string></test>
    <edit name="charset" mode="assign">
      <minus>
        <plus><name>charset</name><charset><range><int>0x2329</int><int>0x232A</int></range></charset></plus>
        <charset>
          <int>0x00BD</int><int>0x00BE</int>
          <int>0x01CE</int><int>0x01D0</int><int>0x01D2</int><int>0x01D4</int><int>0x01D6</int>
          <int>0x01D8</int><int>0x01DA</int><int>0x01DC</int>
          <int>0x02CA</int><int>0x02CB</int>
          <int>0x203E</int>
          <int>0x2103</int><int>0x2109</int><int>0x212B</int>
          <int>0x215C</int>
          <int>0x2164</int><int>0x2169</int>
          <int>0x223C</int>
        </charset>
      </minus>
    </edit>
  </match>

  <!-- Grey antialiasing and slight hinting, unless the context says otherwise. -->
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
  </match>

  <!-- WenQuanYi Micro Hei is drawn unhinted; so are DejaVu Sans, Serif and
       Sans Mono below 7.5 pixels, where their hints do harm. -->
  <match target="font">
    <test name="family"><string>WenQuanYi Micro Hei</string></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Sans</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Serif</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Sans Mono</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>

  <!-- Bold asked of an outline face that has none (WenQuanYi Micro Hei,
       DejaVu Math TeX Gyre) is emboldened when drawn; emoji stay as they are. -->
  <match target="font">
    <test name="outline"><bool>true</bool></test>
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>

  <!-- The emoji font holds bitmaps of one size: scaled to the size asked. -->
  <match target="font">
    <test name="outline"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1</double></test>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix><name>pixelsizefixupfactor</name><double>0</double><double>0</double><name>pixelsizefixupfactor</name></matrix>
      </times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
</fontconfig>
)";

// Says a thing on standard error once in the process: a configuration may be
// made more than once, and each would say it again.
void sayOnce(const std::string& key, const std::string& message) {
    // Several threads may make configurations at once, so the set of messages already said is
    // guarded by a mutex. The set lives to the end of the process, and each key is said at most
    // once.
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    // insert reports true in .second only the first time a key goes in, so a second configuration
    // missing the same file prints nothing.
    if (said.insert(key).second) std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

// The span views the static table, so it stays valid for the whole process.
std::span<const FontFile> fontFiles() { return kFontFiles; }

// Each call makes a new configuration; only config() keeps one. A caller that gets a non-null
// result owns it and must pass it to FcConfigDestroy.
FcConfig* makeConfig(std::span<const FontFile> fonts) {
    FcConfig* config = FcConfigCreate();
    // When creation fails, nothing has been printed and the caller falls back as if no file were
    // there.
    if (!config) return nullptr;
    // The rules go in before any file is added, because the scan rule that edits WenQuanYi Micro
    // Hei's character set runs as each file is scanned. If the rules fail to parse, no file is
    // added, so the check below finds no fonts and returns null.
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue)) {
        // A file that is not there is left out: fewer characters have glyphs.
        // Scanning the thirteen costs 6 to 8 ms a process (20 to 30 under the
        // sanitizers), about what loading the system's configuration from its
        // caches costs, so they are not cached.
        for (const FontFile& font : fonts)
            if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(font.path)))
                sayOnce(font.path, std::string("Font file ") + font.path + " is missing (Debian package " +
                                       font.package + "): what it draws is drawn by another font or as boxes.");
    }
    // Only the application set is checked: it holds the faces added above, one for each face in a
    // file, so a file with several faces counts once for each. An empty set means every file was
    // missing or the rules did not load.
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!set || set->nfont == 0) {
        // This message is keyed apart from every file path, so it too is said once, however many
        // configurations come up empty.
        sayOnce("", "None of the app's font files is there: text is drawn with the system's fonts.");
        // A configuration with no fonts is destroyed here, not handed back, so a null result never
        // leaks.
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

FcConfig* config() {
    // The magic static is made once, safely across threads, and never destroyed. A null result is
    // kept as well: makeConfig is not tried again if the files appear later in the process.
    static FcConfig* const shared = makeConfig(kFontFiles);
    return shared;
}

// A null configuration gives an empty list. Any other configuration is read but not taken over, so
// the caller still owns it.
std::vector<std::string> filesOf(FcConfig* config) {
    std::vector<std::string> files;
    if (!config) return files;
    // System faces come first, then the ones added with FcConfigAppFontAddFile. A configuration
    // from makeConfig holds whatever its rules loaded into the system set.
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        FcFontSet* fonts = FcConfigGetFonts(config, set);
        // The fonts check covers a set that does not exist: that set adds nothing rather than
        // ending the walk.
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            // A face whose pattern has no file string is skipped. The string belongs to the
            // pattern, so it is copied into the vector's own std::string before the pattern can go
            // away.
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
    }
    return files;
}

}  // namespace platform::fontconfig
