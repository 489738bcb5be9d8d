// file_import_test.cpp - Picked files dispatched to their importers: G-code, SVG and photos.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <regex>

#include "app/files/picture.h"
#include "app/import/import_blob.h"
#include "app/import/svg_import.h"
#include "app/import/svg_reader.h"
#include "app/store_fixture.h"
#include "image/image_fixtures.h"
#include "platform/files.h"

namespace pelkor {
namespace {

// Builds a PNG in memory from a uniform RGB image: three bytes a pixel, each 120, rows packed at
// width * 3 bytes. The encoder hands its output to a callback, and the caller gets the collected
// bytes as a string, which may hold NULs.
std::string pngOf(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 120);
    std::string png;
    // The captureless lambda receives the string through the context pointer. It appends rather
    // than assigns, so the result is right however many pieces the encoder delivers.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

// Makes the blob the importers take from a file name and its bytes. The extension is stored
// without its dot and in lower case, while the name stays as given: "Job.TXT" gives ext "txt" and
// name "Job.TXT"; "program" gives an empty ext.
ImportBlob blobOf(std::string name, std::string data) {
    ImportBlob blob;
    // The path must be built here, because the name is moved into the blob further down.
    const std::filesystem::path path(name);
    blob.ext = path.has_extension() ? path.extension().string().substr(1) : "";
    for (char& c : blob.ext) {
        // The inner cast matters for bytes above 0x7F: where char is signed they are negative, and
        // std::tolower is undefined for such values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    blob.name = std::move(name);
    blob.data = std::move(data);
    // Asked after the loop, so that "pic.PNG" is looked up as "png".
    blob.looksLikeImage = isImageExtension(blob.ext);
    return blob;
}

std::string lines(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += line + "\n";
    }
    return out;
}

// Shared ground for the import tests: a store with one project already open, so that a new project
// can be told from the old one, plus helpers for picked files and for what lands in the imports
// folder.
class FileImport : public test::StoreTest {
  protected:
    // An English store on a 300 × 200 mm bed holding one open project.
    AppStore& openWithAProject() {
        // The state is written to storage before the store is opened, so the store starts from it.
        // English is set because the tests compare the flash texts literally.
        AppState state;
        state.settings.language = "en";
        state.onboardingDone = true;
        Project open;
        open.id = "proj_OPEN";
        open.name = "Open";
        state.projects.push_back(open);
        state.activeProjectId = open.id;
        storeState(state);
        return this->open();
    }
    // Imports a picked file as the importers do and waits for the result; nothing happens
    // inline.
    bool pick(AppStore& s, const std::filesystem::path& file) {
        // Stays empty until the callback runs, which keeps "not finished yet" apart from "finished
        // and failed".
        std::optional<bool> result;
        // The callback writes to a local by reference, so the executor has to be run here, before
        // the function returns.
        s.importPickedFile(file, false, [&result](bool ok) { result = ok; });
        EXPECT_FALSE(result);
        EXPECT_TRUE(executor.runUntil([&] { return result.has_value(); }));
        // If the callback did not come, the expectation above has already failed; false then
        // merely gives the caller a value.
        return result.value_or(false);
    }
    // Lists what imports have put on disk. With the error_code overload a folder that does not
    // exist gives an empty list instead of an exception. The order is unspecified, so the tests
    // rely on the count or on a single entry.
    std::vector<std::filesystem::path> importedFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir() / "imports", ec)) {
            files.push_back(entry.path());
        }
        return files;
    }
};

