#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "platform/graphics/Image.h"

namespace platform {

// Loads images by URL for image views. The app installs one loader for the
// process (over the HTTP client); tests install a fake.
class RemoteImageLoader {
public:
    // An image, or nullptr with the error. May be called on any thread.
    using Callback = std::function<void(std::shared_ptr<Image>, std::optional<Error>)>;

    // One load under way. After cancel() its callback is not called.
    class Handle {
    public:
        virtual ~Handle() = default;
        virtual void cancel() = 0;
    };

    virtual ~RemoteImageLoader() = default;
    virtual std::shared_ptr<Handle> load(const std::string& url, Callback done) = 0;

    // The process-wide loader; nullptr until one is installed (image views
    // then keep their placeholder).
    static std::shared_ptr<RemoteImageLoader> shared();
    static void setShared(std::shared_ptr<RemoteImageLoader> loader);
};

}  // namespace platform
