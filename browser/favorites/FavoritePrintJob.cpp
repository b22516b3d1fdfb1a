#include "browser/favorites/FavoritePrintJob.h"

#include "foundation/ImageScaleType.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "platform/Event.h"
#include "platform/MainThread.h"
#include "platform/OperationQueue.h"
#include "shell/PrintView.h"

#include <QPrinter>
#include <QWidget>
#include <QThread>
#include <algorithm>

namespace {

std::function<bool(QPrinter &)> &printDialogHook()
{
    static std::function<bool(QPrinter &)> hook;
    return hook;
}

std::function<QImage(const ZBPathString &)> &rendererHook()
{
    static std::function<QImage(const ZBPathString &)> hook;
    return hook;
}

}

void FavoritePrintJob::setPrintDialogForTesting(std::function<bool(QPrinter &)> dialog)
{
    printDialogHook() = std::move(dialog);
}

void FavoritePrintJob::setRendererForTesting(std::function<QImage(const ZBPathString &)> renderer)
{
    rendererHook() = std::move(renderer);
}

FavoritePrintJob::FavoritePrintJob(QObject *parent) : QObject(parent) {}

FavoritePrintJob::~FavoritePrintJob()
{
    *m_alive = false;
    stopEscMonitor();
    if (m_queue) {
        m_queue->cancelAllOperations();
        m_queue->waitUntilAllOperationsAreFinished();
    }
}

QImage FavoritePrintJob::renderFile(const ZBPathString &file, const Operation *operation)
{
    PublicObject *pub = PublicObject::getPublicObject();
    ZBPhotoLoader *loader = pub ? pub->photoLoader() : nullptr;
    if (!loader)
        return QImage();
    const ZBImagePtr image = loader->loadImage(file, ImageScaleTypeFullSize, nullptr, operation, nullptr);
    if (!image)
        return QImage();
    const ZBFileImgBaseInfoPtr header = image->originalImgBaseInfo();
    return ZBImageTools::imageRotatedByAngle(image->convertToImage(),
                                             ZBOrientationTransform::ofHeader(header).angleValue());
}

void FavoritePrintJob::begin(const QList<ZBPathString> &files, QWidget *window)
{
    cancel();
    if (files.isEmpty())
        return;
    m_window = window;
    m_pages = QList<std::optional<QImage>>(files.size());
    m_reported = 0;
    m_rendering = true;
    const quint64 run = ++m_run;
    m_queue = std::make_unique<OperationQueue>(std::max(2, QThread::idealThreadCount()));
    std::weak_ptr<bool> alive = m_alive;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ZBPathString file = files[i];
        m_queue->addOperation([this, alive, run, i, file](Operation &op) {
            QImage image;
            if (!op.isCancelled())
                image = rendererHook() ? rendererHook()(file) : renderFile(file, &op);
            if (op.isCancelled())
                return;
            performOnMainThread([this, alive, run, i, image] {
                if (!alive.expired())
                    didRender(run, i, image);
            });
        });
    }
    // Esc calls the renderings off.
    m_escMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
        Event::KeyDownMask, [this, alive](const Event &e) {
            if (alive.expired() || e.type() != Event::KeyDown || e.keyCode() != 53 || !m_rendering)
                return false;
            cancel();
            return true;
        });
}

void FavoritePrintJob::cancel()
{
    ++m_run;   // reports still on their way are dropped
    m_rendering = false;
    stopEscMonitor();
    if (m_queue)
        m_queue->cancelAllOperations();
}

void FavoritePrintJob::stopEscMonitor()
{
    if (m_escMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_escMonitor);
    m_escMonitor.reset();
}

void FavoritePrintJob::didRender(quint64 run, qsizetype index, const QImage &image)
{
    if (run != m_run || index < 0 || index >= m_pages.size())
        return;
    m_pages[index] = image;
    ++m_reported;
    if (m_reported < m_pages.size())
        return;
    m_rendering = false;
    stopEscMonitor();
    printPages();
}

void FavoritePrintJob::printPages()
{
    QList<QImage> images;
    for (const std::optional<QImage> &page : std::as_const(m_pages)) {
        if (page && !page->isNull())
            images.append(*page);
    }
    m_pages.clear();
    if (images.isEmpty())
        return;   // nothing could be rendered: nothing to print
    bool go = false;
    bool ok = false;
    if (printDialogHook()) {
        QPrinter printer(QPrinter::HighResolution);
        go = printDialogHook()(printer);
        ok = go && PrintView::printImages(printer, images);
    } else {
        ok = go = PrintView::runPrintDialog(m_window, images);
    }
    emit printed(ok, go ? int(images.size()) : 0);
}
