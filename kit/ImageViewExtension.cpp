#include "kit/ImageViewExtension.h"

#include "kit/ImageRepresentation.h"

using platform::Image;
using platform::Size;

Size calculateNewSizeForCroppingBox(Size box, const std::shared_ptr<Image>& image) {
    // A missing picture still takes its band of the box's height, so the
    // pictures below it keep their places.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0)) return {0, box.height};
    return calculateSizeForCroppingBox(box, image);
}

std::shared_ptr<Image> cropCenterAndScaleImageToSize(Size box, const std::shared_ptr<Image>& image) {
    return cropImageCenterToSize(box, image);
}

std::shared_ptr<Image> scaleSmallImage(Size box, const std::shared_ptr<Image>& image) { return scaleImage(box, image); }

bool saveImageToFile(const std::shared_ptr<Image>& image, const std::string& path) {
    return writeImageFile(image, path, 0.0);
}

std::string imageURLName(const std::string& url) { return imageNameFromUrl(url); }
