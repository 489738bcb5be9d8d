// mac_arrange.cpp - The arrangement options: stored values, setters and the action list.
#include "desktop/model/bars/mac_arrange.h"

#include <variant>

#include "i18n/mac_i18n.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the arrangement options in memory and in step with the settings store. The constructor
// loads the five stored options, falling back to a default when a value is missing or of the wrong
// type. Their setters go through setFlag() or setLength(), which update the field, write the store
// and then notify. The two display flags take a shorter path that never touches the store. Loading
// and saving share these key constants; changing one would leave users' saved values unread.
constexpr const char* kGroupKey = "arr.group";
constexpr const char* kPaddingKey = "arr.padding";
constexpr const char* kBufferKey = "arr.buffer";
constexpr const char* kInnerKey = "arr.inner";
constexpr const char* kRotLockKey = "arr.rotLock";

// Only a stored Boolean counts; a number or a text gives the default.
bool storedFlag(const KeyValueStore& kv, const char* key, bool fallback) {
    std::optional<KvValue> value = kv.get(key);
    if (value) {
        if (const bool* b = std::get_if<bool>(&*value)) {
            return *b;
        }
    }
    return fallback;
}

// Only a stored number counts (a Boolean is not one).
double storedLength(const KeyValueStore& kv, const char* key, double fallback) {
    std::optional<KvValue> value = kv.get(key);
    if (!value) {
        return fallback;
    }
    if (const double* d = std::get_if<double>(&*value)) {
        return *d;
    }
    // Whole numbers may be held as integers, so a stored 5 is read as 5.0 instead of being dropped
    // for the fallback.
    if (const std::int64_t* i = std::get_if<std::int64_t>(&*value)) {
        return static_cast<double>(*i);
    }
    return fallback;
}

}  // namespace

// Keeps a reference to the settings, which must outlive this object. Loading neither writes back
// nor notifies, and lengths are taken as stored, negative ones included.
MacArrange::MacArrange(KeyValueStore& settings)
    : settings_(settings),
      moveAsGroup_(storedFlag(settings, kGroupKey, true)),
      padding_(storedLength(settings, kPaddingKey, 0)),
      edgeBuffer_(storedLength(settings, kBufferKey, 0)),
      lockInner_(storedFlag(settings, kInnerKey, true)),
      lockRotation_(storedFlag(settings, kRotLockKey, true)) {}

// The field must be the member that belongs to the key. Assigning true over true still writes the
// store but sends nothing.
void MacArrange::setFlag(bool& field, bool value, const char* key) {
    // Compared before the assignment, since afterwards the two would always be equal.
    const bool changed = field != value;
    field = value;
    settings_.setBool(key, value);
    if (changed) {
        // Sent last, so a listener finds the new value both in the getter and in the store.
        changed_.emit();
    }
}

void MacArrange::setLength(double& field, double value, const char* key) {
    // NaN never equals itself, so a NaN assignment always notifies; that is harmless.
    const bool changed = field != value;
    field = value;
    settings_.setDouble(key, value);
    if (changed) {
        changed_.emit();
    }
}

void MacArrange::setMoveAsGroup(bool value) {
    setFlag(moveAsGroup_, value, kGroupKey);
}
// No range is applied on the way in: -3 is kept and stored as -3, and readers have to treat it as
// 0.
void MacArrange::setPadding(double value) {
    setLength(padding_, value, kPaddingKey);
}
void MacArrange::setEdgeBuffer(double value) {
    setLength(edgeBuffer_, value, kBufferKey);
}
void MacArrange::setLockInner(bool value) {
    setFlag(lockInner_, value, kInnerKey);
}
void MacArrange::setLockRotation(bool value) {
    setFlag(lockRotation_, value, kRotLockKey);
}

// There is no key for this flag, so an unchanged value needs no work at all and returns silently.
void MacArrange::setShowBar(bool value) {
    if (showBar_ != value) {
        showBar_ = value;
        changed_.emit();
    }
}

void MacArrange::setPreviewInline(bool value) {
    if (previewInline_ != value) {
        previewInline_ = value;
        changed_.emit();
    }
}

// The first four ids are also directions for moveToEdge(). "pack" is not, and since that method
// takes unknown directions as the bottom, a caller must pick out "pack" first.
std::vector<MacArrange::Item> MacArrange::menuItems() {
    const std::string pushDetail = macTextWithStoreLanguage(
        "推动所选对象，直到碰到工作区边缘（减去边缘留白）或其他对象（加上间距）",
        "Pushes the selection until it touches the work-area edge (minus Edge Buffer) or another "
        "object (plus Padding)");
    return {
        {"left", macTextWithStoreLanguage("移到左边缘", "Move to Left Edge"), pushDetail},
        {"right", macTextWithStoreLanguage("移到右边缘", "Move to Right Edge"), pushDetail},
        {"top", macTextWithStoreLanguage("移到上边缘", "Move to Top Edge"), pushDetail},
        {"bottom", macTextWithStoreLanguage("移到下边缘", "Move to Bottom Edge"), pushDetail},
        {"pack", macTextWithStoreLanguage("紧凑排列所选对象", "Pack Selected Objects"),
         macTextWithStoreLanguage(
             "从工作区左下角起按行紧凑排列所选对象，间隔为“间距”",
             "Packs the selected objects in rows from the bottom-left corner of the work area, "
             "Padding apart")},
    };
}

}  // namespace pelkor
