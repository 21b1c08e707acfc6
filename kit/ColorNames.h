#pragma once

#include <string_view>

// The built-in named-colour text: ",aliceblue#f0f8ff,antiquewhite#faebd7,...".
std::string_view namedColorText();
