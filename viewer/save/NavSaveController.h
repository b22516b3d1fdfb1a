#pragma once
// The viewer's saves of a pending turn or flip: the gate every action that
// leaves or reuses the current file passes first, the save of the current
// image with its turn to a path (over the file or elsewhere), Save As, and
// the insertion of a file saved elsewhere into the file list. The viewer
// controller's operations of the same names delegate here. Main thread only.
#include "viewer/save/NavigateSaveFileSession.h"
#include "viewer/save/SaveTypes.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class NavigateController;

class NavSaveController {
public:
    using ResultBlock = std::function<void(int result)>;

    explicit NavSaveController(NavigateController &controller);
    ~NavSaveController();

    NavigateSaveFileSession &navigateSaveFileSession();

    // A pending turn on a file that cannot take it in place (see NavOverwriteCheck).
    bool isCurFileModifiedAndCannotOverwriteable() const;
    // Reports a CheckAndSaveResult to block (at once for 0).
    void checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton, ResultBlock block);
    // Renders the current file with its pending turn and writes it to path;
    // block gets 0, -1 or -2.
    void beginSaveCurFileToPath(const QString &path, const std::optional<SaveParameters> &saveParameters,
                                ResultBlock block);
    // Runs the Save As panel; nothing (and no block) when Save As is not
    // allowed or there is no current file; -2 when the panel is cancelled.
    void saveAsCurFile(bool navToSavedFile, ResultBlock block);
    void endSaveCurFileToPath(const QUrl &fileUrl, int saveResult, bool navToSavedFile, ResultBlock block);

private:
    NavigateController &m_nav;
    std::unique_ptr<NavigateSaveFileSession> m_session;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
