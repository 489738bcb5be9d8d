// project_file_test.cpp - The project file: writer, reader forms, pictures and the fingerprint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/files/picture.h"
#include "app/files/project_file.h"
#include "app/picture_fixture.h"
#include "model/text/json_record.h"
#include "platform/base64.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

using test::pngBytes;

// Exercises PKProjectFile with real files in a temporary directory: encode turns a Project into
// JSON text, decode turns text back into projects, and restoreImages and fingerprint are also
// called directly. A typical test puts picture bytes into the imports directory, points elements
// at them, and compares the parsed JSON or the projects that come back. That directory is the
// state both directions share: encode embeds pictures found there and decode writes restored ones
// into it. A test that counts files must therefore allow for those it put there itself.
std::vector<std::string> keysOf(const JsonValue& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

// The source is stored exactly as given, so callers choose the case under test by passing an
// absolute path, a relative name or a data URL.
DesignElement imageOf(std::string id, std::string src) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "image";
    e.src = std::move(src);
    return e;
}

// GoogleTest builds a new fixture object for each test, so pictures restored by one test are not
// looked for in another's directory.
class ProjectFileTest : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so temp already has its path when imports()
    // is called. importFile relies on the directory being there.
    ProjectFileTest() { fs::create_directories(imports()); }

    fs::path imports() const { return temp.path() / "data" / "imports"; }
    // The name and the bytes are independent, which lets a test store something that is no picture
    // under a picture's name. The returned path goes straight into imageOf.
    fs::path importFile(const std::string& name, const std::string& bytes) const {
        const fs::path file = imports() / name;
        writeFileAtomically(file, bytes);
        return file;
    }
    // The parse result is dereferenced unchecked, so this is for projects that encode accepts; a
    // number that is not finite makes encode throw first.
    JsonValue written(const Project& project) const {
        return *parseJsonText(PKProjectFile::encode(project, imports()));
    }
    // ASSERT macros need a function returning void, so a failed decode is recorded with EXPECT and
    // an empty Decoded is returned. Callers then check the project count, or use at(0), before
    // touching a project.
    PKProjectFile::Decoded read(const std::string& text) const {
        std::optional<PKProjectFile::Decoded> decoded = PKProjectFile::decode(text, imports());
        EXPECT_TRUE(decoded.has_value()) << text.substr(0, 200);
        return decoded.value_or(PKProjectFile::Decoded{});
    }
    // A file restored into "imports" with the picture's bytes.
    void expectRestoredPicture(const std::optional<std::string>& src,
                               const std::string& extension) const {
        // A failed ASSERT leaves only this helper, not the calling test; it is here so that the
        // dereference below never meets an empty optional.
        ASSERT_TRUE(src.has_value());
        const fs::path file(*src);
        // Restored sources carry the resolved directory, so the expected side is resolved too.
        // Without that the comparison would fail wherever the temporary path runs through a
        // symbolic link.
        EXPECT_EQ(file.parent_path(), fs::weakly_canonical(imports()));
        EXPECT_EQ(file.extension(), "." + extension);
        EXPECT_EQ(file.filename().string().substr(0, 4), "img_");
        // The bytes must decode as a picture as well, since a right name and extension would prove
        // nothing about the content. The read is limited to 1 << 20, or 1,048,576 bytes.
        EXPECT_TRUE(decodePicture(readFileLimited(file, 1 << 20)).has_value());
    }

    test::TempDir temp;
};