// Runs one table of files through importFile and checks four things for each: the returned result,
// the flash, the number of projects and, at the end, that no file was written to the imports
// folder.
TEST_F(FileImport, DispatchByExtensionAndContent) {
    struct Case {
        const char* name;
        std::string fileName;
        std::string data;
        bool imported;
        const char* flash;
    };
    const Case cases[] = {
        {"a txt file is G-code whatever it holds", "Job.TXT", "hello", true,
         "NC imported (1 line)"},
        {"an empty G-code file", "empty.TXT", "", false, "Import failed"},
        {"a blank G-code file", "blank.nc", "  \n\t\n", false, "Import failed"},
        {"a Latin-1 comment in G-code", "latin.nc", "; caf\xE9\nG0 X1", true,
         "NC imported (2 lines)"},
        {"no extension, G-code", "program", "; hi\nG0 X1", true, "NC imported (2 lines)"},
        {"no extension, G-code after 41 lines", "program", lines("X1 Y1", 41) + "G1 X2", false,
         "Unsupported file"},
        {"no extension, Latin-1", "program", "(\xE9t\xE9)\nG0 X1", true, "NC imported (2 lines)"},
        {"no extension, empty", "program", "", false, "Unsupported file"},
        {"another extension sniffed as G-code", "drawing.dxf", "\n g0 x1", true,
         "NC imported (1 line)"},
        {"another extension, not G-code", "notes.dxf", "hello", false, "Unsupported file"},
        {"another extension, not UTF-8", "latin.dxf", "\xE9G0", false, "Unsupported file"},
        {"an empty backup", "backup.json", "", false, "Import failed"},
        {"a backup that is not one", "backup.json", "{\"x\":1}", false, "Import failed"},
        {"an empty picture", "pic.png", "", false, "Import failed"},
        {"a picture that is not one", "pic.PNG", "garbage", false, "Import failed"},
        {"a picture that inflates without end", "bomb.png",
         test::handMadePng(1, 1, 8, 6, std::string(5, '\0'), 64u << 20), false, "Import failed"},
    };
    AppStore& s = openWithAProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Many rows expect the same text, so a message left over from the row before could hide
        // that this one set none.
        s.setFlash(std::nullopt);
        // Counted anew for each row, since the rows that succeed leave their projects in the
        // store.
        const std::size_t before = s.projects().size();
        EXPECT_EQ(s.importFile(blobOf(c.fileName, c.data), false), c.imported);
        EXPECT_EQ(s.flash(), c.flash);
        EXPECT_EQ(s.projects().size(), before + (c.imported ? 1 : 0));
    }
    EXPECT_TRUE(importedFiles().empty());
    // The comment's bytes read as the characters they were meant as.
    ASSERT_TRUE(s.importFile(blobOf("latin.nc", "(\xE9t\xE9)\nG0 X1"), false));
    // The Latin-1 byte E9 has become U+00E9, held as UTF-8. The project keeps converted text, not
    // the bytes of the file.
    EXPECT_EQ(s.activeProject()->importedGcode,
              (std::vector<std::string>{"(\u00E9t\u00E9)", "G0 X1"}));
}

// The flag alone has to cause the refusal: the data is empty, and an empty SVG without the flag
// does import, as SvgFilesMakeAProjectEvenWhenEmpty shows.
TEST_F(FileImport, ATooBigFileFails) {
    AppStore& s = openWithAProject();
    ImportBlob blob = blobOf("big.svg", "");
    blob.tooBig = true;
    EXPECT_FALSE(s.importFile(blob, false));
    EXPECT_EQ(s.flash(), "Import failed");
    EXPECT_EQ(s.projects().size(), 1u);
}

// The program has 9001 lines: one comment and 9000 moves. The final line break does not count as a
// further line. The project is named after the file without its extension, and its single element
// is a text label that tells how much was kept.
TEST_F(FileImport, GcodeBecomesAProjectOfItsLinesAndALabel) {
    AppStore& s = openWithAProject();
    std::string program = "; made by hand\r\n";
    for (int i = 0; i < 9000; ++i) {
        program += "G1 X" + std::to_string(i) + "   \r\n";
    }
    ASSERT_TRUE(s.importFile(blobOf("Coaster job.gcode", program), false));
    EXPECT_EQ(s.flash(), "NC imported but cut: 8000 of 9001 lines kept");
    const Project* made = s.activeProject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "Coaster job");
    // The new project is both the active one and the first in the list.
    EXPECT_EQ(s.projects().front()->id, made->id);
    ASSERT_TRUE(made->importedGcode);
    EXPECT_EQ(made->importedGcode->size(), 8000u);
    EXPECT_EQ(made->importedGcode->front(), "; made by hand");
    // The 8000 kept lines are the comment and the moves X0 to X7998. The trailing spaces and the
    // carriage return are gone from the stored line.
    EXPECT_EQ(made->importedGcode->back(), "G1 X7998");
    ASSERT_EQ(made->elements.size(), 1u);
    const DesignElement& label = made->elements[0];
    EXPECT_TRUE(label.id.starts_with("el_"));
    EXPECT_EQ(label.type, "text");
    EXPECT_EQ(label.text, "NC 8000 of 9001 lines (file cut)");
    EXPECT_EQ(label.mode, "mark");
    EXPECT_EQ(label.x, 40);
    EXPECT_EQ(label.y, 80);
    EXPECT_EQ(label.w, 120);
    EXPECT_EQ(label.h, 18);
    EXPECT_EQ(label.fontSize, 16);
    // These optional fields must be unset, not set to an empty or zero value.
    EXPECT_FALSE(label.fill || label.layer || label.src);
    // Pending saves have to finish before the stored state is read back; it must hold the same
    // 8000 lines as the one in memory.
    finishSaves();
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->projects.front().importedGcode->size(), 8000u);
}

