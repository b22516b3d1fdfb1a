/*
 * Renames in two passes over a copy, so the input list stays readable under its old names until
 * the final move. With no real rename the list is left exactly as it was, duplicates included.
 */
#include "foundation/ZBRenameMap.h"

qsizetype ZBRenameMap::applyToList(QList<ZBPathString> &list, const ZBPathRenameMap &renames)
{
    if (renames.isEmpty())
        return 0;
    // Phase 1: decide every element against the old names.
    QList<bool> renamed(list.size(), false);
    QList<ZBPathString> result = list;
    qsizetype count = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto it = renames.constFind(list.at(i));
        if (it == renames.constEnd() || it.value() == list.at(i))
            continue;
        result[i] = it.value();
        renamed[i] = true;
        ++count;
    }
    if (count == 0)
        return 0;
    // Phase 2: each path once; renamed entries take precedence over stale ones.
    QSet<ZBPathString> taken;
    // For [p, f] and {f -> p}, result is [p, p] with only index 1 renamed; taken holds p, so index
    // 0 is dropped and [p] remains. The count is still 1, as it was fixed before dropping.
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (renamed[i])
            taken.insert(result.at(i));
    }
    QList<ZBPathString> out;
    out.reserve(result.size());
    QSet<ZBPathString> placed;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const ZBPathString &p = result.at(i);
        if (!renamed[i] && taken.contains(p))
            continue;
        if (placed.contains(p))
            continue;
        placed.insert(p);
        out.append(p);
    }
    list = std::move(out);
    return count;
}
