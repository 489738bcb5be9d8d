// properties_panel.cpp - The tab bodies: dimensions and actions, engraving mode and fill, font
// and alignment; every tap goes to the model.
#include "phone/editor/properties_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/editor/dim_field.h"
#include "phone/editor/editor_style.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/editor_scene.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Builds the inspector for the selected element: a scrolling body above a strip of tabs. sync()
// drives it: it reads the selection from the model, rebuilds the strip or the body when their
// string keys change, then puts current numbers into the dimension fields. Controls send their
// clicks straight to the model and leave their own look to the next sync(). Bodies are therefore
// throwaway snapshots, and whatever a body displays must either be part of its key or be refreshed
// after it is built.
constexpr std::array<std::string_view, 3> kModes{"engrave", "cut", "mark"};
// The first string is the value compared with and written to the element; the second is a fixed
// label that does not go through translation.
constexpr std::array<std::pair<std::string_view, const char*>, 3> kFamilies{
    {{"sans", "Sans"}, {"serif", "Serif"}, {"mono", "Mono"}}};

// The parent owns the button. Callers that compose an object name at run time pass an empty one
// and set it afterwards; some also replace the font.
QPushButton* smallButton(const QString& title, const char* name, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(captionFont(b, 0.9, QFont::Normal));
    return b;
}

QHBoxLayout* row(QVBoxLayout* column, int spacing = 8) {
    auto* r = new QHBoxLayout;
    r->setSpacing(spacing);
    // addLayout() hands the new row to the column, so callers must not delete it. Widgets put in
    // the row are created with the body as their parent.
    column->addLayout(r);
    return r;
}

}  // namespace