// A cut program still imports, so the user has to be told. Each row compares the flash and the
// label, and some also look for a console line.
TEST_F(FileImport, ACutGcodeFileSaysSoInTheFlashTheLabelAndTheConsole) {
    struct Case {
        const char* name;
        std::string program;
        const char* flash;
        const char* label;
        const char* console;  // a line the console holds, or nothing
    };
    // The limits are met exactly and then passed: 8000 lines are whole, 8001 lose one. A long line
    // is "; " and 1100 characters, 1102 in all against a limit of 1024. The last three rows cover
    // the wordings for several long lines, for one among others and for a program of a single
    // line. Text after the last newline counts as a line too.
    const Case cases[] = {
        {"whole", lines("G1 X1", 8000), "NC imported (8000 lines)", "NC 8000 lines", nullptr},
        {"one line too many", lines("G1 X1", 8001), "NC imported but cut: 8000 of 8001 lines kept",
         "NC 8000 of 8001 lines (file cut)",
         "! import: job.nc cut to its first 8000 of 8001 lines"},
        {"long lines", "G0\n" + lines("; " + std::string(1100, 'x'), 2),
         "NC imported (3 lines), 2 long lines cut to 1024 characters",
         "NC 3 lines (long lines cut)", "! import: 2 lines of job.nc cut to 1024 characters"},
        {"one long line of two", "G0\n; " + std::string(1100, 'x'),
         "NC imported (2 lines), 1 long line cut to 1024 characters", "NC 2 lines (long lines cut)",
         nullptr},
        {"one line, and long", "; " + std::string(1100, 'x'),
         "NC imported (1 line), its long line cut to 1024 characters", "NC 1 line (long lines cut)",
         nullptr},
    };
    AppStore& s = openWithAProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row adds a project and makes it active, so the label read below belongs to this
        // row although the file name is the same each time.
        ASSERT_TRUE(s.importFile(blobOf("job.nc", c.program), false));
        EXPECT_EQ(s.flash(), c.flash);
        EXPECT_EQ(s.activeProject()->elements.at(0).text, c.label);
        const std::vector<std::string>& log = s.state().consoleLog;
        // A null console text means that the row does not look at the log, not that the log must
        // be silent. The log keeps growing from row to row, so the line is searched for anywhere
        // in it.
        if (c.console != nullptr) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.console), log.end());
        }
    }
}

// One NUL anywhere refuses the whole program, even after valid lines, and whether the file was
// recognised by its extension or by its content.
TEST_F(FileImport, AFileHoldingNulIsNotAProgram) {
    using namespace std::string_literals;
    struct Case {
        const char* fileName;
        std::string data;
        const char* flash;
    };
    // The s suffix keeps the embedded NULs: converted from a plain literal, "\0" would be an empty
    // string and the "tail" rows would end at X2. "tail" and "tail.dxf" pass the sniffing by their
    // first line and are refused afterwards, hence "Import failed"; "zeros" has no G-code to
    // recognise and stays unsupported.
    const Case cases[] = {
        {"zeros.nc", std::string(1000, '\0'), "Import failed"},
        {"zeros.TXT", "\0"s, "Import failed"},
        {"tail.gcode", "G0 X1\nG1 X2\0\n"s, "Import failed"},
        {"tail", "G0 X1\nG1 X2\0\n"s, "Import failed"},
        {"tail.dxf", "G0 X1\nG1 X2\0\n"s, "Import failed"},
        // Not sniffed as G-code in the first place.
        {"zeros", std::string(1000, '\0'), "Unsupported file"},
    };
    AppStore& s = openWithAProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        s.setFlash(std::nullopt);
        EXPECT_FALSE(s.importFile(blobOf(c.fileName, c.data), false));
        EXPECT_EQ(s.flash(), c.flash);
        EXPECT_EQ(s.projects().size(), 1u);
    }
    // The newest console line is at the front. It is still the one about tail.dxf, so the last
    // row, refused as unsupported, has added no line after it.
    EXPECT_EQ(s.state().consoleLog.front(),
              "! import: tail.dxf holds NUL bytes; a binary file is not a G-code program");
}

