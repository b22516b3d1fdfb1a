/*
 * Opens a help page through the desktop, with a dialog of its own to fall back on. openPage
 * resolves the page and starts xdg-open; if that is not installed or ends in failure,
 * showInProgram loads the same URL into the dialog, which is built on first use and then reused.
 * report puts up the alert when the page is missing or the dialog cannot show it either.
 */
#include "shell/HelpWindow.h"

#include "foundation/ZBPathString.h"
#include "kit/ZBAlertSheet.h"
#include "platform/DesktopCalls.h"
#include "platform/Resources.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace HelpWindow {

namespace {

// The QPointer turns null when the dialog is destroyed, for instance along with its parent window,
// so the next call builds a new one.
QPointer<QDialog> &helpWindow()
{
    static QPointer<QDialog> window;
    return window;
}

void report(QWidget *parentWindow, const QString &reason)
{
    (new ZBAlertSheet())->beginAlertSheet(Resources::string(QStringLiteral("IDS_HelpFailed")),
                                          Resources::string(QStringLiteral("IDS_OK")), QString(), QString(), parentWindow,
                                          [](int) {}, reason);
}

}

QTextBrowser *browser()
{
    return helpWindow() ? helpWindow()->findChild<QTextBrowser *>() : nullptr;
}

bool showInProgram(const QUrl &url, QWidget *parentWindow)
{
    if (!helpWindow()) {
        auto *window = new QDialog(parentWindow, Qt::Window);
        // Closing only hides the dialog, which lets a later call find it and load another page
        // into it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowTitle(Resources::string(QStringLiteral("IDS_MENU_Help")));
        window->resize(720, 640);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new QTextBrowser(window);
        view->setOpenExternalLinks(false);
        layout->addWidget(view);
        helpWindow() = window;
    }
    QTextBrowser *view = browser();
    view->setSource(url);
    // An empty document after setSource counts as a failed load. The dialog is not shown then, and
    // the caller reports the failure.
    if (view->document()->isEmpty())
        return false;
    helpWindow()->show();
    helpWindow()->raise();
    helpWindow()->activateWindow();
    return true;
}

void openPage(HelpPages::Page page, QWidget *parentWindow)
{
    const QUrl url = HelpPages::localHelpUrl(page);
    if (!url.isLocalFile()) {
        report(parentWindow, QStringLiteral("The help pages are not installed with the program."));
        return;
    }
    // Held weakly: if the window is destroyed before the launcher's callback runs, null is passed
    // on instead of a dangling pointer.
    QPointer<QWidget> parent(parentWindow);
    auto inProgram = [url, parent](const QString &why) {
        if (!showInProgram(url, parent))
            report(parent, QStringLiteral("%1 The help page %2 cannot be shown either.").arg(why, ZBPathString::pathWithFileURL(url)));
    };
    ProcessLauncher &launcher = ProcessLauncher::system();
    const QString xdgOpen = launcher.findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        inProgram(QStringLiteral("xdg-open is not installed."));
        return;
    }
    launcher.start(xdgOpen, {url.toString(QUrl::FullyEncoded)}, [inProgram](const ProcessResult &result) {
        if (!result.started || result.exitCode != 0)
            inProgram(QStringLiteral("The desktop could not open the help page."));
    });
}

}
