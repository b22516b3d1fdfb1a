#pragma once
// Renames a list of files in place to <base><n>.<own extension>, numbers
// taken in list order. A file of the list that holds a wanted name is first
// moved aside to a free name and renamed at its own turn; a name held by a
// file outside the list is skipped. Nothing is ever replaced: every move is a
// rename that refuses an existing target.
#include "kit/BatchOutput.h"
#include "foundation/ZBPathString.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct BatchRenameOutcome {
    // Old path -> path now (the new name, or a temporary name for a file moved
    // aside whose own turn did not come or failed).
    QMap<ZBPathString, ZBPathString> renamed;
    QList<ZBPathString> failed;
    // Done or cancelled.
    BatchResult result = BatchResultDone;
};

class BatchRenameWorker {
public:
    // "<base><n>.<extension>": a file without extension keeps a trailing dot.
    static QString newFileName(const QString &nameBase, qint64 number, const QString &extension);
    // The extension as written ("c.JPG" -> "JPG", "README" -> "").
    static QString pathExtension(const QString &fileName);
    // A base that names a file in the same folder: not empty, no "/", not
    // starting with "." (so neither "." nor "..").
    static bool isUsableNameBase(const QString &nameBase);

    // cancelled is polled before every pass; progress receives the number of
    // files handled (not called for a file that keeps its name).
    static BatchRenameOutcome renameFiles(const QList<ZBPathString> &paths, const QString &nameBase,
                                          const std::function<bool()> &cancelled,
                                          const std::function<void(qint64 done)> &progress);
};
