#pragma once
// The grids' cell images: each request is one operation on the shared
// operation queue that asks the photo loader for the file's small thumbnail
// (the embedded EXIF thumbnail when it is large enough, else a reduced
// decode fitted into 256 x 256).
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

    std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &path, bool soon,
                                                                   Deliver deliver) override;
    // The images handed over are at most this many pixels on their longer side.
    static constexpr int kMaxSide = 320;
    // An embedded thumbnail is taken when its longer side has at least this many pixels.
    static constexpr int kMinEmbeddedSide = 120;

private:
    QueueProvider m_queue;
    LoaderProvider m_loader;
};
