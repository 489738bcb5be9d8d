// shot_file.h - Pictures a widget test leaves in its suite's output folder for looking at.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

namespace pelkor::test {

// Saves the picture as PNG under `name` in PELKOR_TEST_OUTPUT_DIR, the suite's build folder.
inline void saveShot(const QImage& image, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / name;
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

inline void saveShot(QWidget& widget, const std::string& name) {
    saveShot(widget.grab().toImage(), name);
}

}  // namespace pelkor::test
