// template_design_library.h - The design library of the built-in templates and their catalogue.
#pragma once

#include "app/design_library.h"

namespace pelkor {

// Templates and generators from the library; it knows no process case yet.
class TemplateDesignLibrary final : public DesignLibrary {
  public:
    std::vector<DesignElement> generateDesign(std::string_view templateId,
                                              std::optional<std::string_view> text) const override;
    std::optional<DesignGenerator> findGenerator(std::string_view id) const override;
    std::optional<ProcessCaseItem> caseItem(std::string_view id) const override;
    std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const override;
};

}  // namespace pelkor
