/*
 * Maps the lower-cased path of each grant to stored data holding the path in its own case and,
 * once known, to its URL. Caching a grant writes the map through to the defaults domain. A lookup
 * walks the keys for one that covers the asked path and resolves its data to a URL on first use;
 * starting access is such a lookup whose hit is remembered until access is stopped. With the
 * sandbox flag off, caching, lookups, starting and stopping return at once.
 */
#include "ZBBookmarkCache.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathTools.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QtDebug>

namespace {
const QString kCachedBookmarks = QStringLiteral("cachedBookmarks");
}

ZBBookmarkCache &ZBBookmarkCache::defaultCache()
{
    // Built on the first call, so the sandbox test is made once and its answer holds from then on.
    static ZBBookmarkCache cache(&UserDefaults::standardUserDefaults(), checkSandBoxed());
    return cache;
}

ZBBookmarkCache::ZBBookmarkCache(UserDefaults *domain, bool sandboxed)
    : m_domain(domain), m_sandboxed(sandboxed)
{
    // Unsandboxed, the domain is never read or written and the map stays empty.
    if (m_sandboxed)
        m_cachedBookmarks = m_domain->dictionaryForKey(kCachedBookmarks);
}

bool ZBBookmarkCache::checkSandBoxed()
{
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

bool ZBBookmarkCache::isPath(const QString &path, const QString &prefix)
{
    return ZBPathTools::isPath(path, prefix);
}

QByteArray ZBBookmarkCache::bookmarkDataForURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return ZBPathString::pathWithFileURL(url).toUtf8();
}

QUrl ZBBookmarkCache::urlByResolvingBookmarkData(const QByteArray &data)
{
    const QString path = QString::fromUtf8(data);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return ZBPathString::fileURLWithPath(path);
}

void ZBBookmarkCache::cacheSecurityScopedURL(const QUrl &url)
{
    if (!supportBookmarkCache())
        return;
    if (url.isEmpty()) {
        qWarning().noquote() << "Attempted to cache a nil URL!";
        return;
    }
    const QString key = url.path().toLower();
    if (m_cachedBookmarks.contains(key))
        return;
    const QByteArray data = bookmarkDataForURL(url);
    if (data.isEmpty()) {
        // The URL is shown as data, never used as a format.
        qWarning().noquote() << QStringLiteral("Failed to create security-scoped bookmark of URL \"%1\"!")
                                    .arg(url.toString());
        return;
    }
    // The new grant replaces those that isPath places under it. keys() returns a copy, so removing
    // entries does not disturb the walk.
    for (const QString &k : m_cachedBookmarks.keys()) {
        if (isPath(k, key)) {
            m_cachedBookmarks.remove(k);
            m_cachedURLs.remove(k);
        }
    }
    for (const QString &k : m_cachedURLs.keys()) {
        if (isPath(k, key))
            m_cachedURLs.remove(k);
    }
    // The key is folded for matching while the value keeps its case for finding the file: /Pics/A
    // is stored under /pics/a with the data /Pics/A.
    m_cachedBookmarks.insert(key, QString::fromUtf8(data));
    m_cachedURLs.insert(key, url);
    m_domain->setObject(m_cachedBookmarks, kCachedBookmarks);
}

QUrl ZBBookmarkCache::securityScopedURLAllowingAccessToPath(const QString &path)
{
    if (!supportBookmarkCache())
        return {};
    // canonicalFilePath() resolves links but is empty for a path that does not exist; such a path
    // is matched as given.
    QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = path;
    const QString q = resolved.toLower();
    const QStringList keys = m_cachedBookmarks.keys();
    for (const QString &k : keys) {
        if (!isPath(q, k))
            continue;
        auto it = m_cachedURLs.constFind(k);
        if (it != m_cachedURLs.constEnd())
            return *it;
        const QUrl url = urlByResolvingBookmarkData(m_cachedBookmarks.value(k).toString().toUtf8());
        if (!url.isEmpty()) {
            m_cachedURLs.insert(k, url);
            return url;
        }
        m_cachedBookmarks.remove(k);
    }
    return {};
}

QUrl ZBBookmarkCache::securityScopedURLAllowingAccessToURL(const QUrl &url)
{
    return securityScopedURLAllowingAccessToPath(ZBPathString::pathWithFileURL(url));
}

void ZBBookmarkCache::startAccessingSecurityScopedResourceForPath(const QString &path)
{
    if (!supportBookmarkCache())
        return;
    const QUrl url = securityScopedURLAllowingAccessToPath(path);
    if (url.isEmpty())
        return;
    // A set, so two paths under one grant record it once.
    m_started.insert(url);
}

void ZBBookmarkCache::stopAccessingAllSecurityScopedResource()
{
    if (!supportBookmarkCache())
        return;
    m_started.clear();
}
