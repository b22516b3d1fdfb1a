#include "foundation/NavSortFileInfo.h"

#include "platform/OperationQueue.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <type_traits>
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

// Points key's parent at other's when the two are equal, so that comparing
// them later is a pointer check (files of one folder share their parent).
// Both views stay valid while the list keeps its strings.
void shareParent(ZBPathString::NameKey &key, const ZBPathString::NameKey &other)
{
    if (key.parent.data() != other.parent.data() && key.parent == other.parent)
        key.parent = other.parent;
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

QList<NavSortFileInfoPtr> NavSortFileInfoList::appendFilePaths(const QList<ZBPathString> &filePaths,
                                                               SortType sortType)
{
    QList<NavSortFileInfoPtr> infos;
    infos.reserve(filePaths.size());
    for (const ZBPathString &p : filePaths)
        infos.append(std::make_shared<NavSortFileInfo>(p));
    return appendFileInfos(infos, sortType);
}

QList<NavSortFileInfoPtr> NavSortFileInfoList::appendFileInfos(const QList<NavSortFileInfoPtr> &fileInfos,
                                                               SortType sortType)
{
    QList<ZBPathString> added;
    QList<NavSortFileInfoPtr> addedInfos;
    for (const NavSortFileInfoPtr &info : fileInfos) {
        if (!info)
            continue;
        // One probe of the table: a path already listed keeps its record.
        const qsizetype before = m_dictFileInfos.size();
        NavSortFileInfoPtr &slot = m_dictFileInfos[info->filePath()];
        if (m_dictFileInfos.size() == before)
            continue;
        slot = info;
        added.append(info->filePath());
        addedInfos.append(info);
    }
    const SortType kind = sortType & ~SortType(SortTypeDescending);
    const bool sortable = kind == SortTypeByName || kind == SortTypeByDate;
    if (sortable && m_sortedBy == sortType) {
        // Nothing new leaves a list that stands in this order as it is.
        if (!added.isEmpty())
            mergeFiles(added, sortType);
        return addedInfos;
    }
    m_nameKeys.keys.clear();
    m_filePaths.append(added);
    sortFilesByType(sortType);
    return addedInfos;
}

bool NavSortFileInfoList::followMerged(const NavSortFileInfoList &merged, const QList<NavSortFileInfoPtr> &added)
{
    const QList<ZBPathString> &theirs = merged.m_filePaths;
    const qsizetype n = m_filePaths.size();
    const qsizetype m = added.size();
    bool followed = n + m == theirs.size();
    // merged holds the added paths as the same strings: they are known by
    // their characters' address. (That none of them is ours follows from the
    // walk below: merged lists each path once.)
    std::vector<const QChar *> addedData;
    addedData.reserve(size_t(m));
    for (qsizetype j = 0; followed && j < m; ++j) {
        followed = added.at(j) != nullptr;
        if (followed)
            addedData.push_back(added.at(j)->filePath().path().constData());
    }
    std::sort(addedData.begin(), addedData.end(), std::less<>());
    if (std::adjacent_find(addedData.begin(), addedData.end()) != addedData.end())
        followed = false;
    auto isAdded = [&](const ZBPathString &p) {
        return std::binary_search(addedData.begin(), addedData.end(), p.path().constData(), std::less<>());
    };
    auto samePointer = [](const ZBPathString &x, const ZBPathString &y) {
        return x.path().constData() == y.path().constData() && x.path().size() == y.path().size();
    };
    auto same = [&](const ZBPathString &x, const ZBPathString &y) { return samePointer(x, y) || x.path() == y.path(); };
    if (followed) {
        // From the back: each of merged's paths is our next one (moved to its
        // new place) or an added one (dropped into its gap). Our own table is
        // never shared with merged's, so neither list copies the other.
        m_filePaths.resize(n + m);
        ZBPathString *d = m_filePaths.data();
        qsizetype i = n;
        qsizetype placed = 0;
        for (qsizetype k = n + m - 1; k >= 0; --k) {
            const ZBPathString &t = theirs.at(k);
            if (placed == m) {
                // The rest is our unmoved start: it only has to match.
                if (!same(d[k], t)) {
                    followed = false;
                    break;
                }
                continue;
            }
            // An added path is none of ours: the pointer set answers first.
            const bool ours = i > 0
                              && (samePointer(d[i - 1], t)
                                  || (!isAdded(t) && d[i - 1].path() == t.path()));
            if (ours) {
                --i;
                if (k != i)
                    d[k] = std::move(d[i]);
            } else if (isAdded(t)) {
                d[k] = t;
                ++placed;
            } else {
                followed = false;
                break;
            }
        }
    }
    if (!followed) {
        *this = merged;
        return false;
    }
    for (const NavSortFileInfoPtr &info : added)
        m_dictFileInfos.insert(info->filePath(), info);
    m_sortedBy = merged.m_sortedBy;
    m_nameKeys.keys.clear();
    return true;
}

bool NavSortFileInfoList::removeFromFiles(const QList<ZBPathString> &filePaths)
{
    bool removed = false;
    for (const ZBPathString &p : filePaths) {
        if (!m_dictFileInfos.contains(p))
            continue;
        m_nameKeys.keys.clear();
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
    m_nameKeys.keys.clear();
    return index;
}

bool NavSortFileInfoList::renameForFiles(const ZBPathRenameMap &renames)
{
    ZBPathRenameMap effective;
    for (auto it = renames.constBegin(); it != renames.constEnd(); ++it) {
        if (it.key() != it.value() && m_dictFileInfos.contains(it.key()))
            effective.insert(it.key(), it.value());
    }
    m_nameKeys.keys.clear();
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
    m_nameKeys.keys.clear();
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
        if (entries.size() > 1)
            shareParent(entries.back().key.name, entries[entries.size() - 2].key.name);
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

static_assert(std::is_trivially_copyable_v<ZBPathString::NameKey>);

void NavSortFileInfoList::mergeFiles(const QList<ZBPathString> &b, SortType sortType)
{
    QList<ZBPathString> &a = m_filePaths;
    const bool descending = (sortType & SortTypeDescending) != 0;
    const bool byDate = (sortType & ~SortType(SortTypeDescending)) == SortTypeByDate;
    auto dateOf = [&](const ZBPathString &p) {
        if (!byDate)
            return ZBFileDate{};
        const NavSortFileInfoPtr info = m_dictFileInfos.value(p);
        return info ? info->fileModificationDate() : NavSortFileInfo(p).fileModificationDate();
    };
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // A growing list detaches here when someone else holds it; the keys are
    // views into the strings, which a detach shares, so they stay valid.
    a.resize(n + m);
    std::vector<ZBPathString::NameKey> &keys = m_nameKeys.keys;
    if (qsizetype(keys.size()) != n) {
        keys.clear();
        keys.reserve(size_t(n + m));
        for (qsizetype i = 0; i < n; ++i) {
            keys.push_back(ZBPathString::nameKey(a.at(i).path()));
            if (i > 0)
                shareParent(keys.back(), keys[size_t(i - 1)]);
        }
    }
    // Each added path finds its place by binary search: the first listed path
    // it goes before (equal keys keep the listed path first). The added paths
    // are then ordered by place, and among one place by their keys, which is
    // the order a sort of the whole list gives; the batch itself is never
    // sorted on its own.
    struct Added {
        qsizetype place;
        SortKey key;
        qsizetype index;
    };
    std::vector<Added> adds;
    adds.reserve(size_t(m));
    for (qsizetype j = 0; j < m; ++j) {
        SortKey key{dateOf(b.at(j)), ZBPathString::nameKey(b.at(j).path())};
        // Batches come folder by folder: the previous path's neighbour most
        // likely has the same parent.
        if (n > 0)
            shareParent(key.name, keys[size_t(adds.empty() ? 0 : std::min(adds.back().place, n - 1))]);
        qsizetype lo = 0, hi = n;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (keyBefore(key, SortKey{dateOf(a.at(mid)), keys[size_t(mid)]}, byDate, descending))
                hi = mid;
            else
                lo = mid + 1;
        }
        adds.push_back({lo, key, j});
    }
    std::sort(adds.begin(), adds.end(), [byDate, descending](const Added &x, const Added &y) {
        if (x.place != y.place)
            return x.place < y.place;
        return keyBefore(x.key, y.key, byDate, descending);
    });
    // Then the paths (and their keys) move back from the end, each at most
    // once, with the added ones dropped into their gaps.
    keys.resize(size_t(n + m));
    ZBPathString *d = a.data();
    qsizetype src = n;
    qsizetype dst = n + m;
    for (qsizetype j = m - 1; j >= 0; --j) {
        const qsizetype place = adds[size_t(j)].place;
        if (const qsizetype run = src - place; run > 0) {
            for (qsizetype k = 1; k <= run; ++k)
                d[dst - k] = std::move(d[src - k]);
            // The keys are plain views and numbers: one block move per run.
            std::memmove(&keys[size_t(dst - run)], &keys[size_t(src - run)], size_t(run) * sizeof(keys[0]));
            src -= run;
            dst -= run;
        }
        --dst;
        d[dst] = b.at(adds[size_t(j)].index);
        keys[size_t(dst)] = ZBPathString::nameKey(d[dst].path());
        if (dst + 1 < n + m)
            shareParent(keys[size_t(dst)], keys[size_t(dst + 1)]);
    }
}
