/*
 * Builds a grid item from a path and a date, and derives its identifier from both, at construction
 * and again when the file changes.
 */
#include "browser/thumbnails/ThumbImageBrowserItem.h"

ThumbImageBrowserItem::ThumbImageBrowserItem(const NavSortFileInfo &info)
    : ThumbImageBrowserItem(info.filePath(), info.fileModificationDate())
{
}

ThumbImageBrowserItem::ThumbImageBrowserItem(const ZBPathString &path, const ZBFileDate &date)
    : m_filePath(path), m_fileModificationDate(date)
{
    resetImageUID();
}

void ThumbImageBrowserItem::updateForFileModified()
{
    m_fileModificationDate = m_filePath.dateModified().value_or(ZBFileDate{});
    resetImageUID();
}

void ThumbImageBrowserItem::resetImageUID()
{
    // Nanoseconds are padded to nine digits: 5 s and 42 ns end in 5.000000042.
    m_imageUID = m_filePath.path() + QString::number(m_fileModificationDate.seconds) + QLatin1Char('.')
                 + QString::number(m_fileModificationDate.nanoseconds).rightJustified(9, QLatin1Char('0'));
}
