/*
 * Builds the main and navigate controllers around a fake view, and steers the shared operation
 * queue so that tests can see what was queued before it runs. A typical test calls recordQueue()
 * and holdQueue(), acts on the controller, reads recordedNames(), then calls release() and
 * drain(). The queue belongs to the application delegate, which may outlive the harness, so its
 * width and observer are put back at the end.
 */
#include "support/NavTestSupport.h"

#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavigateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

void NavFakeView::setImage(const ZBImagePtr &image, qint64 imageMode)
{
    if (imageMode >= 0 && imageMode <= 2)
        slot[imageMode] = image;
}

QStringList navMakeJpegFolder(const QString &dir, int count, int width, int height)
{
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("img_%1.jpg").arg(i));
        QImage image(width, height, QImage::Format_RGB32);
        // Steps the hue by 37 degrees so neighbours look different: image 1 has hue 37, image 10
        // has 370 % 360 = 10.
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
        // The temporary painter ends with this statement, so the image is free to be saved.
        QPainter(&image).drawText(2, height / 2, QString::number(i));
        image.save(path, "JPEG", 80);
        paths << path;
    }
    return paths;
}

NavHarness::NavHarness()
{
    // An existing delegate is reused; the harness owns one only when it had to create it.
    if (!AppDelegate::sharedDelegate())
        m_ownDelegate = std::make_unique<AppDelegate>();
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    m_oldWidth = delegate->operationQueue()->maxConcurrentOperationCount();
    main = std::make_unique<MainWndController>();
    controller = std::make_unique<NavigateController>(nullptr, &gate);
    controller->setOpenGLView(&view);
    controller->awakeFromNib();
    main->setNavigateController(controller.get());
    delegate->setMainWndController(main.get());
}

NavHarness::~NavHarness()
{
    // Release first: while the blocker is held, the wait in drain() would never return.
    release();
    drain();
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // The observer captures this harness and must not stay behind.
    delegate->operationQueue()->setAddObserver(nullptr);
    delegate->operationQueue()->setMaxConcurrentOperationCount(m_oldWidth);
    controller.reset();
    main.reset();
    QCoreApplication::processEvents();
}

OperationQueue *NavHarness::queue() const { return AppDelegate::sharedDelegate()->operationQueue(); }

void NavHarness::recordQueue()
{
    queue()->setAddObserver([this](const std::shared_ptr<Operation> &op) { m_recorded.append(op); });
}

QStringList NavHarness::recordedNames() const
{
    QStringList names;
    // Only names starting with "load " are listed, which leaves out the blocker from holdQueue().
    for (const auto &op : m_recorded)
        if (op->name().startsWith(QLatin1String("load ")))
            names << op->name();
    return names;
}

void NavHarness::holdQueue()
{
    release();
    queue()->waitUntilAllOperationsAreFinished();
    // One slot, taken by the blocker, keeps later operations waiting. The width stays 1 after
    // release(), so they then run one at a time.
    queue()->setMaxConcurrentOperationCount(1);
    // The blocker shares ownership of both flags, so it can still read them after release() drops
    // m_hold.
    auto hold = std::make_shared<std::atomic<bool>>(true);
    m_hold = hold;
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto blocker = std::make_shared<FunctionOperation>([hold, started](Operation &) {
        started->store(true);
        while (hold->load())
            QThread::msleep(1);
    });
    blocker->setQueuePriority(Operation::VeryHigh);
    blocker->setName(QStringLiteral("blocker"));
    queue()->addOperation(blocker);
    // Returns only once the blocker occupies the slot; otherwise an operation added next might run
    // first.
    while (!started->load())
        QThread::msleep(1);
}

void NavHarness::release()
{
    if (m_hold)
        m_hold->store(false);
    m_hold.reset();
}

void NavHarness::drain()
{
    queue()->waitUntilAllOperationsAreFinished();
    // Handling one event may post another, hence several passes. Operations started by these
    // events are not waited for; use waitFor() for those.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The condition is tested before any event is handled, so one that already holds returns at once.
// Events keep running between tests, which lets results delivered to this thread arrive.
bool NavHarness::waitFor(const std::function<bool()> &pred, double timeoutSeconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutSeconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