// Only the frame is made here. The strip has no buttons and the scroll area no body until the
// first sync() with a selected element that has tabs.
PropertiesPanel::PropertiesPanel(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("inspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("inspectorScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which matters because sideways scrolling is turned
    // off below; tall bodies scroll once the height limit is reached.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMaximumHeight(kMaxScrollHeight);
    column->addWidget(scroll_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("inspectorTabs"));
    stripRow_ = new QHBoxLayout(strip_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    stripRow_->setSpacing(0);
    column->addWidget(strip_);
}

QString PropertiesPanel::text(std::string_view key) const {
    return qs(model_.text(key));
}

// Finds a field by the "axis" property that editTab() sets. It returns null when another tab is
// showing or the axis has no field, and the pointer is good only until the next body rebuild.
DimField* PropertiesPanel::field(char axis) const {
    for (DimField* f : fields_) {
        if (f != nullptr && f->property("axis").toChar() == QChar::fromLatin1(axis)) {
            return f;
        }
    }
    return nullptr;
}

// The order matters: visibility, strip, highlighted tab, body, then field values, since each later
// step relies on widgets the earlier ones made.
void PropertiesPanel::sync() {
    const DesignElement* e = model_.selectedElement();
    const std::vector<EditorTab> tabs = EditorModel::bottomTabs(model_.selectionKind());
    setVisible(e != nullptr && !tabs.empty());
    // Returning here leaves the old strip, body and keys in place, so selecting the same element
    // again can reuse them.
    if (e == nullptr || tabs.empty()) {
        return;
    }
    const std::string language = model_.store().state().settings.language;
    std::vector<std::pair<std::string, std::string>> named;
    // The key joins the language and tab ids, such as "en/edit/font". Language belongs in it
    // because the button labels are translated when the strip is built.
    std::string key = language;
    for (const EditorTab& t : tabs) {
        named.emplace_back(std::string(t.id), std::string(t.key));
        key += '/' + std::string(t.id);
    }
    if (key != stripKey_) {
        stripKey_ = key;
        rebuildStrip(named);
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // The highlight is taken from the model's bottomTab, so a tab change made elsewhere shows
        // here too.
        const bool selected = static_cast<int>(i) == model_.bottomTab;
        tabs_[i]->setChecked(selected);
        tabs_[i]->setFont(captionFont(tabs_[i], 1, selected ? QFont::DemiBold : QFont::Normal));
    }

    const std::string_view tab = model_.inspectorTabId();
    // The edit tab keeps its fields while the same element stays selected; the other tabs
    // show the element's state and are built again when it changes.
    std::string body = language + '/' + model_.store().state().settings.unit + '/' +
                       std::string(tab) + '/' + e->id + '/' + e->type;
    if (tab == "edit") {
        // The lock state is in the key because the lock tile's icon and label are chosen when the
        // body is built. Size and position are left out: they reach the existing fields through
        // setValue() below, so typing is not cut off by a rebuild.
        body += e->locked ? "/locked" : "/open";
    } else {
        // These are the values the other bodies draw into labels and button styles. Font size is
        // rounded as in the label, so going from 12.1 to 12.3 keeps the body, while 12.4 to 12.6
        // changes 12 to 13 and rebuilds it.
        body += '/' + e->mode + (e->fill ? "/fill" : "/plain") + '/' + e->fontFamily +
                (e->bold ? "b" : "") + (e->italic ? "i" : "") + (e->underline ? "u" : "") + '/' +
                std::to_string(clampedRound<long long>(e->fontSize));
    }
    if (body != bodyKey_) {
        // Store the key and clear the field pointers before touching the old body. If its closing
        // commit leads back into sync() with the same key, that inner call then neither rebuilds
        // again nor uses fields that are going away.
        bodyKey_ = body;
        fields_.fill(nullptr);
        // takeWidget() takes ownership back from the scroll area, whose setWidget() would
        // otherwise delete the old body at once. With deleteLater() a button in that body can
        // finish its click handler even when the click caused this rebuild.
        if (QWidget* old = scroll_->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
        scroll_->setWidget(buildBody(tab));
        // A focused field of the old body commits as it goes; the element may have changed.
        e = model_.selectedElement();
    }
    // An empty first slot means that the body has no dimension fields, as on the font tab. The
    // selection is tested again because it was read afresh after the rebuild.
    if (e != nullptr && fields_[0] != nullptr) {
        const std::vector<DimFieldValue> values = model_.dimensionFields(*e);
        for (std::size_t i = 0; i < values.size() && i < fields_.size(); ++i) {
            // Pairing by index works because editTab() filled the slots in the order
            // dimensionFields() returns.
            fields_[i]->setValue(values[i].value, values[i].sync);
        }
    }
}

// Expects the tabs as pairs of id and text key. Checked state and font weight are not set here;
// sync() applies them right after.
void PropertiesPanel::rebuildStrip(const std::vector<std::pair<std::string, std::string>>& tabs) {
    for (QToolButton* b : tabs_) {
        // Hide at once, since deleteLater() leaves the button alive until control returns to the
        // event loop and it would still be visible beside the new ones.
        b->hide();
        b->deleteLater();
    }
    tabs_.clear();
    const QString accent = toQColor(Palette::accent).name();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto* b = new QToolButton(strip_);
        b->setObjectName(QStringLiteral("inspectorTab_") + qs(tabs[i].first));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(QIcon::fromTheme(qs(std::string(inspectorTabIcon(tabs[i].first)))));
        b->setText(text(tabs[i].second));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-bottom: 2px solid "
                           "transparent; padding: 6px 2px 4px 2px; }"
                           "QToolButton:checked { color: %1; border-bottom-color: %1; }")
                .arg(accent));
        // The position doubles as the tab number: selectTab() receives it, and sync() compares it
        // with bottomTab.
        const int index = static_cast<int>(i);
        connect(b, &QToolButton::clicked, this, [this, index] { model_.selectTab(index); });
        stripRow_->addWidget(b, 1);
        tabs_.push_back(b);
    }
}

