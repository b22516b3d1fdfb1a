#pragma once
// Turns the files and folders the user opened into a first sorted list at
// once, and finds the rest (the neighbours of one opened file, or everything
// below opened folders) on a private queue, handing the growing list back to
// the main thread in batches. Results of a search that is no longer the
// current one are dropped.
#include "foundation/NavSortFileInfo.h"
#include "foundation/ZBPathString.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class Operation;
class OperationQueue;

// One search: the list found so far and what is still to be enumerated.
class PhotoSearchTaskInfo : public NavSortFileInfoList {
public:
    PhotoSearchTaskInfo(const QList<ZBPathString> &searchedFilePaths, const QStringList &choosedOriginalPaths,
                        bool includeSubDir);

    const QStringList &folderPathsForSearch() const { return m_folders; }
    bool needSearchSubFolders() const { return m_needSearchSubFolders; }
    bool needEnumFileParentFolder() const { return m_needEnumFileParentFolder; }
    NavSortFileInfoList createNavSortFileInfoList() const;

private:
    QStringList m_folders;
    bool m_needSearchSubFolders = false;
    bool m_needEnumFileParentFolder = false;
};

class PhotoSearchHandler {
public:
    using ProcessBlock = std::function<void(const NavSortFileInfoList &)>;
    // The whole list found so far (valid during the call; copy it to keep it)
    // and the records this batch added to it, so that a holder of the list as
    // it was can merge the batch instead of taking the whole list again.
    using BatchBlock = std::function<void(const NavSortFileInfoList &list, const QList<NavSortFileInfoPtr> &added)>;
    using CompleteBlock = std::function<void(bool noPermission)>;
    using FileEnumCallback = std::function<void(const ZBPathString &)>;

    // The error code of a folder that could not be read for lack of permission.
    static constexpr int kNoPermissionError = 257;
    static constexpr int kReadError = 256;

    // Asked before each folder of a search is opened: a non-zero errno makes
    // the open fail with it, as if the folder could not be read.
    using FolderOpenCheck = std::function<int(const QString &folder)>;

    explicit PhotoSearchHandler(FolderOpenCheck openCheck = {});
    ~PhotoSearchHandler();
    PhotoSearchHandler(const PhotoSearchHandler &) = delete;
    PhotoSearchHandler &operator=(const PhotoSearchHandler &) = delete;

    NavSortFileInfoList submitSearchTaskWithSearchedFilePaths(const QList<ZBPathString> &searchedFilePaths,
                                                              const QStringList &choosedOriginalPaths,
                                                              bool includeSubDir);
    bool needStartSearch() const;
    void startSearchWithProcessBlock(ProcessBlock processBlock, CompleteBlock completeBlock);
    void startSearchWithBatchBlock(BatchBlock batchBlock, CompleteBlock completeBlock);
    void stopSearch();

    bool removeFromSearchedFiles(const QList<ZBPathString> &paths);
    qsizetype insertToSearchedFiles(const ZBPathString &path, const ZBPathString &afterFile);
    bool renameForSearchedFiles(const ZBPathRenameMap &renames);

    // The current task (tests and the viewer's list edits).
    std::shared_ptr<PhotoSearchTaskInfo> currentTask() const;

    // Synchronous enumeration of one folder. None when nothing was found, the
    // folder could not be listed, or the operation was cancelled; error, when
    // given, receives the code of a folder that could not be opened at all.
    // Unreadable subfolders are skipped; hidden entries are skipped; links are
    // followed to files (listed under the target's path) but never into folders.
    static std::optional<QList<ZBPathString>> EnumDirectoryFiles(const QUrl &folder, bool includeSubDir,
                                                                 const QStringList &allowedFileExtensions,
                                                                 const QStringList &allowedFileUTIs,
                                                                 bool stopWhileFindFirst);
    static std::optional<QList<ZBPathString>> EnumDirectoryFiles(const QUrl &folder, bool includeSubDir,
                                                                 const QStringList &allowedFileExtensions,
                                                                 const QStringList &allowedFileUTIs,
                                                                 bool stopWhileFindFirst, Operation *operation,
                                                                 int *error, const FileEnumCallback &fileEnumCallback);

private:
    struct State;
    // Hands a batch found on the enumerating thread to the main thread.
    static void didEnumFilesOnThread(const QList<ZBPathString> &files, const std::weak_ptr<State> &state,
                                     const std::shared_ptr<PhotoSearchTaskInfo> &task, const BatchBlock &batchBlock);
    static void deliverBatch(const std::weak_ptr<State> &state, const std::shared_ptr<PhotoSearchTaskInfo> &task,
                             const QList<ZBPathString> &files, const BatchBlock &batchBlock);
    const FolderOpenCheck m_openCheck;
    std::shared_ptr<State> m_state;
    std::unique_ptr<OperationQueue> m_operationQueue;
};
