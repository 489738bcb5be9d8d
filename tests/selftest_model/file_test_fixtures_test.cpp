// file_test_fixtures_test.cpp - The project file self-test's fixtures through the real writer
// and reader, its hand-written files, and the link resolution on real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/files/project_file.h"
#include "app/picture_fixture.h"
#include "geometry/shapes/bezier_edit.h"
#include "model/text/json_record.h"
#include "platform/base64.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/temp_dir.h"
#include "selftest/model/file_test_fixtures.h"
#include "selftest/model/self_test_utilities.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

using test::pngBytes;

// Turns a failed read into "no value", including one over the limit of 1 << 20 = 1,048,576 bytes.
// This is also the form in which allImageFilesEqual takes its reader. Exceptions of other types
// still get through.
std::optional<std::string> readAll(const std::string& path) {
    try {
        return readFileLimited(path, 1 << 20);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Members are set up in the order they are declared: imports is built from temp and picture from
// imports, so this order must be kept.
class FileTestFixtures : public ::testing::Test {
  protected:
    test::TempDir temp;
    fs::path imports = temp.path() / "imports";
    fs::path picture = imports / "pic.png";

    // The folder has to exist before the picture can be written into it.
    void SetUp() override {
        fs::create_directories(imports);
        writeFileAtomically(picture, pngBytes());
    }
};

TEST_F(FileTestFixtures, TenElementsInTheirOrderWithFreshIdsAndOneSharedPicture) {
    const std::vector<DesignElement> e = fileTestElements(picture.string());
    ASSERT_EQ(e.size(), 10u);
    std::vector<std::string> types;
    // A set drops duplicates, so ten entries at the end prove that all ten ids differ.
    std::set<std::string> ids;
    for (const DesignElement& element : e) {
        types.push_back(element.type);
        ids.insert(element.id);
        EXPECT_TRUE(element.id.starts_with("el_")) << element.id;
    }
    // The order is part of the contract, since other code picks elements by fixed index, such as
    // kFileTestCurveIndex.
    EXPECT_EQ(types, (std::vector<std::string>{"rect", "ellipse", "text", "image", "image",
                                               "polyline", "draw", "path", "barcode", "path"}));
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(e[3].src, e[4].src);
    EXPECT_EQ(e[4].x, 150);

    const DesignElement& curve = e[kFileTestCurveIndex];
    // The same ellipse is built again as a reference. The fixture differs from it at node 1, whose
    // ox is moved by 3.25, while node 2 must be equal.
    const std::vector<PointF> plain =
        VectorOps::ellipseBez(Rect{200, 50, 40, 30}, Affine::identity());
    // Guards the reads of nodes 1 and 2 below: there must be exactly one outline with as many
    // nodes as the reference.
    ASSERT_TRUE(curve.bez && curve.bez->size() == 1 && curve.bez->front().size() == plain.size());
    EXPECT_DOUBLE_EQ(*curve.bez->front()[1].ox, plain[1].ox.value_or(0) + 3.25);
    EXPECT_EQ(curve.bez->front()[2], plain[2]);
    // After the handle was moved, the point list must have been rebuilt from the curve; an old
    // list would no longer match it.
    EXPECT_TRUE(VectorOps::bezMatchesPoints(curve));
    EXPECT_NEAR(curve.x, 200, 0.01);  // the box follows the rebuilt outline
    EXPECT_FALSE(e[kFileTestPlainPathIndex].bez);
}

TEST_F(FileTestFixtures, EncodedAndDecodedEqualButForTheirPictureSource) {
    Project project;
    project.elements = fileTestElements(picture.string());
    project.bedW = 410;
    // A layer with its own values shows that the layer settings survive the round trip along with
    // the elements.
    project.layers = std::vector<LayerParams>{
        {3, "fill", 2500, 35, 5, 2, 0.08, true, true, true, std::nullopt, std::nullopt}};
    const std::string bytes = PKProjectFile::encode(project, imports);

    const JsonValue file = *parseJsonText(bytes);
    // Two elements use the same picture, but it is stored once. The local path must not appear in
    // the file, as it means nothing on another machine.
    EXPECT_EQ(file["images"].size(), 1u);
    EXPECT_EQ(bytes.find(picture.string()), std::string::npos);

    const std::optional<PKProjectFile::Decoded> decoded = PKProjectFile::decode(bytes, imports);
    ASSERT_TRUE(decoded && decoded->projects.size() == 1);
    const std::vector<DesignElement>& back = decoded->projects[0].elements;
    // The source paths are taken out on both sides because decoding gives the pictures new ones.
    // Everything else must be equal.
    EXPECT_EQ(elementsWithoutImageSource(back), elementsWithoutImageSource(project.elements));
    EXPECT_NE(back, project.elements);  // the pictures came back as a file of their own
    const std::vector<DesignElement> images = imageElements(back);
    ASSERT_EQ(images.size(), 2u);
    // Both images still share one file after decoding, and it isn't the one they started from. The
    // bytes are compared next, since a new path alone says nothing about the content.
    EXPECT_EQ(images[0].src, images[1].src);
    EXPECT_NE(images[0].src, picture.string());
    EXPECT_TRUE(allImageFilesEqual(images, readAll, pngBytes()));
    EXPECT_EQ(decoded->projects[0].layers, project.layers);
}

TEST_F(FileTestFixtures, EveryElementThroughThePlainCoderComesBackEqual) {
    for (const DesignElement& element : fileTestElements(picture.string())) {
        const std::string text = *encodeJsonText(element);
        const std::optional<JsonValue> json = parseJsonText(text);
        ASSERT_TRUE(json) << element.type;
        EXPECT_EQ(decodeJson<DesignElement>(*json), element) << element.type;
        // The curve keys may appear in the text only for elements that have a curve. For the
        // others they are left out altogether, not written as empty values.
        const bool curved = element.bez.has_value();
        EXPECT_EQ(text.find("\"bez\"") != std::string::npos, curved) << element.type;
        EXPECT_EQ(text.find("\"tabs\"") != std::string::npos, curved) << element.type;
        EXPECT_EQ(text.find("\"ix\"") != std::string::npos, curved) << element.type;
    }
}

TEST_F(FileTestFixtures, LinksResolveToTheirCanonicalFile) {
    const fs::path real = temp.path() / "Round trip.pelkor";
    writeFileAtomically(real, "{}");
    const fs::path link = temp.path() / "link.pelkor";
    fs::create_symlink(real, link);
    // Taken while the file exists, because canonical throws for a missing one. The temporary
    // folder may itself lie behind a link, so the plain path can't serve as the expected value.
    const std::string canonical = fs::canonical(real).string();
    struct Case {
        std::string link;
        std::optional<std::string> resolved;
    };
    // The file, a link to it and a path with ".." all lead to the same name. A missing file, a
    // relative path and an empty string give nothing; the relative name is refused although a file
    // of that name exists in the temporary folder.
    const std::vector<Case> cases = {
        {real.string(), canonical},
        {link.string(), canonical},
        {(temp.path() / "imports" / ".." / "Round trip.pelkor").string(), canonical},
        {(temp.path() / "gone.pelkor").string(), std::nullopt},
        {"Round trip.pelkor", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveBookmarkPath(c.link), c.resolved) << c.link;
    }
    // Removed only after the table has run, which leaves the link in place with nothing behind it.
    fs::remove(real);
    EXPECT_EQ(resolveBookmarkPath(link.string()), std::nullopt);  // a link to a file gone
}

TEST_F(FileTestFixtures, HandWrittenFilesReadAsTheirShapes) {
    const std::string png = pngBytes();
    // A bare project without the usual wrapping still decodes to a list of one.
    const auto old = PKProjectFile::decode(oldBareProjectText(), imports);
    ASSERT_TRUE(old && old->projects.size() == 1);
    EXPECT_EQ(old->projects[0].name, "Old one");
    ASSERT_EQ(old->projects[0].elements.size(), 3u);
    EXPECT_EQ(old->projects[0].elements[1].fontSize, 16);

    // The picture travels as base64 inside the text. Decoding must write it out as a file, which
    // is read back below and compared byte for byte.
    const auto zero = PKProjectFile::decode(versionZeroText(base64Encode(png)), imports);
    ASSERT_TRUE(zero && zero->projects.size() == 1 && !zero->newer);
    const Project& z = zero->projects[0];
    ASSERT_TRUE(z.layers && z.layers->size() == 1);
    EXPECT_EQ(z.layers->front().power, 40);
    EXPECT_EQ(z.layers->front().speed, 1000);
    ASSERT_EQ(z.elements.size(), 2u);
    ASSERT_TRUE(z.elements[1].src);
    EXPECT_EQ(readAll(*z.elements[1].src), png);

    const Project b1 = backupProject("B1");
    const Project b2 = backupProject("B2");
    EXPECT_NE(b1.id, b2.id);
    EXPECT_TRUE(b1.id.starts_with("proj_"));
    // B1 is passed first but B2 comes back first, so the order follows the active project and not
    // the file.
    const auto backup = PKProjectFile::decode(backupText(b1, b2), imports);
    ASSERT_TRUE(backup && backup->projects.size() == 2);
    EXPECT_EQ(backup->projects[0].id, b2.id);  // the active one first
    EXPECT_EQ(backup->projects[1], b1);

    // A file from a newer version isn't refused: its projects are read and the flag lets the
    // caller decide what to do.
    const auto newer = PKProjectFile::decode(newerVersionText(), imports);
    ASSERT_TRUE(newer && newer->newer);
    EXPECT_EQ(newer->projects[0].name, "Future");
}

TEST(FileTestHelpers, ListsAndQuestions) {
    DesignElement picture;
    picture.id = "i";
    picture.type = "image";
    DesignElement box;
    box.id = "b";
    const std::vector<DesignElement> list = {box, picture, box};
    // Only the type decides: the picture is found between two elements of another type.
    ASSERT_EQ(imageElements(list).size(), 1u);
    EXPECT_EQ(imageElements(list)[0].id, "i");

    const std::vector<std::string> ids = {"c", "a", "d", "b"};
    EXPECT_EQ(idsNotInSet(ids, {"a", "b"}), (std::vector<std::string>{"c", "d"}));
    EXPECT_TRUE(idsNotInSet({}, {"a"}).empty());

    const std::span<const PromptLanguage> rows = promptLanguages();
    ASSERT_EQ(rows.size(), 4u);
    struct Case {
        std::size_t row;
        std::string message;
        bool fits;
    };
    // A message fits when both the row's wording and the project name match. Row 0 refuses "B",
    // row 1 refuses the wording of row 0, and row 2 refuses English. Row 3 gets a question without
    // any name, which must fail.
    const std::vector<Case> cases = {
        {0, "是否保存对“A”的更改？", true},
        {0, "是否保存对“B”的更改？", false},
        {1, "是否儲存對“A”的更改？", true},
        {1, "是否保存对“A”的更改？", false},
        {2, "Möchtest du die Änderungen an „A“ sichern?", true},
        {2, "Do you want to save the changes to “A”?", false},
        {3, "Möchtest du die Änderungen sichern?", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(promptQuestionFits(rows[c.row], c.message), c.fits) << c.message;
    }
}

}  // namespace
}  // namespace pelkor
