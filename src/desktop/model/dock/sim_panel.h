// sim_panel.h - The simulation tab's choice between the live job and the design preview.
#pragma once

namespace pelkor {

class AppStore;

// A current job, a job being prepared or an SD upload.
bool simHasJob(const AppStore& store);
// The current job runs or pauses, a job is being prepared or an SD upload is active.
bool simJobLive(const AppStore& store);

// The picker shows only while there is a job; a job going live turns the panel to it, and
// going quiet changes nothing. Call observe() on every store change.
class SimPanelChoice {
  public:
    explicit SimPanelChoice(const AppStore& store);

    bool hasJob() const;
    // The monitor is shown; otherwise the design preview.
    bool showsLive() const;
    bool showDesign() const { return showDesign_; }
    void setShowDesign(bool on) { showDesign_ = on; }
    // True when the choice changed.
    bool observe();

  private:
    const AppStore& store_;
    bool showDesign_ = false;
    bool live_;
};

}  // namespace pelkor
