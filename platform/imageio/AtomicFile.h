#pragma once
// Replaces a file's content without ever leaving it half written: the data
// goes to a new temporary file beside the target (created exclusively, never
// replacing anything), is flushed to disk and renamed over the target. On any
// failure the temporary file is removed and the target is left byte for byte
// as it was. A replaced file keeps its permission bits (and, where allowed,
// its owner); a new file gets the usual mode under the process umask.
#include <QByteArray>
#include <QString>

namespace imageio {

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
};

} // namespace imageio
