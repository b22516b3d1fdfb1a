/*
 * Checks how launch arguments turn into the file paths to open. The table test passes one argument
 * at a time to LaunchArguments::filePaths and looks at both results, the returned list and the
 * refused list, so a case must land in exactly one of them. The other tests cover a name that is
 * not UTF-8 and a mixed list.
 */
#include "foundation/ZBPathString.h"
#include "shell/LaunchArguments.h"

#include <gtest/gtest.h>

namespace {

struct LaunchCase {
    const char *argument;
    const char *path;    // nullptr: refused
};

// The desktop entry hands URIs (%U); a shell hands paths. Names that look like
// options or hold shell characters stay as they are.
TEST(LaunchArguments, UrisBecomePathsAndOtherSchemesAreRefused)
{
    // A file URI counts as local with an empty host or localhost; another host is refused like a
    // foreign scheme.
    const LaunchCase cases[] = {
        {"/home/u/Pictures/a.jpg", "/home/u/Pictures/a.jpg"},
        {"relative/b.png", "relative/b.png"},
        {"-starts-with-dash.jpg", "-starts-with-dash.jpg"},
        {"it's $(x) \"q\".jpg", "it's $(x) \"q\".jpg"},
        {"file:///tmp/with%20space.jpg", "/tmp/with space.jpg"},
        {"file://localhost/tmp/c.gif", "/tmp/c.gif"},
        {"FILE:///tmp/upper.jpg", "/tmp/upper.jpg"},
        {"file:///tmp/%24%28x%29.jpg", "/tmp/$(x).jpg"},
        {"file://otherhost/tmp/d.jpg", nullptr},
        {"https://example.org/e.jpg", nullptr},
        {"sftp://host/f.jpg", nullptr},
    };
    for (const LaunchCase &c : cases) {
        QStringList refused;
        const QStringList paths = LaunchArguments::filePaths({QString::fromUtf8(c.argument)}, &refused);
        if (c.path) {
            ASSERT_EQ(paths.size(), 1) << c.argument;
            EXPECT_EQ(paths.first(), QString::fromUtf8(c.path)) << c.argument;
            EXPECT_TRUE(refused.isEmpty()) << c.argument;
        } else {
            EXPECT_TRUE(paths.isEmpty()) << c.argument;
            EXPECT_EQ(refused, QStringList{QString::fromUtf8(c.argument)});
        }
    }
}

TEST(LaunchArguments, AUriOfANameThatIsNotUtf8KeepsItsBytes)
{
    // %E9 alone is not valid UTF-8, so the check compares file system bytes, which a lossy decode
    // would change.
    const QStringList paths = LaunchArguments::filePaths({"file:///tmp/caf%E9.jpg"});
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(ZBPathString::fileSystemRepresentation(paths.first()), QByteArray("/tmp/caf\xe9.jpg"));
}

TEST(LaunchArguments, OrderIsKeptAndEmptyArgumentsDropped)
{
    // Without a refused list, the http argument just drops out of the result.
    const QStringList paths =
        LaunchArguments::filePaths({"b.jpg", "", "file:///a.jpg", "http://x/y", "c.jpg"});
    EXPECT_EQ(paths, (QStringList{"b.jpg", "/a.jpg", "c.jpg"}));
}

} // namespace
