#pragma once
// Remembers the folders and files the user granted while sandboxed, persisted
// under "cachedBookmarks", and starts access on the grant covering a path once.
// Here a bookmark is the granted path itself, and starting or stopping access
// only records it; unsandboxed every operation but the sandbox test is inert.
// Main thread only.
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class UserDefaults;

class ZBBookmarkCache {
public:
    static ZBBookmarkCache &defaultCache();

    // A cache over a given domain and sandbox flag (tests).
    ZBBookmarkCache(UserDefaults *domain, bool sandboxed);

    static bool checkSandBoxed();
    bool isSandBoxed() const { return m_sandboxed; }
    bool supportBookmarkCache() const { return m_sandboxed; }
    static bool isPath(const QString &path, const QString &prefix);

    void cacheSecurityScopedURL(const QUrl &url);
    QUrl securityScopedURLAllowingAccessToPath(const QString &path);
    QUrl securityScopedURLAllowingAccessToURL(const QUrl &url);
    void startAccessingSecurityScopedResourceForPath(const QString &path);
    void stopAccessingAllSecurityScopedResource();

    QVariantMap cachedBookmarks() const { return m_cachedBookmarks; }
    QHash<QString, QUrl> cachedURLs() const { return m_cachedURLs; }
    QSet<QUrl> startAccessingScopedURLs() const { return m_started; }

    // Creating and resolving bookmarks: a bookmark is the URL's path; resolving
    // fails when nothing exists there any more.
    static QByteArray bookmarkDataForURL(const QUrl &url);
    static QUrl urlByResolvingBookmarkData(const QByteArray &data);

private:
    UserDefaults *m_domain;
    bool m_sandboxed;
    QVariantMap m_cachedBookmarks;   // lower-cased path -> bookmark data
    QHash<QString, QUrl> m_cachedURLs;
    QSet<QUrl> m_started;
};
