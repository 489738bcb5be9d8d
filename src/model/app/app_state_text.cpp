// app_state_text.cpp - The stored state read from its JSON text a project at a time.
#include "model/app/app_state_text.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "model/app/state_text_layout.h"
#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {

// Builds a document from parse events as nlohmann's own parser does (a repeated key keeps its
// last value), so that what is read from it is what a parsed document would give.
class DocumentBuilder {
  public:
    // Open objects and arrays.
    std::size_t depth() const { return stack_.size(); }

    void add(JsonValue value) { place(std::move(value)); }
    void begin(JsonValue container) { stack_.push_back(place(std::move(container))); }
    void key(const std::string& name) { member_ = &(*stack_.back())[name]; }
    void end() { stack_.pop_back(); }

    JsonValue take() { return std::exchange(root_, JsonValue()); }

  private:
    JsonValue* place(JsonValue value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    JsonValue root_;
    // Each points into its parent, which grows only once it is no longer the last one open.
    std::vector<JsonValue*> stack_;
    JsonValue* member_ = nullptr;
};

// nlohmann's parse events in; the top level's "projects" array is decoded one project at a
// time as each ends, and only the rest is kept as a document.
class StateTextReader {
  public:
    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(JsonValue::number_integer_t value) { return add(value); }
    bool number_unsigned(JsonValue::number_unsigned_t value) { return add(value); }
    bool number_float(JsonValue::number_float_t value, const JsonValue::string_t& /*text*/) {
        return add(value);
    }
    bool string(JsonValue::string_t& value) { return add(value); }
    bool binary(JsonValue::binary_t& value) { return add(JsonValue::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) {
        target().begin(JsonValue::object());
        return true;
    }
    bool key(JsonValue::string_t& name) {
        if (!inProjects_ && rest_.depth() == 1) {
            atProjects_ = name == "projects";
            if (atProjects_) {
                forgetProjects();  // a repeated key keeps its last value, as in a document
            }
        }
        target().key(name);
        return true;
    }
    bool end_object() { return end(); }
    bool start_array(std::size_t /*size*/) {
        if (!inProjects_ && atProjects_ && rest_.depth() == 1) {
            rest_.add(JsonValue::array());  // holds the place; the projects are kept apart
            inProjects_ = true;
            streamed_ = true;
            return true;
        }
        target().begin(JsonValue::array());
        return true;
    }
    bool end_array() {
        if (inProjects_ && project_.depth() == 0) {
            inProjects_ = false;
            return true;
        }
        return end();
    }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Exception& failure) {
        throw failure;  // as the parser that builds a whole document does
    }

    std::optional<AppState> finish(std::string* error) {
        JsonPath::Root root;
        AppState state = makeForDecoding<AppState>();
        const JsonValue rest = rest_.take();
        const bool read =
            streamed_ ? readJson(
                            rest, state, [this](const JsonPath& at) { return projectsRead(at); },
                            JsonPath(root))
                      : readJson(rest, state, JsonPath(root));
        if (!read) {
            if (error != nullptr) {
                *error = root.error();
            }
            return std::nullopt;
        }
        if (streamed_) {
            state.projects = std::move(projects_);
        }
        return state;
    }

  private:
    DocumentBuilder& target() { return inProjects_ ? project_ : rest_; }

    template <class Value>
    bool add(Value&& value) {
        target().add(JsonValue(std::forward<Value>(value)));
        if (inProjects_ && project_.depth() == 0) {
            projectEnded();
        }
        return true;
    }

    bool end() {
        target().end();
        if (inProjects_ && project_.depth() == 0) {
            projectEnded();
        }
        return true;
    }

    // Decodes the project just parsed and lets its document go. After the first that fails,
    // the list has failed: the rest are only parsed, and that one is kept to tell why.
    void projectEnded() {
        JsonValue document = project_.take();
        const std::size_t index = count_++;
        if (failed_) {
            return;
        }
        JsonPath::Root root;
        Project project = makeForDecoding<Project>();
        if (readJson(document, project, JsonPath(root).field("projects").index(index))) {
            projects_.push_back(std::move(project));
            return;
        }
        failed_ = true;
        failedIndex_ = index;
        failedDocument_ = std::move(document);
        projects_ = {};
    }

    void forgetProjects() {
        streamed_ = false;
        projects_ = {};
        count_ = 0;
        failed_ = false;
        failedIndex_ = 0;
        failedDocument_ = JsonValue();
    }

    // Reports at `at` what reading the whole list would have: nothing, or the failure of the
    // first project that failed, decoded once more from its kept document.
    bool projectsRead(const JsonPath& at) const {
        if (!failed_) {
            return true;
        }
        Project project = makeForDecoding<Project>();
        readJson(failedDocument_, project, at.index(failedIndex_));
        return false;
    }

