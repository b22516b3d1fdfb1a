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
