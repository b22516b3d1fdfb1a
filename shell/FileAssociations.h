#pragma once
// Making this program the default viewer of the image types it reads, and
// giving types back. A handler is an application's desktop file identifier.
// The desktop is reached through a small interface so the rules can be tested
// without touching the user's settings.
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class MainConfig;

struct DesktopHandlerAccess {
    std::function<QString(const QString &type)> defaultHandler;
    std::function<QStringList(const QString &type)> allHandlers;
    std::function<bool(const QString &type, const QString &app)> setDefaultHandler;
    // The default the user's (or the system's) mimeapps.list names for the
    // type, empty when the desktop only falls back to a handler of its own
    // choosing. Unset: the default handler stands for it.
    std::function<QString(const QString &type)> explicitDefaultHandler;
    // Removes this program's default entry for the type, so the desktop falls
    // back as it did before the type was taken. Unset: another handler is chosen.
    std::function<bool(const QString &type)> removeOwnDefault;
    QString ownApplicationId;

    // The desktop's own answers (GIO).
    static DesktopHandlerAccess desktop();
};

namespace FileAssociations {

// True when the type's default handler is `app` (this program when empty);
// `current` receives the default handler.
bool fileTypeAssociated(const DesktopHandlerAccess &access, const QString &type, const QString &app = {},
                        QString *current = nullptr);

// The application that takes a type back: the remembered handler while it
// still handles the type or any of the image types, else the first other
// handler of the type, else any other handler of an image type; empty when
// there is none.
QString preferredOtherAppForType(const DesktopHandlerAccess &access, const QString &type,
                                 const std::optional<QVariantMap> &prevAssociatedApps,
                                 const QStringList &imageTypes);

// Makes this program the default handler of exactly the readable types in
// `types` and gives the other readable types it holds back. Returns the new
// remembered-handler dictionary (entries only grow). failedTypes (optional)
// receives the types whose setting the desktop refused.
QVariantMap makeFileAssociateForFileTypes(const DesktopHandlerAccess &access, const QStringList &types,
                                          const QStringList &readableTypes,
                                          const std::optional<QVariantMap> &prevAssociatedApps,
                                          QStringList *failedTypes = nullptr);

// The same with the settings store: reads and writes its remembered handlers.
void makeFileAssociateForFileTypes(const DesktopHandlerAccess &access, const QStringList &types,
                                   const QStringList &readableTypes, MainConfig *config,
                                   QStringList *failedTypes = nullptr);

} // namespace FileAssociations
