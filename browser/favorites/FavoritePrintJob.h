#pragma once
// Printing favorites: each file is rendered at full size and upright (by its
// EXIF orientation) on a queue of the job's own, several at a time; when
// every rendering has reported, the pictures that could be rendered are
// printed in one job, one per page, in the order the files were given (the
// order of the selection), whatever order the renderings finished in. Esc
// while rendering calls the job off and nothing is printed. The pages are
// laid out by PrintView (one a page, each turned to suit its picture).
#include "foundation/ZBPathString.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class OperationQueue;
class QPrinter;
class QWidget;
class ZBEventMonitor;

class FavoritePrintJob : public QObject {
    Q_OBJECT
public:
    explicit FavoritePrintJob(QObject *parent = nullptr);
    ~FavoritePrintJob() override;

    // A new request replaces one still rendering.
    void begin(const QList<ZBPathString> &files, QWidget *window);
    void cancel();
    bool isRendering() const { return m_rendering; }
    qsizetype allPrintCount() const { return m_pages.size(); }
    qsizetype addPrintCount() const { return m_reported; }

    // The upright full-size picture of a file; null when it cannot be read.
    static QImage renderFile(const ZBPathString &file, const class Operation *operation);

    // Tests: the print dialog (fill in the printer, true to print) and the renderer.
    static void setPrintDialogForTesting(std::function<bool(QPrinter &printer)> dialog);
    static void setRendererForTesting(std::function<QImage(const ZBPathString &file)> renderer);

signals:
    // After the pages went to the printer (true) or the dialog was cancelled.
    void printed(bool success, int pageCount);

private:
    void didRender(quint64 run, qsizetype index, const QImage &image);
    void printPages();
    void stopEscMonitor();

    std::unique_ptr<OperationQueue> m_queue;
    QList<std::optional<QImage>> m_pages;
    qsizetype m_reported = 0;
    bool m_rendering = false;
    quint64 m_run = 0;
    QPointer<QWidget> m_window;
    std::shared_ptr<ZBEventMonitor> m_escMonitor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
