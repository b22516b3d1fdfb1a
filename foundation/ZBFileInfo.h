#pragma once
// The smallest per-file record: a path and, once read, the file's header.
// The header is read and replaced atomically, so a reader on one thread
// always sees a whole value while another thread sets it.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBPathString.h"

#include <memory>
#include <mutex>

class ZBFileInfo {
public:
    explicit ZBFileInfo(const ZBPathString &filePath) : m_filePath(filePath) {}
    virtual ~ZBFileInfo() = default;
    ZBFileInfo(const ZBFileInfo &) = delete;
    ZBFileInfo &operator=(const ZBFileInfo &) = delete;

    const ZBPathString &filePath() const { return m_filePath; }

    ZBFileImgBaseInfoPtr imgBaseInfo() const
    {
        std::lock_guard<std::mutex> lock(m_headerMutex);
        return m_imgBaseInfo;
    }
    void setImgBaseInfo(const ZBFileImgBaseInfoPtr &info)
    {
        ZBFileImgBaseInfoPtr old;
        std::lock_guard<std::mutex> lock(m_headerMutex);
        old = std::exchange(m_imgBaseInfo, info);   // released after the lock
    }

    // The header's fileModified; false while there is no header.
    bool fileModified() const
    {
        const ZBFileImgBaseInfoPtr info = imgBaseInfo();
        return info && info->fileModified();
    }

private:
    const ZBPathString m_filePath;
    mutable std::mutex m_headerMutex;
    ZBFileImgBaseInfoPtr m_imgBaseInfo;
};
