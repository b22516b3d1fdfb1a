#pragma once
// The ordered file list the viewer steps through and the browser shows, with
// one sort record per path caching the file's modification date.
#include "foundation/ZBFileDate.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBRenameMap.h"

#include <QHash>
#include <QList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Operation;

// 0 keeps the order, 1 by name, 2 by modification date (ties by name); the
// flag 0x1000 added to 1 or 2 reverses the whole comparison; any other value
// keeps the order.
using SortType = qint64;
enum : SortType {
    SortTypeNone = 0,
    SortTypeByName = 1,
    SortTypeByDate = 2,
    SortTypeDescending = 0x1000,
};

// The sort record of one file. Its date is read from disk at most once, under
// the record's own lock, however many threads sort at the same time.
class NavSortFileInfo {
public:
    explicit NavSortFileInfo(const ZBPathString &filePath) : m_filePath(filePath) {}
    NavSortFileInfo(const NavSortFileInfo &) = delete;
    NavSortFileInfo &operator=(const NavSortFileInfo &) = delete;

    const ZBPathString &filePath() const { return m_filePath; }
    // The cached date; 1970-01-01 when the file system gives none.
    ZBFileDate fileModificationDate() const;
    void setFileModificationDate(const ZBFileDate &date);

private:
    const ZBPathString m_filePath;
    mutable std::mutex m_mutex;
    mutable std::optional<ZBFileDate> m_date;
};

using NavSortFileInfoPtr = std::shared_ptr<NavSortFileInfo>;
using NavSortFileInfoDict = QHash<ZBPathString, NavSortFileInfoPtr>;

// Changed on the main thread only. Copies share the sort records (and so
// their cached dates).
class NavSortFileInfoList {
public:
    NavSortFileInfoList() = default;
    // The given order, later duplicates dropped.
    explicit NavSortFileInfoList(const QList<ZBPathString> &filePaths);
    NavSortFileInfoList(const NavSortFileInfoList &other) = default;
    NavSortFileInfoList &operator=(const NavSortFileInfoList &other) = default;
    virtual ~NavSortFileInfoList() = default;

    // The list's order; the reference reflects later changes.
    const QList<ZBPathString> &sortedFilePaths() const { return m_filePaths; }
    qsizetype count() const { return m_filePaths.size(); }

    // Both return the records that were added (the paths that were new), in
    // the given order.
    QList<NavSortFileInfoPtr> appendFilePaths(const QList<ZBPathString> &filePaths, SortType sortType);
    // Appends the records whose paths are new, then sorts the whole list.
    QList<NavSortFileInfoPtr> appendFileInfos(const QList<NavSortFileInfoPtr> &fileInfos, SortType sortType);
    // Makes this list equal to merged. When merged is this list with the added
    // records merged in (as a search hands over a batch), this list takes the
    // new order by moving its own paths and adds the records to its table: no
    // copy of either table, no sort, and merged's tables are not shared (so
    // its next change copies nothing either). Otherwise it becomes a copy of
    // merged and the result is false.
    bool followMerged(const NavSortFileInfoList &merged, const QList<NavSortFileInfoPtr> &added);
    // True when at least one path was removed.
    bool removeFromFiles(const QList<ZBPathString> &filePaths);
    // The path's index: where it already stands, right after the anchor, or at
    // the end. Its record is made afresh in every case.
    qsizetype insertToFiles(const ZBPathString &filePath, const ZBPathString &afterFile);
    // Each renamed path takes its old path's place with a fresh record; applied
    // in two phases, so a new path that is another entry's old path is
    // handled. No re-sort. True when at least one path was replaced.
    bool renameForFiles(const ZBPathRenameMap &renames);
    const QList<ZBPathString> &sortFilesByType(SortType sortType);
    NavSortFileInfoPtr sortFileInfoByFilePath(const ZBPathString &filePath) const { return m_dictFileInfos.value(filePath); }

    NavSortFileInfoDict &dictFileInfos() { return m_dictFileInfos; }
    const NavSortFileInfoDict &dictFileInfos() const { return m_dictFileInfos; }

    // The sort itself; none when the operation is cancelled. Paths without a
    // record get a temporary one (not stored).
    static std::optional<QList<ZBPathString>> sortFiles(const QList<ZBPathString> &filePaths, SortType sortType,
                                                        const NavSortFileInfoDict &referSortFileInfos,
                                                        const Operation *operation);

protected:
    NavSortFileInfoDict m_dictFileInfos;
    QList<ZBPathString> m_filePaths;

private:
    // Merges the added paths (in any order) into the sorted list in place.
    void mergeFiles(const QList<ZBPathString> &added, SortType sortType);

    // The name keys of m_filePaths, index for index (views into the listed
    // strings), kept by merges so that a batch does not split the long list's
    // paths again; emptied by every other change and never copied with the
    // list (a copy builds its own when it merges).
    struct NameKeyCache {
        std::vector<ZBPathString::NameKey> keys;
        NameKeyCache() = default;
        NameKeyCache(const NameKeyCache &) {}
        NameKeyCache &operator=(const NameKeyCache &)
        {
            keys.clear();
            return *this;
        }
    };
    NameKeyCache m_nameKeys;
    // The sort type the list is known to stand in (-1: unknown). Appending to a
    // sorted list places only the new paths among the sorted ones, which gives the
    // same order as a full sort because the order is total.
    SortType m_sortedBy = -1;
};