TEST_F(ProjectFileTest, WritesOneEntryForAPictureShownTwiceAndSortsTheKeys) {
    // The upper-case extension is deliberate: the entry is still expected as img1.png, in lower
    // case and without the original file name.
    const fs::path picture = importFile("logo.PNG", pngBytes());
    Project p;
    p.elements = {imageOf("el_a", picture.string()), imageOf("el_b", picture.string())};
    const JsonValue file = written(p);

    EXPECT_EQ(keysOf(file), (std::vector<std::string>{"app", "format", "images", "project",
                                                      "savedAt", "version"}));
    EXPECT_EQ(file["format"], "pelkor-project");
    EXPECT_EQ(file["version"], 1);
    const std::string app = file["app"];
    // The prefix is 14 characters long with its trailing space, and the last five are the
    // platform. What stands between them is left open, so a new program version does not break the
    // test.
    EXPECT_EQ(app.substr(0, 14), "PELKOR Studio ");
    EXPECT_EQ(app.substr(app.size() - 5), "Linux");
    const std::string savedAt = file["savedAt"];
    // The time differs on each run, so only its shape is checked: YYYY-MM-DDThh:mm:ssZ has 20
    // characters.
    EXPECT_EQ(savedAt.size(), 20u);
    EXPECT_EQ(savedAt.back(), 'Z');
    ASSERT_EQ(file["images"].size(), 1u);
    // Comparing the decoded bytes shows that the picture is embedded unchanged and not encoded
    // anew.
    EXPECT_EQ(base64DecodeStrict(file["images"]["img1.png"].get<std::string>()), pngBytes());
    EXPECT_EQ(file["project"]["elements"][0]["src"], "embedded:img1.png");
    EXPECT_EQ(file["project"]["elements"][1]["src"], "embedded:img1.png");
    // Pretty-printed, and every object's keys ascending.
    const std::string text = PKProjectFile::encode(p, imports());
    // A line break and two spaces before a top-level key show the indentation. The bed sizes below
    // are keys of the nested project, so they show the sorting beyond the top level.
    EXPECT_NE(text.find("\n  \"app\""), std::string::npos);
    EXPECT_LT(text.find("\"bedH\""), text.find("\"bedW\""));

    // Read back: both elements share one restored file.
    const PKProjectFile::Decoded back = read(text);
    ASSERT_EQ(back.projects.size(), 1u);
    EXPECT_FALSE(back.newer);
    const auto& elements = back.projects[0].elements;
    expectRestoredPicture(elements[0].src, "png");
    // Equal paths mean that the single entry was restored once and shared, not written once for
    // each element.
    EXPECT_EQ(elements[0].src, elements[1].src);
}

TEST_F(ProjectFileTest, ReopeningAFileReusesThePicturesItRestoredBefore) {
    const fs::path picture = importFile("logo.png", pngBytes(40));
    Project p;
    p.elements = {imageOf("el_a", picture.string()), imageOf("el_b", picture.string())};
    const std::string text = PKProjectFile::encode(p, imports());
    // With the original gone, whatever is in the directory later came from decode, so the count of
    // one below is exact.
    fs::remove(picture);

    // Directory iteration has no defined order, so the names are sorted to make two listings
    // comparable.
    const auto filesInImports = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(imports())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::optional<std::string> first = read(text).projects.at(0).elements[0].src;
    expectRestoredPicture(first, "png");
    const std::vector<std::string> once = filesInImports();
    ASSERT_EQ(once.size(), 1u);
    // Three more reads, checked through the other element, must give the same path. The listing
    // afterwards shows that they left no extra files behind.
    for (int reopen = 0; reopen < 3; ++reopen) {
        EXPECT_EQ(read(text).projects.at(0).elements[1].src, first);
    }
    EXPECT_EQ(filesInImports(), once);

    // A damaged file under that name is written again, and a different picture gets its own.
    writeFileAtomically(*first, "not the picture");
    // The path stays the same while the bytes come back, so finding a file under the expected name
    // is not enough: its content has to match before it is reused.
    EXPECT_EQ(read(text).projects.at(0).elements[0].src, first);
    EXPECT_EQ(readFileLimited(*first, 1 << 20), pngBytes(40));
    Project other;
    // The second picture also goes into the imports directory, because encode would otherwise
    // write its path and embed nothing.
    other.elements = {imageOf("el_c", importFile("other.png", pngBytes(41)).string())};
    const std::string otherText = PKProjectFile::encode(other, imports());
    EXPECT_NE(read(otherText).projects.at(0).elements[0].src, first);
}

TEST_F(ProjectFileTest, WithoutPicturesTheImagesKeyIsLeftOut) {
    Project p;
    // A default element has no picture, and the key is then absent altogether, not present as an
    // empty object.
    p.elements = {DesignElement()};
    EXPECT_EQ(keysOf(written(p)),
              (std::vector<std::string>{"app", "format", "project", "savedAt", "version"}));
}

