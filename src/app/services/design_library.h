// design_library.h - What the store asks of the design library: templates, generators, cases.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/generator_catalogue.h"
#include "library/process_case_item.h"
#include "model/design/design_element.h"

namespace pelkor {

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
    // The cases of a category in catalogue order; "" and "all" give every case.
    virtual std::vector<ProcessCaseItem> items(std::string_view category) const = 0;
    // The elements of a case: its library design, or one engraved text of the first 16
    // characters of its English title when the library has none.
    virtual std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const = 0;
};

}  // namespace pelkor
