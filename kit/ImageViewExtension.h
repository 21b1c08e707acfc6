#pragma once

// The image helpers under the names the image-view side uses. They give the
// same results as those of ImageExtension.h (rescaleImageToSize and
// cropImageToRect serve both), except that saving writes JPEG at quality 0.0,
// the strongest compression, and that the size rule gives a missing image a
// band of the box's height.

#include <string>

#include "kit/ImageExtension.h"

// The size rule of calculateSizeForCroppingBox, except that no image, or one
// without area, gives (0, box height): the blank band a missing picture leaves.
platform::Size calculateNewSizeForCroppingBox(platform::Size box, const std::shared_ptr<platform::Image>& image);
std::shared_ptr<platform::Image> cropCenterAndScaleImageToSize(platform::Size box,
                                                               const std::shared_ptr<platform::Image>& image);
std::shared_ptr<platform::Image> scaleSmallImage(platform::Size box, const std::shared_ptr<platform::Image>& image);
bool saveImageToFile(const std::shared_ptr<platform::Image>& image, const std::string& path);
std::string imageURLName(const std::string& url);
