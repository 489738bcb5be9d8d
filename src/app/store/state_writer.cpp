// state_writer.cpp - Writes the encoded application state under its key, newest request only.
#include "app/store/state_writer.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/key_value_store.h"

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
    std::string error;
    std::vector<std::uint64_t> projectBytes;
    projectBytes.reserve(snapshot.projects.size());
    std::optional<std::string> json = encodeSnapshot(snapshot, &error, &projectBytes);
    if (!json) {
        return {SaveOutcome::Kind::Failed, error.empty() ? std::string("encode") : error, 0, {}};
    }
    SaveOutcome outcome;
    if (json->size() > maxBytes_) {
        // Written, it would make the next start set the whole library aside: the stored state
        // stays as it is.
        outcome = {SaveOutcome::Kind::TooLarge,
                   "the state would take " + std::to_string(json->size()) +
                       " bytes, more than the " + std::to_string(maxBytes_) +
                       " that start-up reads",
                   json->size(),
                   {}};
    } else {
        if (beforeWrite_) {
            beforeWrite_();
        }
        outcome = write(*json, generation);
    }
    outcome.projectBytes = std::move(projectBytes);
    return outcome;
}

SaveOutcome StateWriter::write(std::string_view json, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (closed_ || newest_.load() != generation) {
        return {};
    }
    try {
        store_.setBytes(key_, KvBytes(json.begin(), json.end()));
        // A state small enough to be held in memory may wait for the file; it is written once
        // it is there.
        store_.flush();
    } catch (const Error& e) {
        return {SaveOutcome::Kind::Failed, e.description(), 0, {}, true};
    }
    storedBytes_.store(json.size());
    written_.store(generation);
    return {SaveOutcome::Kind::Written, {}, json.size(), {}};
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
