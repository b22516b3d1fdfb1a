#pragma once
// The per-file steps of batch resize and batch convert, run on a batch queue.
// Each tells how it ended as a BatchResult (done, failed, cancelled). Outputs
// go through BatchOutput: written with no name in the destination folder, then
// linked onto a free (or claimed) name; nothing is replaced and a cancelled
// file leaves nothing behind.
#include "kit/BatchOutput.h"

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class Operation;
class QImage;
class ZBFileInfo;

namespace BatchFileSteps {

// The image reduced (area averaging) or enlarged (smooth) to exactly `size`.
QImage resizedImage(const QImage &image, const QSize &size);

// One file of batch resize; `number` is the run's name counter.
// A failed write tells its reason in *reason when given ("No space left on device").
// With a claim (a name claimed for this file ahead of a parallel run, without
// a name base) the output takes that name.
BatchResult resizeOneFile(ZBFileInfo &file, const QVariantMap &settings, qint64 *number, const Operation *operation,
                          QString *reason = nullptr, const BatchOutput::Claim *claim = nullptr);
// The name resizeOneFile gives the file's output when there is no name base.
QString resizeOutputName(const ZBFileInfo &file, const QVariantMap &settings);

// One file of batch convert into `dstFolder` as `fileType` (a MIME name of a
// writable type) with the save parameters.
BatchResult convertOneFile(ZBFileInfo &file, const QString &dstFolder, const QString &fileType,
                           const std::optional<QVariantMap> &saveParameters, const Operation *operation,
                           QString *reason = nullptr, const BatchOutput::Claim *claim = nullptr);
// The name convertOneFile gives the file's output.
QString convertOutputName(const ZBFileInfo &file, const QString &fileType);

// The extension an output of the type gets: jpg, jp2, png, tiff, bmp (empty
// for a type that cannot be written).
QString extensionForType(const QString &fileType);

} // namespace BatchFileSteps
