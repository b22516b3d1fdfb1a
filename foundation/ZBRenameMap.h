#pragma once
// Renaming maps (old path to new path) applied in two phases: every entry is
// looked up under its old name first, and only then are the entries placed
// under their new names. A map in which one file takes another's old name
// ({f -> p, p -> q}) so never loses or duplicates an entry, whatever order
// the map is iterated in.
#include "foundation/ZBPathString.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <utility>

using ZBPathRenameMap = QHash<ZBPathString, ZBPathString>;

namespace ZBRenameMap {

// Renames the elements of a path list in place, each at its own index. An
// element stays when its path is not an old name in the map. Afterwards each
// path stands once: an entry left under a name that a renamed entry now
// takes is dropped (the renamed one keeps its index), as is a second entry
// renamed onto a name already given. Returns the number of renamed entries.
qsizetype applyToList(QList<ZBPathString> &list, const ZBPathRenameMap &renames);

// Moves the entries of a table keyed by path to their new keys: first every
// renamed entry is taken out, then each is stored under its new key (where it
// replaces what stood there), made by makeValue(newPath, oldValue).
// Returns the number of moved entries.
template <class V, class MakeValue>
qsizetype applyToTable(QHash<ZBPathString, V> &table, const ZBPathRenameMap &renames, MakeValue &&makeValue)
{
    QList<std::pair<ZBPathString, V>> moved;
    for (auto it = renames.constBegin(); it != renames.constEnd(); ++it) {
        if (it.key() == it.value())
            continue;
        auto found = table.find(it.key());
        if (found == table.end())
            continue;
        moved.append({it.value(), std::move(found.value())});
        table.erase(found);
    }
    for (auto &entry : moved)
        table.insert(entry.first, makeValue(entry.first, std::move(entry.second)));
    return moved.size();
}

// The same for a table whose values stay as they are.
template <class V>
qsizetype applyToTable(QHash<ZBPathString, V> &table, const ZBPathRenameMap &renames)
{
    return applyToTable(table, renames, [](const ZBPathString &, V &&value) { return std::move(value); });
}

} // namespace ZBRenameMap
