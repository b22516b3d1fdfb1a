#pragma once
// The files named on the command line that cannot be shown, each with its
// reason: it does not exist, or it (or a folder) holds no image this program
// reads. They are reported on stderr; when every named file is refused the
// window says so too.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class AppDelegate;
class QWidget;

namespace LaunchFileCheck {

struct Refused {
    enum Reason { NoSuchFile, NotSupported } reason = NoSuchFile;
    QString path;
};

// `supported` answers for an existing path (file or folder).
QList<Refused> refusedFiles(const QStringList &paths, const std::function<bool(const QString &)> &supported);
// "vitrine: cannot open NAME: no such file\n" or "...: not a supported image\n".
QString stderrLine(const Refused &refused);
// The window's alert when none of the named files could be opened.
void showNoneOpened(QWidget *window, const QList<Refused> &refused);
// Files a later launch handed over: opened as the delegate opens files, or,
// when every one is refused, the window is brought up with the alert.
void openHandedOverFiles(AppDelegate *delegate, const QStringList &paths);

}
