// The batch pop-up menu's rows: rename, resize and convert, rename left out
// in the sandbox; objects that are no row map to no type and no command.
#include "browser/favorites/BatchPopViewController.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(BatchPopMenu, RowsWithAndWithoutRename)
{
    QWidget parent;
    struct Case {
        bool withRename;
        QList<qint64> types;
    } cases[] = {{true, {1, 2, 3}}, {false, {2, 3}}};
    for (const Case &c : cases) {
        BatchPopViewController menu(nullptr, &parent, c.withRename);
        ZBPopMenuViewDataSource &source = menu;
        ASSERT_EQ(source.numberOfItemsInPopMenuView(nullptr, QVariant()), unsigned(c.types.size()));
        for (unsigned i = 0; i < unsigned(c.types.size()); ++i) {
            const QVariant row = source.popMenuView(nullptr, QVariant(), i);
            EXPECT_EQ(menu.batchItemTypeByRepresentedObject(row), c.types[i]);
            EXPECT_FALSE(source.popMenuView(nullptr, row).isEmpty());
            EXPECT_FALSE(source.popMenuViewIconImageNameForRepresentedObjectCheckIcon(nullptr, row, false).isEmpty());
            EXPECT_TRUE(source.popMenuViewIconImageNameForRepresentedObjectCheckIcon(nullptr, row, true).isEmpty());
        }
        // Sandboxed, resize and convert are rows 0 and 1.
        if (!c.withRename) {
            EXPECT_EQ(source.popMenuView(nullptr, QVariant(), 0).toLongLong(), 2);
        }
        // Rename is no row of the sandboxed menu; 0, 4 and text are none.
        for (const QVariant &other : {QVariant(qint64(c.withRename ? 4 : 1)), QVariant(qint64(0)), QVariant("2x")}) {
            EXPECT_EQ(menu.batchItemTypeByRepresentedObject(other), 0);
            EXPECT_TRUE(source.popMenuView(nullptr, other).isEmpty());
        }
    }
    EXPECT_EQ(BatchPopViewController::mainActionTypeForBatchItemType(1), 19);
    EXPECT_EQ(BatchPopViewController::mainActionTypeForBatchItemType(3), 21);
    EXPECT_EQ(BatchPopViewController::mainActionTypeForBatchItemType(4), 0);
    EXPECT_EQ(BatchPopViewController::mainActionTypeForBatchItemType(0), 0);
}
