/*
 * Shows an image, or its highlighted image, and fills it from a URL through the shared loader.
 * Each dropped load bumps a generation counter, and a reply runs on the main queue only if its
 * generation is still current. pending_ holds the loader's handle while a load is live.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/MainQueue.h"

namespace platform {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::~ImageView() { dropPendingLoad(); }

std::shared_ptr<ImageView> ImageView::initWithImage(std::shared_ptr<Image> image) {
    auto view = create(image ? Rect{{0, 0}, image->size()} : Rect{});
    view->image_ = std::move(image);
    return view;
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    dropPendingLoad();
    image_ = std::move(image);
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

void ImageView::dropPendingLoad() {
    // The bump comes first, so a reply already queued for the old load finds its generation stale.
    ++loadGeneration_;
    if (pending_) pending_->cancel();
    pending_.reset();
}

void ImageView::cancelImageLoad() { dropPendingLoad(); }

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder) {
    setImage(std::move(placeholder));
    url_ = url;
    auto loader = RemoteImageLoader::shared();
    if (url.empty() || !loader) return;
    uint64_t generation = loadGeneration_;
    // Held weakly, so a reply arriving after the view is gone does nothing.
    std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(shared_from_this());
    // The reply always comes through the main queue, and only the newest load may show.
    auto handle = loader->load(url, [weak, generation](std::shared_ptr<Image> image, std::optional<Error>) {
        MainQueue::async([weak, generation, image = std::move(image)] {
            auto self = weak.lock();
            if (!self || self->loadGeneration_ != generation) return;
            self->pending_.reset();
            // A null image (a failed load) leaves the placeholder in place.
            if (image) self->image_ = image;
        });
    });
    // The handle is kept only if no other load or setImage changed the generation during load().
    if (loadGeneration_ == generation) pending_ = std::move(handle);
}

void ImageView::startRotating(double period) {
    rotating_ = true;
    // A period that is zero or negative becomes one second.
    rotationPeriod_ = period > 0 ? period : 1.0;
}

// The image's natural size, or an empty size with no image; the offered size is ignored.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

std::string ImageView::describeState() const {
    std::string s;
    if (auto img = displayedImage()) s = "image=" + img->describe();
    if (highlighted_) s += s.empty() ? "highlighted" : " highlighted";
    if (rotating_) s += s.empty() ? "rotating" : " rotating";
    if (pending_) s += s.empty() ? "loading" : " loading";
    return s;
}

}  // namespace platform
