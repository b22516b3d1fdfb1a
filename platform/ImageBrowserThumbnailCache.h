#pragma once
// The cell images of the image browser, keyed by the items' image
// identifiers and bounded by count: the least recently used leave first, so
// memory follows the number of cells kept, not the number of items. An entry
// also remembers a failed load, so a bad file is not asked for again.
#include <QHash>
#include <QImage>
#include <QString>
#include <list>

class ImageBrowserThumbnailCache {
public:
    explicit ImageBrowserThumbnailCache(qsizetype capacity = 256) : m_capacity(std::max<qsizetype>(1, capacity)) {}

    qsizetype capacity() const { return m_capacity; }
    // Shrinking drops the oldest entries at once.
    void setCapacity(qsizetype capacity);
    qsizetype count() const { return m_entries.size(); }

    bool contains(const QString &uid) const { return m_entries.contains(uid); }
    // The image (null when missing or failed); a hit counts as a use.
    QImage image(const QString &uid);
    bool failed(const QString &uid) const;
    // The size of the stored image, empty when there is none.
    QSize imageSize(const QString &uid) const;
    // The longer side, in pixels, the stored image was asked for (0: none).
    int requestedSide(const QString &uid) const;
    // A null image records a failure.
    void insert(const QString &uid, const QImage &image, int requestedSide = 0);
    void clear();

private:
    struct Entry {
        QImage image;
        bool failed = false;
        int requestedSide = 0;
        std::list<QString>::iterator use;
    };
    void touch(Entry &entry);
    void trim();

    qsizetype m_capacity;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_uses;   // most recent first
};
