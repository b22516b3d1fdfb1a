#pragma once
// Printing favorites, one page per file in the order the files were given
// (the order of the selection), each picture at full size and upright (by
// its EXIF orientation). The files are rendered one at a time on a thread of
// the job's own, page by page as the printer takes them, so that at most one
// picture is held at a time: the first picture that can be rendered is made
// before the print dialog opens (when none can, nothing is printed and no
// dialog shows); after the dialog each further page is rendered, drawn and
// let go in turn. A file that cannot be rendered is left out. While the job
// renders or prints, other input is held off and Esc calls the job off
// (nothing more is printed; a print under way is aborted). The pages are laid
// out by PrintView (one a page, each turned to suit its picture).
#include "foundation/ZBPathString.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class Operation;
class OperationQueue;
class QPrinter;
class QWidget;
class ZBEventMonitor;

class FavoritePrintJob : public QObject {
    Q_OBJECT
public:
    // How a file becomes its page (called on the job's thread).
    using Renderer = std::function<QImage(const ZBPathString &file, const Operation *operation)>;

    explicit FavoritePrintJob(Renderer renderer = renderFile, QObject *parent = nullptr);
    ~FavoritePrintJob() override;

    // A new request replaces one still under way.
    void begin(const QList<ZBPathString> &files, QWidget *window);
    void cancel();
    // Rendering or printing (input is held off meanwhile).
    bool isRendering() const { return m_rendering; }
    qsizetype allPrintCount() const { return m_files.size(); }
    // Renderings of the current request that have ended, successful or not.
    qsizetype addPrintCount() const { return m_reported->load(); }

    // The upright full-size picture of a file; null when it cannot be read.
    static QImage renderFile(const ZBPathString &file, const Operation *operation);

    // Window tests answer the modal print dialog here (fill in the printer,
    // true to print); the job is made by the favorites window on demand.
    static void setPrintDialogForTesting(std::function<bool(QPrinter &printer)> dialog);

signals:
    // After the pages went to the printer (true) or the dialog was cancelled
    // or the print failed (false).
    void printed(bool success, int pageCount);

private:
    void didRenderFirstPage(quint64 run, qsizetype index, const QImage &image);
    void didPrint(quint64 run, int pages);
    void holdInput();
    void releaseInput();
    void finish();

    const Renderer m_renderer;
    std::unique_ptr<OperationQueue> m_queue;
    QList<ZBPathString> m_files;
    std::shared_ptr<std::atomic<qsizetype>> m_reported = std::make_shared<std::atomic<qsizetype>>(0);
    bool m_rendering = false;
    quint64 m_run = 0;
    QPointer<QWidget> m_window;
    std::shared_ptr<ZBEventMonitor> m_inputHold;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
