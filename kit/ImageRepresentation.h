#pragma once

// Encoded forms of an image, as the platform gives them for saving and sharing.

#include <memory>
#include <string>

#include "platform/graphics/Image.h"

// PNG bytes of the image's pixels; empty when the image has no pixels or the
// encoder fails.
std::string PNGRepresentation(const platform::Image& image);

// JPEG bytes at a quality from 0.0 (strongest compression) to 1.0 (best),
// clamped into that range. Alpha is dropped: the premultiplied colours are
// written, so transparent areas come out black. Empty when the image has no
// pixels or the encoder fails.
std::string JPEGRepresentation(const platform::Image& image, double quality);

// The encoder's quality step (1..100) for a quality from 0.0 to 1.0: the
// nearest hundredth, at least 1.
int jpegQualityStep(double quality);

// Writes the image to `path` atomically (a temporary file beside it, then a
// rename): PNG when the path's extension is exactly "png", any other extension
// JPEG at `jpegQuality`. False with no image, an empty path, no data to write or
// a failed write.
bool writeImageFile(const std::shared_ptr<platform::Image>& image, const std::string& path, double jpegQuality);
