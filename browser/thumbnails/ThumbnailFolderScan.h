#pragma once
// The thumbnail browser's folder scan: lists a folder (with every subfolder
// when asked), keeps the supported pictures and sorts them, on a thread of
// its own. Each scan carries a request number; the result reaches the main
// thread only while its scan is still the current one, so a folder chosen
// while another is scanned never shows the old folder's pictures.
#include "foundation/NavSortFileInfo.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct ThumbnailScanSettings {
    bool includeSubfolders = false;
    SortType sortType = SortTypeByName;
    QStringList extensions;
    QStringList types;
};

class ThumbnailFolderScan {
public:
    using Result = std::shared_ptr<NavSortFileInfoList>;
    // The list of the folder, none when cancelled. A folder that cannot be
    // listed gives an empty list. Hidden files and folders are left out and
    // linked folders are not entered. Any thread.
    static std::optional<Result> scanFolder(const QString &folder, const ThumbnailScanSettings &settings,
                                            const std::atomic<bool> &cancelled);

    ThumbnailFolderScan() = default;
    ~ThumbnailFolderScan();
    ThumbnailFolderScan(const ThumbnailFolderScan &) = delete;
    ThumbnailFolderScan &operator=(const ThumbnailFolderScan &) = delete;

    // Cancels the running scan and starts one; deliver runs on the main
    // thread with the list, only if this scan is still current then.
    void start(const QString &folder, const ThumbnailScanSettings &settings, std::function<void(Result)> deliver);
    // Cancels the running scan; it delivers nothing.
    void cancel();
    bool isRunning() const;
    quint64 currentRequest() const { return m_request; }
    // Test seam: runs on the scan thread before each listed entry.
    void setEntryHookForTesting(std::function<void(const QString &)> hook) { m_entryHook = std::move(hook); }

private:
    struct State;
    std::shared_ptr<State> m_state;
    quint64 m_request = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void(const QString &)> m_entryHook;
};
