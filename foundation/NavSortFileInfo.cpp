#include "foundation/NavSortFileInfo.h"

#include "platform/OperationQueue.h"

#include <algorithm>
#include <vector>

namespace {

// A path's place in the order. The path is split once; comparisons then
// only read the views.
struct SortKey {
    ZBFileDate date;
    ZBPathString::NameKey name;
};

// True when x goes before y: by date first when byDate, then by name;
// descending reverses both.
bool keyBefore(const SortKey &x, const SortKey &y, bool byDate, bool descending)
{
    const SortKey &a = descending ? y : x;
    const SortKey &b = descending ? x : y;
    if (byDate && a.date != b.date)
        return a.date < b.date;
    return ZBPathString::compareNameKeys(a.name, b.name) < 0;
}

} // namespace

ZBFileDate NavSortFileInfo::fileModificationDate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_date)
        m_date = m_filePath.dateModified().value_or(ZBFileDate{});
    return *m_date;
}

void NavSortFileInfo::setFileModificationDate(const ZBFileDate &date)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_date = date;
}

NavSortFileInfoList::NavSortFileInfoList(const QList<ZBPathString> &filePaths)
{
    appendFilePaths(filePaths, SortTypeNone);
}

void NavSortFileInfoList::appendFilePaths(const QList<ZBPathString> &filePaths, SortType sortType)
{
    QList<NavSortFileInfoPtr> infos;
    infos.reserve(filePaths.size());
    for (const ZBPathString &p : filePaths)
        infos.append(std::make_shared<NavSortFileInfo>(p));
    appendFileInfos(infos, sortType);
}

void NavSortFileInfoList::appendFileInfos(const QList<NavSortFileInfoPtr> &fileInfos, SortType sortType)
{
    QList<ZBPathString> added;
    for (const NavSortFileInfoPtr &info : fileInfos) {
        if (!info || m_dictFileInfos.contains(info->filePath()))
            continue;
        m_dictFileInfos.insert(info->filePath(), info);
        added.append(info->filePath());
    }
    const SortType kind = sortType & ~SortType(SortTypeDescending);
    const bool sortable = kind == SortTypeByName || kind == SortTypeByDate;
    if (sortable && m_sortedBy == sortType && !added.isEmpty()) {
        if (std::optional<QList<ZBPathString>> sortedAdded = sortFiles(added, sortType, m_dictFileInfos, nullptr)) {
            m_filePaths = mergeSortedFiles(m_filePaths, *sortedAdded, sortType, m_dictFileInfos);
            return;
        }
    }
    m_filePaths.append(added);
    sortFilesByType(sortType);
}

bool NavSortFileInfoList::removeFromFiles(const QList<ZBPathString> &filePaths)
{
    bool removed = false;
    for (const ZBPathString &p : filePaths) {
        if (!m_dictFileInfos.contains(p))
            continue;
        m_filePaths.removeAll(p);
        m_dictFileInfos.remove(p);
        removed = true;
    }
    return removed;
}

qsizetype NavSortFileInfoList::insertToFiles(const ZBPathString &filePath, const ZBPathString &afterFile)
{
    qsizetype index = m_filePaths.indexOf(filePath);
    if (index < 0) {
        const qsizetype anchor = m_filePaths.indexOf(afterFile);
        if (anchor >= 0 && anchor < m_filePaths.size() - 1) {
            index = anchor + 1;
            m_filePaths.insert(index, filePath);
        } else {
            m_filePaths.append(filePath);
            index = m_filePaths.size() - 1;
        }
    }
    m_dictFileInfos.insert(filePath, std::make_shared<NavSortFileInfo>(filePath));
    m_sortedBy = -1;
    return index;
}

bool NavSortFileInfoList::renameForFiles(const ZBPathRenameMap &renames)
{
    ZBPathRenameMap effective;
    for (auto it = renames.constBegin(); it != renames.constEnd(); ++it) {
        if (it.key() != it.value() && m_dictFileInfos.contains(it.key()))
            effective.insert(it.key(), it.value());
    }
    if (effective.isEmpty() || ZBRenameMap::applyToList(m_filePaths, effective) == 0)
        return false;
    ZBRenameMap::applyToTable(m_dictFileInfos, effective, [](const ZBPathString &newPath, NavSortFileInfoPtr &&) {
        return std::make_shared<NavSortFileInfo>(newPath);
    });
    m_sortedBy = -1;
    return true;
}

