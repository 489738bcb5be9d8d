// import_text_test.cpp - Picked files read, titled and decoded; G-code recognised and its lines
// kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/import/gcode_file_text.h"
#include "app/import/import_blob.h"
#include "app/import/text_decoding.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// The copies are joined with nothing between them, so a caller that wants separate lines puts the
// break inside the argument, as in "; c\n". A count of zero or less gives an empty string.
std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += line;
    }
    return out;
}

TEST(GcodeSniff, LooksAtTheFirst41SignificantLines) {
    struct Case {
        const char* name;
        std::string text;
        bool gcode;
    };
    const Case cases[] = {
        {"a move", "G0 X1 Y1", true},
        {"lower case, indented", "  \tm3 S100", true},
        {"a tool change", "T1", true},
        {"comments and blanks are skipped", "; setup\n(header)\n\n   \r\nG21", true},
        {"41 comment lines do not count", repeated("; c\n", 41) + "G1 X1", true},
        {"40 bare coordinates, then a move", repeated("X1 Y1\n", 40) + "G1 X2", true},
        {"41 bare coordinates, then a move", repeated("X1 Y1\n", 41) + "G1 X2", false},
        {"any line break counts", "X1\rX2\r\nG0", true},
        {"prose", "hello world\nsecond line", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksLikeGcode(c.text), c.gcode);
    }
}

TEST(GcodeLines, TrailingSpaceGoesLeadingStaysBlankLinesAreSkipped) {
    // The bytes E2 80 A8 are U+2028, the line separator, which must part M5 from G1 X2. C2 A0 is a
    // no-break space, trimmed at the end of a line like a plain space or tab.
    const ImportedGcode imported =
        importedGcodeLines("G21  \r\n\n  G0 X1\t\r   \n\t\nM5\xE2\x80\xA8G1 X2\xC2\xA0");
    EXPECT_EQ(imported.lines, (std::vector<std::string>{"G21", "  G0 X1", "M5", "G1 X2"}));
    // Lines holding nothing but spaces or tabs are left out of this count as well as out of the
    // result.
    EXPECT_EQ(imported.fileLines, 4u);
    EXPECT_FALSE(imported.cut());
}

TEST(GcodeLines, LongLinesAreCutToCharactersAndLongFilesTo8000Lines) {
    const ImportedGcode ascii = importedGcodeLines(std::string(2000, 'X') + "\nG0");
    ASSERT_EQ(ascii.lines.size(), 2u);
    EXPECT_EQ(ascii.lines[0].size(), kMaxImportedGcodeLineLength);
    EXPECT_EQ(ascii.shortenedLines, 1u);
    EXPECT_EQ(ascii.fileLines, 2u);
    EXPECT_TRUE(ascii.cut());
    // The 1500 characters take 3000 bytes. Cutting by characters leaves 2048 bytes and cannot
    // split a two-byte sequence, which a cut at a byte position could do.
    std::string accents;
    for (int i = 0; i < 1500; ++i) {
        accents += "\xC3\xA9";  // é
    }
    const ImportedGcode wide = importedGcodeLines(accents);
    EXPECT_EQ(wide.lines[0].size(), 2 * kMaxImportedGcodeLineLength);  // 1024 two-byte characters
    EXPECT_EQ(wide.shortenedLines, 1u);
    // 1024 bytes or more, but no more than 1024 characters: nothing cut.
    const ImportedGcode whole = importedGcodeLines(accents.substr(0, 2000));
    // The even length of 2000 bytes is 1000 whole characters; an odd one would have ended in half
    // of one.
    EXPECT_EQ(whole.lines[0].size(), 2000u);
    EXPECT_FALSE(whole.cut());

    std::string program;
    for (int i = 0; i < 9000; ++i) {
        // The second break puts an empty line after each move, so the text has 18000 lines of
        // which 9000 count.
        program += "G1 X" + std::to_string(i) + "\n\n";
    }
    const ImportedGcode kept = importedGcodeLines(program);
    ASSERT_EQ(kept.lines.size(), kMaxImportedGcodeLines);
    // Numbering starts at 0, so the last of 8000 kept lines is X7999: the start of the file is
    // kept and the end dropped.
    EXPECT_EQ(kept.lines.back(), "G1 X7999");
    EXPECT_EQ(kept.fileLines, 9000u);  // blank lines are not counted
    EXPECT_EQ(kept.shortenedLines, 0u);
    // Dropped lines alone make cut() true, even with no line shortened.
    EXPECT_TRUE(kept.cut());
}

// The second argument is the fallback for a name with nothing left. For " .svg" the extension goes
// first, then the space, and "SVG" is used. Just the last extension is removed, so
// "archive.tar.gz" keeps its ".tar".
TEST(ImportTitle, FileNameWithoutExtensionTrimmedAndCut) {
    EXPECT_EQ(importTitle("Coaster.svg", "SVG"), "Coaster");
    EXPECT_EQ(importTitle("  spaced name .nc", "NC"), "spaced name");
    EXPECT_EQ(importTitle("archive.tar.gz", "NC"), "archive.tar");
    EXPECT_EQ(importTitle(" .svg", "SVG"), "SVG");
    EXPECT_EQ(importTitle("", "Photo"), "Photo");
    EXPECT_EQ(importTitle(std::string(40, 'a') + ".png", "Photo"), std::string(32, 'a'));
}

