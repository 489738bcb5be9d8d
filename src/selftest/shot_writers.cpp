// shot_writers.cpp - The screenshots of the self-tests.
#include "selftest/shot_writers.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string_view>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "platform/base64.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/self_test_context.h"

namespace pelkor {

namespace {

// Qt also lists top-level widgets that are hidden, so visibility is tested for each one.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible()) {
            windows.push_back(w);
        }
    }
    return windows;
}

// The window type is compared as a whole, so tool windows and popups do not count as dialogs.
bool isDialogWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// Pending events first, so that the picture shows the last change.
QImage render(QWidget& widget, double scale, bool fillBackground) {
    QCoreApplication::processEvents();
    // The image gets scale times the pixels, and the device pixel ratio keeps drawing in widget
    // units: a widget of 800 by 600 at scale 2 gives 1600 by 1200 pixels with sharper text, not a
    // larger layout.
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, so it is filled before drawing. Areas the widget does
    // not paint stay transparent, or show the window colour when fillBackground is set.
    image.fill(fillBackground ? widget.palette().color(QPalette::Window) : QColor(Qt::transparent));
    widget.render(&image);
    return image;
}

// A quality of -1 leaves the choice to Qt. A null image or a failed save gives no value, so
// callers never write an empty picture.
std::optional<std::string> encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format, quality)) {
        return std::nullopt;
    }
    // The length is passed along because image data contains zero bytes, at which a plain C string
    // would end.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Writes the PNG, prints `line` + the path (and the base64 line when asked); false when
// nothing could be encoded.
bool writePng(const SelfTestContext& context, const QImage& image, const std::string& fileName,
              const std::string& line, const std::string& suffix = {}) {
    const std::optional<std::string> png = encode(image, "PNG");
    if (!png) {
        return false;
    }
    const std::filesystem::path file = context.writeOutput(fileName, *png, false);
    context.printLine(line + file.string() + suffix);
    if (context.has(kShotStdout)) {
        context.printLine("SHOTB64 " + base64Encode(*png));
    }
    return true;
}

// The window or its topmost dialog, drawn as the family of window shots does; none without a
// window.
std::optional<QImage> windowOrSheetImage(const SelfTestContext& context) {
    QWidget* target = shotTargetWindow();
    if (target == nullptr) {
        return std::nullopt;
    }
    const std::vector<QWidget*> windows = visibleWindows();
    std::vector<std::string> presented;
    for (QWidget* w : windows) {
        // The target itself is left out of the list of dialogs, but the scenes number counts every
        // visible window, dialogs and target included.
        if (w != target && isDialogWindow(w)) {
            presented.emplace_back(w->metaObject()->className());
        }
    }
    context.printLine("SHOTINFO presented=" + describeList(presented) +
                      " scenes=" + std::to_string(windows.size()));
    QWidget* sheet = QApplication::activeModalWidget();
    if (sheet != nullptr && sheet != target && sheet->isVisible()) {
        // Tells whether the dialog hangs on the target window or belongs to some other window or
        // none.
        const bool inWindow =
            sheet->parentWidget() != nullptr && sheet->parentWidget()->window() == target;
        context.printLine("SHOTINFO sheet " + describeSize(sheet->width(), sheet->height()) +
                          " inWindow=" + (inWindow ? "true" : "false"));
        // A modal dialog no wider than 10 is passed over, and the target window is drawn instead.
        if (sheet->width() > 10) {
            return render(*sheet, 2, true);
        }
    }
    // The window is drawn on a transparent ground, while a dialog gets the window colour behind
    // it.
    return render(*target, 2, false);
}

}  // namespace

QWidget* shotTargetWindow() {
    if (QWidget* active = QApplication::activeWindow()) {
        // A dialog shown over a window is that window's sheet, not the window.
        while (isDialogWindow(active) && active->parentWidget() != nullptr) {
            // Climbs one dialog at a time, so a dialog opened from another dialog still leads to
            // the window below both. A dialog without a parent ends the loop and is returned
            // itself.
            active = active->parentWidget()->window();
        }
        return active;
    }
    // Qt reports no active window while another application has the focus, so a visible window is
    // taken instead; null means there is none.
    const std::vector<QWidget*> windows = visibleWindows();
    return windows.empty() ? nullptr : windows.front();
}

void writeNamedShot(const SelfTestContext& context, const std::string& name,
                    std::function<void()> next) {
    if (std::optional<QImage> image = windowOrSheetImage(context)) {
        writePng(context, *image, name + ".png", "SHOT ");
    }
    // Calling an empty std::function throws, so a caller may pass none to end the chain here.
    if (next) {
        next();
    }
}

// Draws just the given view, so neither an open dialog nor the choice of target window affects it,
// and no "SHOTINFO" lines are printed.
void writeViewShot(const SelfTestContext& context, QWidget& view, const std::string& name) {
    writePng(context, render(view, 2, true), name + ".png", "SHOT ");
}

void writeI18nShot(const SelfTestContext& context, const std::string& code,
                   const std::string& previous) {
    if (std::optional<QImage> image = windowOrSheetImage(context)) {
        const QWidget* target = shotTargetWindow();
        // This is the target window's size in widget units, even when a dialog was drawn; the
        // picture has twice as many pixels each way.
        const std::string size = target != nullptr ? " " + std::to_string(target->width()) + "x" +
                                                         std::to_string(target->height())
                                                   : std::string();
        writePng(context, *image, "i18n-" + code + ".png", "I18NSHOT ", size);
    }
    // The language goes back only after the picture is drawn, and it does so even when there was
    // no window. The state is saved before the exit rule runs.
    context.store().edit([&](AppState& s) { s.settings.language = previous; });
    context.store().persist(true);
    context.exitRule();
}

// Unlike writePng, this prints the base64 line without being asked by an option.
void writeDrawnShot(const SelfTestContext& context, const QImage& image,
                    const std::string& fileName, const std::string& tag) {
    const std::optional<std::string> png = encode(image, "PNG");
    if (!png) {
        return;
    }
    const std::filesystem::path file = context.writeOutput(fileName, *png, false);
    context.printLine(tag + " " + file.string());
    context.printLine(tag + "-B64 " + base64Encode(*png));
}

void writeRulerShot(const SelfTestContext& context, double scale, Point offset) {
    if (std::optional<QImage> image = windowOrSheetImage(context)) {
        writePng(context, *image, "ruler-shot.png", "RULERSHOT ");
    }
    MacWS& ws = context.app().workspace();
    // The view is restored after the shot, since the picture must still show the cursor and zoom
    // set up for it.
    ws.setCursor(std::nullopt);
    ws.setScale(scale);
    ws.setOffset(offset);
    context.exitRule();
}

void takeWindowSnapshot(const SelfTestContext& context) {
    QWidget* target = shotTargetWindow();
    if (target == nullptr) {
        return;
    }
    // Encoding comes before the first marker is printed, so a failure leaves no opened block in
    // the output. At scale 1 the picture's pixel size equals the width and height in the
    // "SNAPSHOT-BEGIN" line.
    const std::optional<std::string> jpeg = encode(render(*target, 1, false), "JPEG", 85);
    if (!jpeg) {
        return;
    }
    context.printLine("SNAPSHOT-BEGIN " + std::to_string(target->width()) + "x" +
                      std::to_string(target->height()));
    context.printLine(base64Encode(*jpeg));
    context.printLine("SNAPSHOT-END");
}

}  // namespace pelkor
