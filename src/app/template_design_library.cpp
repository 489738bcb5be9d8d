// template_design_library.cpp - The design library of the built-in templates and their catalogue.
#include "app/template_design_library.h"

#include "library/generate_design.h"

namespace pelkor {

std::vector<DesignElement> TemplateDesignLibrary::generateDesign(
    std::string_view templateId, std::optional<std::string_view> text) const {
    return pelkor::generateDesign(templateId, text);
}

std::optional<DesignGenerator> TemplateDesignLibrary::findGenerator(std::string_view id) const {
    return pelkor::findGenerator(id);
}

std::optional<ProcessCaseItem> TemplateDesignLibrary::caseItem(std::string_view) const {
    return std::nullopt;
}

// No case is ever found, so no caller has one to ask about.
std::vector<DesignElement> TemplateDesignLibrary::elementsForCase(const ProcessCaseItem&) const {
    return {};
}

}  // namespace pelkor
