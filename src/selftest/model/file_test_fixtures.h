// file_test_fixtures.h - What the project file self-test builds and compares without a window:
// its ten elements, the hand-written files of older and newer shapes, the link resolution and
// the questions it expects in other languages.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

// The ten elements in their order, each with a fresh id: a turned, locked, flipped rectangle,
// a hidden filled ellipse, a text with every layout and variable-text member, two pictures of
// `picturePath` (cropped, adjusted, one mirrored), a polyline, a stroke, a path of two lists, a
// barcode, and a curved path with an edited handle and holding tabs.
std::vector<DesignElement> fileTestElements(const std::string& picturePath);
// Index of the curved path among them.
inline constexpr std::size_t kFileTestCurveIndex = 9;
// Index of the plain two-list path among them.
inline constexpr std::size_t kFileTestPlainPathIndex = 7;

// The elements of type "image", in order.
std::vector<DesignElement> imageElements(std::span<const DesignElement> elements);
// The ids the set does not hold, in list order.
std::vector<std::string> idsNotInSet(std::span<const std::string> ids,
                                     const std::set<std::string>& set);

// The file a stored link names, as its canonical path (symbolic links and "." / ".." resolved);
// none for a file that is gone or a text that is no absolute path.
std::optional<std::string> resolveBookmarkPath(std::string_view link);

// The files of older and newer shapes the test opens.
// A bare project with missing members.
std::string_view oldBareProjectText();
// A version-0 wrapper with a partial layer, an embedded picture and a data-URL picture, both
// `pictureBase64`.
std::string versionZeroText(std::string_view pictureBase64);
// An empty project of the backup, named and made now.
Project backupProject(std::string name);
// The state backup of two projects whose active one is the second.
std::string backupText(const Project& first, const Project& second);
// A project file of version 9.
std::string_view newerVersionText();

// A language and the save question it must show for the document "A"; none where any
// translation that still names the document will do.
struct PromptLanguage {
    std::string_view language;
    std::optional<std::string_view> question;
};
std::span<const PromptLanguage> promptLanguages();
// Exactly the expected question, or a translated one naming "A" (not the English one).
bool promptQuestionFits(const PromptLanguage& row, std::string_view message);

}  // namespace pelkor
