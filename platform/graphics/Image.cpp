/*
 * Makes images from bundle resources, files, encoded bytes or raw ARGB pixels. A file-backed image
 * reads only the header at creation, for its size and format. Its pixels are decoded later, the
 * first time pixels() is called, under a once flag. The data and pixel factories fill pixels_
 * through that same flag, so pixels() never reads a file for them. The scale comes from an @2x or
 * @3x suffix on the file stem.
 */
#include "platform/graphics/Image.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Screen.h"

namespace platform {

namespace {

// Returns the whole file as bytes, or nullopt when it cannot be opened.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Every kind other than PNG maps to JPEG.
Image::Format formatOf(ImageCodec::Kind k) {
    return k == ImageCodec::Kind::PNG ? Image::Format::PNG : Image::Format::JPEG;
}

// "a@2x" -> 2, "a@3x" -> 3, else 1.
double scaleOfStem(std::string_view stem) {
    // The digit must be a single 1 to 9 placed between '@' and 'x', so "a@10x" gives 1.
    if (stem.size() > 3 && stem.substr(stem.size() - 3, 1) == "@" && stem.back() == 'x') {
        char d = stem[stem.size() - 2];
        if (d >= '1' && d <= '9') return d - '0';
    }
    return 1;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The file names tried for a bundle name, best first.
std::vector<std::string> candidates(std::string_view name) {
    // A name that ends in a known extension is tried with that extension only. Any other name is
    // tried as .png, then as .jpg.
    std::string stem(name);
    std::vector<std::string> exts;
    for (std::string_view ext : {".png", ".jpg", ".jpeg"}) {
        if (endsWith(name, ext)) {
            stem = std::string(name.substr(0, name.size() - ext.size()));
            exts = {std::string(ext)};
            break;
        }
    }
    if (exts.empty()) exts = {".png", ".jpg"};
    std::vector<std::string> out;
    for (auto& ext : exts) {
        // A stem that already carries a scale suffix is tried only as named.
        if (scaleOfStem(stem) > 1) {
            out.push_back(stem + ext);
            continue;
        }
        int screen = static_cast<int>(Screen::main().scale);
        std::vector<int> order{screen};
        for (int s : {3, 2})
            if (s != screen) order.push_back(s);
        for (int s : order)
            if (s > 1) out.push_back(stem + "@" + std::to_string(s) + "x" + ext);
        out.push_back(stem + ext);
    }
    return out;
}

}  // namespace

// A scale of zero or below becomes 1.
Image::Image(int pixelWidth, int pixelHeight, double scale, Format format)
    : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(scale > 0 ? scale : 1), format_(format) {}

// The first candidate found in the bundle decides the result. If its header cannot be read, the
// result is nullptr and later candidates are not tried.
std::shared_ptr<Image> Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    for (auto& file : candidates(name)) {
        auto path = Bundle::pathForResource(file);
        if (!path) continue;
        std::string stem = std::filesystem::path(file).stem().string();
        auto image = withContentsOfFile(*path, scaleOfStem(stem));
        if (!image) return nullptr;
        image->name_ = std::string(name);
        return image;
    }
    return nullptr;
}

std::shared_ptr<Image> Image::withContentsOfFile(const std::string& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // Enough for a PNG header, and for a JPEG header after typical metadata.
    std::string head(256 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    auto header = ImageCodec::readHeader(head);
    if (!header) {
        auto whole = readFile(path);  // metadata longer than the first read
        // Only a file longer than the first read can give a different answer.
        if (whole && whole->size() > head.size()) header = ImageCodec::readHeader(*whole);
    }
    if (!header) return nullptr;
    // The header's dimensions become the pixel size that pixels() later checks the decoded result
    // against.
    auto image = std::make_shared<Image>(header->width, header->height, scale, formatOf(header->kind));
    image->path_ = path;
    image->name_ = std::filesystem::path(path).filename().string();
    return image;
}

std::shared_ptr<Image> Image::withData(std::string_view bytes, double scale) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    auto header = ImageCodec::readHeader(bytes);
    if (!header || !ImageCodec::decode(bytes, w, h, pixels)) return nullptr;
    auto image = std::make_shared<Image>(w, h, scale, formatOf(header->kind));
    // Filling pixels_ through the once flag means pixels() never runs its file read for this
    // image.
    std::call_once(image->decodeOnce_, [&] { image->pixels_ = std::move(pixels); });
    return image;
}

std::shared_ptr<Image> Image::withPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb, double scale) {
    // The pixel count is multiplied in 64 bits, so it is checked against kMaxPixels without int
    // overflow, and the buffer must hold exactly width times height values.
    if (pixelWidth <= 0 || pixelHeight <= 0 ||
        static_cast<int64_t>(pixelWidth) * pixelHeight > ImageCodec::kMaxPixels ||
        argb.size() != static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight))
        return nullptr;
    auto image = std::make_shared<Image>(pixelWidth, pixelHeight, scale, Format::Pixels);
    std::call_once(image->decodeOnce_, [&] { image->pixels_ = std::move(argb); });
    return image;
}

const std::vector<uint32_t>& Image::pixels() const {
    // A failed decode leaves pixels_ empty for the object's lifetime, because call_once does not
    // run again after a normal return.
    std::call_once(decodeOnce_, [this] {
        auto bytes = readFile(path_);
        int w = 0, h = 0;
        std::vector<uint32_t> decoded;
        // A file that changed size under us is treated as undecodable.
        if (bytes && ImageCodec::decode(*bytes, w, h, decoded) && w == pixelWidth_ && h == pixelHeight_)
            pixels_ = std::move(decoded);
    });
    return pixels_;
}

// Returns 0 for coordinates outside the image or when decoding failed.
uint32_t Image::pixelAt(int x, int y) const {
    const auto& px = pixels();
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_ || px.empty()) return 0;
    return px[static_cast<size_t>(y) * pixelWidth_ + x];
}

std::string Image::describe() const {
    // Without a name, the result is the size() values formatted by numberText as "WxH".
    if (!name_.empty()) return name_;
    Size s = size();
    return numberText(s.width) + "x" + numberText(s.height);
}

}  // namespace platform
