#pragma once
// Setting the desktop picture on the common desktops: GNOME through
// gsettings, Xfce through xfconf-query (every monitor's and workspace's
// picture), KDE Plasma through its D-Bus scripting call (the path handed as
// a JSON string), and otherwise the desktop portal's wallpaper call. Programs
// are started with argument vectors; which backend applies is asked each time.
#include "platform/DesktopCalls.h"

#include <QElapsedTimer>
#include <QString>

class DesktopPicture {
public:
    enum Backend { None = 0, Portal = 1, Gnome = 2, Kde = 3, Xfce = 4 };

    // currentDesktop is the XDG_CURRENT_DESKTOP list ("ubuntu:GNOME").
    DesktopPicture(ProcessLauncher &launcher, DBusCaller &bus, const QString &currentDesktop);
    // Over the real programs and bus, for the desktop the session names.
    static DesktopPicture &system();

    // The desktop's own backend when its tool is there, else the portal when
    // it offers wallpapers, else none. Asked again at most every 2 seconds,
    // since menu validation asks before every shortcut.
    Backend backend();
    bool isAvailable() { return backend() != None; }
    // Makes the file (made absolute) the desktop picture; true when the desktop took it.
    bool setPicture(const QString &filePath);

    // The script Plasma runs to set every desktop's picture to the file's URI.
    static QString plasmaScript(const QString &absolutePath);

private:
    bool setGnome(const QString &path);
    bool setXfce(const QString &path);
    bool setKde(const QString &path);
    bool setPortal(const QString &path);

    ProcessLauncher &m_launcher;
    DBusCaller &m_bus;
    Backend findBackend();

    QStringList m_desktops;
    Backend m_backend = None;
    QElapsedTimer m_backendAge;
};
