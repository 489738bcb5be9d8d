// json_path.cpp - Where in a JSON value a record's coding failed: "expected number at
// layers[2].power".
#include "model/text/json_path.h"

#include <vector>

namespace pelkor {

// A failure at the root has no location, so the message is the problem alone, without " at ".
void JsonPath::report(std::string_view problem) const {
    std::string where = toString();
    std::string& error = root_->error_;
    error.assign(problem);
    if (!where.empty()) {
        error += " at ";
        error += where;
    }
}

std::string JsonPath::toString() const {
    std::vector<const JsonPath*> chain;
    // Steps link only to their parents, so they are gathered innermost first and joined in
    // reverse: power, 2, layers becomes "layers[2].power".
    for (const JsonPath* p = this; p != nullptr && p->kind_ != Kind::Root; p = p->parent_) {
        chain.push_back(p);
    }
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const JsonPath& step = **it;
        if (step.kind_ == Kind::Index) {
            text += '[';
            text += std::to_string(step.index_);
            text += ']';
            continue;
        }
        // The dot separates steps, so a path that opens with an index reads "[0].x".
        if (!text.empty()) {
            text += '.';
        }
        text += step.key_;
    }
    return text;
}

}  // namespace pelkor
