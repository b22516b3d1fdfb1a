#pragma once
// The command numbers of the menu bar, the context menus and the pop-up
// menus, with the menu action each item sends and the title key that menu
// validation puts on it.
#include <QString>
#include <QtGlobal>
#include <functional>

using MainActionType = qint64;
enum : MainActionType {
    MainActionTypeNone = 0,
    MainActionTypeOpen = 2,
    MainActionTypeCloseWindow = 3,
    MainActionTypeSaveAs = 4,
    MainActionTypePrint = 5,
    MainActionTypeRevealInFinder = 6,
    MainActionTypeCopy = 7,
    MainActionTypeMoveToTrash = 8,
    MainActionTypeCrop = 9,
    MainActionTypeSelectAll = 10,
    MainActionTypeILoveIt = 11,
    MainActionTypeRemoveFavorite = 12,
    MainActionTypeMyFavorites = 13,
    MainActionTypeRotateLeft = 14,
    MainActionTypeRotateRight = 15,
    MainActionTypeFlipHorizontal = 16,
    MainActionTypeFlipVertical = 17,
    MainActionTypeEditCurFile = 18,
    MainActionTypeBatchRename = 19,
    MainActionTypeBatchResize = 20,
    MainActionTypeBatchConvert = 21,
    MainActionTypeShareFacebook = 22,
    MainActionTypeShareTwitter = 23,
    MainActionTypeShareFlickr = 24,
    MainActionTypeShareEmail = 25,
    MainActionTypeShareMessage = 26,
    MainActionTypeShareAirDrop = 27,
    MainActionTypeShareIPhoto = 28,
    MainActionTypeShareAperture = 29,
    MainActionTypeSetDesktop = 30,
    MainActionTypePhotoBin = 31,
    MainActionTypeProperties = 32,
    MainActionTypeActualSize = 33,
    MainActionTypeZoomToFit = 34,
    MainActionTypeZoomIn = 35,
    MainActionTypeZoomOut = 36,
    MainActionTypeSortByName = 37,
    MainActionTypeSortByDateModified = 38,
    MainActionTypeSortAscending = 39,
    MainActionTypeSortDescending = 40,
    MainActionTypeThumbView = 41,
    MainActionTypeSwitchToEdit = 42,
    MainActionTypeSlideshow = 43,
    MainActionTypePrevious = 44,
    MainActionTypeNext = 45,
    MainActionTypePageUp = 46,
    MainActionTypePageDown = 47,
    MainActionTypeFirstImage = 48,
    MainActionTypeLastImage = 49,
    MainActionTypeWindowOnTop = 50,
    MainActionTypeOnlineHelp = 51,
    MainActionTypeFAQ = 52,
    MainActionTypeSupport = 53,
    MainActionTypeRate = 54,
};

struct MainActionItem {
    MainActionType type;
    const char *action;     // the menu action ("openMenuItemClicked:")
    const char *titleKey;   // null: validation leaves the title alone
};

namespace MainActionTable {
// The row of a menu action, or null when no row has it.
const MainActionItem *itemForAction(const QString &action);
// The row of a number, or null.
const MainActionItem *itemForType(MainActionType type);
// Every row, in number order.
const MainActionItem *begin();
const MainActionItem *end();

// The share command of a ShareType (1 -> 22, 3 -> 23, 2 -> 24, 33 -> 25,
// 36 -> 26, 37 -> 27, 34 -> 28, 35 -> 29), 0 for any other number; and back.
MainActionType mainActionTypeForShareType(qint64 shareType);
qint64 shareTypeForMainActionType(MainActionType type);

// Whether the command is offered at all: batch rename outside the sandbox
// only, a share command only where its sharing service is enabled.
bool canShowActionItem(MainActionType type, bool sandboxed, const std::function<bool(qint64 shareType)> &sharingEnabled);
}
