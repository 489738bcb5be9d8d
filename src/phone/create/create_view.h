// create_view.h - The Create tab: the cases card, the blank start card and the template grid
// with its chips, and the case catalogue sheet.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string_view>

#include "phone/model/create/create_model.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace pelkor {

class AppStore;
class CardButton;
class FilterChipButton;

class CreateView : public QWidget {
  public:
    // `openEditor` opens the editor on the store's active project.
    CreateView(AppStore& store, std::function<void()> openEditor, QWidget* parent = nullptr);
    ~CreateView() override;

    CreateModel& model() { return model_; }
    CardButton* casesCard() const { return cases_; }
    QPushButton* blankButton() const { return blank_; }
    FilterChipButton* chip(std::string_view category) const;
    // The card of a template, or null.
    CardButton* templateCard(std::string_view id) const;
    // The shown cards, in order.
    QList<CardButton*> templateCards() const;
    // The open case catalogue sheet, or null.
    QDialog* casesSheet() const { return casesSheet_.data(); }
    // Builds what a change asked for now instead of on the next turn of the event loop.
    void rebuildNow();

  private:
    void scheduleRebuild();
    CardButton* makeCard(const TemplateCard& card, QWidget* parent);

    AppStore& store_;
    CreateModel model_;
    QLabel* title_;
    CardButton* cases_;
    QLabel* casesText_;
    QLabel* startCaption_;
    QLabel* startHeadline_;
    QPushButton* blank_;
    QLabel* generators_;
    QLabel* count_;
    QWidget* chips_;
    QWidget* grid_;
    QPointer<QDialog> casesSheet_;
    bool rebuildQueued_ = false;
    Connection storeConnection_;
    Connection modelConnection_;
};

}  // namespace pelkor
