#pragma once
// A favorite's record: the file's path and header, its small thumbnail and
// whether that thumbnail is the viewer's finished one (formal) or a
// provisional one. FavImageBrowserItem adds the identifier under which the
// favorites browser caches the cell image; it changes with the file's
// modification date.
#include "foundation/ZBFileInfo.h"

#include <QImage>
#include <QString>
#include <memory>

class FavoriteFileInfo : public ZBFileInfo {
public:
    // With a source (the same file under its old path): its header for the
    // new path, both thumbnails and the formal flag.
    FavoriteFileInfo(const ZBPathString &filePath, const FavoriteFileInfo *srcFileInfoBeforeRename);
    // Drops the header and both thumbnails; the thumbnail is no longer formal.
    virtual void updateForFileModified();

    const QImage &smallThumb() const { return m_smallThumb; }
    void setSmallThumb(const QImage &image) { m_smallThumb = image; }
    const QImage &largeThumb() const { return m_largeThumb; }
    void setLargeThumb(const QImage &image) { m_largeThumb = image; }
    bool formalSmallThumb() const { return m_formalSmallThumb; }
    void setFormalSmallThumb(bool formal) { m_formalSmallThumb = formal; }

private:
    QImage m_smallThumb;
    QImage m_largeThumb;
    bool m_formalSmallThumb = false;
};

class FavImageBrowserItem;
using FavImageBrowserItemPtr = std::shared_ptr<FavImageBrowserItem>;

class FavImageBrowserItem : public FavoriteFileInfo {
public:
    explicit FavImageBrowserItem(const ZBPathString &filePath) : FavImageBrowserItem(filePath, nullptr) {}
    FavImageBrowserItem(const ZBPathString &filePath, const FavImageBrowserItem *srcFavImageBrowserItem);

    QString imageRepresentation() const { return filePath().path(); }
    const QString &imageUID() const { return m_imageUID; }
    // The file name.
    QString imageTitle() const;
    void updateForFileModified() override;
    // The path followed by the file's modification date as read now.
    void resetImageUID();

private:
    QString m_imageUID;
};
