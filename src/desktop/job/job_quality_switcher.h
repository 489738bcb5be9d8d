// job_quality_switcher.h - Picks the engraving quality of the next job only.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "platform/signal.h"

class QAbstractButton;
class QLabel;

namespace pelkor {

class AppStore;

// A caption with the chosen level's line interval over one button per level. Made afresh for
// each showing: it drops an earlier job's override and starts from the stored quality; a level
// other than the stored one is kept as the override, the stored one removes it. The stored
// quality itself never changes here.
class JobQualitySwitcher : public QWidget {
  public:
    explicit JobQualitySwitcher(AppStore& store, QWidget* parent = nullptr);

    const std::string& level() const { return level_; }
    // Picks a level as a click on its button would; false for a level it does not offer.
    bool choose(const std::string& level);
    std::vector<std::string> levels() const { return levels_; }
    QString caption() const;

  private:
    void retranslate();

    AppStore& store_;
    std::string level_;
    std::vector<std::string> levels_;
    std::vector<QAbstractButton*> buttons_;
    QLabel* caption_;
    Connection storeConnection_;
};

}  // namespace pelkor
