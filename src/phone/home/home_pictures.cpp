// home_pictures.cpp - The pictures drawn for the Home tab, compiled in: logo and banners.
#include "phone/home/home_pictures.h"

#include <QFile>

// Outside any namespace, as Qt's resource initialiser asks.
static void initHomePictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace pelkor {

QString homePicturePath(std::string_view name) {
    static const bool loaded = [] {
        initHomePictures();
        return true;
    }();
    (void)loaded;
    const QString base = QStringLiteral(":/phone/") +
                         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const char* suffix : {".svg", ".png", ".jpg"}) {
        if (QFile::exists(base + QLatin1String(suffix))) {
            return base + QLatin1String(suffix);
        }
    }
    return {};
}

}  // namespace pelkor
