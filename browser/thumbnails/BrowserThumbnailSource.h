#pragma once
// The grids' cell images: each request is one operation on the shared
// operation queue that asks the photo loader for the file's small thumbnail
// (the embedded EXIF thumbnail when it comes within a quarter of the side
// asked for, else a reduced decode fitted into that side).
// Visible cells go at normal priority, the cells around them at low priority.
// A request called off by the grid delivers nothing; one called off by
// someone else (the queue is cancelled on every mode change) tells the grid
// to ask again.
#include "platform/ImageBrowserView.h"

#include <functional>

class OperationQueue;
class ZBPhotoLoader;

class BrowserThumbnailSource : public ImageBrowserThumbnailSource {
public:
    // Both are looked up at each request: the application's shared queue and
    // loader unless a test gives its own.
    using QueueProvider = std::function<OperationQueue *()>;
    using LoaderProvider = std::function<ZBPhotoLoader *()>;
    BrowserThumbnailSource(QueueProvider queue = {}, LoaderProvider loader = {});

    std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &path, int side, bool soon,
                                                                   Deliver deliver) override;
    // An embedded thumbnail is never taken when its longer side has fewer pixels.
    static constexpr int kMinEmbeddedSide = 120;
    // Whether an embedded thumbnail of this longer side serves a request for side.
    static bool embeddedServes(int embeddedSide, int side);

private:
    QueueProvider m_queue;
    LoaderProvider m_loader;
};
