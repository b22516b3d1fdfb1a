#pragma once
// Runs an open panel while the application's Esc handling is suspended, so
// that Esc reaches the panel: the ignore-Esc counter is raised once before the
// panel runs and lowered once after it ended, also when it was cancelled.
#include <QDialog>
#include <functional>

class QFileDialog;
class QWidget;

class ZBOpenPanelWrapper {
public:
    // How a panel is run modally (tests replace it to play the user).
    using Runner = std::function<int(QFileDialog &panel)>;
    static void setModalRunnerForTesting(Runner runner);

    // 1 when the user confirmed.
    int runModalForOpenPanel(QFileDialog &panel);
    // As a window-modal sheet on the window; the handler gets the result.
    void openPanel(QFileDialog *panel, QWidget *window, std::function<void(int result)> completionHandler);
};
