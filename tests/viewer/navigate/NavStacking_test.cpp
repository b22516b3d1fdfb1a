// The toolbar places inside their parent: the favorites bin directly behind
// the toolbar, both behind every view that followed either of them.
#include "viewer/navigate/NavStacking.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Qt keeps the children() of a widget in stacking order, rearmost first, and raise() or lower()
// moves the entry. The index of a name is therefore its depth.
QStringList order(const QWidget &parent)
{
    QStringList names;
    for (QObject *child : parent.children())
        if (auto *w = qobject_cast<QWidget *>(child))
            names << w->objectName();
    return names;
}

}

TEST(NavStacking, TheBinGoesRightBehindTheToolbarAndBothBehindTheirFollowers)
{
    struct Case { QStringList before; QStringList after; };
    // In the first row the bin moves from index 3 to index 1, just behind the toolbar, and
    // "status" stays in front of both. In the second row the toolbar moves back past "view", which
    // had followed the bin.
    const Case cases[] = {
        {{"view", "toolbar", "status", "bin", "arrows"}, {"view", "bin", "toolbar", "status", "arrows"}},
        {{"bin", "view", "toolbar", "arrows"}, {"bin", "toolbar", "view", "arrows"}},
        {{"view", "bin", "toolbar"}, {"view", "bin", "toolbar"}},
    };
    for (const Case &c : cases) {
        QWidget parent;
        QWidget *bin = nullptr, *toolbar = nullptr;
        for (const QString &name : c.before) {
            auto *w = new QWidget(&parent);
            w->setObjectName(name);
            if (name == "bin")
                bin = w;
            if (name == "toolbar")
                toolbar = w;
        }
        NavStacking::restackBehindFollowers(&parent, bin, toolbar);
        EXPECT_EQ(order(parent), c.after) << c.before.join(' ').toStdString();
    }
    // Missing places change nothing.
    QWidget parent;
    auto *a = new QWidget(&parent);
    a->setObjectName("a");
    // Neither a parent without places nor a place without a parent may reorder or crash.
    NavStacking::restackBehindFollowers(&parent, nullptr, nullptr);
    NavStacking::restackBehindFollowers(nullptr, a, nullptr);
    EXPECT_EQ(order(parent), QStringList{"a"});
}
