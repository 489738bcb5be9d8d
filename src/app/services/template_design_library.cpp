// template_design_library.cpp - The built-in templates, their catalogue and the process cases.
#include "app/services/template_design_library.h"

#include "library/generate_design.h"
#include "library/process_cases.h"

namespace pelkor {

// Each method passes its arguments on unchanged, to the library's free functions or to the shipped
// process cases, and returns what they answer; the class keeps no state of its own.
std::vector<DesignElement> TemplateDesignLibrary::generateDesign(
    std::string_view templateId, std::optional<std::string_view> text) const {
    // The namespace must stay: inside the class the bare name finds this member first, and the
    // call would recurse without end.
    return pelkor::generateDesign(templateId, text);
}

std::optional<DesignGenerator> TemplateDesignLibrary::findGenerator(std::string_view id) const {
    return pelkor::findGenerator(id);
}

std::optional<ProcessCaseItem> TemplateDesignLibrary::caseItem(std::string_view id) const {
    return shippedProcessCases().caseItem(id);
}

std::vector<ProcessCaseItem> TemplateDesignLibrary::items(std::string_view category) const {
    return shippedProcessCases().items(category);
}

std::vector<DesignElement> TemplateDesignLibrary::elementsForCase(
    const ProcessCaseItem& item) const {
    return shippedProcessCases().elementsForCase(item);
}

}  // namespace pelkor
