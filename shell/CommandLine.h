#pragma once
// What the program's arguments ask for before any window exists: the help
// text, the version, or the files to open ("--" ends the options).
#include <QString>
#include <QStringList>

namespace CommandLine {

struct Request {
    enum Kind { Run, Help, Version, Error } kind = Run;
    QStringList files;
    QString message;   // the error, for Error
    // Qt's own options (QApplication takes them from argv itself): the ones
    // that decide which display is used.
    QString qtPlatform;   // -platform NAME
    QString qtDisplay;    // -display NAME (X11)
};

// The arguments without the program's own name.
Request parse(const QStringList &arguments);
QString helpText(const QString &programName);
QString versionText(const QString &version);

// Whether a display can be reached from this environment: an X or Wayland
// display is named, or Qt was told to use a platform that needs none.
bool displayNamed(const QString &qpaPlatform, const QString &display, const QString &waylandDisplay);

}
