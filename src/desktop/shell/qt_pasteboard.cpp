// qt_pasteboard.cpp - The system clipboard of the shape exchange, over Qt's clipboard.
#include "desktop/shell/qt_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pelkor {

namespace {

// Puts shapes on the system clipboard as JSON beside a plain text form, and reads the JSON back.
// The dataChanged handler and writeShapes() share count_ and writing_: the flag is up during
// setMimeData(), so a signal sent from inside that call is not counted on top of the write's own
// increment.
const QString kShapesFormat = QString::fromLatin1(ShapeClipboard::kShapesType);

}  // namespace

QtPasteboard::QtPasteboard() {
    connection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
        // Our own write was counted when it was made.
        if (!writing_ && !QGuiApplication::clipboard()->ownsClipboard()) {
            ++count_;
        }
    });
}

QtPasteboard::~QtPasteboard() {
    // The handler captures this and is connected without a receiver object, so Qt would not drop
    // it with this object; a later clipboard change would then touch freed members.
    QObject::disconnect(connection_);
}

void QtPasteboard::writeShapes(const std::string& json, const std::string& plainText) {
    auto* data = new QMimeData;
    data->setData(kShapesFormat, QByteArray(json.data(), static_cast<qsizetype>(json.size())));
    data->setText(QString::fromStdString(plainText));
    writing_ = true;
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns the data
    writing_ = false;
    ++count_;
}

std::optional<std::string> QtPasteboard::readShapes() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kShapesFormat)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(kShapesFormat);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool QtPasteboard::hasShapes() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(kShapesFormat);
}

}  // namespace pelkor