// Both engraving ids share one body, and an id not listed here falls through to the edit tab. The
// caller's scroll area takes ownership of the result.
QWidget* PropertiesPanel::buildBody(std::string_view tab) {
    if (tab == "engraving" || tab == "engravingType") {
        return engravingTab();
    }
    if (tab == "font") {
        return fontTab();
    }
    if (tab == "alignment") {
        return alignmentTab();
    }
    return editTab();
}

// Needs a selected element, as the pointer is dereferenced without a test. The same holds for the
// engraving and font tabs.
QWidget* PropertiesPanel::editTab() {
    const DesignElement& e = *model_.selectedElement();
    // Handlers run long after this function returns, so they capture a copy of the id and not the
    // element reference.
    const std::string id = e.id;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inspectorEdit"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(8);

    QHBoxLayout* dims = row(column);
    const std::vector<DimFieldValue> values = model_.dimensionFields(e);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const char axis = values[i].axis;
        auto* f = new DimField(
            qs(values[i].title),
            [this, axis, id](double v) { model_.commitDimension(axis, id, v); }, body);
        f->setObjectName(QStringLiteral("dim_") + QChar::fromLatin1(axis));
        f->setProperty("axis", QChar::fromLatin1(axis));
        dims->addWidget(f);
        fields_[i] = f;
    }
    dims->addStretch(1);
    auto* unit = new QLabel(text(model_.inchUnit() ? "inch" : "mm"), body);
    unit->setObjectName(QStringLiteral("dimUnit"));
    unit->setFont(captionFont(unit, 0.8, QFont::Normal));
    unit->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(unit);

    struct Tile {
        const char* name;
        const char* icon;
        std::string_view key;
        bool danger;
        std::function<void()> act;
    };
    // These actions work on whatever is selected at the time of the click, unlike the image
    // buttons below, which carry an id.
    const Tile tiles[] = {
        {"tileDelete", "edit-delete", "delete", true, [this] { model_.deleteSelected(); }},
        {"tileDuplicate", "edit-copy", "duplicate", false, [this] { model_.duplicateSelected(); }},
        {"tileRotate", "object-rotate-right", "rotate", false,
         [this] { model_.rotateSelected(90); }},
        {"tileLock", e.locked ? "object-locked" : "object-unlocked", e.locked ? "unlock" : "lock",
         false, [this] { model_.toggleSelectedLock(); }},
    };
    QHBoxLayout* actions = row(column);
    for (const Tile& t : tiles) {
        auto* b = new QToolButton(body);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(t.icon)));
        b->setText(text(t.key));
        b->setFont(captionFont(b, 0.8, QFont::Normal));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (t.danger) {
            b->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; }").arg(toQColor(Palette::danger).name()));
        }
        // connect() copies the function object, so the handler outlives the local tile array.
        connect(b, &QToolButton::clicked, this, t.act);
        actions->addWidget(b, 1);
    }
    // Text and barcode elements share this button's place; the flag picks its label, object name
    // and the model call. Other types get no such button.
    if (e.type == "text" || e.type == "barcode") {
        const bool isText = e.type == "text";
        QPushButton* open =
            smallButton(text(isText ? "edit" : "editCode"), isText ? "editText" : "editCode", body);
        open->setFont(captionFont(open, 0.9, QFont::DemiBold));
        connect(open, &QPushButton::clicked, this,
                [this, isText] { isText ? model_.editSelectedText() : model_.editSelectedCode(); });
        column->addWidget(open, 0, Qt::AlignLeading);
    }
    if (e.type == "image") {
        auto* hint = new QLabel(text("imageDarkEngrave"), body);
        hint->setWordWrap(true);
        hint->setFont(captionFont(hint, 0.8, QFont::Normal));
        hint->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(hint);
        QHBoxLayout* options = row(column, 6);
        // Each button is created next to its action, and the loop below connects and lays them out
        // in this order. The crop buttons pass steps of plus and minus 0.05, so one press of each
        // asks for opposite changes.
        const std::pair<QPushButton*, std::function<void()>> buttons[] = {
            {smallButton(text("mirror") + QStringLiteral(" H"), "mirrorH", body),
             [this, id] { model_.toggleFlipH(id); }},
            {smallButton(text("mirror") + QStringLiteral(" V"), "mirrorV", body),
             [this, id] { model_.toggleFlipV(id); }},
            {smallButton(QStringLiteral("Crop+"), "cropIn", body),
             [this, id] { model_.stepCrop(id, 0.05); }},
            {smallButton(QStringLiteral("Crop\u2212"), "cropOut", body),
             [this, id] { model_.stepCrop(id, -0.05); }},
        };
        for (const auto& [button, act] : buttons) {
            connect(button, &QPushButton::clicked, this, act);
            options->addWidget(button);
        }
        options->addStretch(1);
    }
    column->addStretch(1);
    return body;
}

