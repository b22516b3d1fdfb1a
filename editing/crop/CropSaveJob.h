#pragma once
// The body of a crop job, on crop mode's save queue: cut the raw rectangle
// out of the file's full-size image, turn it upright (the file's orientation,
// with its mirror, then the viewer's pending turn and flips), give it a header of its own with
// orientation 1, and for the outputs write it to a file. Never changes the
// viewer's cached image or its header. Any thread.
#include "foundation/ZBImage.h"
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBNavFileInfo.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

class Operation;

// What a job does with the result.
enum CropSaveActionType : int {
    CropSaveActionCrop = 0,       // keep it in memory
    CropSaveActionFavorite = 1,   // a JPEG in the private temporary folder, then a favorite
    CropSaveActionCopy = 2,       // a JPEG in the private temporary folder, then the clipboard
    CropSaveActionSaveAs = 3,     // the file chosen in the Save As panel
};

struct CropJobOutput {
    int result = -1;            // 0 done, -1 failed, -2 cancelled
    ZBImagePtr image;           // the cropped picture
    ZBImagePtr thumb;           // favorites: the written file's small thumbnail (may be none)
    bool existed = false;       // something was at the target before the write
    QString failure;            // why it failed (for the log and messages), the writer's own reason for a write
};

namespace CropSaveJob {

// The cropped picture of a full-size image: the raw rectangle (clipped to the
// picture) cut out and shown as the header's orientation (turn and mirror)
// and then the pending turn show it.
// None when nothing of the rectangle lies on the picture.
ZBImagePtr cropFullSizeImage(const ZBImagePtr &fullSize, const ZBImageRotateAngle &pendingTurn, const QRectF &rawRect);

// The whole job. alreadyCropped skips the cut; an empty target with an
// output action fails. The full-size image is the record's cached one, else
// decoded now (and not stored in the record).
CropJobOutput run(const ZBNavFileInfoPtr &record, const ZBImageRotateAngle &pendingTurn, const QString &target,
                  const std::optional<QVariantMap> &saveParameters, int action, const ZBImagePtr &alreadyCropped,
                  const QRectF &rawRect, const Operation *operation);

}  // namespace CropSaveJob
