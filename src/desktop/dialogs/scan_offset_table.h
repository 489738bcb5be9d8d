// scan_offset_table.h - The scan-offset rows: a fixed header over 210 pt of editable lines.
#pragma once

#include <QLocale>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace pelkor {

class DeviceSettings;

// Three locale-formatted cells per row (speed, shift, initial offset), never re-sorted. A click
// on a line selects its row; an edit is stored when the cell commits it, and a cell that does
// not read as a finite number shows its old value again.
class ScanOffsetTable : public QWidget {
  public:
    ScanOffsetTable(DeviceSettings& model, QLocale locale, const QStringList& headers,
                    QWidget* parent = nullptr);
    // Builds the lines again from the copy (after add, delete or import).
    void rebuild();
    // Highlights the selected line.
    void showSelection();
    QLineEdit* cell(std::size_t row, int column) const;
    QWidget* line(std::size_t row) const;
    std::size_t lineCount() const { return lines_.size(); }
    // Told after a click changed the selection.
    std::function<void()> onSelect;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void select(std::size_t row);

    DeviceSettings& model_;
    QLocale locale_;
    QVBoxLayout* rows_;
    std::vector<QWidget*> lines_;
    std::vector<std::vector<QLineEdit*>> cells_;
};

}  // namespace pelkor
