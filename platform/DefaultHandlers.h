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

// The default named for the type in a mimeapps.list (the user's, then the
// system's, in the desktop's order of lookup), or empty when none names one
// and the desktop merely falls back to some handler.
QString explicitDefaultHandler(const QString &mimeType);

// Takes the application's default entry for the type out of the user's
// mimeapps.list (and the association that came with it), keeping every
// other entry and the user's comments.
bool removeDefaultHandler(const QString &mimeType, const QString &applicationId);

} // namespace DefaultHandlers
