#pragma once
// Writing batch outputs without ever replacing a file and without leaving
// anything behind in the destination folder: an output is written with no
// name, then given a free name with a link or rename that refuses an existing
// target. A cancelled or failed output leaves nothing.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class Operation;

// How a batch step (one file) or a whole batch run ended.
enum BatchResult : int {
    BatchResultDone = 0,
    BatchResultFailed = -1,
    BatchResultCancelled = -2,
};

namespace BatchOutput {

// A name claimed for an output ahead of the work (an empty file of ours), so
// that outputs get their names in list order whatever finishes first.
struct Claim {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
};
// Claims the free-name rule's first free name for `name` in the folder; an
// empty path on failure.
Claim claimName(const QString &folder, const QString &name);
// Removes a claimed name that no output took (still our empty file).
void releaseClaim(const Claim &claim);
// The names of count outputs (nameAt(i)) claimed in that order; a failed
// claim is an empty one (that output then finds its own free name).
std::vector<Claim> claimNames(qsizetype count, const QString &folder, const std::function<QString(qsizetype)> &nameAt,
                              const ::Operation *operation);

// An output being written into its destination folder. The file has no name
// there while it is written (O_TMPFILE) and gets its final name only once it
// is whole, with a link that never replaces anything, so a process killed
// meanwhile leaves nothing in the user's folder. Where the file system has no
// unnamed files, it is a hidden ".vitrine-XXXXXXXX-NAME" file, locked while
// written and renamed at the end; the first output of a run into a folder
// removes such files that nobody holds (left by a process that was killed).
class PendingOutput {
public:
    PendingOutput(const QString &folder, const QString &outputName);
    ~PendingOutput();   // an output never placed goes
    PendingOutput(const PendingOutput &) = delete;
    PendingOutput &operator=(const PendingOutput &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why the last step failed, as the system said it ("No space left on device").
    QString errorText() const { return m_error; }

    // Copies a regular file in chunks (with its permission bits), checking
    // `cancelled` between them.
    BatchResult copyFrom(const QString &source, const std::function<bool()> &cancelled);
    bool write(const QByteArray &bytes);

    // Flushes the output and gives it `name` in the folder, or the free-name
    // rule's next free name when that is taken. The final path, empty on failure.
    QString placeOnFreeName(const QString &name);
    // The same onto nameForNumber(*number), raising *number while the name is taken.
    QString placeOnNumberedName(const std::function<QString(qint64)> &nameForNumber, qint64 *number);
    // Puts the output in the place of a name claimed for it (while that is
    // still the empty file claimed). The final path, empty on failure.
    QString placeOnClaim(const Claim &claim);

private:
    bool finishWriting();
    bool placeAt(const QString &target);   // false with errno EEXIST when taken

    QString m_folder;
    QString m_named;   // the hidden name where unnamed files are not available
    int m_fd = -1;
    bool m_placed = false;
    QString m_error;
};

// The canonical form of a folder for "same folder" tests (exact, links
// resolved); the path itself when it cannot be resolved.
QString canonicalFolder(const QString &folder);

} // namespace BatchOutput
