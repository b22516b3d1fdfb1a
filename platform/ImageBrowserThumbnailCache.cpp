/*
 * A hash holds the entries by identifier and a list holds the same identifiers by last use, so an
 * entry that knows its list place moves to the front without a search. Reading an image and
 * inserting count as uses; the other lookups do not. Inserting or changing the capacity then drops
 * entries from the back until the count fits.
 */
#include "platform/ImageBrowserThumbnailCache.h"

void ImageBrowserThumbnailCache::setCapacity(qsizetype capacity)
{
    m_capacity = std::max<qsizetype>(1, capacity);
    trim();
}

void ImageBrowserThumbnailCache::touch(Entry &entry)
{
    // Splicing relinks the node without copying it, so the iterator kept in the entry stays valid.
    m_uses.splice(m_uses.begin(), m_uses, entry.use);
}

QImage ImageBrowserThumbnailCache::image(const QString &uid)
{
    auto it = m_entries.find(uid);
    if (it == m_entries.end())
        return QImage();
    touch(*it);
    return it->image;
}

bool ImageBrowserThumbnailCache::failed(const QString &uid) const
{
    auto it = m_entries.constFind(uid);
    return it != m_entries.constEnd() && it->failed;
}

QSize ImageBrowserThumbnailCache::imageSize(const QString &uid) const
{
    auto it = m_entries.constFind(uid);
    return it == m_entries.constEnd() ? QSize() : it->image.size();
}

int ImageBrowserThumbnailCache::requestedSide(const QString &uid) const
{
    auto it = m_entries.constFind(uid);
    return it == m_entries.constEnd() ? 0 : it->requestedSide;
}

void ImageBrowserThumbnailCache::insert(const QString &uid, const QImage &image, int requestedSide)
{
    auto it = m_entries.find(uid);
    if (it == m_entries.end()) {
        m_uses.push_front(uid);
        Entry e;
        e.use = m_uses.begin();
        it = m_entries.insert(uid, e);
    } else {
        touch(*it);
    }
    it->image = image;
    it->failed = image.isNull();
    it->requestedSide = requestedSide;
    // The entry just written is in front and the capacity is at least 1, so it survives this.
    trim();
}

void ImageBrowserThumbnailCache::clear()
{
    m_entries.clear();
    m_uses.clear();
}

void ImageBrowserThumbnailCache::trim()
{
    while (m_entries.size() > m_capacity && !m_uses.empty()) {
        // The key is read from the list node, so the node may go only afterwards.
        m_entries.remove(m_uses.back());
        m_uses.pop_back();
    }
}