TEST_F(FileImport, ControlCharactersAreCountedInTheConsole) {
    AppStore& s = openWithAProject();
    ASSERT_TRUE(s.importFile(blobOf("bell.nc", "G0 X1\a\nG1\x1b X2\nG1 X3\tY3\n"), false));
    EXPECT_EQ(s.flash(), "NC imported (3 lines)");
    EXPECT_EQ(s.state().consoleLog.front(),
              "! import: control characters removed from 2 lines of bell.nc");
}

// Covers two kinds of excess. Too much text refuses the file; shapes too far out are dropped one
// by one, and the file is refused when none remains.
TEST_F(FileImport, SvgDrawingsTooLargeAreRefusedAndWhatWasLeftOutIsTold) {
    AppStore& s = openWithAProject();
    // One character over the limit is enough. Spaces are used so that length is the only thing
    // wrong with the text.
    EXPECT_FALSE(s.importFile(blobOf("huge.svg", std::string(kMaxSvgCharacters + 1, ' ')), false));
    EXPECT_EQ(s.flash(), "SVG too large to import");
    EXPECT_EQ(s.state().consoleLog.front(),
              "! SVG import: huge.svg refused as too large: more than 2097152 characters");
    EXPECT_FALSE(s.importFile(
        blobOf("far.svg", R"(<rect x="0" y="0" width="200000000000000000000000" height="1"/>)"),
        false));
    EXPECT_EQ(s.flash(), "SVG too large to import");
    EXPECT_EQ(s.projects().size(), 1u);

    // The second rectangle is 500000 wide, which at one millimetre a unit is 500 m and beyond the
    // 100 m allowed. The first one fits, so the import succeeds with a count of 1.
    ASSERT_TRUE(s.importFile(blobOf("some.svg", R"(<rect x="1" y="1" width="5" height="5"/>)"
                                                R"(<rect x="1" y="1" width="500000" height="5"/>)"),
                             false));
    EXPECT_EQ(s.flash(), "SVG imported (1)");
    EXPECT_EQ(s.state().consoleLog.front(),
              "! SVG import: 1 shapes of some.svg imported; 1 shapes beyond ±100 m were left out");
}

