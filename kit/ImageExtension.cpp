#include "kit/ImageExtension.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kit/ImageRepresentation.h"
#include "platform/graphics/ImageCodec.h"

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// Cairo answers an image surface wider or taller than 32767 pixels with an
// error state that draws nothing, and at 32767 itself its drawing falls short
// of the edge: sides stay below that.
constexpr int kMaxSide = 32766;

bool hasDrawablePixels(const Image& image) {
    return image.pixelWidth() > 0 && image.pixelHeight() > 0 && image.pixelWidth() <= kMaxSide &&
           image.pixelHeight() <= kMaxSide &&
           image.pixels().size() == static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight());
}

struct Canvas {
    int width;
    int height;
};

// The whole-pixel canvas for a size in points at scale 1; nothing for a size
// that is not positive, not a number or too large to draw on.
std::optional<Canvas> canvasFor(Size size) {
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    double w = std::ceil(size.width), h = std::ceil(size.height);
    if (!(w <= kMaxSide) || !(h <= kMaxSide)) return std::nullopt;
    if (!(w * h <= static_cast<double>(platform::ImageCodec::kMaxPixels))) return std::nullopt;
    return Canvas{static_cast<int>(w), static_cast<int>(h)};
}

// Releases what one drawing made, whatever state it ended in.
struct Drawing {
    cairo_surface_t* target = nullptr;
    cairo_surface_t* bitmap = nullptr;
    cairo_t* cr = nullptr;
    ~Drawing() {
        if (cr) cairo_destroy(cr);
        if (bitmap) cairo_surface_destroy(bitmap);
        if (target) cairo_surface_destroy(target);
    }
    bool ok() const {
        return cairo_surface_status(target) == CAIRO_STATUS_SUCCESS &&
               cairo_surface_status(bitmap) == CAIRO_STATUS_SUCCESS && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
};

// Cairo draws nothing from a source more than about 30,000 pixels long that
// it shrinks a long way (the area it samples, padded by the filter, passes
// its coordinates' limit): a source side past this is first averaged down to
// twice what it is drawn at, or this, whichever is less.
constexpr int kLongestSampledSide = 16384;

int sampledSide(int side, double drawnAt) {
    if (side <= kLongestSampledSide || !(drawnAt * 2 < side)) return side;
    return std::clamp(static_cast<int>(std::ceil(drawnAt)) * 2, 1, kLongestSampledSide);
}

// A transparent canvas with the image's bitmap stretched into `dest` (canvas
// points, top-left origin). Edges stay sharp; what `dest` leaves uncovered
// stays transparent. Nothing when Cairo fails at any step: a canvas it could
// not draw on must not pass for a transparent picture.
std::shared_ptr<Image> draw(Canvas canvas, const Image& image, Rect dest) {
    std::vector<uint32_t> out(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), 0);
    int width = image.pixelWidth(), height = image.pixelHeight();
    const int sampledWidth = sampledSide(width, dest.width()), sampledHeight = sampledSide(height, dest.height());
    // Cairo wants writable memory; it only reads this.
    std::vector<uint32_t> source =
        sampledWidth == width && sampledHeight == height
            ? image.pixels()
            : platform::ImageCodec::averagedDown(image.pixels(), width, height, sampledWidth, sampledHeight);
    width = sampledWidth;
    height = sampledHeight;
    Drawing d;
    d.target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32,
                                                   canvas.width, canvas.height, canvas.width * 4);
    d.bitmap = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(source.data()),
                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    d.cr = cairo_create(d.target);
    if (!d.ok()) return nullptr;
    if (dest.width() > 0 && dest.height() > 0) {
        cairo_rectangle(d.cr, dest.x(), dest.y(), dest.width(), dest.height());
        cairo_clip(d.cr);
        cairo_translate(d.cr, dest.x(), dest.y());
        cairo_scale(d.cr, dest.width() / width, dest.height() / height);
        if (!d.ok()) return nullptr;
        cairo_set_source_surface(d.cr, d.bitmap, 0, 0);
        if (!d.ok()) return nullptr;
        cairo_pattern_set_extend(cairo_get_source(d.cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(d.cr), CAIRO_FILTER_GOOD);
        cairo_paint(d.cr);
        if (!d.ok()) return nullptr;
    }
    cairo_surface_flush(d.target);
    if (!d.ok()) return nullptr;
    return Image::withPixels(canvas.width, canvas.height, std::move(out), 1);
}

}  // namespace

std::shared_ptr<Image> rescaleImageToSize(Size size, const std::shared_ptr<Image>& image) {
    auto canvas = canvasFor(size);
    if (!image || !canvas || !hasDrawablePixels(*image)) return nullptr;
    return draw(*canvas, *image, {0, 0, size.width, size.height});
}

std::shared_ptr<Image> cropImageToRect(Rect rect, const std::shared_ptr<Image>& image) {
    auto canvas = canvasFor(rect.size);
    if (!image || !canvas || !hasDrawablePixels(*image)) return nullptr;
    Size natural = image->size();
    return draw(*canvas, *image, {-rect.x(), -rect.y(), natural.width, natural.height});
}

Size calculateSizeForCroppingBox(Size box, const std::shared_ptr<Image>& image) {
    if (!image) return {};
    Size natural = image->size();
    // An image without area has no aspect ratio to keep.
    if (!(natural.width > 0) || !(natural.height > 0)) return {};
    if (natural.width < natural.height) return {box.width, natural.height / natural.width * box.width};
    return {natural.width / natural.height * box.height, box.height};
}

std::shared_ptr<Image> cropImageCenterToSize(Size box, const std::shared_ptr<Image>& image) {
    auto scaled = rescaleImageToSize(calculateSizeForCroppingBox(box, image), image);
    if (!scaled) return nullptr;
    Size s = scaled->size();
    return cropImageToRect({(s.width - box.width) / 2, (s.height - box.height) / 2, box.width, box.height}, scaled);
}

std::shared_ptr<Image> scaleImage(Size box, const std::shared_ptr<Image>& image) {
    return rescaleImageToSize(calculateSizeForCroppingBox(box, image), image);
}

std::shared_ptr<Image> normalizedImage(const std::shared_ptr<Image>& image) { return image; }

bool saveImage(const std::shared_ptr<Image>& image, const std::string& path) {
    return writeImageFile(image, path, 1.0);
}

std::string imageNameFromUrl(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}