TEST_F(ProjectFileTest, WritesThePathOfAMissingFileOrOfAFileOutsideImports) {
    // A valid picture outside "imports" is never read into the file, nor is a non-picture
    // inside it.
    const fs::path outside = temp.path() / "elsewhere.png";
    writeFileAtomically(outside, pngBytes());
    // The extension says PNG but the bytes are a shell script, so this case shows that content
    // decides what is embedded.
    const fs::path notPicture = importFile("notes.png", "#!/bin/sh\necho hi\n");
    const fs::path escape = imports() / ".." / "elsewhere.png";
    const std::string missing = (imports() / "gone.png").string();
    Project p;
    p.elements = {imageOf("a", missing), imageOf("b", outside.string()),
                  imageOf("c", notPicture.string()), imageOf("d", escape.string()),
                  imageOf("e", "relative.png")};
    const JsonValue file = written(p);
    // None of the five sources qualifies, so no images key appears, and each source below is
    // written back character for character.
    EXPECT_FALSE(file.contains("images"));
    EXPECT_EQ(file["project"]["elements"][0]["src"], missing);
    EXPECT_EQ(file["project"]["elements"][1]["src"], outside.string());
    EXPECT_EQ(file["project"]["elements"][2]["src"], notPicture.string());
    EXPECT_EQ(file["project"]["elements"][3]["src"], escape.string());
    EXPECT_EQ(file["project"]["elements"][4]["src"], "relative.png");
}

TEST_F(ProjectFileTest, ANumberThatIsNotFiniteFailsTheWrite) {
    Project p;
    DesignElement e;
    e.x = std::numeric_limits<double>::quiet_NaN();
    p.elements = {e};
    // A try block is used in place of EXPECT_THROW because the error's text is examined too. FAIL
    // is reached only if encode returns normally.
    try {
        (void)PKProjectFile::encode(p, imports());
        FAIL() << "encoded";
    } catch (const Error& error) {
        // The message has to name the element's index and the field, so that the bad value can be
        // found in a large design.
        EXPECT_NE(error.description().find("elements[0].x"), std::string::npos);
    }
    // The first bad value is cleared, so the second throw can come only from the project's own
    // field. It also covers infinity beside not-a-number.
    p.elements[0].x = 0;
    p.bedW = std::numeric_limits<double>::infinity();
    EXPECT_THROW((void)PKProjectFile::encode(p, imports()), Error);
}

TEST_F(ProjectFileTest, WrapperVersionsTellANewerFile) {
    Project p;
    p.name = "Badge";
    const std::string text = PKProjectFile::encode(p, imports());
    struct Case {
        const char* version;
        bool newer;
    };
    // An empty string stands for a file without the version key. Only 9 lies above the 1 that
    // encode writes, so only that file is reported as newer.
    for (const Case& c : {Case{"1", false}, Case{"9", true}, Case{"0", false}, Case{"", false}}) {
        JsonValue file = *parseJsonText(text);
        if (*c.version) {
            file["version"] = std::stoi(c.version);
        } else {
            file.erase("version");
        }
        const PKProjectFile::Decoded decoded = read(file.dump());
        ASSERT_EQ(decoded.projects.size(), 1u) << c.version;
        // The whole project is compared for each version, including the newer one: a higher
        // version sets the flag but does not stop the file from being read.
        EXPECT_EQ(decoded.projects[0], p) << c.version;
        EXPECT_EQ(decoded.newer, c.newer) << c.version;
    }
}

TEST_F(ProjectFileTest, ReadsABareProject) {
    Project p;
    p.name = "Bare";
    p.elements = {DesignElement()};
    // Encoding the project directly gives its JSON without the wrapper's format, version and
    // images keys.
    const PKProjectFile::Decoded decoded = read(*encodeJsonText(p));
    ASSERT_EQ(decoded.projects.size(), 1u);
    EXPECT_EQ(decoded.projects[0], p);
    EXPECT_FALSE(decoded.newer);
}

