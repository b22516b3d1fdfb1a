#pragma once
// The grid item of one picture of the thumbnail browser: its path, its
// modification date and an identifier made of both, so that a changed file
// gets a new identifier and the grid, which caches cell images by
// identifier, draws it anew.
#include "foundation/NavSortFileInfo.h"
#include "foundation/ZBPathString.h"
#include "platform/ImageBrowserView.h"

class ThumbImageBrowserItem : public ImageBrowserItem {
public:
    explicit ThumbImageBrowserItem(const NavSortFileInfo &info);
    ThumbImageBrowserItem(const ZBPathString &path, const ZBFileDate &date);

    const ZBPathString &filePath() const { return m_filePath; }
    ZBFileDate fileModificationDate() const { return m_fileModificationDate; }

    std::optional<QString> imageUID() const override { return m_imageUID; }
    QString imageRepresentation() const override { return m_filePath.path(); }
    QString imageTitle() const override { return ZBPathString::lastPathComponent(m_filePath.path()); }

    // Reads the date from the file system now (1970 when unreadable) and
    // makes the identifier again.
    void updateForFileModified();
    void resetImageUID();

private:
    ZBPathString m_filePath;
    ZBFileDate m_fileModificationDate;
    QString m_imageUID;
};
using ThumbImageBrowserItemPtr = std::shared_ptr<ThumbImageBrowserItem>;