QWidget* PropertiesPanel::engravingTab() {
    const DesignElement& e = *model_.selectedElement();
    const std::string id = e.id;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inspectorEngraving"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(8);
    QHBoxLayout* modes = row(column);
    for (std::string_view mode : kModes) {
        auto* b = smallButton(text(mode), "", body);
        b->setObjectName(QStringLiteral("mode_") + qs(std::string(mode)));
        b->setFont(captionFont(b, 0.9, QFont::DemiBold));
        // editorModeColor() takes an element, so a temporary one with just the mode set yields the
        // colour for each button without touching the selected element.
        DesignElement probe;
        probe.mode = std::string(mode);
        const bool on = e.mode == mode;
        const QColor tint = toQColor(editorModeColor(probe));
        b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                        " border-radius: 6px; padding: 4px 12px; }")
                             .arg(on ? tint.name() : cssRgba(QColor(127, 127, 127), 0.35)));
        const std::string m(mode);
        connect(b, &QPushButton::clicked, this, [this, id, m] { model_.setMode(id, m); });
        modes->addWidget(b);
    }
    modes->addStretch(1);
    auto* fill = new QToolButton(body);
    fill->setObjectName(QStringLiteral("fillSwitch"));
    fill->setAutoRaise(true);
    fill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The box glyph is plain text fixed at build time, so it does not follow the button's own
    // checked state. It changes when toggling alters the "/fill" or "/plain" part of the body key
    // and the tab is rebuilt.
    fill->setText((e.fill ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + text("fill"));
    fill->setCheckable(true);
    fill->setChecked(e.fill);
    connect(fill, &QToolButton::clicked, this, [this, id] { model_.toggleFill(id); });
    column->addWidget(fill, 0, Qt::AlignLeading);
    column->addStretch(1);
    return body;
}