// A small file of large curves flattens into far more points than its size suggests: such a
// design would make the saved state too large to load.
TEST_F(FileImport, ADrawingThatWouldMakeAHugeDesignIsRefusedAndSaysHowLarge) {
    AppStore& s = openWithAProject();
    std::string svg;
    for (int i = 0; i < 100; ++i) {
        svg += "<path d=\"";
        // Each ring is a full circle drawn as two half-circle arcs, from -r to r and back. The
        // radii run from 90000 down to 89991, inside the ±100 m limit, and 100 paths stay below
        // the limit of 400 shapes, so neither of those rules can be what refuses the drawing.
        for (int ring = 0; ring < 10; ++ring) {
            const std::string r = std::to_string(90000 - ring);
            svg += "M-" + r + " 0A" + r + " " + r + " 0 1 1 " + r + " 0A" + r + " " + r +
                   " 0 1 1 -" + r + " 0";
        }
        svg += "\"/>";
    }
    // Keeps the text far below the 2097152 characters allowed, so the refusal has to come from the
    // size of the resulting design.
    ASSERT_LT(svg.size(), 80'000u);
    EXPECT_FALSE(s.importFile(blobOf("rings.svg", svg), false));
    ASSERT_TRUE(s.flash());
    // The figure in between depends on how finely the curves are flattened, so only the fixed ends
    // of the message are compared.
    EXPECT_TRUE(s.flash()->starts_with("Not imported: this drawing would make a design of "))
        << *s.flash();
    EXPECT_TRUE(s.flash()->ends_with(" MB, more than 16 MB.")) << *s.flash();
    ASSERT_FALSE(s.state().consoleLog.empty());
    EXPECT_TRUE(s.state().consoleLog.front().starts_with("! SVG import: rings.svg refused: "));
    EXPECT_EQ(s.projects().size(), 1u);
}

// Imports one after another until the saved state would pass what start-up reads: the last is
// refused with a message, and the stored state stays the one before it.
TEST_F(FileImport, ImportsStopAtTheStateLimitAndTheStoredStateStaysAsItWas) {
    std::string svg;
    for (int i = 0; i < 60; ++i) {
        svg += "<rect x=\"" + std::to_string(i) + "\" y=\"1\" width=\"5\" height=\"5\"/>";
    }
    openWithAProject();
    // The limit is set relative to the state as stored now, leaving room for 150,000 bytes of
    // imports. The store is then opened again, so the imports run in one that was opened under
    // this limit.
    maxStateBytes = storedText()->size() + 150'000;
    AppStore& s = open();
    int imported = 0;
    for (; imported < 100; ++imported) {
        const std::optional<std::string> before = storedText();
        const std::size_t count = s.projects().size();
        // The refused import must leave no trace: the number of projects stays the same in memory
        // and in storage, and the stored text is still within the limit.
        if (!s.importFile(blobOf("d" + std::to_string(imported) + ".svg", svg), false)) {
            ASSERT_TRUE(s.flash());
            EXPECT_TRUE(s.flash()->starts_with("Not added: your projects would take "))
                << *s.flash();
            EXPECT_EQ(s.projects().size(), count);
            finishSaves();
            EXPECT_EQ(storedState()->projects.size(), count);
            EXPECT_EQ(storedState()->profile, AppState().profile);
            EXPECT_LE(storedText()->size(), maxStateBytes);
            (void)before;
            break;
        }
        // An accepted import has to reach storage before the next one starts, so that the stored
        // state is known to be complete when the refusal comes.
        finishSaves();
        ASSERT_EQ(storedState()->projects.size(), count + 1);
    }
    // The counter equals the number of accepted imports when the loop breaks. Above 1 means at
    // least two fitted; below 100 means the loop ended with a refusal and did not simply run out.
    EXPECT_GT(imported, 1);
    EXPECT_LT(imported, 100);
    EXPECT_FALSE(open().stateKeptAside()) << "what was saved loads";
}

// 2,000 stars: the first 400 come in, and the flash and the console say how many did not.
TEST_F(FileImport, ADrawingOfTooManyShapesSaysHowManyWereLeftOut) {
    AppStore& s = openWithAProject();
    std::string svg = "<svg>";
    for (int i = 0; i < 2000; ++i) {
        // The shapes are spread over a grid of 50 columns and 40 rows: x runs from 0 to 294 and y
        // from 0 to 195.
        const std::string x = std::to_string(i % 50 * 6);
        const std::string y = std::to_string(i / 50 * 5);
        svg += "<polygon points=\"" + x + "," + y + " 2," + y + " 3,4 1,5 " + x + ",3\"/>";
    }
    svg += "</svg>";
    ASSERT_TRUE(s.importFile(blobOf("stars.svg", svg), false));
    // 400 of the 2000 shapes are kept, which leaves the 1600 named in the messages.
    EXPECT_EQ(s.activeProject()->elements.size(), kMaxSvgElements);
    EXPECT_EQ(s.flash(), "SVG imported (400); 1600 more left out: at most 400 shapes are read");
    EXPECT_EQ(s.state().consoleLog.front(),
              "! SVG import: 400 shapes of stars.svg imported; 1600 more were left out: at most "
              "400 shapes are read");
    // The same file is imported again after a change of language in the running store; the flash
    // must follow the language set at that moment.
    s.edit([](AppState& state) { state.settings.language = "zh"; });
    ASSERT_TRUE(s.importFile(blobOf("stars.svg", svg), false));
    EXPECT_EQ(s.flash(), "已导入 SVG（400）；另有 1600 个图形未导入：最多读取 400 个图形");
}

// The worker that reads a picked drawing also reads its shapes and measures them; the store
// makes the project of what it was handed and reads nothing itself.
TEST_F(FileImport, APickedDrawingIsReadOnAWorkerAndComesInUpright) {
    // SVG counts y downwards and the bed counts it upwards, so the import mirrors the drawing
    // within its own height. Rectangle, polygon and polyline each become another element type, and
    // each has to be mirrored.
    AppStore& s = openWithAProject();
    const std::string svg = R"(<svg><rect x="0" y="0" width="10" height="10"/>)"
                            R"(<polygon points="50,0 60,30 40,30"/>)"
                            R"(<polyline points="70,50 90,50 90,20"/></svg>)";
    const std::filesystem::path file = temp.path() / "Upright.svg";
    test::writeFile(file, svg);
    ASSERT_TRUE(pick(s, file));
    EXPECT_EQ(s.flash(), "SVG imported (3)");
    const Project* made = s.activeProject();
    EXPECT_EQ(made->name, "Upright");
    ASSERT_EQ(made->elements.size(), 3u);
    // The drawing spans y 0 to 50; its top-left rectangle is now at the back-left.
    const DesignElement& rect = made->elements[0];
    EXPECT_EQ(rect.type, "rect");
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 40);
    EXPECT_EQ(rect.y + rect.h, 50);
    const DesignElement& polygon = made->elements[1];
    EXPECT_EQ(polygon.type, "path");
    ASSERT_TRUE(polygon.paths);
    EXPECT_EQ(polygon.paths->front().front().y, 50);  // the tip still points to the top
    EXPECT_EQ(made->elements[2].type, "polyline");
    // The drawing is 50 high, so the last point at y 20 comes to 50 - 20 = 30.
    EXPECT_EQ(made->elements[2].points->back().y, 30);

    // Reads the drawing directly for a 300 × 200 bed, to look at what is handed to the store.
    SvgImport drawing = readSvgImport(svg, 300, 200);
    EXPECT_TRUE(drawing.decoded);
    // The measured size must not fall below the length of the encoded shapes; otherwise a design
    // over the limit could pass the size check.
    EXPECT_GE(drawing.designBytes, encodeJsonText(drawing.elements)->size());
    // Now the shapes no longer match the text they came from. Two elements in the project, not
    // three, show that the store used what it was handed and did not read the SVG again.
    drawing.elements.erase(drawing.elements.begin());
    ASSERT_TRUE(importSvg(s, "handed.svg", drawing));
    EXPECT_EQ(s.activeProject()->elements, drawing.elements);
    EXPECT_EQ(s.flash(), "SVG imported (2)");
}

