// element_ids.cpp - Renumbering the elements that repeat an id.
#include "model/design/element_ids.h"

#include <string>
#include <unordered_set>

#include "platform/ids.h"

namespace pelkor {

// Collects the repeats in one pass and renames them in a second, through pointers that stay valid
// because the element list is not resized.
std::size_t renumberRepeatedIds(Project& project) {
    std::unordered_set<std::string> ids;
    ids.reserve(project.elements.size());
    std::vector<DesignElement*> repeated;
    for (DesignElement& element : project.elements) {
        if (!ids.insert(element.id).second) {
            repeated.push_back(&element);
        }
    }
    // Starts once all existing ids are in the set, so a fresh id cannot equal that of a later
    // element.
    for (DesignElement* element : repeated) {
        std::string fresh = makeId("el");
        while (!ids.insert(fresh).second) {
            fresh = makeId("el");
        }
        element->id = std::move(fresh);
    }
    return repeated.size();
}

}  // namespace pelkor
