// project_texts.h - Each project's saved text, kept packed from one save to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/project_order.h"
#include "platform/key_value_store.h"

namespace pelkor {

// A project is never changed once the store holds it (an edit makes a new one), so its text
// is made once and every later save reuses it. The texts are kept deflated: the whole library's
// text held beside its records would grow the resting memory by a third.
class ProjectTexts {
  public:
    // One project's text as the state's encoding writes it.
    struct Text {
        std::string packed;
        std::uint64_t bytes = 0;  // unpacked
    };
    using Held = std::shared_ptr<const Text>;

    // The texts of `projects`, in order: kept ones for the very same projects, the others
    // encoded now (at "projects[i]" of the state). From then on only these are kept. None when
    // a project cannot be encoded; `error` says why. Any thread.
    std::optional<std::vector<Held>> textsOf(const ProjectList& projects, std::string* error);

    // Hands `text` unpacked to `sink` a part at a time, each unpacked into `scratch`.
    static void unpack(const Text& text, std::string& scratch, const KeyValueStore::ByteSink& sink);

    // How many project texts were encoded so far, and their bytes; kept ones not counted.
    std::uint64_t encoded() const;
    std::uint64_t encodedBytes() const;

  private:
    // The project's own control block (kept alive by the weak pointer, so never reused) and
    // its address: one project, even among projects that share an owner.
    using Identity = std::pair<std::weak_ptr<const Project>, const Project*>;
    struct Before {
        bool operator()(const Identity& a, const Identity& b) const {
            if (a.first.owner_before(b.first)) {
                return true;
            }
            if (b.first.owner_before(a.first)) {
                return false;
            }
            return a.second < b.second;
        }
    };

    Held kept(const Identity& project) const;

    mutable std::mutex mutex_;
    std::map<Identity, Held, Before> kept_;
    std::uint64_t encoded_ = 0;
    std::uint64_t encodedBytes_ = 0;
};

}  // namespace pelkor
