#pragma once

#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The image service: every path under "img/" answers a generated picture, so
// the app shows real pictures against the local server. The size comes from
// the path's suffix, the format from the extension before it (".jpg" and
// ".jpeg" give JPEG, anything else PNG):
//   "@<h>h_<w>w_2e"      h by w pixels
//   "@!index-scal-img"   a home tile, 300 by 400
//   "@!list-scal-img"    a list thumbnail, 240 by 180
//   none (or another)    640 by 480
// Sides are capped at kMaxImageSide; the same path always gives the same picture.
constexpr const char* kImagePrefix = "img/";
constexpr int kMaxImageSide = 2400;

struct ImageShape {
    std::string name;  // the path without its suffix
    int width = 0;
    int height = 0;
    bool jpeg = false;
};

ImageShape imageShapeOf(const std::string& path);
// The encoded picture; empty when encoding failed.
std::string renderImage(const ImageShape& shape);

void addImageService(ApiRouter& router);

}  // namespace devserver
