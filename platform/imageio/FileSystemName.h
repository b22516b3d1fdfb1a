#pragma once
// File names are bytes; paths here are strings. A name that is valid UTF-8
// becomes its characters; every byte of a name that is not (Latin-1 names
// from old archives, say) is carried as the lone code unit U+DC80..U+DCFF,
// so that the string gives back the very same bytes at every system call.
// Names read from the file system and paths given to it go through these
// functions, never through QFile::decodeName/encodeName, toLocal8Bit or
// QUrl::fromLocalFile/toLocalFile, which lose the bytes (tests/check_paths
// fails on any of them outside this file).
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace imageio {

// The bytes to hand to the system for a path.
QByteArray fileSystemName(const QString &path);
// The path string for bytes read from the system (or from the command line).
QString stringFromFileSystemName(const QByteArray &bytes);
// A readable form for titles and menus: carried bytes shown as the Latin-1
// characters they most likely were.
QString displayFileName(const QString &path);

// A path made absolute against the working folder (read as its bytes).
QString absolutePath(const QString &path);

// The file URI of a path, "file:///...", every byte of the path outside the
// characters a URI path may carry percent-encoded (a Latin-1 "caf\xe9.jpg"
// is ".../caf%E9.jpg"). A relative path is taken against the working folder.
QByteArray fileUri(const QString &path);
// The same as a URL (QUrl keeps the encoded bytes as they are).
QUrl fileUrl(const QString &path);
// The path of a file URI or URL: its percent-encoded bytes decoded; empty
// for anything but a local file.
QString pathFromFileUri(const QByteArray &uri);
QString pathFromFileUrl(const QUrl &url);
// A path that Qt decoded itself (its file dialogs, QFileInfo and QDir
// listings), where a name that is not UTF-8 reads U+FFFD: a component that
// does not exist as written is matched against its folder's entries, and the
// one entry that reads alike gives its bytes. Other paths come back unchanged.
QString pathFromQtPath(const QString &path);

} // namespace imageio
