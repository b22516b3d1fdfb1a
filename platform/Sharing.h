#pragma once
// The sharing target this desktop has: e-mail with attachments. The message
// is handed to the desktop's mail program through the desktop portal when it
// offers e-mail, else through xdg-email; files go as absolute paths in an
// argument vector (or as open file descriptors to the portal), never
// through a shell.
#include "platform/DesktopCalls.h"

#include <QStringList>
#include <functional>

class EmailHandoff {
public:
    enum Route { None = 0, Portal = 1, XdgEmail = 2 };

    explicit EmailHandoff(ProcessLauncher &launcher = ProcessLauncher::system(),
                          DBusCaller &bus = DBusCaller::system());
    // The portal when it answers for its e-mail interface, else xdg-email
    // when installed. findRoute asks without blocking (done on the main
    // thread); route() waits for the answers.
    void findRoute(std::function<void(Route)> done);
    Route route();
    bool isAvailable() { return route() != None; }
    // Opens a new message with the files attached over the route; done gets
    // whether the mail program took them and, when not, the reason.
    void compose(Route route, const QStringList &filePaths, std::function<void(bool ok, const QString &reason)> done);
    // The argument vector for xdg-email.
    static QStringList xdgEmailArguments(const QStringList &absolutePaths);
    // A file name xdg-email hands on safely: xdg-utils does not quote the
    // characters ' , " and ` for some mail programs (a name could add a
    // recipient), so they become '_'; a name that is not UTF-8 becomes the
    // characters it most likely meant. The extension stays.
    static QString xdgEmailFileName(const QString &name);

private:
    ProcessLauncher &m_launcher;
    DBusCaller &m_bus;
};
