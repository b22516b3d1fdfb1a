#pragma once
// Runs a save panel application-modal with the event-monitor hub's Esc
// handling held back, so that Esc reaches the panel. The hold is released
// however the run ends.
#include <functional>

class QFileDialog;

class ZBSavePanelWrapper {
public:
    // The panel's result (QDialog::Accepted or Rejected).
    int runModalForSavePanel(QFileDialog *panel);

    // Test seam, process-wide: runs instead of the panel's own modal loop
    // (with the hold in place) and answers its result. Null restores the panel.
    static void setModalRunnerForTesting(std::function<int(QFileDialog &panel)> runner);
};
