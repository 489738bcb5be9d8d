// gcode_doc_test.cpp - The G-code text document: UTF-8 bytes out and back, line ends kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/model/files/gcode_doc.h"
#include "platform/files.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using test::TempDir;

// Checks that G-code text goes to a file and comes back byte for byte, with either kind of line
// end and when empty, and that input which cannot be read as UTF-8 text gives an empty document
// instead of an error.
TEST(GcodeDoc, WritesTheTextAsItIsAndReadsItBack) {
    TempDir temp;
    const std::filesystem::path file = temp.path() / "job.gcode";
    const std::vector<std::string> texts = {"G21\r\nG90\r\nG0 X1 Y2 ; Schrägschnitt\r\n", "",
                                            "M3 S1000\nG1 X10 F800\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        GcodeDoc{text}.write(file);
        EXPECT_EQ(readFileLimited(file, 1 << 20), text) << "no byte-order mark, line ends kept";
        EXPECT_EQ(GcodeDoc::read(file).text, text);
    }
}

TEST(GcodeDoc, WhatIsNotUtf8ReadsAsEmpty) {
    TempDir temp;
    const std::filesystem::path latin1 = temp.path() / "latin1.gcode";
    // The bytes E9 and E0 would start multi-byte characters in UTF-8, but plain ASCII follows
    // them, so the text is invalid.
    writeFileAtomically(latin1, "G0 X1 ; d\xe9j\xe0 vu\n");
    EXPECT_EQ(GcodeDoc::read(latin1).text, "");
    EXPECT_EQ(GcodeDoc::read(temp.path()).text, "") << "a folder";
    EXPECT_EQ(GcodeDoc::read(temp.path() / "missing.gcode").text, "");
    EXPECT_EQ(GcodeDoc::fromBytes("G1 X1\n").text, "G1 X1\n");
}

}  // namespace
}  // namespace pelkor
