/*
 * Tests a cache of folder grants with real folders and a settings file in a temporary directory.
 * Grants are keyed by lower-cased folder path and answer lookups for files below that folder. They
 * are stored through the UserDefaults domain, so a second cache on the same domain takes them
 * over. With the sandbox flag off, the cache stores nothing and finds nothing.
 */
#include "foundation/ZBBookmarkCache.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so no grant or setting carries over from one to
// the next.
class BookmarkCacheTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder(const QString &rel)
    {
        const QString p = dir.filePath(rel);
        // mkpath also succeeds when the folder exists, so a test may call this twice for the same
        // path.
        QDir().mkpath(p);
        return p;
    }
    QString domainPath() const { return dir.filePath(QStringLiteral("settings.json")); }
};

TEST_F(BookmarkCacheTest, UnsandboxedIsInert)
{
    UserDefaults domain(domainPath());
    ZBBookmarkCache cache(&domain, false);
    EXPECT_FALSE(cache.isSandBoxed());
    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(folder(QStringLiteral("Trips"))));
    EXPECT_FALSE(domain.objectForKey(QStringLiteral("cachedBookmarks")).isValid());
    EXPECT_TRUE(cache.securityScopedURLAllowingAccessToPath(folder(QStringLiteral("Trips"))).isEmpty());
}

TEST_F(BookmarkCacheTest, ParentGrantReplacesItsChildrenAndCoversTheirFiles)
{
    UserDefaults domain(domainPath());
    ZBBookmarkCache cache(&domain, true);
    const QString trips = folder(QStringLiteral("Pictures/Trips"));
    const QString y2019 = folder(QStringLiteral("Pictures/Trips/2019"));
    folder(QStringLiteral("Pictures/Trips2"));

    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(y2019));
    // Adding the parent after the child removes the child's entry, leaving one key. The reverse
    // order below keeps both, so the count rises to 2.
    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(trips));
    EXPECT_EQ(cache.cachedBookmarks().keys(), QStringList{trips.toLower()});
    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(y2019));
    EXPECT_EQ(cache.cachedBookmarks().size(), 2) << "the subfolder gets its own entry beside the parent's";

    // The file lies directly in Trips and outside 2019, so the parent's grant has to answer.
    // Trips2 merely begins with the same letters and is not covered.
    EXPECT_EQ(cache.securityScopedURLAllowingAccessToPath(trips + QStringLiteral("/a.jpg")).toLocalFile(), trips);
    EXPECT_TRUE(cache.securityScopedURLAllowingAccessToPath(dir.filePath(QStringLiteral("Pictures/Trips2/a.jpg")))
                    .isEmpty());

    // The grants survive a restart.
    ZBBookmarkCache again(&domain, true);
    EXPECT_EQ(again.cachedBookmarks().size(), 2);
    EXPECT_FALSE(again.securityScopedURLAllowingAccessToPath(trips + QStringLiteral("/b.jpg")).isEmpty());
}

TEST_F(BookmarkCacheTest, AccessStartsOncePerGrantAndMissingUrlIsLogged)
{
    UserDefaults domain(domainPath());
    ZBBookmarkCache cache(&domain, true);
    const QString trips = folder(QStringLiteral("Trips"));
    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(trips));
    cache.startAccessingSecurityScopedResourceForPath(trips + QStringLiteral("/a.jpg"));
    // The second file falls under the grant already started for the first, so the list of started
    // URLs stays at one.
    cache.startAccessingSecurityScopedResourceForPath(trips + QStringLiteral("/b.jpg"));
    EXPECT_EQ(cache.startAccessingScopedURLs().size(), 1);
    cache.stopAccessingAllSecurityScopedResource();
    EXPECT_TRUE(cache.startAccessingScopedURLs().isEmpty());

    // Has to be registered before the call that logs the warning. The empty URL adds nothing, and
    // the count of 1 also shows that stopping access kept the grant.
    QTest::ignoreMessage(QtWarningMsg, "Attempted to cache a nil URL!");
    cache.cacheSecurityScopedURL(QUrl());
    EXPECT_EQ(cache.cachedBookmarks().size(), 1);
}

TEST_F(BookmarkCacheTest, AGrantWhoseFolderIsGoneIsDropped)
{
    UserDefaults domain(domainPath());
    ZBBookmarkCache cache(&domain, true);
    const QString gone = folder(QStringLiteral("Gone"));
    cache.cacheSecurityScopedURL(QUrl::fromLocalFile(gone));
    ZBBookmarkCache fresh(&domain, true);   // a new run: nothing resolved yet
    // Removed after the second cache was built, so the grant is loaded but can no longer be
    // resolved. The lookup then returns nothing, and the entry must be gone afterwards.
    QDir(gone).removeRecursively();
    EXPECT_TRUE(fresh.securityScopedURLAllowingAccessToPath(gone + QStringLiteral("/a.jpg")).isEmpty());
    EXPECT_TRUE(fresh.cachedBookmarks().isEmpty());
}

} // namespace
