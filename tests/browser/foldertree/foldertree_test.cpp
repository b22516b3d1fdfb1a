// The folder tree on a temporary home with XDG user folders: the heading,
// the four places under their XDG names, the pinned folders after them, no
// folder chosen at first; the selection notification; subfolders listed
// lazily, sorted, without hidden folders, and listed again only after the
// folder changed.
#include "browser/foldertree/RQMediaOutlineView.h"
#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "support/FoundationTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// HOME and XDG_CONFIG_HOME point at a temporary home for the test's life.
struct TemporaryHome {
    QTemporaryDir dir;
    // Read by the member initialisers, which run before the constructor's body overwrites both
    // variables.
    QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    TemporaryHome()
    {
        const QString home = dir.path();
        // "Bilder" and "Desk" differ from the usual English names, so a title that matches can
        // only come from the user folders file.
        for (const char *d : {"Bilder", "Desk", "Documents", "Downloads", ".config"})
            QDir(home).mkpath(QString::fromLatin1(d));
        QFile dirs(home + "/.config/user-dirs.dirs");
        dirs.open(QIODevice::WriteOnly);
        dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        // Closed before the variables point here, so that the buffered text is on disk when the
        // places are first looked up.
        dirs.close();
        // The variables take effect for lookups made from now on. Each test therefore declares its
        // home before the delegate, the model and the view; being destroyed last, it also restores
        // them last.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    }
    ~TemporaryHome()
    {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString path(const QString &rel) const { return dir.path() + "/" + rel; }
};

// A filled tree for tests that pin no folders beforehand. It needs a living TemporaryHome, since
// the constructor already lists the places. The view is declared after the model it shows and so
// is destroyed before it.
struct Tree {
    AppDelegate app;
    FolderTreeModel model;
    RQMediaOutlineView view;
    QList<QVariant> posted;
    Tree()
    {
        // Registered before the tree is filled, so a selection announced while building would be
        // recorded as well; the tests that expect one entry after the first choice depend on there
        // being none.
        NotificationCenter::defaultCenter().addObserver(this, "OSOutlineViewSelectionChanged", nullptr,
                                                        [this](const Notification &n) { posted.append(n.objectValue); });
        view.initWithNSTreeController(&model);
        view.populateSourceViewContents();
    }
    ~Tree() { NotificationCenter::defaultCenter().removeObserver(this); }
    QModelIndex group() const { return model.index(0, 0); }
    // Rows count below the heading: 0 is Pictures, 1 Desktop, 2 Documents, 3 Downloads.
    BaseNode *node(int row) const { return model.nodeForIndex(model.index(row, 0, group())); }
};

QStringList childTitles(const BaseNode *node)
{
    QStringList out;
    for (const BaseNodePtr &c : node->children())
        out.append(c->nodeTitle());
    return out;
}

}

TEST(FolderTree, TheHeadingHoldsTheXdgPlacesThenThePinnedFolders)
{
    TemporaryHome home;
    AppDelegate app;
    // Set before the tree is filled, which is when the pinned folders are read. A and B are never
    // created on disk, yet they are listed: pinning does not depend on the folder being there.
    app.mainConfig()->setFavoriteFolders({home.path("A"), home.path("B")});
    FolderTreeModel model;
    RQMediaOutlineView view;
    int posts = 0;
    // The counter's address doubles as the observer's identity, which is enough to unregister it
    // again.
    NotificationCenter::defaultCenter().addObserver(&posts, "OSOutlineViewSelectionChanged", nullptr,
                                                    [&](const Notification &) { ++posts; });
    view.initWithNSTreeController(&model);
    view.populateSourceViewContents();
    // Unregistered before the first ASSERT: a failing one leaves the test at once, and the handler
    // would keep a reference to a counter that is gone.
    NotificationCenter::defaultCenter().removeObserver(&posts);

    ASSERT_EQ(model.rowCount(), 1);
    BaseNode *heading = model.nodeForIndex(model.index(0, 0));
    EXPECT_EQ(heading->nodeType(), FolderNodeTypeGroupHeading);
    EXPECT_EQ(heading->nodeTitle(), Resources::string("IDS_Folders"));
    EXPECT_EQ(heading->urlString(), heading->nodeTitle());
    // The heading only groups the folders; were it selectable, choosing it would announce a
    // container that is no folder.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    const QStringList titles = childTitles(heading);
    EXPECT_EQ(titles, (QStringList{"Bilder", "Desk", "Documents", "Downloads", "A", "B"}));
    const QList<FolderNodeType> types{0, 0, 0, 0, 2, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(heading->children()[i]->nodeType(), types[i]) << i;
    EXPECT_EQ(heading->children()[0]->urlString(), home.path("Bilder"));
    EXPECT_TRUE(view.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(posts, 0);   // nothing announced while building
    // Leaves no pinned folders in the configuration, as the other tests count on the four places
    // alone.
    app.mainConfig()->setFavoriteFolders({});
}

TEST(FolderTree, ChoosingAFolderPostsItsPathAndType)
{
    TemporaryHome home;
    Tree t;
    const QModelIndex desk = t.model.index(1, 0, t.group());
    t.view.selectionModel()->select(desk, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(t.posted.size(), 1);
    const QVariantMap chosen = t.posted.first().toMap();
    EXPECT_EQ(chosen.value("container").toString(), home.path("Desk"));
    EXPECT_EQ(chosen.value("containerType").toLongLong(), FolderNodeTypePlace);
    EXPECT_EQ(t.view.selectedNode(), t.node(1));
    // Clearing counts as a change of selection and is posted too, so observers learn that no
    // folder is chosen any more.
    t.view.clearSelection();
    ASSERT_EQ(t.posted.size(), 2);
    EXPECT_FALSE(t.posted.last().isValid());   // nothing chosen: no object
    // Pinning appends a chosen folder of type 2 at the end of the group.
    t.view.addChild_EX(home.path("Downloads"), FolderNodeTypePinned);
    EXPECT_EQ(t.model.rowCount(t.group()), 5);
    EXPECT_EQ(t.posted.last().toMap().value("containerType").toLongLong(), FolderNodeTypePinned);
}

TEST(FolderTree, SubfoldersAreListedLazilySortedAndOnlyAgainAfterAChange)
{
    TemporaryHome home;
    const QString pictures = home.path("Bilder");
    // Made out of order and with a hidden folder among them, so the listing has to sort and filter
    // by itself. The file and the link added next check that files are left out and a link to a
    // folder counts as a folder.
    for (const char *d : {"b2", "A1", ".hidden", "real"})
        QDir(pictures).mkpath(QString::fromLatin1(d));
    filetest::touch(pictures + "/x.jpg");
    QFile::link(pictures + "/real", pictures + "/link");
    // Set after everything has been created, since each new entry changes the folder's time. This
    // fixed value is what the first listing is based on.
    filetest::setMtime(pictures, 1600000000);
    Tree t;
    const QModelIndex bilder = t.model.index(0, 0, t.group());
    auto *node = static_cast<ChildNode *>(t.node(0));
    EXPECT_TRUE(node->children().isEmpty());
    EXPECT_TRUE(t.model.hasChildren(bilder));   // not listed yet: may have some
    // Expanding is what triggers the listing; until then the node has no children although the
    // model reports that it may.
    t.view.expand(bilder);
    EXPECT_EQ(childTitles(node), (QStringList{"A1", "b2", "link", "real"}));
    EXPECT_EQ(t.model.rowCount(bilder), 4);
    EXPECT_EQ(node->children()[0]->nodeType(), FolderNodeTypePlace);

    // Again without a change: the same nodes.
    const BaseNode *first = node->children()[0].get();
    // Expanding an open folder would do nothing, so it is collapsed first to make the tree look at
    // the folder again.
    t.view.collapse(bilder);
    t.view.expand(bilder);
    EXPECT_EQ(node->children()[0].get(), first);
    // A new subfolder changes the folder's time: listed anew.
    QDir(pictures).mkpath("c3");
    // Fixes a time 100 seconds after the first, so the change is seen whatever the resolution of
    // the file system's clock.
    filetest::setMtime(pictures, 1600000100);
    t.view.collapse(bilder);
    t.view.expand(bilder);
    EXPECT_EQ(childTitles(node), (QStringList{"A1", "b2", "c3", "link", "real"}));
    EXPECT_NE(node->children()[0].get(), first);

    // Double click toggles the chosen folder.
    t.view.selectionModel()->select(bilder, QItemSelectionModel::ClearAndSelect);
    // Bilder is open at this point, so the first double click closes it and the second opens it
    // again.
    t.view.outlineViewDoubleClicked();
    EXPECT_FALSE(t.view.isExpanded(bilder));
    t.view.outlineViewDoubleClicked();
    EXPECT_TRUE(t.view.isExpanded(bilder));

    // A vanished folder lists nothing and stays in the tree.
    const QModelIndex desk = t.model.index(1, 0, t.group());
    QDir(home.path("Desk")).removeRecursively();
    // Before this the model could only say that Desk may have subfolders. The attempt to list the
    // vanished folder settles it, and the model then reports none.
    t.view.expand(desk);
    EXPECT_EQ(t.model.rowCount(desk), 0);
    EXPECT_FALSE(t.model.hasChildren(desk));
}

TEST(FolderTree, NodesCompareTitlesIgnoringCaseAndLeavesHoldNoChildren)
{
    BaseNode apple, banana;
    apple.setNodeTitle("apple");
    banana.setNodeTitle("Banana");
    // Compared by character code, "Banana" would come first, as capitals precede small letters; a
    // negative result shows that case is ignored.
    EXPECT_LT(apple.compare(banana), 0);
    EXPECT_EQ(BaseNode().nodeTitle(), "BaseNode Untitled");
    ChildNode leaf(true);
    EXPECT_TRUE(leaf.isLeaf());
    EXPECT_TRUE(leaf.children().isEmpty());
    EXPECT_TRUE(leaf.nodeTitle().isEmpty());
    // A heading never lists anything.
    ChildNode heading;
    heading.setNodeType(FolderNodeTypeGroupHeading);
    // The URL names a folder that exists, so it is the heading type alone that makes buildChildren
    // refuse.
    heading.setURL(QDir::tempPath());
    EXPECT_FALSE(heading.buildChildren());
}
