#pragma once
// Setting the desktop picture on the common desktops: GNOME through
// gsettings, Xfce through xfconf-query (every monitor's and workspace's
// picture), KDE Plasma through its D-Bus scripting call (the path handed as
// a JSON string), and otherwise the desktop portal's wallpaper call. Programs
// are started with argument vectors; which backend applies is asked each time.
#include "platform/AvailabilityProbe.h"
#include "platform/DesktopCalls.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class DesktopPicture {
public:
    enum Backend { None = 0, Portal = 1, Gnome = 2, Kde = 3, Xfce = 4 };

    // currentDesktop is the XDG_CURRENT_DESKTOP list ("ubuntu:GNOME").
    DesktopPicture(ProcessLauncher &launcher, DBusCaller &bus, const QString &currentDesktop);
    // Over the real programs and bus, for the desktop the session names.
    static DesktopPicture &system();

    // The desktop's own backend when its tool is there, else the portal when
    // it offers wallpapers, else none. Menu validation asks before every
    // shortcut, so this gives the last answer at once and asks the desktop
    // again (without waiting for it) when that answer is 2 seconds old.
    Backend backend();
    // Asks the desktop without blocking; done on the main thread.
    void findBackend(std::function<void(Backend)> done);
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

    bool named(std::initializer_list<const char *> names) const;

    ProcessLauncher &m_launcher;
    DBusCaller &m_bus;
    QStringList m_desktops;
    AvailabilityProbe m_backend;
};
