// library_panel_view.cpp - The library tab of the dock: the material presets and their target.
#include "desktop/dock/library_panel_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/model/dock/library_panel.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Builds the preset list once, in the constructor, and afterwards rewrites just the target text in
// the header. Clicks go out to the workspace through applyPreset and showPresetPicker; news comes
// back through the workspace's change signal, which makes the header ask for its target again when
// layers are touched. Font sizes pass through px, which scales and rounds to whole pixels: 13 at a
// scale of 1.25 is 16.25 and becomes 16.
int px(double points, double scale) {
    return static_cast<int>(std::lround(points * scale));
}

}  // namespace

MacLibraryPanel::MacLibraryPanel(MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent),
      ws_(ws),
      target_(new QLabel(this)),
      presets_(new QPushButton(qs(macWorkspaceText("presets")), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 6, 6, 6);
    target_->setObjectName(QStringLiteral("libraryTarget"));
    target_->setFont(houseFont(px(13, fontScale)));
    target_->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(target_);
    header->addStretch(1);
    presets_->setObjectName(QStringLiteral("presetPicker"));
    QObject::connect(presets_, &QPushButton::clicked, this, [this] { showPresetPicker(ws_); });
    header->addWidget(presets_);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent: setWidget below makes the scroll area its owner.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(6, 0, 6, 6);
    const QString apply = qs(macWorkspaceText("apply"));
    for (const LibraryRow& row : libraryRows()) {
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new QLabel(qs(row.name), list);
        name->setFont(houseFont(px(14, fontScale), true));
        auto* detail = new QLabel(qs(row.detail), list);
        detail->setFont(houseFont(px(13, fontScale)));
        detail->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(name);
        texts->addWidget(detail);
        line->addLayout(texts);
        line->addStretch(1);
        auto* button = new QPushButton(apply, list);
        button->setObjectName(QString::fromStdString(row.preset->id));
        // The loop's row is out of scope by the time of a click, so the handler keeps its own copy
        // of row.preset and dereferences it only then.
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, preset = row.preset] { applyPreset(ws_, *preset); });
        line->addWidget(button);
        rows->addLayout(line);
        apply_.push_back(button);
    }
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // The signal reports later changes only, so the first text is set by hand.
    target_->setText(qs(libraryTargetText(ws_)));
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Layers)) {
            target_->setText(qs(libraryTargetText(ws_)));
        }
    });
}

MacLibraryPanel::~MacLibraryPanel() {
    // The handler writes to target_, so it is disconnected before the base destructor deletes the
    // label.
    wsConnection_.reset();
}

}  // namespace pelkor
