/*
 * Runs a file dialog either blocking or as a window-modal sheet, keeping the ignore-Esc count
 * balanced around it and reducing the dialog's result to 1 or 0.
 */
#include "kit/ZBOpenPanelWrapper.h"

#include "foundation/ZBEventMonitorCenter.h"

#include <QFileDialog>

namespace {
ZBOpenPanelWrapper::Runner &modalRunner()
{
    static ZBOpenPanelWrapper::Runner runner;
    return runner;
}
}

void ZBOpenPanelWrapper::setModalRunnerForTesting(Runner runner) { modalRunner() = std::move(runner); }

int ZBOpenPanelWrapper::runModalForOpenPanel(QFileDialog &panel)
{
    ZBEventMonitorCenter &center = ZBEventMonitorCenter::eventMonitorCenter();
    center.increaseCountForIgnoreEscKey();
    // An empty runner, the initial state, means the panel's own exec.
    const int result = modalRunner() ? modalRunner()(panel) : panel.exec();
    center.decreaseCountForIgnoreEscKey();
    return result == QDialog::Accepted ? 1 : 0;
}

void ZBOpenPanelWrapper::openPanel(QFileDialog *panel, QWidget *window, std::function<void(int result)> completionHandler)
{
    // Returns before the count is raised, and the handler is not called.
    if (!panel)
        return;
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    // The window flags are passed along because setParent without them would turn the dialog into
    // an embedded child widget.
    if (window && panel->parentWidget() != window)
        panel->setParent(window, panel->windowFlags());
    panel->setWindowModality(Qt::WindowModal);
    // Single-shot, so reopening the same panel cannot lower the count twice. The count drops
    // before the handler runs.
    QObject::connect(panel, &QDialog::finished, panel, [handler = std::move(completionHandler)](int result) {
        ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
        if (handler)
            handler(result == QDialog::Accepted ? 1 : 0);
    }, Qt::SingleShotConnection);
    panel->open();
}
