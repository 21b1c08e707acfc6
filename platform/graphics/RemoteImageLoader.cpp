/*
 * Keeps the process-wide loader in one mutex-guarded pointer; shared() returns a copy of it, so a
 * caller's loader outlives a later setShared().
 */
#include "platform/graphics/RemoteImageLoader.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gLoaderMutex;
std::shared_ptr<RemoteImageLoader> gShared;
}  // namespace

std::shared_ptr<RemoteImageLoader> RemoteImageLoader::shared() {
    std::lock_guard lock(gLoaderMutex);
    return gShared;
}

void RemoteImageLoader::setShared(std::shared_ptr<RemoteImageLoader> loader) {
    std::lock_guard lock(gLoaderMutex);
    gShared = std::move(loader);
}

}  // namespace platform
