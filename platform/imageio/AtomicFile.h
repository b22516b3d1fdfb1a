#pragma once
// Replaces a file's content without ever leaving it half written: the data
// goes to a new temporary file beside the target, is flushed to disk and
// renamed over the target. Where the file system allows, the temporary file
// has no name while it is written (O_TMPFILE) and is linked under a claimed
// name only just before the rename, so a process killed during the write
// leaves nothing behind; elsewhere it is a hidden ".NAME.tmp-TOKEN" file
// (created exclusively, never replacing anything, locked while written), and
// a later save of the same file removes such files that nobody holds. On any
// failure the temporary file is removed and the target is left byte for byte
// as it was. A replaced file keeps its permission bits (and, where allowed,
// its owner); a new file gets the usual mode under the process umask.
#include <QByteArray>
#include <QString>

#include <functional>

namespace imageio {

// Removes the regular files of the folder whose names isOurs accepts and that
// no writer holds locked (leftovers of a writer that was killed).
void removeUnheldFiles(const QByteArray &folder, const std::function<bool(const QByteArray &name)> &isOurs);

class AtomicFile {
public:
    // False on any failure (error set when given). A symbolic link as target
    // is followed: the file it points to is replaced, the link stays.
    static bool writeFile(const QString &path, const QByteArray &data, QString *error = nullptr);

    // Test-only seams, process-wide. Reset them after use.
    // Creating the temporary file fails as if the folder refused it.
    static void setTemporaryCreationFailsForTesting(bool fails);
    // Writing the temporary file fails once this many bytes are written (-1: off).
    static void setWriteFailsAfterBytesForTesting(qint64 bytes);
    // The process ends at once (as if killed) once this many bytes are written (-1: off).
    static void setProcessEndsAfterBytesForTesting(qint64 bytes);
    // Unnamed temporary files are not used, as on a file system without them.
    static void setUnnamedTemporaryDisabledForTesting(bool disabled);

    // The hidden temporary name's stem for a file name: at most maxBytes of
    // its bytes, cut on a character boundary.
    static QByteArray temporaryStem(const QByteArray &fileName, int maxBytes = 96);
};

} // namespace imageio
