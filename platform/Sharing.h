#pragma once
// The sharing target this desktop has: e-mail with attachments. The message
// is handed to the desktop's mail program through the desktop portal when it
// offers e-mail, else through xdg-email; files go as absolute paths in an
// argument vector (or as open file descriptors to the portal), never
// through a shell.
#include "platform/DesktopCalls.h"

#include <QStringList>

class EmailHandoff {
public:
    enum Route { None = 0, Portal = 1, XdgEmail = 2 };

    explicit EmailHandoff(ProcessLauncher &launcher = ProcessLauncher::system(),
                          DBusCaller &bus = DBusCaller::system());
    // Asked each time: the portal when it answers for its e-mail interface, else xdg-email when installed.
    Route route();
    bool isAvailable() { return route() != None; }
    // Opens a new message with the files attached; false when nothing could take it.
    bool composeWithAttachments(const QStringList &filePaths);
    // The argument vector for xdg-email.
    static QStringList xdgEmailArguments(const QStringList &absolutePaths);

private:
    ProcessLauncher &m_launcher;
    DBusCaller &m_bus;
};
