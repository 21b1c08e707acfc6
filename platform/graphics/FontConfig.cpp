#include "platform/graphics/FontConfig.h"

#include <fontconfig/fontconfig.h>

#include <array>

namespace platform::fontconfig {

namespace {

constexpr std::array<const char*, 4> kFontFiles = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
};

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
  <match target="pattern">
    <edit name="family" mode="append_last" binding="strong">
      <string>WenQuanYi Micro Hei</string><string>DejaVu Sans</string><string>Noto Color Emoji</string>
    </edit>
  </match>

  <!-- Grey antialiasing and slight hinting, unless the context says otherwise. -->
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
  </match>

  <!-- WenQuanYi Micro Hei is drawn unhinted; so is DejaVu Sans below 7.5
       pixels, where its hints do harm. -->
  <match target="font">
    <test name="family"><string>WenQuanYi Micro Hei</string></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Sans</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>

  <!-- Bold asked of an outline face that has none (WenQuanYi Micro Hei) is
       emboldened when drawn; emoji stay as they are. -->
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

}  // namespace

std::span<const char* const> fontFiles() { return kFontFiles; }

FcConfig* makeConfig(std::span<const char* const> files) {
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue)) {
        // A file that is not there is left out: fewer characters have glyphs.
        // Scanning the four costs 3 to 4 ms a process (about 12 under the
        // sanitizers), less than loading the system's configuration, so they
        // are not cached.
        for (const char* file : files) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

FcConfig* config() {
    static FcConfig* const shared = makeConfig(kFontFiles);
    return shared;
}

std::vector<std::string> filesOf(FcConfig* config) {
    std::vector<std::string> files;
    if (!config) return files;
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        FcFontSet* fonts = FcConfigGetFonts(config, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
    }
    return files;
}

}  // namespace platform::fontconfig