// A picture that cannot be read says why in the console, whichever way it came in.
TEST_F(FileImport, APictureThatCannotBeReadSaysWhyInTheConsole) {
    AppStore& s = openWithAProject();
    // A valid PNG, to be cut below. The signature takes 8 bytes and the header chunk 25, so the
    // first 40 bytes hold a complete header but no pixel data: recognisable as a PNG, yet not
    // decodable.
    const std::string png = pngOf(8, 8);
    struct Case {
        const char* name;
        std::string data;
        const char* why;
    };
    const Case cases[] = {
        {"fake.png", "just some text",
         "The picture is not a picture in a format this program reads (PNG, JPEG, BMP, GIF)"},
        {"cut.png", png.substr(0, 40), "The picture is damaged and cannot be decoded (cut short)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(s.importFile(blobOf(c.name, c.data), false));
        EXPECT_EQ(s.flash(), "Import failed");
        const std::string line = "! import: " + std::string(c.name) + " was not imported. " + c.why;
        EXPECT_EQ(s.state().consoleLog.front(), line);

        // Puts another line at the front of the log. Without it the second check could pass on the
        // line left by the direct import.
        s.appendConsole("-");
        const std::filesystem::path file = temp.path() / c.name;
        test::writeFile(file, c.data);
        EXPECT_FALSE(pick(s, file));
        EXPECT_EQ(s.flash(), "Import failed");
        EXPECT_EQ(s.state().consoleLog.front(), line);
    }
    EXPECT_EQ(s.projects().size(), 1u);
}

// An empty SVG is not an error, unlike an empty G-code file or picture: the project gets two
// elements in place of the drawing's own.
TEST_F(FileImport, SvgFilesMakeAProjectEvenWhenEmpty) {
    AppStore& s = openWithAProject();
    ASSERT_TRUE(s.importFile(blobOf("Empty drawing.svg", ""), false));
    EXPECT_EQ(s.flash(), "SVG imported (2)");
    EXPECT_EQ(s.activeProject()->name, "Empty drawing");
    ASSERT_EQ(s.activeProject()->elements.size(), 2u);
    EXPECT_EQ(s.activeProject()->elements[0].w, 120);  // 40 % of the 300 mm bed

    // UTF-16 with a byte-order mark.
    const std::string text = R"(<rect x="1" y="2" width="3" height="4"/>)";
    // FF FE marks little-endian UTF-16. Each ASCII character then follows as its own byte and a
    // zero byte, so zero bytes do not rule out an SVG as they do a G-code program.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    ASSERT_TRUE(s.importFile(blobOf("wide.svg", utf16), false));
    EXPECT_EQ(s.flash(), "SVG imported (1)");
    EXPECT_EQ(s.activeProject()->elements[0].type, "rect");

    // Neither UTF-8 nor UTF-16 (an odd number of bytes).
    EXPECT_FALSE(s.importFile(blobOf("broken.svg", "<\xFF\xFE"), false));
    EXPECT_EQ(s.flash(), "Import failed");
    // The open project and the two imports that worked; the broken file added none.
    EXPECT_EQ(s.projects().size(), 3u);
}

TEST_F(FileImport, PhotosAreFittedOnTheBedAndStoredAsJpeg) {
    struct Case {
        int pw, ph;
        double x, y, w, h;
    };
    // Pixel size, then the expected place in millimetres on the 300 × 200 bed. A photo may take 70
    // % of each side, 210 × 140, and is centred. 2000 × 1000 shrinks to 210 × 105 at x (300 - 210)
    // / 2 = 45 and y (200 - 105) / 2 = 47.5. 20 × 4000 is limited by its height of 140, which
    // would leave it 0.7 mm wide, so the width is raised to 10 and the proportions are given up.
    const Case cases[] = {
        {20, 4000, 145, 30, 10, 140},      // thin: widened to 10 mm
        {100, 50, 100, 75, 100, 50},       // small: one pixel a millimetre, not enlarged
        {2000, 1000, 45, 47.5, 210, 105},  // 70 % of the bed width
    };
    AppStore& s = openWithAProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
        const std::string name = "shot " + std::to_string(c.pw) + ".png";
        ASSERT_TRUE(s.importFile(blobOf(name, pngOf(c.pw, c.ph)), false));
        EXPECT_EQ(s.flash(), "Photo added");
        const Project* made = s.activeProject();
        ASSERT_NE(made->id, "proj_OPEN");  // always a new project
        EXPECT_EQ(made->name, "shot " + std::to_string(c.pw));
        ASSERT_EQ(made->elements.size(), 1u);
        const DesignElement& photo = made->elements[0];
        EXPECT_EQ(photo.type, "image");
        EXPECT_EQ(photo.mode, "engrave");
        // The element keeps the full file name, while the project's name drops the extension.
        EXPECT_EQ(photo.name, name);
        EXPECT_FALSE(photo.text || photo.adjust || photo.layer);
        EXPECT_DOUBLE_EQ(photo.x, c.x);
        EXPECT_DOUBLE_EQ(photo.y, c.y);
        EXPECT_DOUBLE_EQ(photo.w, c.w);
        EXPECT_DOUBLE_EQ(photo.h, c.h);

        ASSERT_TRUE(photo.src);
        const std::filesystem::path file(*photo.src);
        EXPECT_TRUE(file.is_absolute());
        EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), dataDir() / "imports"));
        // The name differs from import to import, so only its form is checked: ten upper-case
        // hexadecimal digits.
        EXPECT_TRUE(
            std::regex_match(file.filename().string(), std::regex("img_[0-9A-F]{10}\\.jpg")));
        std::optional<Picture> stored = loadPictureFile(file);
        ASSERT_TRUE(stored);
        // Fitting changes the element's size on the bed, not the picture: the stored file keeps
        // all its pixels.
        EXPECT_EQ(stored->width, c.pw);
        EXPECT_EQ(stored->height, c.ph);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(in.get(), 0xFF);  // a JPEG
        EXPECT_EQ(in.get(), 0xD8);
    }
    EXPECT_EQ(s.projects().size(), 4u);
    EXPECT_EQ(importedFiles().size(), 3u);
}

