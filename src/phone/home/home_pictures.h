// home_pictures.h - The pictures drawn for the Home tab, compiled in: logo and banners.
#pragma once

#include <QString>
#include <string_view>

namespace pelkor {

// The resource path of the picture `name` ("BrandLogo", "HomeBanner"...) with the first of the
// suffixes ".svg", ".png", ".jpg" that exists, or empty when none ships.
QString homePicturePath(std::string_view name);

}  // namespace pelkor
