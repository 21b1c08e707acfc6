#include "kit/ImageExtension.h"

#include <cairo.h>

#include <cmath>
#include <optional>
#include <vector>

#include "kit/ImageRepresentation.h"
#include "platform/ImageCodec.h"

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

bool hasPixels(const Image& image) {
    return image.pixelWidth() > 0 && image.pixelHeight() > 0 &&
           image.pixels().size() == static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight());
}

struct Canvas {
    int width;
    int height;
};

// The whole-pixel canvas for a size in points at scale 1; nothing for a size
// that is not positive, not a number or too large to hold.
std::optional<Canvas> canvasFor(Size size) {
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    double w = std::ceil(size.width), h = std::ceil(size.height);
    if (!(w * h <= static_cast<double>(platform::ImageCodec::kMaxPixels))) return std::nullopt;
    return Canvas{static_cast<int>(w), static_cast<int>(h)};
}

// A transparent canvas with the image's bitmap stretched into `dest` (canvas
// points, top-left origin). Edges stay sharp; what `dest` leaves uncovered
// stays transparent.
std::shared_ptr<Image> draw(Canvas canvas, const Image& image, Rect dest) {
    std::vector<uint32_t> out(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), 0);
    std::vector<uint32_t> source = image.pixels();  // Cairo wants writable memory; it only reads this
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32,
                                            canvas.width, canvas.height, canvas.width * 4);
    cairo_surface_t* bitmap =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(source.data()), CAIRO_FORMAT_ARGB32,
                                            image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
    cairo_t* cr = cairo_create(target);
    if (dest.width() > 0 && dest.height() > 0) {
        cairo_rectangle(cr, dest.x(), dest.y(), dest.width(), dest.height());
        cairo_clip(cr);
        cairo_translate(cr, dest.x(), dest.y());
        cairo_scale(cr, dest.width() / image.pixelWidth(), dest.height() / image.pixelHeight());
        cairo_set_source_surface(cr, bitmap, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(bitmap);
    cairo_surface_destroy(target);
    return Image::withPixels(canvas.width, canvas.height, std::move(out), 1);
}

}  // namespace

std::shared_ptr<Image> rescaleImageToSize(Size size, const std::shared_ptr<Image>& image) {
    auto canvas = canvasFor(size);
    if (!image || !canvas || !hasPixels(*image)) return nullptr;
    return draw(*canvas, *image, {0, 0, size.width, size.height});
}

std::shared_ptr<Image> cropImageToRect(Rect rect, const std::shared_ptr<Image>& image) {
    auto canvas = canvasFor(rect.size);
    if (!image || !canvas || !hasPixels(*image)) return nullptr;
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
