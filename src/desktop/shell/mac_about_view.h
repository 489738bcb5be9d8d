// mac_about_view.h - The About sheet: the product's name, version and build, and the maker.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace pelkor {

// "Version 1.2 (34)" in the language of the desktop texts.
std::string macVersionText();

class MacAboutView : public QWidget {
  public:
    // `openAddress` opens the maker's site when the link is clicked.
    explicit MacAboutView(std::function<void(const std::string&)> openAddress,
                          QWidget* parent = nullptr);
};

}  // namespace pelkor
