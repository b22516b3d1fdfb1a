#pragma once
// Writing batch outputs without ever replacing a file: an output is first
// written to a hidden temporary file in the destination folder, then moved
// onto a free name with a rename that refuses an existing target. A cancelled
// or failed output leaves nothing under a real name.
#include <QString>

#include <functional>

namespace BatchOutput {

// A hidden file in the folder ending with the output's name (so its
// extension chooses the format of an encoder), not existing yet.
QString temporaryPathFor(const QString &folder, const QString &outputName);

// Copies a file in chunks, checking `cancelled` between them; the partial
// destination is removed on cancel or failure. Returns 0, -1 or -2.
int copyFile(const QString &from, const QString &to, const std::function<bool()> &cancelled);

// Moves `temp` onto `name` in the folder, or on the free-name rule's next
// free name when it is taken. The final path, empty on failure (temp stays).
QString placeOnFreeName(const QString &temp, const QString &folder, const QString &name);

// Moves `temp` onto nameForNumber(*number), raising *number while the name is
// taken. The final path, empty on failure (temp stays).
QString placeOnNumberedName(const QString &temp, const QString &folder,
                            const std::function<QString(qint64)> &nameForNumber, qint64 *number);

// The canonical form of a folder for "same folder" tests (exact, links
// resolved); the path itself when it cannot be resolved.
QString canonicalFolder(const QString &folder);

} // namespace BatchOutput
