#pragma once
// Which toolbar buttons change, and how, when the viewer reports a change
// (the ToolbarUpdateMask bits). A plain calculation: the controller gathers
// the viewer's answers into Input and applies the Result to its buttons; an
// empty optional leaves that button as it was.
#include <QtGlobal>
#include <functional>
#include <optional>

enum ToolbarUpdateMask : qint64 {
    ToolbarUpdateCurFile = 1,
    ToolbarUpdateFileList = 2,
    ToolbarUpdateScale = 4,
    ToolbarUpdateSmallThumb = 8,
    ToolbarUpdateFavoritesBox = 16,
    ToolbarUpdateFitinScale = 32,
    ToolbarUpdateShareTarget = 64,
    ToolbarUpdateAll = 0xFFFF,
};

struct NavToolbarUpdate {
    struct Input {
        qint64 mask = 0;
        int curFileState = 0;   // 0 no small thumbnail yet, 1 loaded, 2 failed
        std::function<bool(qint64 mainActionType)> canDoAction;
        bool loveTipShowing = false;
        int curShareType = 0;
        bool anyShareTarget = false;   // this desktop offers at least one share target
        bool fitinMode = true;
        qsizetype favoriteCount = 0;
        bool curFileIsFavorite = false;
    };
    struct Result {
        std::optional<bool> cropEnabled, shareEnabled, editEnabled, favoriteEnabled;
        std::optional<bool> zoomInEnabled, zoomOutEnabled, fitInEnabled, fitInOn, sliderEnabled;
        bool updateSlider = false;
        std::optional<bool> deleteEnabled, prevEnabled, nextEnabled;
        bool updateFavoritesBox = false;   // thumbnail and count from the favorites
        std::optional<bool> favoritesBoxEnabled;
        std::optional<bool> favoriteOn;
    };
    static Result plan(const Input &in);
};