// Every kind the importers take, G-code under all its names and text among them, and then any
// file at all.
TEST(ImporterFilters, EveryKindOfFileTheProgramImportsThenAnyFile) {
    EXPECT_EQ(importerNameFilters(),
              (std::vector<std::string>{"*.png *.jpg *.jpeg *.bmp *.gif *.txt *.text *.json *.xml "
                                        "*.svg *.gcode *.nc *.gco *.tap *.cnc *.qnrt *.ngc *.gc "
                                        "*.gcod *.heic",
                                        "*"}));
    const std::vector<std::string_view> extensions = importerExtensions();
    // A count of 1 is the entry finding itself; a higher one means the same extension is listed
    // twice.
    for (std::string_view ext : extensions) {
        EXPECT_EQ(std::count(extensions.begin(), extensions.end(), ext), 1) << ext;
    }
}

TEST(TextDecoding, Utf8IsChecked) {
    EXPECT_EQ(decodeUtf8("plain"), "plain");
    EXPECT_EQ(decodeUtf8("\xEF\xBB\xBFG0"), "G0");  // the byte-order mark goes
    EXPECT_EQ(decodeUtf8("caf\xC3\xA9 \xF0\x9F\x99\x82"), "caf\xC3\xA9 \xF0\x9F\x99\x82");
    // In order: a continuation byte with no lead, an overlong form of zero, an encoded surrogate
    // (U+D800), a value above U+10FFFF, and a two-byte sequence cut short.
    for (const char* bad : {"\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_EQ(decodeUtf8(bad), std::nullopt);
    }
}

TEST(TextDecoding, Utf16InEitherByteOrder) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes in the string. A plain literal passed as a character
    // pointer would end at the first of them.
    EXPECT_EQ(decodeUtf16("\xFF\xFE<\0s\0"s), "<s");
    EXPECT_EQ(decodeUtf16("\xFE\xFF\0<\0s"s), "<s");
    EXPECT_EQ(decodeUtf16("<\0s\0v\0g\0"s), "<svg");  // no mark: high bytes tell
    EXPECT_EQ(decodeUtf16("\0<\0s\0v\0g"s), "<svg");
    // The little-endian units are D83D and DE42, which combine to U+1F642, the four UTF-8 bytes
    // expected here.
    EXPECT_EQ(decodeUtf16("\xFF\xFE\x3D\xD8\x42\xDE"s), "\xF0\x9F\x99\x82");  // a surrogate pair
    EXPECT_EQ(decodeUtf16("\xFF\xFE<"s), std::nullopt);                       // odd length
    EXPECT_EQ(decodeUtf16("\xFF\xFE\x3D\xD8<\0"s), std::nullopt);             // lone surrogate
}

class ImportBlobs : public ::testing::Test {
  protected:
    std::filesystem::path write(const std::string& name, const std::string& content) {
        const std::filesystem::path file = temp.path() / name;
        // Binary mode writes line breaks unchanged, and the temporary stream is closed at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    test::TempDir temp;
};

TEST_F(ImportBlobs, NameExtensionAndBytes) {
    const ImportBlob blob = readImportBlob(write("Job.TXT", "G0 X1"));
    EXPECT_EQ(blob.name, "Job.TXT");
    EXPECT_EQ(blob.ext, "txt");
    EXPECT_EQ(blob.data, "G0 X1");
    EXPECT_FALSE(blob.tooBig);
    EXPECT_FALSE(blob.looksLikeImage);
    // The content is a single letter, so the extension alone decides this flag, whatever its case.
    EXPECT_TRUE(readImportBlob(write("photo.JPEG", "x")).looksLikeImage);
    EXPECT_EQ(readImportBlob(write("noext", "x")).ext, "");
}

TEST_F(ImportBlobs, TheSizeLimitIsExact) {
    const std::filesystem::path file = write("big.nc", "");
    // truncate() grows the empty file to the limit with zero bytes, so the test needs no buffer of
    // that size to write it.
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(kMaxPickedFileBytes)), 0);
    ImportBlob blob = readImportBlob(file);
    EXPECT_FALSE(blob.tooBig);
    EXPECT_EQ(blob.data.size(), kMaxPickedFileBytes);

    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(kMaxPickedFileBytes + 1)), 0);
    blob = readImportBlob(file);
    // A file one byte over the limit yields no data at all, not a shortened part. The flag is what
    // tells it from a file that could not be read.
    EXPECT_TRUE(blob.tooBig);
    EXPECT_TRUE(blob.data.empty());
    EXPECT_FALSE(blob.looksLikeImage);
}

TEST_F(ImportBlobs, WhatCannotBeReadGivesEmptyData) {
    std::filesystem::create_directory(temp.path() / "folder.svg");
    const std::filesystem::path fifo = temp.path() / "pipe.nc";
    // The pipe has no writer, so an ordinary blocking open for reading would wait for ever and
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file :
         {temp.path() / "missing.nc", temp.path() / "folder.svg", fifo}) {
        SCOPED_TRACE(file.string());
        const ImportBlob blob = readImportBlob(file);  // a pipe must not block
        EXPECT_TRUE(blob.data.empty());
        EXPECT_FALSE(blob.tooBig);
    }
}

}  // namespace
}  // namespace pelkor
