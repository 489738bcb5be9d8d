// project_texts.cpp - Each project's saved text, kept packed from one save to the next.
#include "app/store/project_texts.h"

#include <zlib.h>

#include <new>

#include "model/text/json_path.h"
#include "model/text/json_writer.h"
#include "platform/error.h"

namespace pelkor {

namespace {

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
    std::vector<Held> texts;
    texts.reserve(projects.size());
    std::uint64_t encoded = 0;
    std::uint64_t encodedBytes = 0;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const Identity identity{projects[i], projects[i].get()};
        if (Held text = kept(identity)) {
            texts.push_back(std::move(text));
            continue;
        }
        JsonPath::Root root;
        JsonWriter out;
        if (!writeJson(out, *projects[i], JsonPath(root).field("projects").index(i))) {
            if (error != nullptr) {
                *error = root.error();
            }
            return std::nullopt;
        }
        const std::string text = out.take();
        texts.push_back(std::make_shared<const Text>(Text{pack(text), text.size()}));
        ++encoded;
        encodedBytes += text.size();
    }
    std::map<Identity, Held, Before> now;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        now.emplace(Identity{projects[i], projects[i].get()}, texts[i]);
    }
    std::lock_guard lock(mutex_);
    kept_.swap(now);
    encoded_ += encoded;
    encodedBytes_ += encodedBytes;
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
