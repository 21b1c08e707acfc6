#pragma once

// Image helpers: rescale, crop, centre-crop, scale, normalise and save images,
// and take an image name from a URL. Sizes are in points. Images drawn here come
// out at scale 1 (one pixel per point); a fractional size is rounded up to whole
// pixels, as a bitmap context rounds it.
//
// Bad input gives a clear empty result rather than a fault: no image, an image
// without pixels or of zero size, or a target size that is not positive gives
// nullptr (the size rule gives a zero size).

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// The image drawn stretched into an image of exactly `size`.
std::shared_ptr<platform::Image> rescaleImageToSize(platform::Size size, const std::shared_ptr<platform::Image>& image);
// The part of the image inside `rect` (from its top-left corner); parts of the
// rect outside the image are transparent.
std::shared_ptr<platform::Image> cropImageToRect(platform::Rect rect, const std::shared_ptr<platform::Image>& image);
// The image's size fitted to the box keeping its aspect ratio: the box's width
// for a portrait image (narrower than tall), else the box's height.
platform::Size calculateSizeForCroppingBox(platform::Size box, const std::shared_ptr<platform::Image>& image);
// The image scaled by that size rule, then cut to the box around its centre.
std::shared_ptr<platform::Image> cropImageCenterToSize(platform::Size box,
                                                       const std::shared_ptr<platform::Image>& image);
// The image rescaled by the size rule, not cut.
std::shared_ptr<platform::Image> scaleImage(platform::Size box, const std::shared_ptr<platform::Image>& image);
// An upright copy. Images here carry no orientation of their own (decoding
// leaves them upright), so the image itself is returned.
std::shared_ptr<platform::Image> normalizedImage(const std::shared_ptr<platform::Image>& image);
// Writes PNG when the path's extension is exactly "png", else JPEG at quality
// 1.0, atomically. True when the file was written.
bool saveImage(const std::shared_ptr<platform::Image>& image, const std::string& path);
// The text after the last "/" (all of it when there is none).
std::string imageNameFromUrl(const std::string& url);
