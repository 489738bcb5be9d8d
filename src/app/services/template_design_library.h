// template_design_library.h - The built-in templates, their catalogue and the process cases.
#pragma once

#include "app/services/design_library.h"

namespace pelkor {

// Templates, generators and the process cases of the shipped design library.
class TemplateDesignLibrary final : public DesignLibrary {
  public:
    std::vector<DesignElement> generateDesign(std::string_view templateId,
                                              std::optional<std::string_view> text) const override;
    std::optional<DesignGenerator> findGenerator(std::string_view id) const override;
    std::optional<ProcessCaseItem> caseItem(std::string_view id) const override;
    std::vector<ProcessCaseItem> items(std::string_view category) const override;
    std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const override;
};

}  // namespace pelkor