TEST_F(ProjectFileTest, ReadsALooseOldWrapperWithAnEmbeddedKeyAndADataUrl) {
    const std::string png = pngBytes();
    // This wrapper lacks the app and savedAt keys, and the objects inside carry only a few fields.
    // The embedded source sits on an ellipse, so restoring is not tied to the image type.
    JsonValue file = {
        {"version", 0},
        {"images", {{"a.png", base64Encode(png)}}},
        {"project",
         {{"name", "Old"},
          {"layers", JsonValue::array({{{"index", 3}, {"power", 70}}})},
          {"elements", JsonValue::array({{{"type", "ellipse"}, {"src", "embedded:a.png"}},
                                         {{"type", "image"},
                                          {"src", "data:image/png;base64," + base64Encode(png)},
                                          {"w", 12}}})}}}};
    const PKProjectFile::Decoded decoded = read(file.dump());
    ASSERT_EQ(decoded.projects.size(), 1u);
    EXPECT_FALSE(decoded.newer);
    const Project& p = decoded.projects[0];
    EXPECT_EQ(p.name, "Old");
    // The file gives no ids, so the project and its elements receive new ones, recognised here by
    // their prefixes.
    EXPECT_EQ(p.id.substr(0, 5), "proj_");
    ASSERT_TRUE(p.layers.has_value());
    ASSERT_EQ(p.layers->size(), 1u);
    const LayerParams& layer = p.layers->front();
    EXPECT_EQ(layer.index, 3);
    EXPECT_EQ(layer.power, 70);
    // Only index and power were in the file; the values from here on are the defaults filled in
    // for a layer.
    EXPECT_EQ(layer.mode, "line");
    EXPECT_EQ(layer.speed, 1000);
    EXPECT_EQ(layer.passes, 1);
    EXPECT_DOUBLE_EQ(layer.interval, 0.1);
    EXPECT_TRUE(layer.output);
    EXPECT_TRUE(layer.show);
    EXPECT_FALSE(layer.air);
    EXPECT_FALSE(layer.tabsOn.has_value());
    ASSERT_EQ(p.elements.size(), 2u);
    EXPECT_EQ(p.elements[0].type, "ellipse");
    EXPECT_EQ(p.elements[0].id.substr(0, 3), "el_");
    expectRestoredPicture(p.elements[0].src, "png");
    expectRestoredPicture(p.elements[1].src, "png");
    EXPECT_DOUBLE_EQ(p.elements[1].w, 12);
    // The height was left out, so it is compared with a new element's value instead of a literal,
    // and stays right if that default changes.
    EXPECT_DOUBLE_EQ(p.elements[1].h, DesignElement().h);
}

TEST_F(ProjectFileTest, ABareOldProjectGetsDefaultsAndANullNameTheNewProjectName) {
    // The 7 among the elements is no object. It is skipped without failing the file, which is why
    // one element is expected below.
    JsonValue old = {{"name", nullptr},
                     {"bedW", 400},
                     {"elements", JsonValue::array({{{"type", "text"}, {"text", "Hi"}}, 7})}};
    const PKProjectFile::Decoded decoded = read(old.dump());
    ASSERT_EQ(decoded.projects.size(), 1u);
    const Project& p = decoded.projects[0];
    EXPECT_EQ(p.name, Project().name);
    EXPECT_DOUBLE_EQ(p.bedW, 400);
    // A missing layers key stays an empty optional, which is distinct from a list with no layers
    // in it.
    EXPECT_FALSE(p.layers.has_value());
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0].text, "Hi");
    EXPECT_EQ(p.elements[0].fontFamily, "sans");
}

TEST_F(ProjectFileTest, ABackupGivesItsProjectsWithTheActiveOneFirst) {
    // The second project's name is a number, so that entry is dropped while the rest of the backup
    // is kept. The fourth has no name at all and still counts.
    JsonValue backup = {
        {"activeProjectId", "proj_c"},
        {"projects", JsonValue::array({{{"id", "proj_a"}, {"name", "A"}},
                                       {{"id", "proj_b"}, {"name", 5}},
                                       {{"id", "proj_c"}, {"name", "C"}},
                                       {{"id", "proj_d"}, {"elements", JsonValue::array()}}})}};
    const PKProjectFile::Decoded decoded = read(backup.dump());
    std::vector<std::string> ids;
    for (const Project& p : decoded.projects) {
        ids.push_back(p.id);
    }
    // The active project moves to the front and the others keep their order: a, b, c, d with c
    // active and b dropped gives c, a, d.
    EXPECT_EQ(ids, (std::vector<std::string>{"proj_c", "proj_a", "proj_d"}));
}

