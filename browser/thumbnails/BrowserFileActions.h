#pragma once
// The thumbnail browser's file commands on the selected pictures: copying
// their file URLs to the clipboard, showing them in the file manager, and
// moving them to the trash after the optional confirmation, posting
// "filesDeleted" with the files that are gone. (The viewer has the same
// commands for its current file.)
#include "foundation/ZBPathString.h"

#include <QList>
#include <QMimeData>
#include <functional>
#include <memory>

class QWidget;

namespace BrowserFileActions {

// The clipboard contents for files: their URLs, and the form file managers paste.
std::unique_ptr<QMimeData> mimeDataForFiles(const QList<ZBPathString> &paths);
void copyFiles(const QList<ZBPathString> &paths);
// Asks the file manager (org.freedesktop.FileManager1) to show the files
// selected; without one, opens the first file's folder.
void revealFiles(const QList<ZBPathString> &paths);
// Confirms when "showRemoveWarning" is on, moves each file to the trash,
// reports the files that could not be moved, and posts "filesDeleted" with
// those that are gone. Answers the paths that are gone.
QList<ZBPathString> trashFiles(const QList<ZBPathString> &paths, QWidget *parent);

// Window tests answer the modal question here (true: go on).
void setConfirmHookForTesting(std::function<bool()> hook);

}
