#pragma once
// Runs a save panel application-modal with the event-monitor hub's Esc
// handling held back, so that Esc reaches the panel. The hold is released
// however the run ends.
#include <functional>

class QFileDialog;
class QWidget;

class ZBSavePanelWrapper {
public:
    // The panel's result (QDialog::Accepted or Rejected).
    int runModalForSavePanel(QFileDialog *panel);
    // The same for a panel shown window-modal over a window: returns at once;
    // the hold ends before the handler gets the panel's result.
    void savePanelBeginSheetModalForWindow(QFileDialog *panel, QWidget *window, std::function<void(int result)> handler);

    // Test seam, process-wide: runs instead of the panel's own modal loop
    // (with the hold in place) and answers its result. Null restores the panel.
    static void setModalRunnerForTesting(std::function<int(QFileDialog &panel)> runner);
};