    DocumentBuilder rest_;
    DocumentBuilder project_;
    bool atProjects_ = false;  // the top level's last key was "projects"
    bool inProjects_ = false;  // inside the top level's "projects" array
    bool streamed_ = false;    // the projects were read apart
    std::vector<Project> projects_;
    std::size_t count_ = 0;
    bool failed_ = false;
    std::size_t failedIndex_ = 0;
    JsonValue failedDocument_;
};

// One project parsed by simdjson and read from its document; false when either fails.
bool readProjectText(simdjson::dom::parser& parser, std::string_view text, Project& project,
                     const JsonPath& at) {
    const auto document = parser.parse(text.data(), text.size(), true);
    return document.error() == simdjson::SUCCESS &&
           readJson(JsonView(document.value_unsafe()), project, at);
}

// Threads that parse the projects of a large state side by side.
constexpr std::size_t kReadingThreads = 3;

// The quick reading: the projects' places found in the text, each project parsed by simdjson
// and read from its document, the small rest parsed as a document. None whenever anything is
// not as a good state has it; the careful reading then decides.
std::optional<AppState> readLaidOut(std::string_view text, StateTextNotes* notes) {
    const std::optional<StateTextLayout> layout = findStateTextLayout(text);
    if (!layout) {
        return std::nullopt;
    }
    std::string rest;
    rest.reserve(text.size() - layout->projects.size + 2);
    rest.append(text.substr(0, layout->projects.begin));
    rest.append("[]");
    rest.append(text.substr(layout->projects.begin + layout->projects.size));
    const std::optional<JsonValue> restDocument = parseJsonText(rest);
    if (!restDocument) {
        return std::nullopt;
    }
    JsonPath::Root root;
    AppState state = makeForDecoding<AppState>();
    if (!readJson(
            *restDocument, state, [](const JsonPath&) { return true; }, JsonPath(root))) {
        return std::nullopt;
    }
    const std::size_t count = layout->items.size();
    // The projects are parsed and read on a few threads, each a run of them with a parser of
    // its own; the first failure stops the others.
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kReadingThreads);
    const std::size_t runs = std::max<std::size_t>(1, std::min(threads, count / 8));
    std::vector<std::vector<Project>> read(runs);
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> done{0};
    // What a run threw (memory running out, the caller's progress): carried to the caller as a
    // reading on its own thread would throw it, never out of a thread, which would end the
    // program.
    std::vector<std::exception_ptr> thrown(runs);
    auto readItems = [&](std::size_t run) {
        simdjson::dom::parser parser;
        const std::size_t first = count * run / runs;
        const std::size_t end = count * (run + 1) / runs;
        read[run].reserve(end - first);
        for (std::size_t i = first; i < end && !failed.load(std::memory_order_relaxed); ++i) {
            Project project = makeForDecoding<Project>();
            JsonPath::Root projectRoot;
            if (!readProjectText(parser, layout->items[i].of(text), project,
                                 JsonPath(projectRoot).field("projects").index(i))) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            read[run].push_back(std::move(project));
            const std::size_t passed = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (notes != nullptr && notes->progress) {
                notes->progress(static_cast<double>(passed) / static_cast<double>(count));
            }
        }
    };
    auto readRun = [&](std::size_t run) {
        try {
            readItems(run);
        } catch (...) {
            thrown[run] = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t run = 1; run < runs; ++run) {
            helpers.emplace_back(readRun, run);
        }
        readRun(0);
    }  // joined: every run's projects are seen from here on
    for (const std::exception_ptr& error : thrown) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    if (failed.load()) {
        return std::nullopt;
    }
    state.projects.reserve(count);
    for (std::vector<Project>& run : read) {
        std::move(run.begin(), run.end(), std::back_inserter(state.projects));
    }
    if (notes != nullptr) {
        notes->projectBytes.clear();
        for (const TextSpan& item : layout->items) {
            notes->projectBytes.push_back(item.size);
        }
    }
    return state;
}

}  // namespace

std::optional<AppState> decodeAppStateText(std::string_view text, std::string* error,
                                           StateTextNotes* notes) {
    if (std::optional<AppState> quick = readLaidOut(text, notes)) {
        return quick;
    }
    StateTextReader reader;
    try {
        JsonValue::sax_parse(text, &reader);
    } catch (const JsonValue::exception& e) {  // a syntax error, or a number like 1e400
        if (error != nullptr) {
            *error = e.what();
        }
        return std::nullopt;
    }
    return reader.finish(error);
}

ProjectTextReader::ProjectTextReader() : parser_(std::make_unique<simdjson::dom::parser>()) {}

ProjectTextReader::~ProjectTextReader() = default;

std::optional<Project> ProjectTextReader::read(std::string_view text) {
    Project project = makeForDecoding<Project>();
    JsonPath::Root root;
    if (readProjectText(*parser_, text, project, JsonPath(root))) {
        return project;
    }
    // What simdjson does not take (a number beyond its range, say) nlohmann-json decides.
    return decodeJsonText<Project>(text);
}

}  // namespace pelkor
