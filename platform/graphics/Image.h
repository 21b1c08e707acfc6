#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

// A bitmap with a scale: its natural size in points is its pixel size divided
// by the scale. Pixels are Cairo's ARGB32 layout (premultiplied alpha, native
// endian 32-bit words, rows of exactly pixelWidth() words, top row first).
//
// Images named from the bundle read only the file header at first and decode
// their pixels on first use; images made from data decode at once.
class Image {
public:
    enum class Format { PNG, JPEG, Pixels };
    Image(int pixelWidth, int pixelHeight, double scale, Format format);

    // An image of the bundle by name, as the platform finds it: "name", "name.png"
    // or "name.jpg"; on a screen of scale s it prefers "name@<s>x.png", then the
    // other scales, then the plain file. A name that carries its own "@2x"/"@3x"
    // is used as given. The scale comes from the file name's suffix.
    // nullptr when there is no such file or its header cannot be read.
    static std::shared_ptr<Image> named(std::string_view name);
    // A file on disk, read lazily as named() does.
    static std::shared_ptr<Image> withContentsOfFile(const std::string& path, double scale = 1);
    // PNG or JPEG bytes, decoded now. nullptr for anything else, for a damaged
    // file, or for an empty or absurdly large image.
    static std::shared_ptr<Image> withData(std::string_view bytes, double scale = 1);
    // Pixels in the layout above; nullptr unless there are width * height of them.
    static std::shared_ptr<Image> withPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb,
                                             double scale = 1);

    // The size in points.
    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    Format format() const { return format_; }
    // The name it was asked for by (named()), the file name (withContentsOfFile), else empty.
    const std::string& name() const { return name_; }
    // The file it came from, when it came from one.
    const std::string& path() const { return path_; }

    // The decoded pixels; empty when the file turns out not to decode.
    const std::vector<uint32_t>& pixels() const;
    uint32_t pixelAt(int x, int y) const;

    // The name, else "<w>x<h>" in points; for the screen print.
    std::string describe() const;

private:
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scale_ = 1;
    Format format_ = Format::Pixels;
    std::string name_;
    std::string path_;
    mutable std::once_flag decodeOnce_;
    mutable std::vector<uint32_t> pixels_;
};

}  // namespace platform
