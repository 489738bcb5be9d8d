// font_picker.h - The rules of the font picker: shown family names, the popover's family list
// and its search, and the face menu.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The four family names every design may use, and how the picker shows them.
struct BuiltInFont {
    std::string_view name;
    std::string_view shown;
};
const std::array<BuiltInFont, 4>& builtInFonts();
// "sans", "serif", "mono" or "rounded" in any letter case.
bool isBuiltInFont(std::string_view family);

// "Sans (System)" for a built-in name, the family itself when installed, else the family with
// " ⚠︎" (a family of a design that this computer lacks).
std::string fontDisplayName(std::string_view family);

// The popover's list: the built-in rows only while the query is blank, then the installed
// families that contain the query (spaces and tabs trimmed, letter case ignored), in the
// installed order.
struct FontList {
    bool builtIns = true;
    std::vector<std::string> families;
};
FontList fontListFor(std::string_view query, const std::vector<std::string>& installed);

// One entry of the face menu: "Default" (no face) first, then the family's faces.
struct FaceMenuItem {
    std::string label;
    std::optional<std::string> face;
    bool checked = false;

    bool operator==(const FaceMenuItem&) const = default;
};

// The picker of one host: it holds the popover's state, never the font; every choice goes to
// `onPick` and the host shows the picker again with its new family and face.
class FontPickerModel {
  public:
    using Pick =
        std::function<void(const std::string& family, const std::optional<std::string>& face)>;

    explicit FontPickerModel(Pick onPick) : onPick_(std::move(onPick)) {}

    void setCurrent(std::string family, std::optional<std::string> face);
    const std::string& family() const { return family_; }
    const std::optional<std::string>& face() const { return face_; }

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    const std::string& query() const { return query_; }
    void setQuery(std::string query) { query_ = std::move(query); }

    // The installed families are read on the first call (once per process).
    FontList list() const;
    // The whole installed list's size, "N font families".
    std::string countText() const;
    // Whether the row of `name` carries the check mark (letter case ignored).
    bool isCurrent(std::string_view name) const;
    // A row or a built-in row: the family without a face; closes and clears the search.
    void pick(const std::string& name);
    // Return in the search field: the first listed family; false, changing nothing, when none.
    bool pickFirst();

    // The family button: its text, whether it previews the family's own font, its tooltip.
    std::string buttonText() const { return fontDisplayName(family_); }
    bool previewsFamily() const;
    std::string buttonHelp() const;

    // The face menu; empty when the family has fewer than two faces.
    std::vector<FaceMenuItem> faceItems() const;
    void pickFace(const std::optional<std::string>& face);
    // The current face's style, "Default" when none or not among the faces.
    std::string faceLabel() const;

  private:
    Pick onPick_;
    std::string family_;
    std::optional<std::string> face_;
    bool open_ = false;
    std::string query_;
};

}  // namespace pelkor
