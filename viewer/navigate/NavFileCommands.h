#pragma once
// The viewer's commands on the current file that reach outside the program:
// copying to the clipboard, moving files to the trash and showing the file in
// the file manager. File names only ever travel as paths and URIs (never
// through a shell). The viewer controller's operations delegate here.
// Main thread only.
#include "foundation/ZBPathString.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

class NavigateController;
#include <QMessageBox>
class QMimeData;

class NavFileCommands {
public:
    explicit NavFileCommands(NavigateController &controller);
    ~NavFileCommands();

    // The current file on the clipboard: its URI (or, with a pending turn,
    // the URI of a turned JPEG copy in the private "$navigate$" folder) and
    // the upright image.
    void copyCurFile();
    // The clipboard content for a file and its image: text/uri-list,
    // x-special/gnome-copied-files ("copy") and the image.
    static QMimeData *mimeDataForFile(const QString &path, const QImage &image);

    // Moves the files to the desktop's trash after the optional confirmation;
    // reports those that are gone through "filesDeleted". A file is never
    // deleted instead when the trash refuses it.
    void deleteFiles(const QList<ZBPathString> &paths);
    void deleteCurFile();
    // The confirmation shown (null when none is up).
    QMessageBox *trashConfirmation() const { return m_confirmation; }
    // Moves the files now; the paths that have left their folders and the failures as text.
    static QList<ZBPathString> moveFilesToTrash(const QList<ZBPathString> &paths, QStringList *failures);

    // Asks the file manager (org.freedesktop.FileManager1.ShowItems on the
    // session bus) to show the file; without an answer, opens its folder.
    void revealCurFileInFinder();
    static void revealFile(const QString &path);

private:
    void moveFiles(const QList<ZBPathString> &paths);

    NavigateController &m_nav;
    QPointer<QMessageBox> m_confirmation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
