/*
 * Builds the list of pictures for opened files or folders and extends it from disk. Submitting
 * replaces the task and returns a list of the files already known; starting queues one operation
 * that walks the folders with enumerateFolder and posts batches through didEnumFilesOnThread to
 * deliverBatch on the main thread, then a completion. The worker holds the shared State only
 * weakly, and a posted result is applied only while State still holds the same task, so a stop, a
 * new submit or destruction invalidates work in flight. State has no lock, so the handler must be
 * used from the main thread.
 */
#include "PhotoSearchHandler.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBPathTools.h"
#include "platform/MainThread.h"
#include "platform/OperationQueue.h"
#include "foundation/AppServices.h"
#include "foundation/SupportedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A refusal from openCheck is reported through err just like a failed opendir, so callers need no
// separate path for it. On success err is 0 and the caller owns the handle and must closedir it.
DIR *openFolder(const QByteArray &path, int *err, const PhotoSearchHandler::FolderOpenCheck &openCheck)
{
    if (const int refused = openCheck ? openCheck(ZBPathString::stringWithFileSystemRepresentation(path)) : 0) {
        *err = refused;
        return nullptr;
    }
    DIR *d = opendir(path.constData());
    *err = d ? 0 : errno;
    return d;
}

// Both "access denied" errnos become 257; other failures, such as ENOENT for a folder deleted
// meanwhile, become 256.
int errorCodeFor(int err)
{
    return (err == EACCES || err == EPERM) ? PhotoSearchHandler::kNoPermissionError : PhotoSearchHandler::kReadError;
}

// The allowed extensions, for a test on a file name's bytes that makes no
// string: a hit is the answer the first test of checkSupportForFilePath gives
// (the name's extension in lower case among the list); anything else is left
// to that function.
class ExtensionSet {
public:
    explicit ExtensionSet(const QStringList &extensions)
    {
        // Entries are stored as given while lookups are in lower case, so only lower-case entries
        // can match here.
        for (const QString &e : extensions)
            m_set.insert(e.toUtf8());
    }
    bool listsExtensionOf(const char *name) const
    {
        const char *dot = std::strrchr(name, '.');
        // False here means "not decided", not "unsupported": names such as ".jpg", "photo" and
        // "photo." go on to the full test.
        if (!dot || dot == name || dot[1] == '\0')
            return false;
        char lower[16];
        size_t n = 0;
        for (const char *c = dot + 1; *c; ++c) {
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
            // negative and slip past the 0x80 test.
            const unsigned char ch = static_cast<unsigned char>(*c);
            if (ch >= 0x80 || n == sizeof lower)
                return false;   // not plain ASCII, or longer than any listed one
            lower[n++] = (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : char(ch);
        }
        // For "IMG.JPG" the buffer holds "jpg" and n is 3. The key only borrows the stack buffer,
        // which is enough for a lookup but must not be stored in the set.
        return m_set.contains(QByteArray::fromRawData(lower, qsizetype(n)));
    }

private:
    QSet<QByteArray> m_set;
};

// Follows links down to the real file; if realpath fails, the path as given is used so that the
// entry is not lost.
QString resolvedPath(const QByteArray &path)
{
    char buf[PATH_MAX];
    if (realpath(path.constData(), buf))
        return ZBPathString::stringWithFileSystemRepresentation(QByteArray(buf));
    return ZBPathString::stringWithFileSystemRepresentation(path);
}

} // namespace

static std::optional<QList<ZBPathString>> enumerateFolder(QString root, bool includeSubDir,
                                                   const QStringList &allowedFileExtensions,
                                                   const QStringList &allowedFileUTIs, bool stopWhileFindFirst,
                                                   Operation *operation, int *error,
                                                   const PhotoSearchHandler::FileEnumCallback &fileEnumCallback,
                                                   const PhotoSearchHandler::FolderOpenCheck &openCheck);

// ---------------------------------------------------------------- task

