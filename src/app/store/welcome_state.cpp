// welcome_state.cpp - The application state a first start shows: two projects and a welcome.
#include "app/store/welcome_state.h"

#include <optional>

#include "app/services/design_library.h"

namespace pelkor {

namespace {

// Builds the state for a first start in memory: one project with a single text element, one filled
// from the design library, then the category and message lists. The same generator id makes the
// second project's elements and is recorded as their source, so the two stay in step.
constexpr const char* kPuzzleGenerator = "kid-wave-puzzle";

DesignElement welcomeText() {
    DesignElement element;
    element.type = "text";
    element.x = 70;
    element.y = 100;
    element.w = 40;
    element.h = 30;
    element.text = "PELKOR";
    element.fontSize = 28;
    element.fontFamily = "sans";
    element.mode = "engrave";
    element.fill = true;
    element.visible = true;
    return element;
}

// Gives both projects the same bed and category; the id is not set here but comes with the new
// Project.
Project welcomeProject(std::string name, std::vector<DesignElement> elements) {
    Project project;
    project.name = std::move(name);
    project.categoryId = kDefaultCategoryId;
    project.bedW = 300;
    project.bedH = 200;
    project.elements = std::move(elements);
    return project;
}

}  // namespace

AppState makeWelcomeState(const DesignLibrary& designs) {
    AppState state;
    Project first = welcomeProject("Welcome PELKOR", {welcomeText()});
    Project second = welcomeProject("Under the waves puzzle",
                                    designs.generateDesign(kPuzzleGenerator, std::nullopt));
    second.sourceGeneratorId = kPuzzleGenerator;

    AppMessage welcome;
    welcome.title = "Welcome to PELKOR";
    welcome.body = "Design \u00B7 Engrave \u00B7 Wi\u2011Fi / Bluetooth";
    welcome.type = "sys";

    // Must come before the projects are moved into the list, because the id of a moved-from
    // project can no longer be relied on.
    state.activeProjectId = first.id;
    state.projects = {std::move(first), std::move(second)};
    state.categories = {ProjectCategory::builtInDefault()};
    state.messages = {std::move(welcome)};
    return state;
}

}  // namespace pelkor