// The last argument of importFile forces the photo route. An unknown extension then does no harm
// if the content is a picture, and notes.txt, which would otherwise import as G-code, fails.
TEST_F(FileImport, AnyFileMayBeTakenAsAPhoto) {
    AppStore& s = openWithAProject();
    EXPECT_TRUE(s.importFile(blobOf("scan.bin", pngOf(30, 20)), true));
    EXPECT_EQ(s.activeProject()->elements[0].type, "image");
    EXPECT_FALSE(s.importFile(blobOf("notes.txt", "G0 X1"), true));
    EXPECT_EQ(s.flash(), "Import failed");
    EXPECT_EQ(importedFiles().size(), 1u);
}

TEST_F(FileImport, CameraImagesUseTheirPixelScale) {
    AppStore& s = openWithAProject();
    Picture image;
    image.width = 30;
    image.height = 20;
    // Four bytes a pixel, which the size of the buffer has to match: 30 × 20 × 4 = 2400.
    image.pixels.assign(30 * 20 * 4, 255);
    // The second argument is the scale in millimetres a pixel: 30 × 20 pixels at 2 become 60 × 40
    // mm, still below the 210 × 140 at which a photo would be shrunk.
    ASSERT_TRUE(s.importImage(image, 2));
    EXPECT_EQ(s.flash(), "Photo added");
    const Project* made = s.activeProject();
    EXPECT_EQ(made->name, "Photo");
    EXPECT_EQ(made->elements[0].name, "Photo");
    EXPECT_DOUBLE_EQ(made->elements[0].w, 60);
    EXPECT_DOUBLE_EQ(made->elements[0].h, 40);

    // A picture without pixels is refused with the same message as an unreadable file.
    EXPECT_FALSE(s.importImage(Picture{}, 1));
    EXPECT_EQ(s.flash(), "Import failed");
}

