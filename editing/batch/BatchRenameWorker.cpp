#include "editing/batch/BatchRenameWorker.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathTools.h"

#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <sys/stat.h>

namespace {

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0;
}

QString folderOf(const QString &path)
{
    return ZBPathString::stringByDeletingLastPathComponent(path);
}

QString join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Moves a file out of the way onto a hidden name outside the series
// (".vitrine-aside-XXXXXXXX-NAME"): a free name of the series would be taken
// by the file and then skipped by the next one. The new path, empty on failure.
QString moveAside(const QString &path)
{
    const QString folder = folderOf(path);
    const QString name = ZBPathString::lastPathComponent(path);
    for (int i = 0; i < 100; ++i) {
        const QString aside = join(folder, QStringLiteral(".vitrine-aside-%1-%2")
                                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                               .arg(name));
        if (ZBPathTools::renameNoReplace(path, aside))
            return aside;
        if (!exists(aside))
            return QString();   // failed for another reason than a taken name
    }
    return QString();
}

} // namespace

QString BatchRenameWorker::pathExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1);
}

QString BatchRenameWorker::newFileName(const QString &nameBase, qint64 number, const QString &extension)
{
    return nameBase + QString::number(number) + QLatin1Char('.') + extension;
}

bool BatchRenameWorker::isUsableNameBase(const QString &nameBase)
{
    return !nameBase.isEmpty() && !nameBase.contains(QLatin1Char('/')) && !nameBase.contains(QChar(0)) &&
           !nameBase.startsWith(QLatin1Char('.'));
}

BatchRenameOutcome BatchRenameWorker::renameFiles(const QList<ZBPathString> &paths, const QString &nameBase,
                                                  const std::function<bool()> &cancelled,
                                                  const std::function<void(qint64 done)> &progress)
{
    BatchRenameOutcome out;
    auto isCancelled = [&] { return cancelled && cancelled(); };
    if (!isUsableNameBase(nameBase) || isCancelled()) {
        out.result = isCancelled() ? BatchResultCancelled : BatchResultDone;
        if (!isUsableNameBase(nameBase))
            out.failed = paths;
        return out;
    }

    QSet<QString> pending;
    for (const ZBPathString &p : paths)
        pending.insert(p.path());
    QHash<QString, QString> movedAside;   // path before the run -> temporary path

    qsizetype i = 0;
    qint64 n = 1;
    // A bound on numbers tried for one file, so a folder full of foreign
    // names cannot keep the loop going for ever.
    constexpr qint64 kMaxTriesPerFile = 100000;
    qint64 triesForThisFile = 0;
    while (i < paths.size()) {
        if (isCancelled())
            break;
        const QString f = paths.at(i).path();
        pending.remove(f);
        const QString folder = folderOf(f);
        const QString target = join(folder, newFileName(nameBase, n, pathExtension(ZBPathString::lastPathComponent(f))));

        auto advance = [&] {
            ++i;
            triesForThisFile = 0;
        };
        auto renameOnto = [&](const QString &to) {
            const QString from = movedAside.value(f, f);
            if (from == to || ZBPathTools::renameNoReplace(from, to)) {
                movedAside.remove(f);
                out.renamed.insert(paths.at(i), ZBPathString(to));
                advance();
                if (progress)
                    progress(i);
                return true;
            }
            return false;
        };

        if (target == f) {
            // Keeps its name; uses its number; no progress.
            advance();
        } else if (movedAside.value(f) == target) {
            // Moved aside earlier onto exactly the name it wants now.
            renameOnto(target);
        } else if (!exists(target)) {
            if (!renameOnto(target)) {
                if (exists(target)) {
                    // Taken in the meantime: try the next number.
                } else {
                    out.failed.append(paths.at(i));
                    advance();
                    if (progress)
                        progress(i);
                }
            }
        } else if (pending.contains(target)) {
            // A later file of the list holds the name: move it aside first.
            const QString temp = moveAside(target);
            if (!temp.isEmpty()) {
                movedAside.insert(target, temp);
                out.renamed.insert(ZBPathString(target), ZBPathString(temp));
                if (!renameOnto(target)) {
                    out.failed.append(paths.at(i));
                    advance();
                    if (progress)
                        progress(i);
                }
            }
        }
        // Otherwise a file outside the list holds the name: the next number.
        ++n;
        if (++triesForThisFile > kMaxTriesPerFile) {
            out.failed.append(paths.at(i));
            advance();
            if (progress)
                progress(i);
        }
    }
    out.result = isCancelled() ? BatchResultCancelled : BatchResultDone;
    return out;
}
