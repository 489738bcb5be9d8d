// scan_offset_table.cpp - The scan-offset rows: a fixed header over 210 pt of editable lines.
#include "desktop/dialogs/scan_offset_table.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/house/locale_number.h"
#include "desktop/model/dialogs/device_settings.h"

namespace pelkor {

namespace {
// Shows the profile's scan rows as a scrolling list of line edits and writes edits back to the
// DeviceSettings model. rebuild() makes one line per row in the model's order, so an index into
// lines_ and cells_ is also an index into the model's scan vector. Clicks and focus changes arrive
// in eventFilter(), which finds the line and selects its row by id, while committed text goes to
// the model by index. After rows are added or removed in the model, rebuild() has to run before
// those indexes are used again.
constexpr int kRowsHeight = 210;
constexpr int kCellMinHeight = 22;
constexpr int kMaxDecimals = 3;

// The edit handler casts the same column number to ScanColumn, so the enum has to keep this order.
double cellValue(const ScanOffsetRow& row, int column) {
    return column == 0 ? row.speed : column == 1 ? row.shift : row.initial;
}
}  // namespace

ScanOffsetTable::ScanOffsetTable(DeviceSettings& model, QLocale locale, const QStringList& headers,
                                 QWidget* parent)
    : QWidget(parent), model_(model), locale_(std::move(locale)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    for (const QString& title : headers) {
        auto* label = new QLabel(title);
        label->setContentsMargins(4, 2, 4, 2);
        header->addWidget(label, 1);
    }
    layout->addLayout(header);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFixedHeight(kRowsHeight);
    auto* inner = new QWidget;
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch stays last: rebuild() inserts each line before it, which keeps a short list at
    // the top.
    rows_->addStretch(1);
    area->setWidget(inner);
    layout->addWidget(area);
    rebuild();
}

void ScanOffsetTable::rebuild() {
    // deleteLater() keeps a widget alive until control is back in the event loop, so a rebuild
    // started from its own signal does not destroy it in mid-call. Hiding takes it off the screen
    // at once.
    for (QWidget* line : lines_) {
        line->hide();
        line->deleteLater();
    }
    lines_.clear();
    cells_.clear();
    const QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const std::vector<ScanOffsetRow>& scan = model_.profile().scan;
    for (std::size_t r = 0; r < scan.size(); ++r) {
        auto* line = new QWidget;
        line->setAutoFillBackground(true);
        line->installEventFilter(this);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        std::vector<QLineEdit*> edits;
        for (int c = 0; c < 3; ++c) {
            auto* cell =
                new QLineEdit(formatLocaleNumber(locale_, cellValue(scan[r], c), kMaxDecimals));
            cell->setFrame(false);
            cell->setFont(digits);
            cell->setTextMargins(4, 0, 4, 0);
            cell->setMinimumHeight(kCellMinHeight);
            cell->installEventFilter(this);
            QObject::connect(cell, &QLineEdit::editingFinished, this, [this, r, c, cell] {
                const std::optional<double> value = parseLocaleNumber(locale_, cell->text());
                // The empty check comes first, so *value is read only after a successful parse. A
                // value the model refuses is treated like unreadable text.
                if (!value || !model_.setScanCell(r, static_cast<ScanColumn>(c), *value)) {
                    // Not a finite number: the old value stays.
                    if (r < model_.profile().scan.size()) {
                        cell->setText(formatLocaleNumber(
                            locale_, cellValue(model_.profile().scan[r], c), kMaxDecimals));
                    }
                    return;
                }
                cell->setText(formatLocaleNumber(locale_, *value, kMaxDecimals));
            });
            cells->addWidget(cell, 1);
            edits.push_back(cell);
        }
        rows_->insertWidget(static_cast<int>(r), line);
        lines_.push_back(line);
        cells_.push_back(std::move(edits));
    }
    showSelection();
}

void ScanOffsetTable::showSelection() {
    const std::vector<ScanOffsetRow>& scan = model_.profile().scan;
    for (std::size_t r = 0; r < lines_.size() && r < scan.size(); ++r) {
        QPalette palette = lines_[r]->palette();
        QColor back = Qt::transparent;
        if (model_.scanSel() == scan[r].id) {
            back = palette.color(QPalette::Highlight);
            back.setAlphaF(0.18);
        }
        // The line fills itself with Window and the line edits with Base, so both roles change
        // together to tint the full row. The transparent colour clears an earlier highlight.
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Base, back);
        lines_[r]->setPalette(palette);
        for (QLineEdit* cell : cells_[r]) {
            cell->setPalette(palette);
        }
    }
}

// Only the row is checked; the column must be 0 to 2.
QLineEdit* ScanOffsetTable::cell(std::size_t row, int column) const {
    return row < cells_.size() ? cells_[row][static_cast<std::size_t>(column)] : nullptr;
}

QWidget* ScanOffsetTable::line(std::size_t row) const {
    return row < lines_.size() ? lines_[row] : nullptr;
}

// Only observes: the event goes on to its target, so the click that selects a line also places the
// cursor in the cell. FocusIn covers moving through the cells with Tab.
bool ScanOffsetTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        for (std::size_t r = 0; r < lines_.size(); ++r) {
            const bool inLine =
                watched == lines_[r] ||
                std::find(cells_[r].begin(), cells_[r].end(), watched) != cells_[r].end();
            if (inLine) {
                select(r);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// One click on a cell can bring both a focus and a press event; the early return makes the second
// one do nothing, so onSelect runs once. The model changes first because showSelection() reads it.
void ScanOffsetTable::select(std::size_t row) {
    const std::vector<ScanOffsetRow>& scan = model_.profile().scan;
    if (row >= scan.size() || model_.scanSel() == scan[row].id) {
        return;
    }
    model_.selectScanRow(scan[row].id);
    showSelection();
    if (onSelect) {
        onSelect();
    }
}

}  // namespace pelkor
