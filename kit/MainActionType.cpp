/*
 * Answers questions about menu commands from two fixed tables: one ties a command number to the
 * action string it sends and its title key, the other ties a share command to the number of its
 * sharing service. The lookups scan from the first row and return the first match, so they do not
 * depend on the order of rows, but a repeated key would hide the later row. canShowActionItem uses
 * the share table backwards, turning a command into a service number before it asks the caller's
 * predicate.
 */
#include "kit/MainActionType.h"

#include <iterator>

namespace {
// Action strings are matched whole, the trailing colon included, so a string changed here must
// change wherever it is passed to itemForAction. Not every number has a row:
// MainActionTypeThumbView (41) has none, so looking it up gives null.
const MainActionItem kItems[] = {
    {MainActionTypeOpen, "openMenuItemClicked:", "IDS_MENU_Open"},
    {MainActionTypeCloseWindow, "closeWindowMenuItemClicked:", "IDS_MENU_CloseWindow"},
    {MainActionTypeSaveAs, "saveAsMenuItemClicked:", "IDS_MENU_Saveas"},
    {MainActionTypePrint, "printMenuItemClicked:", "IDS_MENU_Print"},
    {MainActionTypeRevealInFinder, "revealInFinderMenuItemClicked:", "IDS_MENU_RevealinFinder"},
    {MainActionTypeCopy, "copy:", "IDS_MENU_Copy"},
    {MainActionTypeMoveToTrash, "moveToTrashMenuItemClicked:", "IDS_MENU_MovetoTrash"},
    {MainActionTypeCrop, "cropMenuItemClicked:", "IDS_MENU_Crop"},
    {MainActionTypeSelectAll, "selectAll:", "IDS_MENU_SelectAll"},
    {MainActionTypeILoveIt, "iloveitMenuItemClicked:", "IDS_MENU_ILoveit"},
    {MainActionTypeRemoveFavorite, "removeFilesFromMyFavoritesMenuItemClicked:", "IDS_MENU_RemoveFavorite"},
    {MainActionTypeMyFavorites, "myFavoritesMenuItemClicked:", "IDS_MENU_MyFavorites"},
    {MainActionTypeRotateLeft, "rotateLeftMenuItemClicked:", "IDS_MENU_RotateLeft"},
    {MainActionTypeRotateRight, "rotateRightMenuItemClicked:", "IDS_MENU_RotateRight"},
    {MainActionTypeFlipHorizontal, "flipHorizontalMenuItemClicked:", "IDS_MENU_FlipHorizontal"},
    {MainActionTypeFlipVertical, "flipVerticalMenuItemClicked:", "IDS_MENU_FlipVertical"},
    {MainActionTypeBatchRename, "batchRenameMenuItemClicked:", "IDS_MENU_BatchRename"},
    {MainActionTypeBatchResize, "batchResizeMenuItemClicked:", "IDS_MENU_BatchResize"},
    {MainActionTypeBatchConvert, "batchConvertMenuItemClicked:", "IDS_MENU_BatchConvert"},
    {MainActionTypeShareFacebook, "shareToFaceBookMenuItemClicked:", "IDS_MENU_Facebook_e"},
    {MainActionTypeShareTwitter, "shareToTwitterMenuItemClicked:", "IDS_MENU_Twitter_e"},
    {MainActionTypeShareFlickr, "shareToFlickrMenuItemClicked:", "IDS_MENU_Flickr_e"},
    {MainActionTypeShareEmail, "shareToEmailMenuItemClicked:", "IDS_MENU_EMAIL_e"},
    {MainActionTypeShareMessage, "shareToMessageMenuItemClicked:", "IDS_MENU_MESSAGE_e"},
    {MainActionTypeShareAirDrop, "shareToAirDropMenuItemClicked:", "IDS_MENU_AIRDROP_e"},
    {MainActionTypeShareIPhoto, "shareToIPhotoMenuItemClicked:", "IDS_MENU_IPHOTO_e"},
    {MainActionTypeShareAperture, "shareToApertureMenuItemClicked:", "IDS_MENU_APERTURE_e"},
    {MainActionTypeSetDesktop, "setDesktopMenuItemClicked:", "IDS_MENU_SetDesktop"},
    {MainActionTypePhotoBin, "photoBinMenuItemClicked:", "IDS_MENU_HidePhotoBin"},
    {MainActionTypeProperties, "propertiesMenuItemClicked:", "IDS_MENU_HideProperties"},
    {MainActionTypeActualSize, "actualSizeMenuItemClicked:", "IDS_MENU_ActualSize"},
    {MainActionTypeZoomToFit, "fitinMenuItemClicked:", "IDS_MENU_ZoomtoFit"},
    {MainActionTypeZoomIn, "zoomInMenuItemClicked:", "IDS_MENU_ZoomIn"},
    {MainActionTypeZoomOut, "zoomOutMenuItemClicked:", "IDS_MENU_ZoomOut"},
    {MainActionTypeSortByName, "sortByNameMenuItemClicked:", "IDS_MENU_Name"},
    {MainActionTypeSortByDateModified, "sortByDateModifiedMenuItemClicked:", "IDS_MENU_DateModified"},
    {MainActionTypeSortAscending, "sortByAscendingMenuItemClicked:", "IDS_MENU_Ascending"},
    {MainActionTypeSortDescending, "sortByDescendingMenuItemClicked:", "IDS_MENU_Descending"},
    {MainActionTypeSlideshow, "slideshowMenuItemClicked:", "IDS_MENU_Slideshow"},
    {MainActionTypePrevious, "previousMenuItemClicked:", "IDS_MENU_Previous"},
    {MainActionTypeNext, "nextMenuItemClicked:", "IDS_MENU_Next"},
    {MainActionTypePageUp, "pageUpMenuItemClicked:", "IDS_MENU_PageUp"},
    {MainActionTypePageDown, "pageDownMenuItemClicked:", "IDS_MENU_PageDown"},
    {MainActionTypeFirstImage, "firstImageMenuItemClicked:", "IDS_MENU_FirstImage"},
    {MainActionTypeLastImage, "lastImageMenuItemClicked:", "IDS_MENU_LastImage"},
    {MainActionTypeWindowOnTop, "windowAlwaysOnTopMenuItemClicked:", "IDS_MENU_WinOnTop"},
    {MainActionTypeOnlineHelp, "onlineHelpMenuItemClicked:", "IDS_MENU_OnlineHelp"},
    {MainActionTypeFAQ, "FAQMenuItemClicked:", "IDS_MENU_FAQ"},
    {MainActionTypeSupport, "cssMenuItemClicked:", "IDS_MENU_CCS"},
    {MainActionTypeRate, "rateMenuItemClicked:", "IDS_MENU_Rate"},
    // No menu item: the viewer toolbar's edit button.
    {MainActionTypeEditCurFile, "editMoreButtonClicked:", "IDS_Edit"},
    {MainActionTypeSwitchToEdit, "switchToEdit:", "IDS_Edit"},
};

// One pairing of a service number with a command number, read in both directions by the two share
// lookups.
struct ShareRow {
    qint64 shareType;
    MainActionType type;
};
// The second numbers are the share commands of the enum written out, from 22
// (MainActionTypeShareFacebook) to 29 (MainActionTypeShareAperture), so renumbering the enum means
// changing them here too. Each number occurs once in its column, which lets the two lookups undo
// each other: 33 gives 25, and 25 gives 33.
const ShareRow kShares[] = {{1, 22}, {3, 23}, {2, 24}, {33, 25}, {36, 26}, {37, 27}, {34, 28}, {35, 29}};
}

