// cases_catalog_view.h - The process-case catalogue: its bar, chips and case cards, and the
// detail sheet with the two apply actions.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "phone/model/create/cases_catalog.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class CardButton;
class FilterChipButton;
class PrincipalTitle;

class CasesCatalogView : public QWidget {
  public:
    // `dismiss` closes the catalogue; `openEditor` runs after "Apply & open editor".
    CasesCatalogView(AppStore& store, std::function<void()> dismiss,
                     std::function<void()> openEditor, QWidget* parent = nullptr);
    ~CasesCatalogView() override;

    CasesCatalogModel& model() { return model_; }
    QPushButton* closeButton() const { return close_; }
    FilterChipButton* chip(std::string_view category) const;
    CardButton* caseCard(std::string_view caseId) const;
    // The open detail sheet, or null.
    QDialog* detailSheet() const { return detail_.data(); }
    // Builds what a change asked for now instead of on the next turn of the event loop.
    void rebuildNow();

  private:
    void scheduleRebuild();
    CardButton* makeCard(const CaseCard& card, QWidget* parent);
    QDialog* makeDetail();

    AppStore& store_;
    CasesCatalogModel model_;
    QPushButton* close_;
    PrincipalTitle* title_ = nullptr;
    QLabel* subtitle_;
    QWidget* chips_;
    QWidget* list_;
    QScrollArea* listScroll_ = nullptr;
    std::string shownCategory_;
    QPointer<QDialog> detail_;
    bool rebuildQueued_ = false;
    Connection storeConnection_;
    Connection modelConnection_;
    Connection detailConnection_;  // the open detail sheet follows the units
};

// A window-modal sheet holding a catalogue; the catalogue's Close rejects it.
QDialog* makeCasesSheet(AppStore& store, std::function<void()> openEditor, QWidget* parent);

}  // namespace pelkor