// A design written by hand or by an older program may give two elements one id: each form of
// file keeps the first element's and gives the rest fresh ones; the selection stays on the first.
TEST_F(ProjectFileTest, RepeatedElementIdsAreRenumberedInEveryFormOfFile) {
    Project p;
    p.elements.resize(5);
    // Even positions get el_twice and odd ones a numbered id. With position 3 changed below, the
    // ids run el_twice, el_1, el_twice, el_1, el_twice. The x values 0 to 40 identify each element
    // after renumbering.
    for (std::size_t i = 0; i < p.elements.size(); ++i) {
        p.elements[i].id = i % 2 == 0 ? "el_twice" : "el_" + std::to_string(i);
        p.elements[i].x = static_cast<double>(i) * 10;
    }
    p.elements[3].id = "el_1";
    p.selectedId = "el_twice";
    const JsonValue bare = *encodeJson(p);
    // Taking the id and creation time out of the same project gives the loose form, so all the
    // cases share the same elements and expectations.
    JsonValue loose = bare;
    loose.erase("id");
    loose.erase("createdAt");
    const struct {
        const char* form;
        std::string text;
    } cases[] = {
        {"written by this program",
         JsonValue{{"app", "x"}, {"version", 1}, {"savedAt", "x"}, {"project", bare}}.dump()},
        {"a bare project", bare.dump()},
        {"an older loose project", loose.dump()},
        {"a backup's list", JsonValue{{"projects", JsonValue::array({bare})}}.dump()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const PKProjectFile::Decoded decoded = read(c.text);
        ASSERT_EQ(decoded.projects.size(), 1u);
        const Project& q = decoded.projects[0];
        ASSERT_EQ(q.elements.size(), 5u);
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < q.elements.size(); ++i) {
            EXPECT_DOUBLE_EQ(q.elements[i].x, static_cast<double>(i) * 10);  // order kept
            ids.push_back(q.elements[i].id);
        }
        // The first holder of each repeated id keeps it. This has to be checked before the sort
        // below changes the positions.
        EXPECT_EQ(ids[0], "el_twice");
        EXPECT_EQ(ids[1], "el_1");
        std::sort(ids.begin(), ids.end());
        // std::unique removes only neighbouring duplicates, hence the sort. Getting the end back
        // means that no id occurs twice.
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(q.selectedId, "el_twice");
    }
}

TEST_F(ProjectFileTest, BytesWithoutAProjectAreInvalid) {
    // The inputs range from unparsable and empty text to valid JSON of the wrong shape, such as
    // elements that is a number. decode is called directly because read would record each empty
    // result as a failure.
    for (const char* bad : {"not json", "{}", "[]", "{\"elements\": 3, \"x\": 1}", "\"text\"",
                            "{\"project\": 4}", "[1, 2]", ""}) {
        EXPECT_FALSE(PKProjectFile::decode(bad, imports()).has_value()) << bad;
    }
}