QWidget* PropertiesPanel::fontTab() {
    const DesignElement& e = *model_.selectedElement();
    const std::string id = e.id;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inspectorFont"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(8);

    QHBoxLayout* size = row(column);
    auto* label = new QLabel(
        text("fontSize") + QLatin1Char(' ') + QString::number(clampedRound<long long>(e.fontSize)),
        body);
    label->setObjectName(QStringLiteral("fontSizeText"));
    size->addWidget(label);
    size->addStretch(1);
    QPushButton* smaller = smallButton(QStringLiteral("A\u2212"), "fontSmaller", body);
    QPushButton* larger = smallButton(QStringLiteral("A+"), "fontLarger", body);
    // Each press asks for a step of 2, which is enough to change the rounded size and so refresh
    // the label if the model applies it in full.
    connect(smaller, &QPushButton::clicked, this, [this, id] { model_.stepFontSize(id, -2); });
    connect(larger, &QPushButton::clicked, this, [this, id] { model_.stepFontSize(id, 2); });
    size->addWidget(smaller);
    size->addWidget(larger);

    QHBoxLayout* families = row(column);
    for (const auto& [key, title] : kFamilies) {
        QPushButton* b = smallButton(QString::fromLatin1(title), "", body);
        b->setObjectName(QStringLiteral("family_") + qs(std::string(key)));
        // The bold title marks the family in use, compared by stored value and not by label.
        b->setFont(captionFont(b, 0.9, e.fontFamily == key ? QFont::Bold : QFont::Normal));
        const std::string family(key);
        connect(b, &QPushButton::clicked, this,
                [this, id, family] { model_.setFontFamily(id, family); });
        families->addWidget(b);
    }
    families->addStretch(1);

    QHBoxLayout* styles = row(column);
    const QColor accent = toQColor(Palette::accent);
    // Each entry holds the text key, the state now and the model method to call, so a further
    // style with the same method signature needs only one more row, plus its flag in the body key.
    const std::tuple<std::string_view, bool, void (EditorModel::*)(const std::string&)> chips[] = {
        {"bold", e.bold, &EditorModel::toggleBold},
        {"italic", e.italic, &EditorModel::toggleItalic},
        {"underline", e.underline, &EditorModel::toggleUnderline},
    };
    for (const auto& [key, on, toggle] : chips) {
        auto* chip = new QPushButton(text(key), body);
        chip->setObjectName(QStringLiteral("style_") + qs(std::string(key)));
        chip->setFont(captionFont(chip, 0.9, on ? QFont::Bold : QFont::Normal));
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 11px;"
                           " padding: 4px 8px; background: %1; }")
                .arg(on ? cssRgba(accent, 0.16) : cssRgba(QColor(127, 127, 127), 0.1)));
        connect(chip, &QPushButton::clicked, this,
                [&model = model_, id, act = toggle] { (model.*act)(id); });
        styles->addWidget(chip);
    }
    styles->addStretch(1);

    QPushButton* edit = smallButton(text("edit"), "editText", body);
    edit->setFont(captionFont(edit, 0.9, QFont::DemiBold));
    connect(edit, &QPushButton::clicked, this, [this] { model_.editSelectedText(); });
    column->addWidget(edit, 0, Qt::AlignLeading);
    column->addStretch(1);
    return body;
}

// Reads nothing from the element, so its buttons show no current state; they just send alignment
// requests for the selection.
QWidget* PropertiesPanel::alignmentTab() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inspectorAlignment"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(8);
    struct Button {
        char key;
        bool horizontal;
        const char* icon;
        const char* glyph;
    };
    // The first row aligns horizontally and the second vertically. Centre is 'c' in one and 'm' in
    // the other, which keeps the object names distinct: align_c and align_m.
    const Button rows[2][3] = {
        {{'l', true, "align-horizontal-left", "⇤"},
         {'c', true, "align-horizontal-center", "↔"},
         {'r', true, "align-horizontal-right", "⇥"}},
        {{'t', false, "align-vertical-top", "⤒"},
         {'m', false, "align-vertical-center", "↕"},
         {'b', false, "align-vertical-bottom", "⤓"}},
    };
    for (const auto& buttons : rows) {
        QHBoxLayout* line = row(column);
        for (const Button& def : buttons) {
            auto* b = new QPushButton(body);
            b->setObjectName(QStringLiteral("align_") + QChar::fromLatin1(def.key));
            const QIcon icon = QIcon::fromTheme(QString::fromLatin1(def.icon));
            // These buttons have no caption, so without a theme icon they would be blank; the
            // arrow glyph stands in. The glyphs are outside Latin-1 and need fromUtf8().
            if (icon.isNull()) {
                b->setText(QString::fromUtf8(def.glyph));
            } else {
                b->setIcon(icon);
            }
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            const char key = def.key;
            const bool horizontal = def.horizontal;
            connect(b, &QPushButton::clicked, this, [this, key, horizontal] {
                // Exactly one axis is passed: 'l' becomes alignSelected('l', nullopt) and 't'
                // becomes alignSelected(nullopt, 't').
                horizontal ? model_.alignSelected(key, std::nullopt)
                           : model_.alignSelected(std::nullopt, key);
            });
            line->addWidget(b, 1);
        }
    }
    column->addStretch(1);
    return body;
}

}  // namespace pelkor
