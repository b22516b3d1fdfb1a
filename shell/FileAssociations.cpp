/*
 * Decides which readable types to take over and which to give back, and which application gets a
 * returned type. All desktop access goes through the functions in DesktopHandlerAccess, several of
 * which may be unset and then change the rule applied. The dictionary of remembered handlers ties
 * the runs together: taking a type records what was there before, and giving it back reads that
 * entry. The overload with MainConfig only loads the dictionary, calls the other one and stores
 * the result.
 */
#include "shell/FileAssociations.h"

#include "foundation/MainConfig.h"
#include "platform/DefaultHandlers.h"

DesktopHandlerAccess DesktopHandlerAccess::desktop()
{
    DesktopHandlerAccess a;
    a.defaultHandler = [](const QString &type) { return DefaultHandlers::defaultHandler(type); };
    a.allHandlers = [](const QString &type) { return DefaultHandlers::allHandlers(type); };
    a.setDefaultHandler = [](const QString &type, const QString &app) {
        return DefaultHandlers::setDefaultHandler(type, app);
    };
    a.explicitDefaultHandler = [](const QString &type) { return DefaultHandlers::explicitDefaultHandler(type); };
    a.removeOwnDefault = [](const QString &type) {
        return DefaultHandlers::removeDefaultHandler(type, DefaultHandlers::ownApplicationId());
    };
    a.ownApplicationId = DefaultHandlers::ownApplicationId();
    return a;
}

namespace FileAssociations {

bool fileTypeAssociated(const DesktopHandlerAccess &access, const QString &type, const QString &app,
                        QString *current)
{
    const QString handler = access.defaultHandler ? access.defaultHandler(type) : QString();
    if (current)
        *current = handler;
    // The handler must be non-empty, so a type without any handler does not match even when the
    // own identifier is empty too.
    const QString wanted = app.isEmpty() ? access.ownApplicationId : app;
    // Desktop file identifiers are file names: compared exactly.
    return !handler.isEmpty() && handler == wanted;
}

QString preferredOtherAppForType(const DesktopHandlerAccess &access, const QString &type,
                                 const std::optional<QVariantMap> &prevAssociatedApps,
                                 const QStringList &imageTypes)
{
    // Calling an unset std::function throws, hence the test before the loops.
    if (type.isEmpty() || !access.allHandlers)
        return {};
    const QString own = access.ownApplicationId;
    QStringList ofType;
    for (const QString &app : access.allHandlers(type))
        if (app != own && !ofType.contains(app))
            ofType.append(app);
    // The list starts with the type's own handlers, so those of the other image types come after
    // them. ofType stays separate because its first entry is preferred below.
    QStringList candidates = ofType;
    for (const QString &imageType : imageTypes)
        for (const QString &app : access.allHandlers(imageType))
            if (app != own && !candidates.contains(app))
                candidates.append(app);

    // Say the type has handlers A and B, and another image type adds C. A remembered C is returned
    // since it is still a candidate; a remembered D is not, and A is returned instead.
    if (prevAssociatedApps) {
        const QString remembered = prevAssociatedApps->value(type).toString();
        if (!remembered.isEmpty() && candidates.contains(remembered))
            return remembered;
    }
    if (!ofType.isEmpty())
        return ofType.first();
    // Reached only when no other application handles the type itself.
    if (!candidates.isEmpty())
        return candidates.first();
    return {};
}

QVariantMap makeFileAssociateForFileTypes(const DesktopHandlerAccess &access, const QStringList &types,
                                          const QStringList &readableTypes,
                                          const std::optional<QVariantMap> &prevAssociatedApps,
                                          QStringList *failedTypes)
{
    // Records a type as failed only when the desktop was asked and refused; with no setter
    // installed nothing is reported.
    auto set = [&](const QString &type, const QString &app) {
        if (access.setDefaultHandler && !access.setDefaultHandler(type, app) && failedTypes)
            failedTypes->append(type);
    };
    // Starts from the earlier dictionary. Entries are added or replaced but not removed, so a type
    // given back keeps its entry.
    QVariantMap remembered = prevAssociatedApps.value_or(QVariantMap());
    // The readable types drive the loop, so a type that appears only in `types` has no effect.
    for (const QString &type : readableTypes) {
        QString current;
        const bool ours = fileTypeAssociated(access, type, {}, &current);
        if (!types.contains(type)) {
            if (!ours)
                continue;
            // Ours only as the desktop's own fall-back: nothing of ours to give back.
            if (access.explicitDefaultHandler && access.explicitDefaultHandler(type) != access.ownApplicationId)
                continue;
            // Back to the handler the user had chosen; a type that had no
            // chosen default gets none again, rather than an application the
            // user never picked.
            const QString before = prevAssociatedApps ? prevAssociatedApps->value(type).toString() : QString();
            // Equals `before` only while that application is still a candidate. If A was
            // remembered but handles no image type any more, this may be B; our entry is then
            // removed instead of B being chosen for the user.
            const QString other = preferredOtherAppForType(access, type, prevAssociatedApps, readableTypes);
            if (!before.isEmpty() && other == before) {
                set(type, other);
            } else if (access.removeOwnDefault) {
                access.removeOwnDefault(type);
            } else if (!other.isEmpty()) {
                set(type, other);
            }
            continue;
        }
        // With a dictionary from an earlier run, a type already ours needs nothing. Without one it
        // is still set below, but nothing is remembered for it, since the handler replaced is
        // ourselves.
        if (prevAssociatedApps && ours)
            continue;
        if (!ours) {
            // What the user had chosen, or "" for the desktop's own fall-back.
            const QString chosen = access.explicitDefaultHandler ? access.explicitDefaultHandler(type) : current;
            // When explicit defaults can be asked for, even an empty answer is stored: it replaces
            // an older entry and later leads to removing our default rather than naming an
            // application. Otherwise an empty handler is not recorded.
            if (!chosen.isEmpty() || access.explicitDefaultHandler)
                remembered.insert(type, chosen);
        }
        set(type, access.ownApplicationId);
    }
    return remembered;
}

void makeFileAssociateForFileTypes(const DesktopHandlerAccess &access, const QStringList &types,
                                   const QStringList &readableTypes, MainConfig *config, QStringList *failedTypes)
{
    // Stays without a value when nothing was ever stored. An empty dictionary would mean something
    // else: types already ours would then be skipped.
    std::optional<QVariantMap> prev;
    if (config && config->hasPrevAssociatedApps())
        prev = config->prevAssociatedApps();
    const QVariantMap next = makeFileAssociateForFileTypes(access, types, readableTypes, prev, failedTypes);
    if (config)
        config->setPrevAssociatedApps(next);
}

} // namespace FileAssociations