namespace MainActionTable {

// The result points into the static table: it stays valid for the whole run and the caller must
// not free it. The comparison is case-sensitive, and an empty action matches no row.
const MainActionItem *itemForAction(const QString &action)
{
    for (const MainActionItem &item : kItems) {
        if (action == QLatin1String(item.action))
            return &item;
    }
    return nullptr;
}

// Both MainActionTypeNone and a number without a row give null, so callers need to test the result
// before reading it.
const MainActionItem *itemForType(MainActionType type)
{
    for (const MainActionItem &item : kItems) {
        if (item.type == type)
            return &item;
    }
    return nullptr;
}

// Together these form a half-open range: end() is one past the last row and must not be read.
const MainActionItem *begin() { return std::begin(kItems); }
const MainActionItem *end() { return std::end(kItems); }

MainActionType mainActionTypeForShareType(qint64 shareType)
{
    for (const ShareRow &row : kShares) {
        if (row.shareType == shareType)
            return row.type;
    }
    // 0 is MainActionTypeNone and stands in no row, so it cannot be mistaken for a real command.
    return 0;
}

qint64 shareTypeForMainActionType(MainActionType type)
{
    for (const ShareRow &row : kShares) {
        if (row.type == type)
            return row.shareType;
    }
    return 0;
}

// Types without a rule of their own are shown, even a number that has no row in the table.
bool canShowActionItem(MainActionType t, bool sandboxed, const std::function<bool(qint64)> &sharingEnabled)
{
    if (t == MainActionTypeBatchRename)
        return !sandboxed;
    // Relies on the share commands being consecutive in the enum. Each of 22 to 29 has a row in
    // kShares, so the predicate never receives the fallback 0; for command 24 it is asked about
    // service 2. The function is tested first because calling an empty std::function throws;
    // without one, share commands are hidden.
    if (t >= MainActionTypeShareFacebook && t <= MainActionTypeShareAperture)
        return sharingEnabled && sharingEnabled(shareTypeForMainActionType(t));
    return true;
}

}
