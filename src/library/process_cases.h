// process_cases.h - The design library asset and the process cases made from its entries.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/process_case_item.h"
#include "model/design/design_element.h"
#include "model/text/json_path.h"

namespace pelkor {

// One drawing element of a library entry, as the asset holds it: frame coordinates (300 x 200,
// y down). Only `type` and `mode` are required; the converter fills in the rest.
struct LibEl {
    std::string type;  // "text", or anything else for a polyline over `pts`
    std::string mode;
    std::optional<std::vector<double>> pts{};  // x0, y0, x1, y1, ...
    std::optional<double> x{};
    std::optional<double> y{};
    std::optional<double> w{};
    std::optional<double> h{};
    std::optional<std::string> text{};
    std::optional<double> fontSize{};
    std::optional<std::string> fontFamily{};
    std::optional<bool> bold{};

    bool operator==(const LibEl&) const = default;
};

// One library entry; all five members are required.
struct LibItem {
    std::string title;
    std::string zh;
    std::string material;
    std::string cat;
    std::vector<LibEl> elements;

    bool operator==(const LibItem&) const = default;
};

bool readJson(const JsonValue& in, LibEl& value, const JsonPath& path);
bool readJson(const JsonValue& in, LibItem& value, const JsonPath& path);

using DesignLibraryEntries = std::vector<std::pair<std::string, LibItem>>;

// The ids the library knows, in the order its cases are listed.
extern const std::string_view kDesignLibraryOrder[38];

// The entries of the asset in the fixed order, ids it does not know left out. Nothing at all
// when there is no asset or any part of it fails to decode: the asset ships with the program.
DesignLibraryEntries loadDesignLibrary(std::optional<std::string_view> asset);

// One case per entry, in order, with the fixed settings every library design is made with.
std::vector<ProcessCaseItem> buildCaseItems(const DesignLibraryEntries& library);

// The element drawn by `el` in frame coordinates, or none when it cannot be drawn.
std::optional<DesignElement> elementFromLib(const LibEl& el);

// The library and its case list over one asset, each built once on first use, from any thread.
class ProcessCases {
  public:
    using AssetSource = std::function<std::optional<std::string_view>()>;

    explicit ProcessCases(AssetSource asset) : asset_(std::move(asset)) {}

    const DesignLibraryEntries& library() const;
    const std::vector<ProcessCaseItem>& caseList() const;

    std::optional<ProcessCaseItem> caseItem(std::string_view id) const;
    // "" and "all" give every case; anything else the cases of exactly that category.
    std::vector<ProcessCaseItem> items(std::string_view category) const;
    // The case's library design stood on the bed; for a case without an entry one engraved
    // text of the first 16 characters of its English title.
    std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const;

  private:
    AssetSource asset_;
    mutable std::once_flag libraryOnce_;
    mutable std::once_flag casesOnce_;
    mutable DesignLibraryEntries library_;
    mutable std::vector<ProcessCaseItem> cases_;
};

// The design library asset compiled into the program.
std::optional<std::string_view> designLibraryAsset();

// The cases of the design library shipped inside the program.
const ProcessCases& shippedProcessCases();

}  // namespace pelkor
