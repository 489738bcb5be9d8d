// project.cpp - One design: its work area, elements, layers, desktop options and bookkeeping.
#include "model/design/project.h"

#include "model/design/element_ids.h"
#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
using P = Project;
// Encodes and decodes a whole design through one table of keys. Both readers go through
// readProject, which decodes first and then renumbers repeated ids, so the two input kinds get the
// same treatment. Writing has a full form and a frame form that differ only in the element list.
constexpr auto kCoding = jsonRecord<P>(
    JsonDiscipline::Strict, jsonField("id", &P::id), jsonField("name", &P::name),
    jsonField("cloud", &P::cloud), jsonField("archived", &P::archived),
    jsonField("categoryId", &P::categoryId), jsonField("bedW", &P::bedW),
    jsonField("bedH", &P::bedH), jsonField("elements", &P::elements),
    jsonField("selectedId", &P::selectedId), jsonField("importedGcode", &P::importedGcode),
    jsonField("createdAt", &P::createdAt), jsonField("updatedAt", &P::updatedAt),
    jsonField("sourceGeneratorId", &P::sourceGeneratorId), jsonField("layers", &P::layers),
    jsonField("desk", &P::desk));
}  // namespace

bool writeJson(JsonWriter& out, const Project& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool writeJsonFrame(JsonWriter& out, const Project& value, const JsonPath& path) {
    // Uses the same table as writeJson, so a key added there appears in the frame too.
    return kCoding.writeReplacing(out, value, path, "elements",
                                  [](JsonWriter& writer, const JsonPath& /*at*/) {
                                      // The key stays, with an empty array, because the strict
                                      // decoder does not accept a project without "elements".
                                      writer.beginArray();
                                      writer.endArray();
                                      return true;
                                  });
}

namespace {
template <class In>
bool readProject(const In& in, Project& value, const JsonPath& path) {
    // A failed decode returns before the renumbering, which needs the complete project.
    if (!kCoding.read(in, value, path)) {
        return false;
    }
    // Every way a design comes in (files, the stored state, backups) reads it here.
    renumberRepeatedIds(value);
    return true;
}
}  // namespace

bool readJson(const JsonValue& in, Project& value, const JsonPath& path) {
    return readProject(in, value, path);
}

template <>
bool readJson(const JsonView& in, Project& value, const JsonPath& path) {
    return readProject(in, value, path);
}

}  // namespace pelkor