TEST_F(FileImport, APickedPhotoIsDecodedAndStoredOnAWorker) {
    AppStore& s = openWithAProject();
    const std::filesystem::path file = temp.path() / "Picked photo.png";
    test::writeFile(file, pngOf(40, 20));
    const std::filesystem::path bomb = temp.path() / "bomb.png";
    test::writeFile(bomb, test::handMadePng(1, 1, 8, 6, std::string(5, '\0'), 1 << 20));

    std::optional<bool> result;
    s.importPickedFile(file, false, [&result](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(s.flash(), "Photo added");
    const Project* made = s.activeProject();
    EXPECT_EQ(made->name, "Picked photo");
    ASSERT_EQ(made->elements.size(), 1u);
    EXPECT_EQ(made->elements[0].w, 40);
    EXPECT_EQ(made->elements[0].h, 20);
    const std::vector<std::filesystem::path> files = importedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The element refers to the stored copy in the imports folder, not to the file that was
    // picked.
    EXPECT_EQ(made->elements[0].src, files[0].string());
    EXPECT_EQ(decodePicture(readFileLimited(files[0], 1 << 20))->width, 40);

    // Needed before the second import: with the old value still there, runUntil would be satisfied
    // at once and the checks would read the first result.
    result.reset();
    s.importPickedFile(bomb, false, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(s.flash(), "Import failed");
    EXPECT_TRUE(s.state().consoleLog.front().starts_with(
        "! import: bomb.png was not imported. The picture holds more image data than"))
        << s.state().consoleLog.front();
    // Still the one file and the two projects from before: the failed picture left nothing behind.
    EXPECT_EQ(importedFiles().size(), 1u);
    EXPECT_EQ(s.projects().size(), 2u);
}

TEST_F(FileImport, APickedFileIsReadOffTheMainThread) {
    AppStore& s = openWithAProject();
    const std::filesystem::path file = temp.path() / "picked.nc";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the import begins.
    std::ofstream(file) << "G0 X1\nG1 X2\n";
    std::optional<bool> result;
    s.importPickedFile(file, false, [&result](bool ok) { result = ok; });
    EXPECT_FALSE(result);  // nothing happens inline
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(s.activeProject()->name, "picked");
    EXPECT_EQ(s.flash(), "NC imported (2 lines)");

    result.reset();
    // A file that does not exist also reports through the callback, with false, so a caller
    // waiting for the result is not left hanging.
    s.importPickedFile(temp.path() / "missing.png", false, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(s.flash(), "Import failed");
}

}  // namespace
}  // namespace pelkor