const QList<ZBPathString> &NavSortFileInfoList::sortFilesByType(SortType sortType)
{
    if (std::optional<QList<ZBPathString>> sorted = sortFiles(m_filePaths, sortType, m_dictFileInfos, nullptr))
        m_filePaths = std::move(*sorted);
    const SortType kind = sortType & ~SortType(SortTypeDescending);
    m_sortedBy = (kind == SortTypeByName || kind == SortTypeByDate) ? sortType : -1;
    return m_filePaths;
}

std::optional<QList<ZBPathString>> NavSortFileInfoList::sortFiles(const QList<ZBPathString> &filePaths,
                                                                  SortType sortType,
                                                                  const NavSortFileInfoDict &referSortFileInfos,
                                                                  const Operation *operation)
{
    auto cancelled = [operation] { return operation && operation->isCancelled(); };
    const bool descending = (sortType & SortTypeDescending) != 0;
    const SortType kind = sortType & ~SortType(SortTypeDescending);

    if (kind != SortTypeByName && kind != SortTypeByDate)
        return cancelled() ? std::nullopt : std::optional<QList<ZBPathString>>(filePaths);

    struct Entry {
        SortKey key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(filePaths.size()));
    for (qsizetype i = 0; i < filePaths.size(); ++i) {
        const ZBPathString &p = filePaths.at(i);
        ZBFileDate date;
        if (kind == SortTypeByDate) {
            if (cancelled())
                return std::nullopt;
            NavSortFileInfoPtr info = referSortFileInfos.value(p);
            if (!info)
                info = std::make_shared<NavSortFileInfo>(p);
            date = info->fileModificationDate();
        }
        entries.push_back({{date, ZBPathString::nameKey(p.path())}, i});
    }
    if (cancelled())
        return std::nullopt;
    const bool byDate = kind == SortTypeByDate;
    std::sort(entries.begin(), entries.end(), [descending, byDate](const Entry &x, const Entry &y) {
        return keyBefore(x.key, y.key, byDate, descending);
    });
    QList<ZBPathString> result;
    result.reserve(filePaths.size());
    for (const Entry &e : entries)
        result.append(filePaths.at(e.index));
    if (cancelled())
        return std::nullopt;
    return result;
}

QList<ZBPathString> NavSortFileInfoList::mergeSortedFiles(const QList<ZBPathString> &a, const QList<ZBPathString> &b,
                                                          SortType sortType, const NavSortFileInfoDict &infos)
{
    const bool descending = (sortType & SortTypeDescending) != 0;
    const bool byDate = (sortType & ~SortType(SortTypeDescending)) == SortTypeByDate;
    auto dateOf = [&](const ZBPathString &p) {
        const NavSortFileInfoPtr info = infos.value(p);
        return info ? info->fileModificationDate() : NavSortFileInfo(p).fileModificationDate();
    };
    auto keysOf = [&](const QList<ZBPathString> &list) {
        std::vector<SortKey> keys;
        keys.reserve(size_t(list.size()));
        for (const ZBPathString &p : list)
            keys.push_back({byDate ? dateOf(p) : ZBFileDate{}, ZBPathString::nameKey(p.path())});
        return keys;
    };
    // Each added path finds its place by binary search among the paths after
    // the previous one's place; the runs in between are copied whole. Only
    // the probed paths of the long list get keys: a batch costs about its
    // size times the log of the list, not the list.
    const std::vector<SortKey> kb = keysOf(b);
    auto keyOfA = [&](qsizetype i) {
        const ZBPathString &p = a.at(i);
        return SortKey{byDate ? dateOf(p) : ZBFileDate{}, ZBPathString::nameKey(p.path())};
    };
    QList<ZBPathString> out;
    out.reserve(a.size() + b.size());
    qsizetype from = 0;
    for (qsizetype j = 0; j < b.size(); ++j) {
        // The first path of a (from on) that the added one goes before; equal
        // keys keep the listed path first, as the linear merge did.
        qsizetype lo = from, hi = a.size();
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (keyBefore(kb[size_t(j)], keyOfA(mid), byDate, descending))
                hi = mid;
            else
                lo = mid + 1;
        }
        out.append(a.constBegin() + from, a.constBegin() + lo);
        out.append(b.at(j));
        from = lo;
    }
    out.append(a.constBegin() + from, a.constEnd());
    return out;
}
