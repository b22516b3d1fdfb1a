#pragma once
// Reading the file values of the viewer's notifications: a path (a path
// value or a string), a list of paths, and the renaming map of
// "filesBatchRenamed" (old path as key, new path as value).
#include "foundation/ZBRenameMap.h"

#include <QVariant>
#include <QVariantMap>

namespace NavNotificationValues {

inline ZBPathString path(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ZBPathString>())
        return value.value<ZBPathString>();
    return ZBPathString(value.toString());
}

inline QList<ZBPathString> pathList(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<ZBPathString>>())
        return value.value<QList<ZBPathString>>();
    QList<ZBPathString> out;
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        for (const QString &s : value.toStringList())
            out.append(ZBPathString(s));
        return out;
    }
    for (const QVariant &v : value.toList()) {
        const ZBPathString p = path(v);
        if (!p.path().isEmpty())
            out.append(p);
    }
    return out;
}

inline ZBPathRenameMap renameMap(const QVariantMap &userInfo)
{
    ZBPathRenameMap map;
    for (auto it = userInfo.constBegin(); it != userInfo.constEnd(); ++it) {
        const ZBPathString to = path(it.value());
        if (!it.key().isEmpty() && !to.path().isEmpty())
            map.insert(ZBPathString(it.key()), to);
    }
    return map;
}

} // namespace NavNotificationValues
