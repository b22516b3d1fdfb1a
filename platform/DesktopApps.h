#pragma once
// The desktop's applications that can open a file, and opening a file in one
// of them, over GIO's application records (installed desktop entries and the
// XDG default-application rules). A file's type comes from its name. Files
// are handed to an application as file URIs through GIO's own launch, never
// through a shell.
#include "platform/DesktopCalls.h"

#include <QIcon>
#include <QList>
#include <QString>

struct DesktopApp {
    QString id;            // desktop entry id ("viewer.desktop")
    QString name;          // display name
    QString iconName;      // theme icon name or icon file path (may be empty)
    QIcon icon() const;
};

namespace DesktopApps {

// The desktop entry id of this program.
QString ownDesktopId();
// The MIME type of a file by its name (application/octet-stream when unknown).
QString contentTypeForFile(const QString &path);
// Every application GIO lists for the content type, in GIO's order.
QList<DesktopApp> applicationsForContentType(const QString &mimeType);
QList<DesktopApp> applicationsForFile(const QString &path);
// Opens the file (made absolute) in the application with that id; false when
// there is no such application or GIO could not start it.
bool openFileWithApplication(const QString &filePath, const QString &appId);

// The desktop's own application chooser (the portal's open-file call that
// asks the user): whether the desktop has one, and letting the user choose
// the application for the file there. The file goes as an open descriptor.
bool hasApplicationChooser(DBusCaller &bus = DBusCaller::system());
bool chooseApplicationForFile(const QString &filePath, DBusCaller &bus = DBusCaller::system());

}
