/*
 * Shows a save panel in one of two ways and keeps the shared event-monitor center's ignore-Esc
 * count raised meanwhile. The blocking run ties the count to a local object's lifetime, while the
 * sheet ties it to the panel's signals, since that call returns before the panel is done.
 */
#include "viewer/save/ZBSavePanelWrapper.h"

#include "foundation/ZBEventMonitorCenter.h"

#include <QFileDialog>

namespace {
std::function<int(QFileDialog &)> g_runner;

struct IgnoreEscHold {
    IgnoreEscHold() { ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey(); }
    ~IgnoreEscHold() { ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey(); }
};
}

void ZBSavePanelWrapper::setModalRunnerForTesting(std::function<int(QFileDialog &)> runner)
{
    g_runner = std::move(runner);
}

int ZBSavePanelWrapper::runModalForSavePanel(QFileDialog *panel)
{
    if (!panel)
        return QDialog::Rejected;
    IgnoreEscHold hold;
    panel->setWindowModality(Qt::ApplicationModal);
    if (g_runner)
        return g_runner(*panel);
    return panel->exec();
}

void ZBSavePanelWrapper::savePanelBeginSheetModalForWindow(QFileDialog *panel, QWidget *window,
                                                          std::function<void(int)> handler)
{
    if (!panel) {
        // Without a panel the handler runs at once, before this function returns.
        if (handler)
            handler(QDialog::Rejected);
        return;
    }
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    // Both connections copy this lambda but share one flag, so a panel that finishes and is later
    // destroyed lowers the count only once.
    auto held = std::make_shared<bool>(true);
    auto release = [held] {
        if (*held) {
            *held = false;
            ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
        }
    };
    QObject::connect(panel, &QDialog::finished, panel, [release, handler](int result) {
        release();
        if (handler)
            handler(result);
    });
    // A panel destroyed without finishing still ends the hold.
    QObject::connect(panel, &QObject::destroyed, [release] { release(); });
    // Window modality blocks the parent's window, so the panel must belong to the top-level one.
    // Passing the flags keeps it a dialog.
    if (window && panel->parentWidget() != window->window())
        panel->setParent(window->window(), panel->windowFlags());
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
}
