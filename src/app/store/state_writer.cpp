// state_writer.cpp - Writes the encoded application state under its key, newest request only.
#include "app/store/state_writer.h"

#include <algorithm>

#include "model/text/json_path.h"
#include "model/text/json_writer.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/memory_tuning.h"

namespace pelkor {

StateWriter::StateWriter(KeyValueStore& store, std::string key, std::uint64_t maxBytes)
    : store_(store), key_(std::move(key)), maxBytes_(maxBytes) {}

// Marks a save of one generation as under way for as long as it lives.
class StateWriter::Saving {
  public:
    Saving(StateWriter& writer, std::uint64_t generation)
        : writer_(writer), generation_(generation) {
        std::lock_guard lock(writer_.savingMutex_);
        writer_.saving_.push_back(generation_);
    }
    Saving(const Saving&) = delete;
    Saving& operator=(const Saving&) = delete;
    ~Saving() {
        {
            std::lock_guard lock(writer_.savingMutex_);
            auto& saving = writer_.saving_;
            saving.erase(std::find(saving.begin(), saving.end(), generation_));
        }
        writer_.savingEnded_.notify_all();
    }

  private:
    StateWriter& writer_;
    std::uint64_t generation_;
};

void StateWriter::setNewest(std::uint64_t generation) {
    newest_.store(generation);
}

SaveOutcome StateWriter::save(const StateSnapshot& snapshot, std::uint64_t generation) {
    // Marked before the check: a wait for this generation then never misses it.
    const Saving saving(*this, generation);
    if (newest_.load() != generation) {
        return {};
    }
    Pieces pieces;
    {
        JsonPath::Root root;
        JsonWriter out;
        if (!writeJsonAroundProjects(out, snapshot.state, JsonPath(root), pieces.projectsAt)) {
            return {
                SaveOutcome::Kind::Failed, root.error().empty() ? "encode" : root.error(), 0, {}};
        }
        pieces.rest = out.take();
    }
    std::string error;
    const std::uint64_t encodedBefore = texts_.encodedBytes();
    std::optional<std::vector<ProjectTexts::Held>> texts =
        texts_.textsOf(snapshot.projects, &error);
    // The texts just made are kept packed; what making them took goes back now.
    giveBackFreedMemory(texts_.encodedBytes() - encodedBefore);
    if (!texts) {
        return {SaveOutcome::Kind::Failed, error.empty() ? std::string("encode") : error, 0, {}};
    }
    pieces.projects = std::move(*texts);
    std::vector<std::uint64_t> projectBytes;
    projectBytes.reserve(pieces.projects.size());
    pieces.bytes = pieces.rest.size();
    for (std::size_t i = 0; i < pieces.projects.size(); ++i) {
        projectBytes.push_back(pieces.projects[i]->bytes);
        pieces.bytes += projectBytes.back() + (i > 0 ? 1 : 0);  // and its comma
    }
    SaveOutcome outcome;
    if (pieces.bytes > maxBytes_) {
        // Written, it would make the next start set the whole library aside: the stored state
        // stays as it is.
        outcome = {SaveOutcome::Kind::TooLarge,
                   "the state would take " + std::to_string(pieces.bytes) +
                       " bytes, more than the " + std::to_string(maxBytes_) +
                       " that start-up reads",
                   pieces.bytes,
                   {}};
    } else {
        if (beforeWrite_) {
            beforeWrite_();
        }
        outcome = write(pieces, generation);
    }
    outcome.projectBytes = std::move(projectBytes);
    return outcome;
}

SaveOutcome StateWriter::write(const Pieces& pieces, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (closed_ || newest_.load() != generation) {
        return {};
    }
    try {
        store_.setBytesInPieces(key_, pieces.bytes, [&pieces](const KeyValueStore::ByteSink& sink) {
            const std::string_view rest = pieces.rest;
            std::string scratch;
            sink(rest.substr(0, pieces.projectsAt));
            for (std::size_t i = 0; i < pieces.projects.size(); ++i) {
                if (i > 0) {
                    sink(",");
                }
                ProjectTexts::unpack(*pieces.projects[i], scratch, sink);
            }
            sink(rest.substr(pieces.projectsAt));
        });
        // A state small enough to be held in memory may wait for the file; it is written once
        // it is there.
        store_.flush();
    } catch (const Error& e) {
        return {SaveOutcome::Kind::Failed, e.description(), 0, {}, true};
    }
    storedBytes_.store(pieces.bytes);
    written_.store(generation);
    return {SaveOutcome::Kind::Written, {}, pieces.bytes, {}};
}

bool StateWriter::wrote(std::uint64_t generation) const {
    return written_.load() == generation;
}

void StateWriter::waitForSave(std::uint64_t generation) {
    std::unique_lock lock(savingMutex_);
    savingEnded_.wait(lock, [this, generation] {
        return std::find(saving_.begin(), saving_.end(), generation) == saving_.end();
    });
}

void StateWriter::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

}  // namespace pelkor
