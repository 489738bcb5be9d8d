// hotspot_panel_view.cpp - The widgets of a hotspot join panel.
#include "desktop/connect/hotspot_panel_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/connect/join_controls.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Builds the widgets for joining a hotspot as one new column without a parent, which the caller
// has to place. Edits go from the fields into the panel's settings through lambdas that hold
// references, so the store, the panel and the caller's error string must outlive the returned
// widget. Texts and enabled states are read once, while building; a later change of joining() or
// msg() shows only in a newly built view.
QLabel* wrapped(const QString& text, QWidget* parent, bool secondary = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (secondary) {
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    return l;
}

QLabel* dangerLabel(const QString& text, QWidget* parent) {
    QLabel* l = wrapped(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(Palette::danger).name()));
    return l;
}

}  // namespace

QWidget* buildHotspotPanelView(AppStore& store, HotspotJoinPanel& panel, QString& saveError,
                               bool clearPassword, QWidget* passwordToggle,
                               std::function<void()> rebuild) {
    auto* view = new QWidget;
    auto* col = new QVBoxLayout(view);
    col->setSpacing(8);
    col->setContentsMargins(0, 0, 0, 0);
    auto* join =
        new QPushButton(phoneText(store, panel.joining() ? "hsJoining" : "hsConnect"), view);
    join->setObjectName(QStringLiteral("hotspotJoin"));
    join->setEnabled(!panel.joining());
    // With view as the context object, Qt drops the connection when the view is deleted.
    QObject::connect(join, &QPushButton::clicked, view, [&panel] { panel.join(); });
    col->addWidget(join);
    if (panel.msg()) {
        QLabel* msg = dangerLabel(QString::fromStdString(*panel.msg()), view);
        msg->setObjectName(QStringLiteral("hotspotMessage"));
        col->addWidget(msg);
    }
    HotspotSettings& settings = panel.settings();
    auto* ssid = new QLineEdit(QString::fromStdString(settings.ssidOverride()), view);
    ssid->setObjectName(QStringLiteral("hotspotSsid"));
    ssid->setPlaceholderText(phoneText(store, "hsSsid"));
    // textEdited reports typing only, not setText() calls, so the override changes only through
    // the user.
    QObject::connect(ssid, &QLineEdit::textEdited, view, [&settings](const QString& text) {
        settings.setSsidOverride(text.toStdString());
    });
    auto* pass = new QLineEdit(QString::fromStdString(settings.passOverride()), view);
    pass->setObjectName(QStringLiteral("hotspotPassword"));
    pass->setPlaceholderText(phoneText(store, "hsPassword"));
    pass->setEchoMode(clearPassword ? QLineEdit::Normal : QLineEdit::Password);
    QObject::connect(
        pass, &QLineEdit::editingFinished, view, [&store, &settings, &saveError, pass, rebuild] {
            // An empty error stands for success. Comparing it with saveError means rebuild runs
            // when a message appears, changes or goes away, but not when the same failure repeats
            // or a save succeeds as before.
            QString error;
            try {
                settings.setPassOverride(pass->text().toStdString());
            } catch (const Error&) {
                const std::string name = settings.passFile().filename().string();
                error = macTextFor(store, "无法保存 " + name + "，已保留原值",
                                   "Could not save " + name + "; the previous value is kept");
            }
            if (error != saveError) {
                // Stored before rebuild() because a view built by that call reads saveError to
                // decide whether to show the red label.
                saveError = error;
                rebuild();
            }
        });
    col->addWidget(wrapped(phoneText(store, "hsAdvanced"), view, true));
    col->addWidget(ssid);
    // Adding the toggle to the row makes it a child of view, so it is deleted together with the
    // view.
    if (passwordToggle != nullptr) {
        auto* row = new QHBoxLayout;
        row->addWidget(pass, 1);
        row->addWidget(passwordToggle);
        col->addLayout(row);
    } else {
        col->addWidget(pass);
    }
    if (!saveError.isEmpty()) {
        col->addWidget(dangerLabel(saveError, view));
    }
    col->addWidget(wrapped(phoneText(store, "hsAdvancedHint"), view, true));
    col->addWidget(wrapped(phoneText(store, "hsManualHint"), view, true));
    return view;
}

}  // namespace pelkor
