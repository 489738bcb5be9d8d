// comma_locale.h - A test fixture whose process locale writes "1,500", as a German desktop does.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temp_dir.h"

namespace pelkor::test {

// Skips when localedef cannot build the locale; puts the C locale back afterwards.
class CommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path def = dir.path() / "comma.def";
        std::ofstream(def) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                              "grouping 3;3\nEND LC_NUMERIC\n";
        const std::string command = "localedef -c -f ANSI_X3.4-1968 -i '" + def.string() + "' '" +
                                    (dir.path() / "comma").string() + "' >/dev/null 2>&1";
        int status = std::system(command.c_str());
        if (!std::filesystem::exists(dir.path() / "comma" / "LC_NUMERIC")) {
            GTEST_SKIP() << "localedef could not build a test locale (" << status << ")";
        }
        setenv("LOCPATH", dir.path().c_str(), 1);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "comma"), nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", 1.5);
        ASSERT_EQ(std::string(text), "1,500") << "the locale is not in effect";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }

    TempDir dir;
};

}  // namespace pelkor::test
