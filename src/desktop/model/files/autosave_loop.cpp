// autosave_loop.cpp - The timed backup copy of the open project in the data folder's "Autosave".
#include "desktop/model/files/autosave_loop.h"

#include <chrono>
#include <exception>
#include <limits>
#include <system_error>
#include <vector>

#include "model/design/project.h"
#include "model/text/unicode_text.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// "/", ":", "\" and control characters (C0, DEL, C1) as "-"; a leading "." too.
std::string mendedPart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // In UTF-8 the C1 controls U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F. The pair
        // becomes one "-", so the second byte is skipped as well.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += '-';
                ++i;
                continue;
            }
        }
        // Bytes from 0x80 up match none of these tests, so other multi-byte characters pass
        // through whole.
        const bool replaced =
            byte < 0x20 || byte == 0x7F || byte == '/' || byte == ':' || byte == '\\';
        out += replaced ? '-' : text[i];
    }
    if (!out.empty() && out.front() == '.') {
        out.front() = '-';
    }
    return out;
}

// The leading characters of `text` that fit in `bytes`.
std::string_view headWithin(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = 0;
    // Adds whole clusters only, so the cut never falls inside a character. With 4 bytes allowed,
    // "ab" and then a 3-byte character stop at 2, since 2 + 3 is over 4.
    for (std::string_view cluster : graphemeClusters(text)) {
        if (end + cluster.size() > bytes) {
            break;
        }
        end += cluster.size();
    }
    return text.substr(0, end);
}

// The last `count` characters of `text` (all of a shorter one).
std::string_view tail(std::string_view text, std::size_t count) {
    const std::vector<std::string_view> clusters = graphemeClusters(text);
    if (clusters.size() <= count) {
        return text;
    }
    const std::string_view first = clusters[clusters.size() - count];
    // The clusters are views into `text`, so the pointer difference is the byte offset where the
    // tail begins.
    return text.substr(static_cast<std::size_t>(first.data() - text.data()));
}

// The interval, or none when it is off: under a minute, or beyond a 64-bit count of
// nanoseconds.
std::optional<Millis> intervalOf(std::int64_t minutes) {
    // Comes to 153,722,867 minutes. Testing against it before any conversion keeps the interval's
    // nanosecond count from overflowing.
    constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max() /
                                      std::chrono::nanoseconds(std::chrono::minutes(1)).count();
    if (minutes < 1 || minutes > kLongest) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<Millis>(std::chrono::minutes(minutes));
}

}  // namespace

std::filesystem::path autosaveFolder(const std::filesystem::path& dataDir) {
    return dataDir / kAutosaveFolderName;
}

std::string autosaveFileName(std::string_view name, std::string_view id) {
    // Held in a local because headWithin returns a view into it. The limit therefore counts the
    // mended bytes. The name "Lamp/v2" with the id "ab-123456" gives "Lamp-v2-123456.pelkor".
    const std::string mended = mendedPart(name);
    return std::string(headWithin(mended, kAutosaveNameBytes)) + "-" + mendedPart(tail(id, 6)) +
           ".pelkor";
}

// `self_` holds a plain pointer to this object, and the coroutines keep only a weak reference to
// it. Once the loop is destroyed their lock fails, and they no longer reach its members.
AutosaveLoop::AutosaveLoop(Executor& main, std::filesystem::path dataDir,
                           ProjectSource activeProject, Encoder encode)
    : main_(main),
      dataDir_(std::move(dataDir)),
      activeProject_(std::move(activeProject)),
      encode_(std::move(encode)),
      self_(std::make_shared<AutosaveLoop*>(this)) {}

AutosaveLoop::~AutosaveLoop() {
    // Stopping comes first so that the loop starts no further save while the workers are being
    // closed.
    stop();
    workers_.close();
}

void AutosaveLoop::stop() {
    loop_.cancel();
    loop_ = {};
}

// Stopping first keeps it to one loop at a time. Calling this again with the same minutes starts
// the wait afresh.
void AutosaveLoop::restart(std::int64_t minutes) {
    stop();
    if (std::optional<Millis> interval = intervalOf(minutes)) {
        loop_ = spawn(main_, run(Self(self_), *interval));
    }
}

Task<std::optional<std::filesystem::path>> AutosaveLoop::autosave() {
    return saveOnce(Self(self_));
}

Task<void> AutosaveLoop::run(Self self, Millis interval) {
    const CancelToken token = co_await currentToken();
    while (!token.cancelled()) {
        try {
            co_await sleepFor(interval);
        } catch (const CancelledError&) {
            co_return;
        }
        // The sleep may end normally although the loop was stopped or destroyed in the meantime,
        // so both are checked before saving.
        if (token.cancelled() || self.expired()) {
            co_return;
        }
        Task<std::optional<std::filesystem::path>> save = saveOnce(self);
        // The result is not looked at: after a failed save the loop just tries again one interval
        // later.
        co_await save;
    }
}

Task<std::optional<std::filesystem::path>> AutosaveLoop::saveOnce(Self self) {
    SharedProject project;
    Encoder encode;
    std::filesystem::path folder;
    WorkerGroup::Ref workers;
    {
        // Everything the write needs is copied out in this block, and `owner` is released before
        // the wait. Held across it, `owner` would keep the shared pointer alive after the loop is
        // destroyed, and the later lock would succeed with a dangling pointer.
        auto owner = self.lock();
        if (!owner || !(*owner)->activeProject_) {
            co_return std::nullopt;
        }
        project = (*owner)->activeProject_();
        encode = (*owner)->encode_;
        folder = (*owner)->folder();
        workers = (*owner)->workers_;
        if (!project || !encode) {
            co_return std::nullopt;
        }
        // Counted after the early returns, which would otherwise leave saving() true with no write
        // under way.
        ++(*owner)->saving_;
    }
    auto write =
        onWorker(workers, [project, encode, folder]() -> std::optional<std::filesystem::path> {
            std::string bytes;
            try {
                bytes = encode(*project);
            } catch (const std::exception&) {
                return std::nullopt;
            }
            // A failure here is not reported on its own: without the folder the write below fails
            // and the result is none.
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            const std::filesystem::path file =
                folder / autosaveFileName(project->name, project->id);
            try {
                writeFileAtomically(file, bytes);
            } catch (const Error&) {
                return std::nullopt;
            }
            return file;
        });
    std::optional<std::filesystem::path> written = co_await write;
    // Locked anew because the loop may have gone during the write. The count and the last file are
    // then skipped, but the caller still gets the path.
    if (auto owner = self.lock()) {
        --(*owner)->saving_;
        if (written) {
            (*owner)->lastAutosave_ = written;
        }
    }
    co_return written;
}

}  // namespace pelkor
