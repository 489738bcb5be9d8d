// tabs_dialog_view.cpp - The Tabs dialog: holding tabs on the selection by count or spacing.
#include "desktop/tools/tabs_dialog_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/tabs_dialog.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"

namespace pelkor {

namespace {

// Lays out the dialog's controls and ties them to the shared tool settings, so the mode lives in
// the tools and not in the widgets. A pick in the segments writes the mode there, and the tools'
// change signal leads back to showModeRow, which sets the visible row and the selected segment.
// Number rows and switches are bound to their own fields in the same way. The OK and remove
// buttons pass the workspace and the tools on to the functions that do the work.
DlgNum* numberRow(const ToolDialogParts& parts, const TabsDialogRow& row, QWidget* parent) {
    return new DlgNum({macTextFor(parts.store, row.zh, row.en), row.range, row.step, row.digits,
                       QString::fromUtf8(row.suffix)},
                      toolsNumber(parts.tools, row.field), parts.store.executor(), parent);
}

}  // namespace

MacTabsDialog::MacTabsDialog(ToolDialogParts parts, QWidget* parent)
    : QWidget(parent), parts_(parts) {
    setObjectName(QStringLiteral("tabsDialog"));
    QVBoxLayout* column = dialogColumn(this, 12, 520);
    const auto t = [&](const char* zh, const char* en) { return macTextFor(parts.store, zh, en); };
    MacTools& tools = parts.tools;
    column->addWidget(dlgTitle(t("桥接（Tabs）", "Tabs / Bridges"), parts.fontScale, this));

    // Segment 0 stands for kTabModes[0]; whatever other mode is stored shows as segment 1.
    mode_ = new DlgSegments({t("每个轮廓的数量", "Count per shape"), t("按间距", "By spacing")},
                            tools.shown().tbMode == kTabModes[0] ? 0 : 1, this);
    mode_->setObjectName(QStringLiteral("tabMode"));
    // Only writes the mode. The rows are switched by the change signal connected at the end of the
    // constructor.
    mode_->onPick = [&tools](int i) {
        tools.update([&](ToolsShown& s) { s.tbMode = kTabModes[static_cast<std::size_t>(i)]; });
    };
    column->addWidget(dlgLabelledRow(t("方式", "Mode"), 170, mode_, this));

    count_ = numberRow(parts, kTabCountRow, this);
    count_->setObjectName(QStringLiteral("tabCount"));
    column->addWidget(count_);
    spacing_ = numberRow(parts, kTabSpacingRow, this);
    spacing_->setObjectName(QStringLiteral("tabSpacing"));
    column->addWidget(spacing_);
    width_ = numberRow(parts, kTabWidthRow, this);
    width_->setObjectName(QStringLiteral("tabWidth"));
    column->addWidget(width_);

    skipInner_ =
        toolsSwitch(parts, t("跳过内部图形", "Skip inner shapes"), &ToolsShown::tbSkipInner, this);
    skipInner_->setObjectName(QStringLiteral("skipInner"));
    column->addWidget(skipInner_);
    replace_ =
        toolsSwitch(parts, t("替换已有桥接", "Replace existing tabs"), &ToolsShown::tbClear, this);
    replace_->setObjectName(QStringLiteral("replaceTabs"));
    column->addWidget(replace_);
    column->addWidget(
        dlgNote(t("激光在桥接处关闭，使切下的零件仍与板材相连。可在图层设置中按图层开关。",
                  "The laser switches off across each tab so cut parts stay attached to the "
                  "sheet. Tabs can be switched on or off per layer."),
                parts.fontScale, this));

    // The callbacks capture ws and tools rather than `parts`, a constructor parameter that is gone
    // by the time a button is pressed.
    buttons_ = okButtons(
        parts, [&ws = parts.ws, &tools] { applyTabsDialog(ws, tools); }, this);
    remove_ = buttons_->addExtra(t("移除所选桥接", "Remove Tabs"),
                                 [&ws = parts.ws, &tools] { removeTabsDialog(ws, tools); });
    remove_->setObjectName(QStringLiteral("removeTabs"));
    column->addWidget(buttons_);

    // The signal reports later changes only, so the first state is set by hand, once both rows and
    // the segments exist.
    showModeRow();
    toolsConnection_ = tools.changed().connect([this] { showModeRow(); });
}

// Reads the mode from the tools, so a change made outside this dialog moves the segments too. With
// kTabModes[1] stored, byCount is false: the count row hides, the spacing row shows and segment 1
// is selected.
void MacTabsDialog::showModeRow() {
    const bool byCount = parts_.tools.shown().tbMode == kTabModes[0];
    count_->setVisible(byCount);
    spacing_->setVisible(!byCount);
    mode_->setSelected(byCount ? 0 : 1);
}

}  // namespace pelkor
