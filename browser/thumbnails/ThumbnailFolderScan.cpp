#include "browser/thumbnails/ThumbnailFolderScan.h"

#include "platform/MainThread.h"
#include "shell/AppDelegate.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <thread>

namespace {
thread_local std::function<void(const QString &)> *t_entryHook = nullptr;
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
    const QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    QDirIterator it(folder, filters,
                    settings.includeSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        if (cancelled.load())
            return std::nullopt;
        const QString path = it.next();
        if (t_entryHook && *t_entryHook)
            (*t_entryHook)(path);
        if (AppDelegate::checkSupportForFilePath(path, settings.extensions, settings.types))
            found.append(ZBPathString(path, false));
    }
    auto list = std::make_shared<NavSortFileInfoList>();
    list->appendFilePaths(found, settings.sortType);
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
        performOnMainThread([this, result = *result, deliver, state, request, alive] {
            // Only the answer to the current request is installed.
            if (alive.expired() || state->cancelled.load() || request != m_request)
                return;
            m_state.reset();
            deliver(result);
        });
    }).detach();
}
