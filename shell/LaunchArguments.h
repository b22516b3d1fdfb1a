#pragma once
// The files a launch hands over. The desktop entry starts the program with
// URIs (Exec=vitrine %U): local file URIs become paths, URIs of other schemes
// cannot be opened and are left out; anything else is a path as given.
#include <QIcon>
#include <QStringList>

namespace LaunchArguments {

// `arguments` without the program name.
QStringList filePaths(const QStringList &arguments, QStringList *refused = nullptr);

// The application icon: the icon theme's "vitrine", else the picture shipped
// with the resources.
QIcon applicationIcon();

} // namespace LaunchArguments
