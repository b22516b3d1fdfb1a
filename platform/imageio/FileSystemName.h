#pragma once
// File names are bytes; paths here are strings. A name that is valid UTF-8
// becomes its characters; every byte of a name that is not (Latin-1 names
// from old archives, say) is carried as the lone code unit U+DC80..U+DCFF,
// so that the string gives back the very same bytes at every system call.
// Names read from the file system and paths given to it go through these two
// functions, never through QFile::decodeName/encodeName, which lose the bytes.
#include <QByteArray>
#include <QString>

namespace imageio {

// The bytes to hand to the system for a path.
QByteArray fileSystemName(const QString &path);
// The path string for bytes read from the system (or from the command line).
QString stringFromFileSystemName(const QByteArray &bytes);
// A readable form for titles and menus: carried bytes shown as the Latin-1
// characters they most likely were.
QString displayFileName(const QString &path);

} // namespace imageio
