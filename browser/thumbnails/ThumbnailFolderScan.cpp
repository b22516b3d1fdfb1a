/*
 * Walks a folder on a detached thread, keeps the files that pass the support check, sorts them and
 * hands the list to the main thread. A new start cancels the scan before it, then gives its thread
 * a State of its own and a copy of the request number. Cancelling works through both: the flag
 * stops the walk, and the changed number makes a result already on its way fall away. The delivery
 * reads m_request and m_state without a lock, so start and cancel belong on the main thread.
 */
#include "browser/thumbnails/ThumbnailFolderScan.h"

#include "platform/MainThread.h"
#include "foundation/SupportedFiles.h"

#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFileInfo>
#include <thread>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
// Points at the hook of the scan running on this thread; it is null elsewhere, so a direct
// scanFolder call runs no hook.
thread_local std::function<void(const QString &)> *t_entryHook = nullptr;

// The files of a folder (and its subfolders), by the names' own bytes: hidden
// entries are skipped, links to files are listed under their own path, links
// to folders are not entered. False when cancelled.
bool listFiles(const QByteArray &folder, bool subfolders, const std::atomic<bool> &cancelled,
               const std::function<void(const QString &)> &take)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
    // A folder that cannot be opened counts as listed with nothing in it; only cancelling gives
    // false.
    if (!dir)
        return true;
    // Subfolders wait until this folder is closed, so a deep tree holds just one directory open at
    // a time.
    QList<QByteArray> inner;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (cancelled.load())
            return false;
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = folder.endsWith('/') ? folder + entry->d_name : folder + '/' + entry->d_name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (subfolders)
                inner.append(path);
            continue;
        }
        // For a link, stat replaces the lstat answer with that of the target, so the test below
        // passes a link to a regular file; a broken link is dropped.
        if (S_ISLNK(st.st_mode) && (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)))
            continue;
        if (S_ISREG(st.st_mode))
            take(ZBPathString::stringWithFileSystemRepresentation(path));
    }
    dir.reset();
    for (const QByteArray &sub : inner)
        if (!listFiles(sub, true, cancelled, take))
            return false;
    return true;
}
}

struct ThumbnailFolderScan::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{true};
};

std::optional<ThumbnailFolderScan::Result> ThumbnailFolderScan::scanFolder(const QString &folder,
                                                                           const ThumbnailScanSettings &settings,
                                                                           const std::atomic<bool> &cancelled)
{
    QList<ZBPathString> found;
    const bool complete = listFiles(ZBPathString::fileSystemRepresentation(folder), settings.includeSubfolders, cancelled,
                                    [&](const QString &path) {
                                        if (t_entryHook && *t_entryHook)
                                            (*t_entryHook)(path);
                                        if (SupportedFiles::checkSupportForFilePath(path, settings.extensions, settings.types))
                                            found.append(ZBPathString(path, false));
                                    });
    if (!complete)
        return std::nullopt;
    auto list = std::make_shared<NavSortFileInfoList>();
    list->appendFilePaths(found, settings.sortType);
    // A cancel may come while the list is being sorted, so the flag is read once more.
    if (cancelled.load())
        return std::nullopt;
    return list;
}

ThumbnailFolderScan::~ThumbnailFolderScan()
{
    *m_alive = false;
    cancel();
}

void ThumbnailFolderScan::cancel()
{
    if (m_state)
        m_state->cancelled.store(true);
    m_state.reset();
    ++m_request;
}

bool ThumbnailFolderScan::isRunning() const { return m_state && m_state->running.load(); }

void ThumbnailFolderScan::start(const QString &folder, const ThumbnailScanSettings &settings,
                                std::function<void(Result)> deliver)
{
    cancel();
    auto state = std::make_shared<State>();
    m_state = state;
    const quint64 request = m_request;
    std::weak_ptr<bool> alive = m_alive;
    auto hook = m_entryHook;
    std::thread([this, folder, settings, deliver = std::move(deliver), state, request, alive, hook]() mutable {
        t_entryHook = hook ? &hook : nullptr;
        std::optional<Result> result = scanFolder(folder, settings, state->cancelled);
        t_entryHook = nullptr;
        state->running.store(false);
        if (!result)
            return;
        // alive is tested first because m_request is read through this, which may be gone by now.
        performOnMainThread([this, result = *result, deliver, state, request, alive] {
            // Only the answer to the current request is installed.
            if (alive.expired() || state->cancelled.load() || request != m_request)
                return;
            // Cleared before deliver, which may itself start the next scan.
            m_state.reset();
            deliver(result);
        });
    }).detach();
}
