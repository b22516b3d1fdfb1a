/*
 * Turns a cell's request into a queued operation that loads, turns upright and shrinks the
 * picture, then hands it over on the main thread. Two shared flags decide what the grid hears:
 * calledOff silences the callbacks of a queued request, and delivered tells a finished load from
 * one that was cancelled. The result is an image, a null image when loading failed, or no value
 * when the grid should ask again.
 */
#include "browser/thumbnails/BrowserThumbnailSource.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "platform/MainThread.h"
#include "foundation/AppServices.h"

#include <algorithm>
#include <atomic>

namespace {

struct Request : ImageBrowserThumbnailRequest {
    // Weak, so that a request held by the grid does not keep a finished operation alive.
    std::weak_ptr<Operation> operation;
    std::shared_ptr<std::atomic<bool>> calledOff = std::make_shared<std::atomic<bool>>(false);
    void cancel() override
    {
        // The flag is set before the operation is cancelled, so a completion block run by the
        // cancelling already sees that the grid has lost interest.
        calledOff->store(true);
        if (auto op = operation.lock())
            op->cancel();
    }
};

}

BrowserThumbnailSource::BrowserThumbnailSource(QueueProvider queue, LoaderProvider loader)
    : m_queue(std::move(queue)), m_loader(std::move(loader))
{
    if (!m_queue) {
        m_queue = [] {
            AppServices *app = AppServices::shared();
            return app ? app->operationQueue() : nullptr;
        };
    }
    if (!m_loader)
        m_loader = [] { return PublicObject::getPublicObject()->photoLoader(); };
}

bool BrowserThumbnailSource::embeddedServes(int embeddedSide, int side)
{
    // Integer form of three quarters: for side 200 a longer side of 150 serves (600 against 600)
    // and 149 does not (596). The minimum applies to small cells too, so 119 is refused even for
    // side 100.
    return embeddedSide >= kMinEmbeddedSide && 4 * embeddedSide >= 3 * side;
}

std::shared_ptr<ImageBrowserThumbnailRequest> BrowserThumbnailSource::requestThumbnail(const QString &path, int side,
                                                                                       bool soon, Deliver deliver)
{
    side = std::max(1, side);
    auto request = std::make_shared<Request>();
    OperationQueue *queue = m_queue();
    ZBPhotoLoader *loader = m_loader();
    if (!queue || !loader) {
        // Delivered later rather than from within this call, so the caller has the request in hand
        // before its callback runs.
        performAfterDelay(0, [deliver] { deliver(QImage()); });
        return request;
    }
    auto calledOff = request->calledOff;
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    auto op = ZBBlockOperation::blockOperationWithBlock([path, side, loader, deliver, calledOff, delivered](ZBBlockOperation *op) {
        const ZBPathString file(path, false);
        ZBImagePtr image = loader->loadImage(file, ImageScaleTypeSmallThumb, nullptr, op, nullptr);
        // An embedded thumbnail too small for the cell gives way to a reduced decode.
        QImage out = image ? image->convertToImage() : QImage();
        if (!out.isNull() && !embeddedServes(std::max(out.width(), out.height()), side) && !op->isCancelled()) {
            image = loader->loadImage(file, image->originalImgBaseInfo(), QSizeF(side, side), false, op);
            out = image ? image->convertToImage() : QImage();
        }
        // Leaving with delivered still false hands the matter to the completion block, which
        // reports that no value came.
        if (op->isCancelled())
            return;
        // Cells show pictures upright, as the viewer does.
        if (!out.isNull() && image->originalImgBaseInfo()) {
            const ZBOrientationTransform orientation =
                ZBOrientationTransform::ofOrientation(image->originalImgBaseInfo()->rawOrientation());
            out = ZBImageTools::imageRotatedByAngle(out, orientation.angleValue());
        }
        // Pictures are shrunk but never enlarged: with side 100, 160 x 120 becomes 100 x 75, while
        // 80 x 60 stays as it is.
        if (!out.isNull() && (out.width() > side || out.height() > side))
            out = out.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Set before the image is posted, because the completion block reads it to decide whether
        // to ask for another try.
        delivered->store(true);
        // The flag is read again on the main thread, since the grid may call the request off while
        // the delivery is waiting there.
        performOnMainThread([deliver, out, calledOff] {
            if (!calledOff->load())
                deliver(out);
        });
    });
    // A load called off by anyone but the grid: the grid asks again.
    op->setCompletionBlock([deliver, calledOff, delivered] {
        if (delivered->load())
            return;
        performOnMainThread([deliver, calledOff] {
            if (!calledOff->load())
                deliver(std::nullopt);
        });
    });
    op->setQueuePriority(soon ? Operation::Normal : Operation::Low);
    // Linked before the operation is queued, so that cancel can reach it from the moment it may
    // start.
    request->operation = op;
    queue->addOperation(op);
    return request;
}