PhotoSearchTaskInfo::PhotoSearchTaskInfo(const QList<ZBPathString> &searchedFilePaths,
                                         const QStringList &choosedOriginalPaths, bool includeSubDir)
    : NavSortFileInfoList(searchedFilePaths)
{
    for (const QString &p : choosedOriginalPaths) {
        struct stat st;
        // stat follows links, so a chosen link to a folder counts as a folder. Paths that cannot
        // be examined are left out.
        if (::stat(ZBPathString::fileSystemRepresentation(p).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            m_folders.append(p);
    }
    // A single file opened without a folder means its neighbours are wanted, so its parent becomes
    // the folder to list, without subfolders. Two files and no folder leave both flags false, and
    // needStartSearch then reports that there is nothing to do.
    if (searchedFilePaths.size() == 1) {
        if (m_folders.isEmpty()) {
            m_folders.append(ZBPathString::stringByDeletingLastPathComponent(searchedFilePaths.first().path()));
            m_needEnumFileParentFolder = true;
        } else {
            m_needSearchSubFolders = includeSubDir;
        }
    } else {
        m_needSearchSubFolders = includeSubDir && !m_folders.isEmpty();
    }
}

// Copies just the list part of the task, so the caller's list does not change as later batches
// arrive.
NavSortFileInfoList PhotoSearchTaskInfo::createNavSortFileInfoList() const
{
    return NavSortFileInfoList(static_cast<const NavSortFileInfoList &>(*this));
}

// ---------------------------------------------------------------- handler

struct PhotoSearchHandler::State {
    std::shared_ptr<PhotoSearchTaskInfo> task;
    bool started = false;
};

PhotoSearchHandler::PhotoSearchHandler(FolderOpenCheck openCheck)
    : m_openCheck(std::move(openCheck)), m_state(std::make_shared<State>())
{
}

PhotoSearchHandler::~PhotoSearchHandler()
{
    stopSearch();
}

std::shared_ptr<PhotoSearchTaskInfo> PhotoSearchHandler::currentTask() const { return m_state->task; }

NavSortFileInfoList PhotoSearchHandler::submitSearchTaskWithSearchedFilePaths(
    const QList<ZBPathString> &searchedFilePaths, const QStringList &choosedOriginalPaths, bool includeSubDir)
{
    // The old search must be cancelled before the task is replaced; its batches already posted
    // then fail the identity test in deliverBatch.
    stopSearch();
    m_state->task = std::make_shared<PhotoSearchTaskInfo>(searchedFilePaths, choosedOriginalPaths, includeSubDir);
    m_state->started = false;
    return m_state->task->createNavSortFileInfoList();
}

// False once started, which keeps a second start from queueing the same walk twice. It turns true
// again only after a new submit.
bool PhotoSearchHandler::needStartSearch() const
{
    const auto &task = m_state->task;
    return task && !m_state->started && (task->needEnumFileParentFolder() || task->needSearchSubFolders());
}

void PhotoSearchHandler::stopSearch()
{
    // Cancelling is cooperative: the walk looks at the flag between entries. Clearing the task is
    // what drops results already on their way to the main thread.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
    m_state->task.reset();
    m_state->started = false;
}

// The three list edits act on the running task, so that later batches merge into the edited list.
// With no task, after a stop or a completed search, they change nothing and return false or 0.
bool PhotoSearchHandler::removeFromSearchedFiles(const QList<ZBPathString> &paths)
{
    return m_state->task ? m_state->task->removeFromFiles(paths) : false;
}

qsizetype PhotoSearchHandler::insertToSearchedFiles(const ZBPathString &path, const ZBPathString &afterFile)
{
    return m_state->task ? m_state->task->insertToFiles(path, afterFile) : 0;
}

bool PhotoSearchHandler::renameForSearchedFiles(const ZBPathRenameMap &renames)
{
    return m_state->task ? m_state->task->renameForFiles(renames) : false;
}

namespace {

// Read for each delivered batch rather than once per search, so a changed setting reaches the next
// merge. Without a configuration the type is 1.
int currentSortType()
{
    AppServices *app = AppServices::shared();
    return (app && app->mainConfig()) ? app->mainConfig()->sortByType() : 1;
}

} // namespace

void PhotoSearchHandler::deliverBatch(const std::weak_ptr<State> &weakState,
                                      const std::shared_ptr<PhotoSearchTaskInfo> &task,
                                      const QList<ZBPathString> &files, const BatchBlock &batchBlock)
{
    const auto state = weakState.lock();
    // Tasks are compared by pointer. The posted call keeps its own task alive, so a newer task
    // cannot reuse the address and pass for it.
    if (!state || state->task != task)
        return;   // a new search or a stop came in between
    const QList<NavSortFileInfoPtr> added = task->appendFilePaths(files, currentSortType());
    // The task itself, not a copy: a copy kept until the next batch would make
    // that batch's merge copy the whole table.
    if (batchBlock)
        batchBlock(*task, added);
}

void PhotoSearchHandler::didEnumFilesOnThread(const QList<ZBPathString> &files,
                                              const std::weak_ptr<State> &weakState,
                                              const std::shared_ptr<PhotoSearchTaskInfo> &task,
                                              const BatchBlock &batchBlock)
{
    if (files.isEmpty())
        return;
    // The closure holds its own value of the list, so the worker may clear its batch right after
    // handing it over.
    performOnMainThread([weakState, task, files, batchBlock] { deliverBatch(weakState, task, files, batchBlock); });
}

void PhotoSearchHandler::startSearchWithProcessBlock(ProcessBlock processBlock, CompleteBlock completeBlock)
{
    BatchBlock batchBlock;
    // With no process block the batch block stays empty; deliverBatch checks for that and still
    // merges the files.
    if (processBlock)
        batchBlock = [processBlock](const NavSortFileInfoList &list, const QList<NavSortFileInfoPtr> &) {
            processBlock(list);
        };
    startSearchWithBatchBlock(std::move(batchBlock), std::move(completeBlock));
}

void PhotoSearchHandler::startSearchWithBatchBlock(BatchBlock batchBlock, CompleteBlock completeBlock)
{
    if (!needStartSearch())
        return;
    const std::shared_ptr<PhotoSearchTaskInfo> task = m_state->task;

    // Folders with none inside another.
    QStringList folders;
    // Several folders get here only when subfolders are searched, so a nested one would be walked
    // twice. With "/a/b" then "/a", the second is not covered by the first, and the erase below
    // removes "/a/b", leaving "/a" alone.
    for (const QString &p : task->folderPathsForSearch()) {
        bool covered = false;
        for (const QString &taken : folders) {
            if (ZBPathTools::isPath(p, taken)) {
                covered = true;
                break;
            }
        }
        if (covered)
            continue;
        folders.erase(std::remove_if(folders.begin(), folders.end(),
                                     [&](const QString &taken) { return ZBPathTools::isPath(taken, p); }),
                      folders.end());
        folders.append(p);
    }

    if (!m_operationQueue)
        m_operationQueue = std::make_unique<OperationQueue>(4);

    AppServices *app = AppServices::shared();
    // The lists are fetched here and copied into the operation, so the worker need not go to the
    // application services.
    const QStringList extensions = app ? app->allowedFileExtensions() : QStringList();
    const QStringList types = app ? app->allowedFileTypes() : QStringList();
    const bool sub = task->needSearchSubFolders();
    const bool parentMode = task->needEnumFileParentFolder();

    const std::weak_ptr<State> weakState = m_state;
    auto hand = [weakState, task, batchBlock](const QList<ZBPathString> &files) {
        didEnumFilesOnThread(files, weakState, task, batchBlock);
    };

    // A local copy keeps the operation from reaching into the handler, which may be destroyed
    // while the walk runs. The check itself is called on the worker thread.
    const FolderOpenCheck openCheck = m_openCheck;
    auto op = std::make_shared<ZBBlockOperation>([=](ZBBlockOperation *operation) {
        bool noPermission = false;
        for (const QString &folder : folders) {
            QList<ZBPathString> batch;
            int error = 0;
            enumerateFolder(folder, sub, extensions, types, false, operation, &error,
                               [&](const ZBPathString &p) {
                                   batch.append(p);
                                   // A folder search hands over 200 files at a time: 450 files
                                   // below one folder arrive as 200, 200 and 50. The neighbours of
                                   // a single file are held back and delivered in one batch.
                                   if (!parentMode && batch.size() > 199) {
                                       hand(batch);
                                       batch.clear();
                                   }
                               },
                               openCheck);
            // Only the parent of an opened file sets this flag; a chosen folder that cannot be
            // opened just adds no files.
            if (error == kNoPermissionError && parentMode)
                noPermission = true;
            // Tested before the last hand-over, so a cancelled walk does not deliver its partial
            // batch.
            if (operation->isCancelled())
                break;
            hand(batch);
        }
        // Posted after the batches, and also after a cancel, where the task test drops it. The
        // task is cleared only after completeBlock returns, so currentTask still gives the full
        // list during that call.
        performOnMainThread([weakState, task, completeBlock, noPermission] {
            const auto state = weakState.lock();
            if (!state || state->task != task)
                return;
            if (completeBlock)
                completeBlock(noPermission);
            state->task.reset();
            state->started = false;
        });
    });
    m_operationQueue->addOperation(op);
    m_state->started = true;
}

// ---------------------------------------------------------------- enumeration

std::optional<QList<ZBPathString>> PhotoSearchHandler::EnumDirectoryFiles(const QUrl &folder, bool includeSubDir,
                                                                          const QStringList &allowedFileExtensions,
                                                                          const QStringList &allowedFileUTIs,
                                                                          bool stopWhileFindFirst)
{
    return EnumDirectoryFiles(folder, includeSubDir, allowedFileExtensions, allowedFileUTIs, stopWhileFindFirst,
                              nullptr, nullptr, {});
}

std::optional<QList<ZBPathString>> PhotoSearchHandler::EnumDirectoryFiles(
    const QUrl &folder, bool includeSubDir, const QStringList &allowedFileExtensions,
    const QStringList &allowedFileUTIs, bool stopWhileFindFirst, Operation *operation, int *error,
    const FileEnumCallback &fileEnumCallback)
{
    // These public entries pass an empty open check, so only searches started through a handler
    // instance consult one.
    return enumerateFolder(folder.isLocalFile() ? ZBPathString::pathWithFileURL(folder) : folder.path(), includeSubDir,
                           allowedFileExtensions, allowedFileUTIs, stopWhileFindFirst, operation, error,
                           fileEnumCallback, {});
}

// The folder is a path string here (not a URL), so that a folder name that is
// not UTF-8 keeps its bytes.
static std::optional<QList<ZBPathString>> enumerateFolder(QString root, bool includeSubDir,
                                                   const QStringList &allowedFileExtensions,
                                                   const QStringList &allowedFileUTIs, bool stopWhileFindFirst,
                                                   Operation *operation, int *error,
                                                   const PhotoSearchHandler::FileEnumCallback &fileEnumCallback,
                                                   const PhotoSearchHandler::FolderOpenCheck &openCheck)
{
    if (error)
        *error = 0;
    // "/a/b//" becomes "/a/b", while the root "/" is kept because one character must remain.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const std::optional<QStringList> types =
        allowedFileUTIs.isEmpty() ? std::nullopt : std::optional<QStringList>(allowedFileUTIs);

    struct Level {
        DIR *dir;
        QByteArray path;
        QString prefix;   // the folder's path as a string, with its closing slash
    };
    // The slash is added only if absent, so the root gives the prefix "/" and not "//".
    const auto levelFor = [](DIR *dir, const QByteArray &path) {
        QByteArray withSlash = path;
        if (!withSlash.endsWith('/'))
            withSlash += '/';
        return Level{dir, path, ZBPathString::stringWithFileSystemRepresentation(withSlash)};
    };
    const ExtensionSet extensionSet(allowedFileExtensions);
    // An explicit stack replaces recursion. The walk is depth first, and each open level holds one
    // directory handle, so deep trees use that many descriptors.
    std::vector<Level> stack;
    int err = 0;
    const QByteArray rootBytes = ZBPathString::fileSystemRepresentation(root);
    DIR *top = openFolder(rootBytes, &err, openCheck);
    if (!top) {
        if (error)
            *error = errorCodeFor(err);
        return std::nullopt;
    }
    stack.push_back(levelFor(top, rootBytes));

    QList<ZBPathString> found;
    bool stop = false;
    auto cancelled = [operation] { return operation && operation->isCancelled(); };
    auto take = [&](const QString &candidate) {
        const ZBPathString path(candidate, false);
        found.append(path);
        // The callback sees files as they are found, even if the function later returns none
        // because of a cancel.
        if (fileEnumCallback)
            fileEnumCallback(path);
        if (stopWhileFindFirst)
            stop = true;
    };

    while (!stack.empty() && !stop) {
        if (cancelled())
            break;
        // A push below can move the vector's elements and leave this reference dangling, so those
        // branches continue at once and it is taken afresh each round.
        Level &level = stack.back();
        errno = 0;
        struct dirent *entry = readdir(level.dir);
        if (!entry) {
            closedir(level.dir);
            stack.pop_back();
            continue;
        }
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue;   // ".", ".." and hidden entries
        unsigned char type = entry->d_type;
        if (type == DT_REG) {
            // A plain file: its path string is the folder's and its name's (the
            // two convert apart as they would together, a slash ending every
            // character before it), and a listed extension needs no further test.
            const QString candidate = level.prefix + ZBPathString::stringWithFileSystemRepresentation(
                                                         QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
            if (extensionSet.listsExtensionOf(name)
                || SupportedFiles::checkSupportForFilePath(candidate, allowedFileExtensions, types))
                take(candidate);
            continue;
        }
        QByteArray full = level.path;
        if (!full.endsWith('/'))
            full += '/';
        full += name;

        if (type == DT_UNKNOWN) {
            // Some file systems do not report an entry's type. lstat is used so that a link is
            // still seen as a link and gets the link rules below.
            struct stat st;
            if (lstat(full.constData(), &st) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }

        QString candidate;
        if (type == DT_DIR) {
            if (includeSubDir) {
                int subErr = 0;
                if (DIR *sub = openFolder(full, &subErr, openCheck))
                    stack.push_back(levelFor(sub, full));
                // An unreadable subfolder is skipped; the rest of the tree is listed.
            }
            continue;
        } else if (type == DT_LNK) {
            // Here stat looks at the target. Since links to folders are passed over, a link
            // pointing back up the tree cannot make the walk loop.
            struct stat st;
            if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;   // a dangling link or a link to a folder
            candidate = resolvedPath(full);
        } else if (type == DT_REG) {
            candidate = ZBPathString::stringWithFileSystemRepresentation(full);
        } else {
            continue;
        }

        // A link is tested under its own name but recorded under its target: "cat.jpg" pointing to
        // "/data/blob" passes for its "jpg" and is listed as "/data/blob".
        const QString listed = type == DT_REG ? candidate : ZBPathString::stringWithFileSystemRepresentation(full);
        if (SupportedFiles::checkSupportForFilePath(listed, allowedFileExtensions, types))
            take(candidate);
    }
    // After a cancel or a first-match stop, levels are still open; a finished walk has closed and
    // popped them all.
    for (Level &level : stack)
        closedir(level.dir);

    if (cancelled() || found.isEmpty())
        return std::nullopt;
    return found;
}
