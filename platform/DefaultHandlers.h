#pragma once
// The desktop's default applications for content types, over GIO (which
// implements the XDG mimeapps.list and .desktop rules). An application is
// named by its desktop file identifier ("vitrine.desktop"), exactly as GIO
// reports it. Main thread.
#include <QString>
#include <QStringList>

namespace DefaultHandlers {

// This program's own identifier: the desktop file name of the application.
QString ownApplicationId();

// Whether the desktop knows the application (its desktop entry is installed).
bool isInstalled(const QString &applicationId);

// The default handler of a MIME type, or empty when there is none.
QString defaultHandler(const QString &mimeType);

// Every application that declares the MIME type (the default first), without
// duplicates.
QStringList allHandlers(const QString &mimeType);

// Makes the application the default handler of the MIME type (GIO writes the
// user's mimeapps.list). False when the application is not installed or the
// setting could not be written.
bool setDefaultHandler(const QString &mimeType, const QString &applicationId);

} // namespace DefaultHandlers
