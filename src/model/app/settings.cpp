// settings.cpp - The application settings record kept in the application state.
#include "model/app/settings.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using S = Settings;
// Binds each JSON key of the settings to its struct member in one constant table that both the
// writer and the reader go through, so the two directions cannot disagree on a key's name. A
// member added to the struct but not listed here is neither saved nor restored. Under the strict
// discipline a newly listed plain member is a required key, so this reader refuses a record
// written without it.
constexpr auto kCoding = jsonRecord<S>(
    JsonDiscipline::Strict, jsonField("language", &S::language), jsonField("unit", &S::unit),
    jsonField("speedUnit", &S::speedUnit), jsonField("theme", &S::theme),
    jsonField("notifyJob", &S::notifyJob), jsonField("showGrid", &S::showGrid),
    jsonField("baudRate", &S::baudRate), jsonField("wifiHost", &S::wifiHost),
    jsonField("wifiPort", &S::wifiPort), jsonField("wifiPath", &S::wifiPath),
    jsonField("wifiMode", &S::wifiMode), jsonField("grblMaxS", &S::grblMaxS),
    jsonField("laserMode", &S::laserMode), jsonField("mainboard", &S::mainboard),
    jsonField("autoReconnect", &S::autoReconnect), jsonField("lastTransport", &S::lastTransport),
    jsonField("lastBtAddress", &S::lastBtAddress), jsonField("lastBtName", &S::lastBtName),
    jsonField("jogFeed", &S::jogFeed), jsonField("jogStepMm", &S::jogStepMm),
    jsonField("recentWifi", &S::recentWifi), jsonField("sdFiles", &S::sdFiles),
    jsonField("preferSdJob", &S::preferSdJob), jsonField("productModel", &S::productModel),
    jsonField("homeProjectsView", &S::homeProjectsView));
}  // namespace

bool writeJson(JsonWriter& out, const Settings& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

// The table pairs names with members and lists no allowed words, so `theme` or `wifiMode` may come
// out holding some other string.
bool readJson(const JsonValue& in, Settings& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
