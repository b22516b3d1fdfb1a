/*
 * Prints a list of files in two worker operations with a main-thread step between them. begin()
 * queues the search for the first usable picture, didRenderFirstPage() asks for the printer and
 * queues the printing, and didPrint() reports the outcome. Results carry the run number they were
 * started with, and a result whose number is no longer m_run is dropped. A weak pointer to m_alive
 * likewise drops results that arrive after the job is gone.
 */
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
#include "output/PrintView.h"

#include <QPrinter>
#include <QWidget>
#include <utility>

namespace {

// An empty function means that no test hook is set and the real dialog is asked.
std::function<bool(QPrinter &)> &printDialogHook()
{
    static std::function<bool(QPrinter &)> hook;
    return hook;
}

}

void FavoritePrintJob::setPrintDialogForTesting(std::function<bool(QPrinter &)> dialog)
{
    printDialogHook() = std::move(dialog);
}

FavoritePrintJob::FavoritePrintJob(Renderer renderer, QObject *parent)
    : QObject(parent), m_renderer(std::move(renderer))
{
}

FavoritePrintJob::~FavoritePrintJob()
{
    *m_alive = false;
    releaseInput();
    if (m_queue) {
        // The operations use m_renderer through this, so the destructor must wait for them.
        // Cancelling first keeps that wait short.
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
    // Comes before the empty check, so an empty list still calls off the request under way.
    cancel();
    if (files.isEmpty())
        return;
    m_window = window;
    m_files = files;
    // A fresh counter: renderings of an earlier request still ending count there.
    m_reported = std::make_shared<std::atomic<qsizetype>>(0);
    m_rendering = true;
    // On a new job cancel() raises the number to 1 and this line to 2. The next begin() makes it
    // 4, so a late report carrying 2 is ignored.
    const quint64 run = ++m_run;
    if (!m_queue)
        m_queue = std::make_unique<OperationQueue>(1);
    holdInput();
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<std::atomic<qsizetype>> reported = m_reported;
    // The first page that can be rendered, before the dialog.
    m_queue->addOperation([this, alive, run, files, reported](Operation &op) {
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (op.isCancelled())
                return;
            QImage image = m_renderer(files[i], &op);
            ++*reported;
            if (op.isCancelled())
                return;
            // The last file is reported even when it failed, so that the main thread can end the
            // run. With three files of which the first fails, index 1 is reported; if all fail,
            // index 2 goes out with a null image.
            if (!image.isNull() || i + 1 == files.size()) {
                performOnMainThread([this, alive, run, i, image] {
                    if (!alive.expired())
                        didRenderFirstPage(run, i, image);
                });
                return;
            }
        }
    });
}

void FavoritePrintJob::holdInput()
{
    releaseInput();
    std::weak_ptr<bool> alive = m_alive;
    m_inputHold = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
        Event::AllButEnteredExitedMask, [this, alive](const Event &event) {
            if (alive.expired())
                return false;
            if (event.type() == Event::KeyDown && event.keyCode() == Event::KeyEscape) {
                cancel();
                return true;
            }
            // True keeps the event from going further. Releases pass, so a key or button pressed
            // before the hold can still come up.
            return event.type() != Event::KeyUp && event.type() != Event::LeftMouseUp;
        });
}

void FavoritePrintJob::releaseInput()
{
    if (m_inputHold)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_inputHold);
    m_inputHold.reset();
}

// Ends the run without emitting printed().
void FavoritePrintJob::cancel()
{
    ++m_run;   // reports still on their way are dropped
    finish();
    if (m_queue)
        m_queue->cancelAllOperations();
}

void FavoritePrintJob::finish()
{
    m_rendering = false;
    releaseInput();
}

void FavoritePrintJob::didRenderFirstPage(quint64 run, qsizetype index, const QImage &image)
{
    if (run != m_run)
        return;
    if (image.isNull()) {
        finish();   // nothing could be rendered: nothing to print
        return;
    }
    // The dialog takes its own input.
    releaseInput();
    // A printer of the job's own (it prints on the worker), set up as File >
    // Page Setup left the shared one.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(PrintView::sharedPrinter().pageLayout());
    const bool go = printDialogHook() ? printDialogHook()(*printer) : PrintView::askPrinter(m_window, *printer);
    // The job may have been cancelled or begun anew while the dialog was open.
    if (run != m_run)
        return;
    if (!go) {
        finish();
        emit printed(false, 0);
        return;
    }
    holdInput();
    // Files before index have failed already, and the one at index is in first. With five files
    // and index 1, rest holds files 2 to 4 and four pages are offered.
    const QList<ZBPathString> rest = m_files.mid(index + 1);
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<std::atomic<qsizetype>> reported = m_reported;
    // Held here only until its page is drawn.
    auto first = std::make_shared<QImage>(image);
    m_queue->addOperation([this, alive, run, printer, first, rest, reported](Operation &op) {
        const int pages = PrintView::printPages(
            *printer, rest.size() + 1,
            [&](qsizetype i) {
                // Hands the picture over and leaves a null one behind, so page 0 can be fetched
                // once only.
                if (i == 0)
                    return std::exchange(*first, QImage());
                QImage page = m_renderer(rest[i - 1], &op);
                ++*reported;
                return page;
            },
            [&op] { return op.isCancelled(); });
        performOnMainThread([this, alive, run, pages] {
            if (!alive.expired())
                didPrint(run, pages);
        });
    });
}

void FavoritePrintJob::didPrint(quint64 run, int pages)
{
    if (run != m_run)
        return;
    // Done before the signal, so a slot sees the job as idle and may start another.
    finish();
    emit printed(pages > 0, std::max(pages, 0));
}
