#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/View.h"

namespace platform {

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Shows an image. Ignores touches unless told otherwise, as the platform's does.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    static std::shared_ptr<ImageView> create(Rect frame = {}) { return std::make_shared<ImageView>(frame); }
    // Sized to the image's natural size.
    static std::shared_ptr<ImageView> initWithImage(std::shared_ptr<Image> image);
    ~ImageView() override;

    std::shared_ptr<Image> image() const { return image_; }
    // Also drops a load by URL still under way, whose late reply would replace this image.
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    // The image on screen: the highlighted one while highlighted and there is one.
    std::shared_ptr<Image> displayedImage() const;
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }

    // Shows the placeholder at once, then the image from the URL when the shared
    // loader delivers it (on the main queue). A new URL, or a new image set
    // directly, cancels the load before; a failed load keeps the placeholder.
    void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder = nullptr);
    void cancelImageLoad();
    // The URL of the last setImageWithURL, while its load is under way or done.
    const std::string& imageURL() const { return url_; }
    bool isLoadingImage() const { return pending_ != nullptr; }

    // A spinner's endless turn: one revolution every `period` seconds.
    void startRotating(double period = 1.0);
    void stopRotating() { rotating_ = false; }
    bool isRotating() const { return rotating_; }
    double rotationPeriod() const { return rotationPeriod_; }

    Size sizeThatFits(Size size) const override;
    std::string className() const override { return "ImageView"; }
    std::string describeState() const override;

private:
    void dropPendingLoad();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::string url_;
    uint64_t loadGeneration_ = 0;
    std::shared_ptr<RemoteImageLoader::Handle> pending_;
    bool rotating_ = false;
    double rotationPeriod_ = 0;
};

}  // namespace platform
