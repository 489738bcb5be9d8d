// project_texts.cpp - Each project's saved text, kept packed from one save to the next.
#include "app/store/project_texts.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

#include "model/text/json_path.h"
#include "model/text/json_writer.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Threads that encode a whole new library side by side.
constexpr std::size_t kEncodingThreads = 3;

// Deflated at the fastest level: a project's text of points shrinks to about a quarter.
std::string pack(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_BEST_SPEED) != Z_OK) {
        throw std::bad_alloc();  // zlib fails only for want of memory here
    }
    packed.resize(size);
    packed.shrink_to_fit();
    return packed;
}

}  // namespace

ProjectTexts::Held ProjectTexts::kept(const Identity& project) const {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(project);
    return found != kept_.end() ? found->second : nullptr;
}

std::optional<std::vector<ProjectTexts::Held>> ProjectTexts::textsOf(const ProjectList& projects,
                                                                     std::string* error) {
    std::vector<Held> texts(projects.size());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        texts[i] = kept(Identity{projects[i], projects[i].get()});
        if (!texts[i]) {
            missing.push_back(i);
        }
    }
    // A whole new library (a replace, the first save after a start) is encoded on a few
    // threads side by side, each a run of the projects, as the start reads them.
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kEncodingThreads);
    const std::size_t runs = std::max<std::size_t>(1, std::min(threads, missing.size() / 8));
    // Each run's first failure: the earliest project's is told, as one encoding in order would.
    std::vector<std::pair<std::size_t, std::string>> failures(runs, {projects.size(), {}});
    // What a run threw (memory running out) reaches the caller as a throw on its own thread.
    std::vector<std::exception_ptr> thrown(runs);
    std::vector<std::uint64_t> bytes(runs, 0);
    auto encodeRun = [&](std::size_t run) {
        try {
            const std::size_t end = missing.size() * (run + 1) / runs;
            for (std::size_t m = missing.size() * run / runs; m < end; ++m) {
                const std::size_t i = missing[m];
                JsonPath::Root root;
                JsonWriter out;
                if (!writeJson(out, *projects[i], JsonPath(root).field("projects").index(i))) {
                    failures[run] = {i, root.error()};
                    return;
                }
                const std::string text = out.take();
                texts[i] = std::make_shared<const Text>(Text{pack(text), text.size()});
                bytes[run] += text.size();
            }
        } catch (...) {
            thrown[run] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t run = 1; run < runs; ++run) {
            helpers.emplace_back(encodeRun, run);
        }
        encodeRun(0);
    }  // joined: every run's texts are seen from here on
    for (const std::exception_ptr& failure : thrown) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    const auto first =
        std::min_element(failures.begin(), failures.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (first->first < projects.size()) {
        if (error != nullptr) {
            *error = first->second;
        }
        return std::nullopt;
    }
    std::map<Identity, Held, Before> now;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        now.emplace(Identity{projects[i], projects[i].get()}, texts[i]);
    }
    std::lock_guard lock(mutex_);
    kept_.swap(now);
    encoded_ += missing.size();
    for (const std::uint64_t made : bytes) {
        encodedBytes_ += made;
    }
    return texts;
}

void ProjectTexts::unpack(const Text& text, std::string& scratch,
                          const KeyValueStore::ByteSink& sink) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    scratch.resize(kPiece);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw std::bad_alloc();
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.packed.data()));
    stream.avail_in = static_cast<uInt>(text.packed.size());
    std::uint64_t given = 0;
    int rc = Z_OK;
    try {
        while (rc != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(scratch.data());
            stream.avail_out = static_cast<uInt>(scratch.size());
            rc = inflate(&stream, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                throw Error(errc::kStorageFailed, "a kept project text does not unpack");
            }
            const std::size_t made = scratch.size() - stream.avail_out;
            given += made;
            sink(std::string_view(scratch.data(), made));
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    if (given != text.bytes) {
        throw Error(errc::kStorageFailed, "a kept project text unpacks to another length");
    }
}

std::uint64_t ProjectTexts::encoded() const {
    std::lock_guard lock(mutex_);
    return encoded_;
}

std::uint64_t ProjectTexts::encodedBytes() const {
    std::lock_guard lock(mutex_);
    return encodedBytes_;
}

}  // namespace pelkor
