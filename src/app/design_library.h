// design_library.h - What the store asks of the design library: templates, generators, cases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/generator_catalogue.h"
#include "model/design_element.h"

namespace pelkor {

// A process case of the case catalogue, as far as the store reads it.
struct ProcessCaseItem {
    std::string id;
    std::string titleEn;
    std::string titleZh;
    std::optional<std::string> presetId;  // a material preset
    std::int64_t power = 0;
    std::int64_t speed = 0;
    std::int64_t passes = 1;
    bool overscan = false;
    bool constantPower = false;
    std::string mode;

    bool operator==(const ProcessCaseItem&) const = default;
};

// The design library and its procedural generators. Every member is a pure lookup: no side
// effects, never fails.
class DesignLibrary {
  public:
    virtual ~DesignLibrary() = default;

    // The elements of the procedural template `templateId` ("gen-..." or "kid-..."); the text
    // is trimmed and a blank one counts as none (the template's own text is used); an unknown
    // id gives the nameplate template.
    virtual std::vector<DesignElement> generateDesign(
        std::string_view templateId, std::optional<std::string_view> text) const = 0;
    // The catalogue entry with exactly this id, or none ("gen-" template ids give none).
    virtual std::optional<DesignGenerator> findGenerator(std::string_view id) const = 0;
    // The process case with exactly this id, or none.
    virtual std::optional<ProcessCaseItem> caseItem(std::string_view id) const = 0;
    // The elements of a case: its library design, or one engraved text of the first 16
    // characters of its English title when the library has none.
    virtual std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const = 0;
};

}  // namespace pelkor
