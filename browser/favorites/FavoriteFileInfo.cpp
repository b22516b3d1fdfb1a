/*
 * Keeps a favorite's header and thumbnails when its record is rebuilt under a new path, and
 * discards them when the file changes.
 */
#include "browser/favorites/FavoriteFileInfo.h"

#include <QDateTime>
#include <QFileInfo>

FavoriteFileInfo::FavoriteFileInfo(const ZBPathString &filePath, const FavoriteFileInfo *src) : ZBFileInfo(filePath)
{
    if (!src)
        return;
    // The header is rebuilt for the new path rather than shared, as the source's header names the
    // old one.
    if (const ZBFileImgBaseInfoPtr header = src->imgBaseInfo())
        setImgBaseInfo(header->fileImgBaseInfoByReplaceFilePath(filePath));
    m_smallThumb = src->m_smallThumb;
    m_largeThumb = src->m_largeThumb;
    m_formalSmallThumb = src->m_formalSmallThumb;
}

void FavoriteFileInfo::updateForFileModified()
{
    setImgBaseInfo(nullptr);
    m_smallThumb = QImage();
    m_largeThumb = QImage();
    m_formalSmallThumb = false;
}

FavImageBrowserItem::FavImageBrowserItem(const ZBPathString &filePath, const FavImageBrowserItem *src)
    : FavoriteFileInfo(filePath, src)
{
    resetImageUID();
}

QString FavImageBrowserItem::imageTitle() const { return ZBPathString::lastPathComponent(filePath().path()); }

void FavImageBrowserItem::updateForFileModified()
{
    FavoriteFileInfo::updateForFileModified();
    // A new modification date gives a new identifier, so an image cached under the old one no
    // longer matches.
    resetImageUID();
}

void FavImageBrowserItem::resetImageUID()
{
    const QFileInfo info(filePath().path());
    // A missing file still gets an identifier: its path followed by "(null)".
    const QDateTime date = info.exists() ? info.lastModified() : QDateTime();
    // Joined, never used as a format: the path is the user's file name.
    m_imageUID = filePath().path() + (date.isValid() ? date.toString(Qt::ISODateWithMs) : QStringLiteral("(null)"));
}
