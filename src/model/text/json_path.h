// json_path.h - Where in a JSON value a record's coding failed: "expected number at
// layers[2].power".
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelkor {

class JsonWriter;

// The document that records are read from.
using JsonValue = nlohmann::json;
// A value of a simdjson document, which the stored state's projects are read from
// (model/text/json_view.h). Readers from it are templates on this concept, so that an
// nlohmann-json value never converts to one.
class JsonView;
template <class In>
concept JsonViewInput = std::same_as<In, JsonView>;

// A location inside a JSON value, built on the stack while a record is coded (after LLVM's
// json::Path): extending it costs nothing, and it is turned into text only when coding fails.
// A path refers to its parent, so it must not outlive the call that made it.
class JsonPath {
  public:
    // Owns the outcome of one coding run.
    class Root {
      public:
        bool failed() const { return !error_.empty(); }
        // "expected number at layers[2].power"; empty while nothing failed.
        const std::string& error() const { return error_; }

      private:
        friend class JsonPath;
        std::string error_;
    };

    explicit JsonPath(Root& root) : root_(&root) {}

    JsonPath field(std::string_view key) const { return JsonPath(root_, this, key); }
    JsonPath index(std::size_t position) const { return JsonPath(root_, this, position); }

    // Records why coding failed here ("expected number"). A later report replaces an earlier
    // one: coding stops at the first failure that is not absorbed, so the last report names it.
    void report(std::string_view problem) const;
    // "layers[2].power"; empty at the root.
    std::string toString() const;

  private:
    enum class Kind { Root, Field, Index };

    JsonPath(Root* root, const JsonPath* parent, std::string_view key)
        : root_(root), parent_(parent), kind_(Kind::Field), key_(key) {}
    JsonPath(Root* root, const JsonPath* parent, std::size_t position)
        : root_(root), parent_(parent), kind_(Kind::Index), index_(position) {}

    Root* root_;
    const JsonPath* parent_ = nullptr;
    Kind kind_ = Kind::Root;
    std::string_view key_;
    std::size_t index_ = 0;
};

// Tag of the constructor that strict records with drawn defaults (a fresh id, the clock) offer
// for decoding: decoding overwrites every member, so drawing them first would be wasted work.
struct ForDecoding {
    explicit ForDecoding() = default;
};

}  // namespace pelkor
