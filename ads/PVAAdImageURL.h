#pragma once

#include <optional>
#include <string>
#include <string_view>

// The URL of an ad picture on the image service: fetchPhotoBaseUrl, then the
// path (percent-escaped or as it stands), then the size suffix. None when the
// path is empty, when the result is no URL (a character a URL cannot carry),
// or when it would leave the image service's host: a path that runs on into
// the host part ("@evil.example", ".evil.example", ":81") or carries a scheme.
std::optional<std::string> PVAAdImageURL(std::string_view path, std::string_view suffix, bool escapePath);

// Percent-escapes UTF-8 text the way URLs carry it: the characters legal in a
// URL stay, every other byte (blanks, "%", non-ASCII...) becomes "%XX".
std::string PVAEscapeImagePath(std::string_view path);