TEST_F(ProjectFileTest, PicturesThatCannotBeRestoredLoseTheirSource) {
    const std::string png = pngBytes();
    std::string wrapped = base64Encode(png);
    // A line break inside the base64 text makes it invalid for strict decoding, so the fourth
    // element loses its source although the picture itself is good.
    wrapped.insert(8, "\n");
    // This file already lies in the imports directory, so its path is expected back unchanged.
    // /etc/hostname lies outside and is dropped.
    const fs::path inside = importFile("kept.png", png);
    JsonValue file = {
        {"version", 1},
        // The key's extension is not trusted: a picture under ".desktop" is stored as PNG,
        // anything else under it is dropped.
        {"images",
         {{"img1.desktop", base64Encode(png)},
          {"img2.desktop", base64Encode("[Desktop Entry]\nExec=rm -rf ~\n")}}},
        {"project",
         {{"name", "P"},
          {"elements",
           JsonValue::array({{{"type", "image"}, {"src", "embedded:img1.desktop"}},
                             {{"type", "image"}, {"src", "embedded:img2.desktop"}},
                             {{"type", "image"}, {"src", "embedded:none.png"}},
                             {{"type", "image"}, {"src", "data:image/png;base64," + wrapped}},
                             {{"type", "image"}, {"src", "data:nocomma"}},
                             {{"type", "image"}, {"src", "/etc/hostname"}},
                             {{"type", "image"}, {"src", inside.string()}},
                             {{"type", "barcode"}, {"src", "qr"}}})}}}};
    const PKProjectFile::Decoded decoded = read(file.dump());
    const auto& e = decoded.projects.at(0).elements;
    ASSERT_EQ(e.size(), 8u);
    expectRestoredPicture(e[0].src, "png");
    EXPECT_FALSE(e[1].src.has_value());
    EXPECT_FALSE(e[2].src.has_value());
    EXPECT_FALSE(e[3].src.has_value());
    // Without a comma there is no payload to decode, and the text is left as it stands.
    EXPECT_EQ(e[4].src, "data:nocomma");
    EXPECT_FALSE(e[5].src.has_value());
    EXPECT_EQ(e[6].src, inside.string());
    EXPECT_EQ(e[7].src, "qr");  // a barcode's symbology is no file
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(imports())) {
        // The weight of 100 lets one total check two things: a single .desktop file would push the
        // sum far past the expected 2.
        files += entry.path().extension() == ".desktop" ? 100 : 1;
    }
    EXPECT_EQ(files, 2u);  // kept.png and the one restored picture
}

TEST_F(ProjectFileTest, RestoringKeepsToThePerPictureAndPerFileCaps) {
    const std::string png = pngBytes(64);
    Project p;
    p.elements = {imageOf("a", "data:image/png;base64," + base64Encode(png)),
                  imageOf("b", "data:image/png;base64," + base64Encode(pngBytes(65))),
                  imageOf("c", "data:image/png;base64," + base64Encode(pngBytes(66)))};
    // The first number caps one picture and the second the whole file. With pictures of 200 bytes
    // they would be 210 and 430: two pictures use 400, and a third would need 600.
    PKProjectFile::RestoreBudget small{png.size() + 10, 2 * png.size() + 30};
    // Null stands for having no embedded images; the data URLs carry their own bytes.
    const Project restored = PKProjectFile::restoreImages(p, nullptr, imports(), small);
    EXPECT_TRUE(restored.elements[0].src.has_value());
    EXPECT_TRUE(restored.elements[1].src.has_value());
    EXPECT_FALSE(restored.elements[2].src.has_value());  // past the file's total
    // The cap is one byte below the first picture's size while the total is 1 << 30, so only the
    // cap for a single picture can refuse it.
    PKProjectFile::RestoreBudget tiny{png.size() - 1, 1 << 30};
    EXPECT_FALSE(PKProjectFile::restoreImages(p, nullptr, imports(), tiny).elements[0].src);
}

TEST_F(ProjectFileTest, TheFingerprintIgnoresSelectionAndUpdateTime) {
    Project p;
    p.elements = {DesignElement()};
    const std::string base = PKProjectFile::fingerprint(p);
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Both fields change at once and the fingerprint must not move, so selecting something does
    // not make a project look edited.
    Project touched = p;
    touched.selectedId = p.elements[0].id;
    touched.updatedAt += 5000;
    EXPECT_EQ(PKProjectFile::fingerprint(touched), base);
    // Lambdas without captures convert to plain function pointers, so they fit one vector. Each
    // runs on a new copy of the project, so a change cannot hide behind an earlier one. The last
    // sets an empty layer list, which must differ from having none.
    for (auto change : std::vector<void (*)(Project&)>{
             [](Project& q) { q.name += "!"; }, [](Project& q) { q.bedW += 1; },
             [](Project& q) { q.createdAt += 1; }, [](Project& q) { q.elements[0].x += 0.5; },
             [](Project& q) { q.categoryId = "cat_x"; },
             [](Project& q) { q.layers = std::vector<LayerParams>{}; }}) {
        Project changed = p;
        change(changed);
        EXPECT_NE(PKProjectFile::fingerprint(changed), base);
    }
    // encode throws for a number that is not finite, but fingerprint must still return, and with
    // this fixed value.
    Project broken = p;
    broken.bedH = std::nan("");
    EXPECT_EQ(PKProjectFile::fingerprint(broken),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace pelkor
