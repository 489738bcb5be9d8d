// settings_pages.cpp - The five pages of the Settings dialog.
#include "desktop/dialogs/settings_pages.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/house/house_style.h"
#include "desktop/house/house_text.h"
#include "desktop/house/lb_group.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_picker.h"
#include "desktop/house/lb_radio.h"
#include "desktop/house/lb_slider.h"
#include "desktop/house/lb_switch.h"
#include "desktop/model/dialogs/settings_dialog.h"
#include "desktop/style/ui_text.h"
#include "geometry/text/font_catalog.h"

namespace pelkor {

namespace rows = settings_rows;

// Builds one Settings page at a time from the row tables in settings_rows. The make functions turn
// a row into a control, pass its edits to the dialog model and register a refresher that copies
// the draft back into the control. An edit therefore runs from control to model and then through
// c.refresh(), which updates all controls registered with the context, because one change can
// alter what others show. The callbacks hold references to the context and the rows, so both must
// outlive the widgets.
QString SettingsPageContext::text(const TextPair& pair) const {
    return macTextFor(store_, pair.zh, pair.en);
}

// Runs the refresher once at once, so a new control shows the draft before the first refresh().
// The control must therefore exist already, and it has to stay alive as long as refresh() can be
// called, because entries are kept by raw pointer.
void SettingsPageContext::addRefresher(std::function<void()> refresher) {
    refresher();
    refreshers_.push_back(std::move(refresher));
}

// Walks the list itself, so a refresher must not register another one while it runs.
void SettingsPageContext::refresh() const {
    for (const auto& refresher : refreshers_) {
        refresher();
    }
}

namespace {

void setTip(QWidget& widget, const SettingsPageContext& c, const std::optional<TextPair>& tip) {
    if (tip) {
        widget.setToolTip(c.text(*tip));
    }
}

// The row is captured by reference, so it must come from a lasting table and not from a temporary.
// Its member pointer `field` picks the setting in the draft, which lets one function serve all
// switches.
QWidget* makeSwitch(SettingsPageContext& c, const SwitchRow& row) {
    auto* control = new LBSwitch(c.text(row.label));
    control->setEnabled(row.enabled);
    setTip(*control, c, row.tip);
    control->onToggle = [&c, &row](bool on) {
        c.model().setSwitch(row, on);
        c.refresh();
    };
    c.addRefresher([&c, &row, control] { control->setOn(c.model().draft().d.*row.field); });
    return control;
}

// The radios of a set are not linked to each other here. Each one asks row.selected whether the
// draft matches it, so the refresh after a pick is what turns the former choice off.
QWidget* makeRadio(SettingsPageContext& c, const RadioRow& row) {
    auto* control = new LBRadio(c.text(row.label), [&c, &row] {
        c.model().pickRadio(row);
        c.refresh();
    });
    control->setEnabled(row.enabled);
    setTip(*control, c, row.tip);
    c.addRefresher([&c, &row, control] { control->setSelected(row.selected(c.model().draft())); });
    return control;
}

// Pass false for withLabel where the caller draws the row's label itself, as the camera lines do.
// The refresh after an edit reads the number back from the draft, so the field shows what the
// model stored, even if that differs from what was typed.
LBNum* makeNumber(SettingsPageContext& c, const NumRow& row, bool withLabel = true) {
    std::optional<QString> label;
    if (withLabel && row.label) {
        label = c.text(*row.label);
    }
    auto* control =
        new LBNum(label, row.format, row.get(c.model().draft()), row.width,
                  row.align == NumAlign::Leading ? Qt::AlignLeading : Qt::AlignTrailing);
    control->setEnabled(row.enabled);
    setTip(*control, c, row.tip);
    control->onValue = [&c, &row](double value) {
        c.model().setNumber(row, value);
        c.refresh();
    };
    c.addRefresher([&c, &row, control] { control->setValue(row.get(c.model().draft())); });
    return control;
}

QWidget* makeSlider(SettingsPageContext& c, const SliderRow& row) {
    QStringList names;
    for (const TextPair& name : row.names) {
        names << c.text(name);
    }
    auto* control = new LBSlider(c.text(row.label), names, row.labelWidth);
    control->setEnabled(row.enabled);
    setTip(*control, c, row.tip);
    control->onIndex = [&c, &row](int index) {
        c.model().setSlider(row, index);
        c.refresh();
    };
    // The field's numeric value serves directly as the slider index, so its values have to count
    // up from zero in the same order as row.names.
    c.addRefresher([&c, &row, control] {
        control->setIndex(static_cast<int>(c.model().draft().d.*row.field));
    });
    return control;
}

QVBoxLayout* column(int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // With an alignment set, the layout keeps its preferred size in the top leading corner instead
    // of spreading its rows over the spare space.
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    return layout;
}

QHBoxLayout* line(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A new page and the column of its rows, `spacing` apart from the top.
std::pair<QWidget*, QVBoxLayout*> newPage(int spacing) {
    // The page has no parent here; it passes up through buildSettingsPage() to the caller, who has
    // to give it one or delete it.
    auto* page = new QWidget;
    auto* stack = column(spacing);
    page->setLayout(stack);
    return {page, stack};
}

// A bare layout cannot carry a minimum width, a tooltip or a graphics effect, so it is wrapped
// where a page needs one of these. setLayout() also makes the widget the owner of the layout and
// the parent of the controls already in it.
QWidget* holder(QLayout* layout) {
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

void addSwitches(SettingsPageContext& c, QBoxLayout& layout, std::span<const SwitchRow> list) {
    // Iterating by reference matters: makeSwitch() keeps a reference to the row, and a loop copy
    // would be gone by the first click.
    for (const SwitchRow& row : list) {
        layout.addWidget(makeSwitch(c, row));
    }
}

HouseText* caption(const QString& text) {
    auto* label = new HouseText(text);
    label->setFont(houseFont(13));
    return label;
}

QWidget* editorPage(SettingsPageContext& c) {
    auto [page, stack] = newPage(12);

    auto* editor = new LBGroup(c.text({"编辑器设置", "Editor Settings"}));
    auto* columns = line(18);
    columns->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    auto* left = column(9);
    auto* autosave = line(6);
    autosave->addWidget(
        caption(c.text({"自动保存间隔（分钟）：", "Auto-save Interval (minutes):"})));
    autosave->addWidget(makeNumber(c, rows::autosave()));
    left->addLayout(autosave);
    addSwitches(c, *left, rows::editorLeft());
    auto* right = column(9);
    // The list is split only to leave a gap: first(2) takes rows 0 and 1 and subspan(2) takes the
    // rest. It must hold at least two rows, or both calls are undefined.
    const auto rightRows = rows::editorRight();
    addSwitches(c, *right, rightRows.first(2));
    right->addSpacing(14);
    addSwitches(c, *right, rightRows.subspan(2));
    right->addSpacing(10);
    right->addWidget(makeRadio(c, rows::fileDialogs()[0]));
    right->addSpacing(8);
    right->addWidget(makeRadio(c, rows::fileDialogs()[1]));
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch(1);
    editor->content()->addLayout(columns);
    stack->addWidget(editor);

    auto* textGroup = new LBGroup(c.text({"文字设置", "Text Settings"}));
    auto* fontRow = line(10);
    auto* fontLabel = caption(c.text({"默认字体", "Default Font"}));
    // The column is 110 wide but grows with the text, so a longer translation is not cut off: a
    // hint of 80 gives 110, a hint of 130 gives 130.
    fontLabel->setFixedWidth(std::max(110, fontLabel->sizeHint().width()));
    fontLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    fontRow->addWidget(fontLabel);
    // The installed fonts are read once, when the page is built. A refresh changes only the
    // selected entry, so a font installed later appears when the page is built again.
    auto* font = new LBPicker(SettingsDialog::fontItems(installedFontFamilies()),
                              c.model().draft().font, 240);
    font->onPick = [&c](const std::string& id) {
        c.model().setFont(id);
        c.refresh();
    };
    c.addRefresher([&c, font] { font->setSelected(c.model().draft().font); });
    fontRow->addWidget(font);
    fontRow->addWidget(makeNumber(c, rows::textHeight()));
    fontRow->addStretch(1);
    textGroup->content()->addLayout(fontRow);

    const QString shxTip = c.text({"未提供 SHX 字体支持", "SHX fonts are not supported"});
    auto* shx = line(6);
    auto* shxButton = new QPushButton(c.text({"设置 SHX 字体路径", "Set SHX Font Path"}));
    shxButton->setToolTip(shxTip);
    shx->addWidget(shxButton);
    auto* noSign = new QLabel;
    noSign->setPixmap(noSign->style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16, 16));
    shx->addWidget(noSign);
    shx->addWidget(caption(c.text({"未配置 SHX 字体路径", "No SHX Font Path Configured"})));
    shx->addStretch(1);
    QWidget* shxRow = holder(shx);
    shxRow->setToolTip(shxTip);
    // Fades the button, icon and caption as one, although none of them is disabled. The row takes
    // ownership of the effect.
    auto* dim = new QGraphicsOpacityEffect(shxRow);
    dim->setOpacity(0.6);
    shxRow->setGraphicsEffect(dim);
    textGroup->content()->addWidget(shxRow);

    auto* switches = line(0);
    switches->addWidget(makeSwitch(c, rows::textSwitches()[0]));
    // The stretch between the two switches pushes them to opposite edges of the group.
    switches->addStretch(1);
    switches->addWidget(makeSwitch(c, rows::textSwitches()[1]));
    textGroup->content()->addLayout(switches);
    stack->addWidget(textGroup);
    return page;
}

QWidget* unitsPage(SettingsPageContext& c) {
    auto [page, stack] = newPage(12);

    auto* top = line(14);
    top->setAlignment(Qt::AlignTop);
    auto* left = column(22);
    left->addSpacing(4);
    auto* units = new LBGroup(c.text({"设计单位", "Design Units"}));
    auto* unitRow = line(16);
    for (const RadioRow& row : rows::designUnits()) {
        unitRow->addWidget(makeRadio(c, row));
    }
    unitRow->addStretch(1);
    units->content()->addLayout(unitRow);
    left->addWidget(units);
    auto* snapping = new LBGroup(c.text({"吸附", "Snapping"}));
    auto* snapRow = line(40);
    addSwitches(c, *snapRow, rows::snapping());
    snapRow->addStretch(1);
    snapping->content()->addLayout(snapRow);
    left->addWidget(snapping);
    // Wrapped so that the column can have a minimum width. With stretch 1 against 0 for the grids
    // group, it takes the spare width of the line.
    QWidget* leftHolder = holder(left);
    leftHolder->setMinimumWidth(400);
    top->addWidget(leftHolder, 1);

    auto* grids = new LBGroup(c.text({"网格", "Grids"}));
    auto* contrastRow = line(6);
    contrastRow->addStretch(1);
    contrastRow->addWidget(caption(c.text({"网格对比度", "Grid Contrast"})));
    // The picker works with string ids while the draft holds the contrast setting itself, so
    // contrastId() converts for display and pickContrast() takes the id back. Both the initial
    // choice and the refresher need that conversion.
    auto* contrast =
        new LBPicker(SettingsDialog::contrastItems(),
                     SettingsDialog::contrastId(c.model().draft().d.gridContrast), 188);
    contrast->onPick = [&c](const std::string& id) {
        c.model().pickContrast(id);
        c.refresh();
    };
    c.addRefresher([&c, contrast] {
        contrast->setSelected(SettingsDialog::contrastId(c.model().draft().d.gridContrast));
    });
    contrastRow->addWidget(contrast);
    grids->content()->addLayout(contrastRow);
    for (const NumRow& row : rows::grids()) {
        // The trailing alignment keeps each field at its own width, so the fields line up along
        // the right edge.
        grids->content()->addWidget(makeNumber(c, row), 0, Qt::AlignTrailing);
    }
    top->addWidget(grids, 0, Qt::AlignTop);
    stack->addLayout(top);

    auto* moves = new LBGroup(c.text({"图形移动步长", "Shape Move Increments"}));
    auto* moveRow = line(0);
    const auto increments = rows::moveIncrements();
    for (std::size_t i = 0; i < increments.size(); ++i) {
        // Stretches go only between fields, so three fields get two of them: the first field sits
        // at the left edge, the last at the right, and the gaps are equal.
        if (i > 0) {
            moveRow->addStretch(1);
        }
        moveRow->addWidget(makeNumber(c, increments[i]));
    }
    moves->content()->addLayout(moveRow);
    stack->addWidget(moves);
    return page;
}

QWidget* displayPage(SettingsPageContext& c) {
    auto* group = new LBGroup(c.text({"显示 / 图形", "Display / Graphics"}));
    auto* switches = line(18);
    switches->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    auto* left = column(9);
    addSwitches(c, *left, rows::displayLeft());
    auto* right = column(9);
    addSwitches(c, *right, rows::displayRight());
    switches->addLayout(left);
    switches->addLayout(right);
    switches->addStretch(1);
    group->content()->addLayout(switches);

    auto* sliders = line(18);
    auto* sliderLeft = column(6);
    for (const SliderRow& row : rows::slidersLeft()) {
        sliderLeft->addWidget(makeSlider(c, row));
    }
    auto* sliderRight = column(6);
    for (const SliderRow& row : rows::slidersRight()) {
        sliderRight->addWidget(makeSlider(c, row));
    }
    sliders->addLayout(sliderLeft);
    sliders->addLayout(sliderRight);
    sliders->addStretch(1);
    group->content()->addLayout(sliders);

    auto* themeRow = line(6);
    themeRow->addWidget(caption(c.text({"应用程序主题", "Application Theme"})));
    themeRow->addStretch(1);
    // The theme needs no conversion: the draft stores the same id that the picker hands to
    // setTheme().
    auto* theme = new LBPicker(SettingsDialog::themeItems(), c.model().draft().theme, 480);
    theme->onPick = [&c](const std::string& id) {
        c.model().setTheme(id);
        c.refresh();
    };
    c.addRefresher([&c, theme] { theme->setSelected(c.model().draft().theme); });
    themeRow->addWidget(theme);
    group->content()->addLayout(themeRow);
    // The group is filled before its page exists; adding it to the page's layout then gives it a
    // parent.
    auto [page, stack] = newPage(0);
    stack->addWidget(group);
    return page;
}

// Returns the group rather than a plain widget so that the caller can set its width or add
// controls below the radios.
LBGroup* radioGroup(SettingsPageContext& c, const TextPair& title, std::span<const RadioRow> list) {
    auto* group = new LBGroup(c.text(title));
    for (const RadioRow& row : list) {
        group->content()->addWidget(makeRadio(c, row));
    }
    return group;
}

QWidget* importPage(SettingsPageContext& c) {
    auto [page, stack] = newPage(10);

    auto* general = new LBGroup(c.text({"常规导入设置", "General Import Settings"}));
    auto* generalRow = line(0);
    generalRow->setAlignment(Qt::AlignTop);
    auto* left = column(9);
    addSwitches(c, *left, rows::importLeft());
    auto* right = column(9);
    addSwitches(c, *right, rows::importRight());
    generalRow->addLayout(left);
    generalRow->addStretch(1);
    // The holder carries the minimum width. It and the stretch before it both have factor 1, so
    // they share the spare width of the line.
    QWidget* rightHolder = holder(right);
    rightHolder->setMinimumWidth(360);
    generalRow->addWidget(rightHolder, 1);
    general->content()->addLayout(generalRow);
    stack->addWidget(general);

    auto* middle = line(12);
    middle->setAlignment(Qt::AlignTop);
    auto* dxfImport = new LBGroup(c.text({"DXF 导入设置", "DXF Import Settings"}));
    dxfImport->setMinimumWidth(360);
    dxfImport->content()->addWidget(makeSwitch(c, rows::dxfAutoUnits()));
    auto* unitGrid = new QGridLayout;
    unitGrid->setVerticalSpacing(9);
    unitGrid->setColumnMinimumWidth(0, 150);
    unitGrid->setColumnMinimumWidth(1, 110);
    const auto units = rows::dxfUnits();
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Fills the grid row by row in two columns: index 3 goes to row 1, column 1. With an odd
        // number of units the last row has only its left cell.
        unitGrid->addWidget(makeRadio(c, units[i]), static_cast<int>(i / 2),
                            static_cast<int>(i % 2), Qt::AlignLeading);
    }
    dxfImport->content()->addLayout(unitGrid);
    dxfImport->content()->addWidget(makeSwitch(c, rows::dxfIgnoreText()));
    dxfImport->content()->addWidget(makeNumber(c, rows::dxfAutoClose()));
    // The top alignment lets each group keep its own height instead of growing to that of the
    // tallest one in the line.
    middle->addWidget(dxfImport, 1, Qt::AlignTop);

    LBGroup* dxfExport = radioGroup(c, {"DXF 导出设置", "DXF Export Settings"}, rows::dxfExport());
    dxfExport->setMinimumWidth(300);
    middle->addWidget(dxfExport, 1, Qt::AlignTop);

    auto* svgAndHpgl = column(10);
    LBGroup* svg = radioGroup(c, {"SVG 导入设置", "SVG Import Settings"}, rows::svgDpi());
    // Added after the radios, so the switch stands below them in the same group.
    svg->content()->addWidget(makeSwitch(c, rows::svgAuto()));
    svgAndHpgl->addWidget(svg);
    svgAndHpgl->addWidget(
        radioGroup(c, {"HPGL / PLT 导入精度", "HPGL / PLT Import precision"}, rows::hpgl()));
    middle->addLayout(svgAndHpgl);
    stack->addLayout(middle);

    auto* bottom = line(12);
    auto* output = new LBGroup(c.text({"输出设置", "Output Settings"}));
    output->content()->addWidget(makeNumber(c, rows::curveTolerance()));
    bottom->addWidget(output);
    auto* print = new LBGroup(c.text({"打印设置", "Print Settings"}));
    print->content()->addWidget(makeNumber(c, rows::printLine()));
    bottom->addWidget(print);
    stack->addLayout(bottom);
    return page;
}

// A camera line: its label right-aligned in a 300 pt column, then the control.
QHBoxLayout* cameraLine(SettingsPageContext& c, const NumRow& row, QWidget* control) {
    // The label is read without a check, so a row passed here must have one, although makeNumber()
    // treats it as optional. The label is always greyed, whatever row.enabled says.
    auto* layout = line(6);
    auto* label = caption(c.text(*row.label));
    label->setFixedWidth(std::max(300, label->sizeHint().width()));
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    layout->addWidget(control, 1);
    return layout;
}

QWidget* cameraPage(SettingsPageContext& c) {
    auto [page, stack] = newPage(14);
    const QString reason = c.text(kCameraReason);

    auto* top = line(12);
    top->setAlignment(Qt::AlignTop);
    top->addWidget(
        radioGroup(c, {"摄像头采集系统", "Camera Capture System"}, rows::cameraSystem()));
    top->addWidget(radioGroup(c, {"默认叠加图像", "Default Overlay Image"}, rows::cameraOverlay()));
    stack->addLayout(top);

    auto indented = [&c](const TextPair& text) {
        auto* layout = line(0);
        // 306 is the 300 label column plus the spacing of 6 in cameraLine(), so the hint starts
        // under the control. A label wider than 300 would push its control past this point.
        layout->addSpacing(306);
        auto* label = caption(c.text(text));
        label->setEnabled(false);
        layout->addWidget(label);
        layout->addStretch(1);
        return layout;
    };

    auto* preview = new LBGroup(c.text({"预览设置", "Preview Settings"}));
    preview->setToolTip(reason);
    const NumRow& quality = rows::cameraQuality();
    auto* qualityRow = new QWidget;
    auto* slider = new QSlider(Qt::Horizontal);
    // QSlider holds only whole numbers, so the fraction is shown in thousandths: 0.8 becomes 800.
    slider->setRange(0, 1000);
    slider->setMinimumWidth(300);
    slider->setEnabled(false);
    // Only displays the draft: no handler writes the slider back. The lambda refers to the row
    // itself and not to the local name, so cameraQuality() must return a reference to a lasting
    // row. Rounding keeps a product that falls just below a whole number from losing a step.
    c.addRefresher([&c, &quality, slider] {
        slider->setValue(static_cast<int>(std::lround(quality.get(c.model().draft()) * 1000)));
    });
    auto* qualityLine = cameraLine(c, quality, slider);
    auto* fast = caption(c.text({"快", "Fast"}));
    fast->setEnabled(false);
    qualityLine->addWidget(fast);
    qualityRow->setLayout(qualityLine);
    preview->content()->addWidget(qualityRow);
    const NumRow& previewRate = rows::cameraRates()[0];
    // Built without its label because cameraLine() already draws it in the left column.
    preview->content()->addLayout(cameraLine(c, previewRate, makeNumber(c, previewRate, false)));
    preview->content()->addLayout(
        indented({"设置预览窗口的帧率以限制 CPU 占用",
                  "Set the framerate of the preview window to limit CPU"}));
    stack->addWidget(preview);

    auto* camera = new LBGroup(c.text({"默认摄像头设置", "Default Camera Settings"}));
    camera->setToolTip(reason);
    const NumRow& rate = rows::cameraRates()[1];
    camera->content()->addLayout(cameraLine(c, rate, makeNumber(c, rate, false)));
    camera->content()->addLayout(indented({"选择首选的摄像头帧率来控制曝光",
                                           "Choose a preferred camera framerate to control "
                                           "exposure"}));
    stack->addWidget(camera);

    // Dims the page as a whole, on top of the greyed look of the disabled controls.
    auto* dim = new QGraphicsOpacityEffect(page);
    dim->setOpacity(0.85);
    page->setGraphicsEffect(dim);
    return page;
}

}  // namespace

// A name that matches none of the branches gets the editor page. Each call adds refreshers to the
// context for the controls it makes, so a page that is thrown away must not leave its context in
// use.
QWidget* buildSettingsPage(std::string_view page, SettingsPageContext& context) {
    QWidget* built = nullptr;
    if (page == "units") {
        built = unitsPage(context);
    } else if (page == "display") {
        built = displayPage(context);
    } else if (page == "import") {
        built = importPage(context);
    } else if (page == "camera") {
        built = cameraPage(context);
    } else {
        built = editorPage(context);
    }
    // The object name is the requested name, even when the editor page was the fallback. The size
    // is passed along because a string_view need not end in a null character.
    built->setObjectName(QString::fromUtf8(page.data(), static_cast<int>(page.size())));
    return built;
}

}  // namespace pelkor
