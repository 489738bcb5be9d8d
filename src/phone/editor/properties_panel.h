// properties_panel.h - The editor's inspector for the selected element: a scrolling tab body
// (at most 168 points high) above a strip of tabs. Hidden without a selection.
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QScrollArea;
class QHBoxLayout;
class QToolButton;

namespace pelkor {

class AppStore;
class DimField;
class EditorModel;

class PropertiesPanel : public QWidget {
  public:
    static constexpr int kMaxScrollHeight = 168;

    PropertiesPanel(EditorModel& model, QWidget* parent = nullptr);

    // Follows the model: rebuilds the body when the tab, the selection, its state or the
    // language changed; the number fields are only told their new values.
    void sync();
    DimField* field(char axis) const;

  private:
    void rebuildStrip(const std::vector<std::pair<std::string, std::string>>& tabs);
    QWidget* buildBody(std::string_view tab);
    QWidget* editTab();
    QWidget* engravingTab();
    QWidget* fontTab();
    QWidget* alignmentTab();
    QString text(std::string_view key) const;

    EditorModel& model_;
    QScrollArea* scroll_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripRow_ = nullptr;
    std::vector<QToolButton*> tabs_;
    std::string stripKey_;
    std::string bodyKey_;
    std::array<DimField*, 5> fields_{};
};

}  // namespace pelkor
