#include "viewer/save/NavigateSaveFileSession.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"

#include <QFile>
#include <mutex>
#include <sys/stat.h>

namespace {

constexpr double kLargeImagePixels = 6000000.0;

std::mutex g_hookMutex;
std::function<void(const char *)> g_stepHook;

void stepHook(const char *step)
{
    std::function<void(const char *)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(step);
}

// Whether a regular file (a link is followed) is at the path now.
bool regularFileAt(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

NavigateSaveFileSession::NavigateSaveFileSession() = default;

NavigateSaveFileSession::~NavigateSaveFileSession()
{
    *m_alive = false;
    m_queue.cancelAllOperations();
    m_queue.waitUntilAllOperationsAreFinished();
}

void NavigateSaveFileSession::setStepHookForTesting(std::function<void(const char *)> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_stepHook = std::move(hook);
}

bool NavigateSaveFileSession::isLargeImage(const ZBImagePtr &image)
{
    if (!image || !image->originalImgBaseInfo())
        return false;
    const QSizeF size = image->originalImgBaseInfo()->frameSize();
    return size.width() * size.height() >= kLargeImagePixels;
}

// The alert's line for a failed write, with the system's reason: "The image
// could not be written: No space left on device." (the step that failed, such
// as "write: ", is left out).
QString NavigateSaveFileSession::writeFailureText(const QString &reason)
{
    const QString why = reason.section(QStringLiteral(": "), -1).trimmed();
    if (why.isEmpty())
        return QStringLiteral("The image could not be written.");
    return QStringLiteral("The image could not be written: %1.").arg(why);
}

NavigateSaveFileSession::Outcome NavigateSaveFileSession::renderAndWrite(const Job &job, const Operation *operation,
                                                                         const std::function<bool()> &cancelled,
                                                                         const std::function<void()> &slow)
{
    Outcome out;
    auto fail = [&](const QString &reason) {
        out.result = SaveResultFailed;
        out.failure = reason;
        return out;
    };
    auto cancel = [&] {
        out.result = SaveResultCancelled;
        return out;
    };
    const auto isCancelled = [&] { return cancelled && cancelled(); };

    bool failedBefore = false;
    ZBImagePtr image = job.file->imageByType(ImageScaleTypeFullSize, &failedBefore);
    const bool isSlow = job.convert || isLargeImage(image) || (!image && !failedBefore);
    if (isSlow && slow)
        slow();
    if (failedBefore)
        return fail(QStringLiteral("The image could not be read."));
    if (!image) {
        ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
        image = loader->loadImage(job.file->filePath(), ImageScaleTypeFullSize, job.file->imgBaseInfo(), operation,
                                  nullptr);
    }
    if (isCancelled())
        return cancel();
    if (!image || !image->originalImgBaseInfo())
        return fail(QStringLiteral("The image could not be read."));
    QImage rendered = image->convertToImage();
    if (isCancelled())
        return cancel();
    if (rendered.isNull())
        return fail(QStringLiteral("The image could not be converted."));
    const ZBFileImgBaseInfoPtr header = image->originalImgBaseInfo();
    const ZBImageRotateAngle total = ZBOrientationTransform::ofHeader(header).composedWith(job.angle);
    if (total.isRotatedOrFlipped()) {
        rendered = ZBImageTools::imageRotatedByAngle(rendered, total);
        if (isCancelled())
            return cancel();
        if (rendered.isNull())
            return fail(QStringLiteral("The image could not be turned."));
    }

    if (job.path) {
        stepHook("beforeWrite");
        // The last moment a cancel counts: after this the file is replaced.
        if (isCancelled())
            return cancel();
        if (job.replaceExistingOnly && !regularFileAt(*job.path))
            return fail(QStringLiteral("The file is no longer there, or is no longer a file."));
        const auto upright = ZBImageTools::createPropertiesFrom(header->properties(), 1);
        const auto properties = ZBImageTools::createPropertiesFrom(upright, job.saveParameters);
        QString reason;
        if (!ZBImageTools::saveImage(rendered, *job.path, properties, &reason))
            return fail(writeFailureText(reason));
        out.written = true;
        stepHook("afterWrite");
        out.result = SaveResultDone;
    } else {
        out.result = isCancelled() ? SaveResultCancelled : SaveResultDone;
    }
    if (out.result == SaveResultDone && job.convert)
        out.image = rendered;
    return out;
}

void NavigateSaveFileSession::beginSaveFile(const ZBNavFileInfoPtr &file, const ZBImageRotateAngle &rotatedAngle,
                                            const std::optional<QString> &toPath,
                                            const std::optional<SaveParameters> &saveParameters,
                                            bool convertOriginalImage, BeginBlock beginBlock,
                                            CompleteBlock completeBlock)
{
    Job job;
    job.file = file;
    job.angle = rotatedAngle;
    job.path = toPath;
    job.saveParameters = saveParameters;
    job.convert = convertOriginalImage;
    beginSaveJob(job, std::move(beginBlock), std::move(completeBlock));
}

void NavigateSaveFileSession::beginSaveJob(const Job &job, BeginBlock beginBlock, CompleteBlock completeBlock)
{
    if (!job.file || (!job.path && !job.convert)) {
        if (completeBlock)
            completeBlock(SaveResultFailed, QImage(), QString());
        return;
    }

    // Input is held off while the job runs; Esc cancels the session's jobs.
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ZBEventMonitor> monitor =
        hub.addLocalMonitorForEventsMatchingMask(Event::AllButEnteredExitedMask, [this, alive](const Event &event) {
            if (event.type() == Event::KeyDown && event.keyCode() == Event::KeyEscape && !alive.expired())
                m_queue.cancelAllOperations();
            return event.type() != Event::KeyUp && event.type() != Event::LeftMouseUp;
        });
    ++m_pendingJobs;

    struct Shared {
        std::mutex mutex;
        bool ran = false;
        Outcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    auto operation = ZBBlockOperation::blockOperationWithBlock([job, shared, beginBlock](ZBBlockOperation *op) {
        Outcome outcome = renderAndWrite(
            job, op, [op] { return op->isCancelled(); },
            [beginBlock] {
                if (beginBlock)
                    std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(beginBlock, false);
            });
        std::lock_guard lock(shared->mutex);
        shared->ran = true;
        shared->outcome = std::move(outcome);
    });
    // The completion runs whether or not the body ran (a job cancelled before
    // it started still ends here), so the input hold always goes.
    operation->setCompletionBlock([this, shared, alive, monitor, completeBlock] {
        std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(
            [this, shared, alive, monitor, completeBlock] {
                ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(monitor);
                if (alive.expired())
                    return;
                --m_pendingJobs;
                Outcome outcome;
                {
                    std::lock_guard lock(shared->mutex);
                    outcome = shared->ran ? shared->outcome : Outcome{SaveResultCancelled, QImage(), QString(), false};
                }
                if (completeBlock)
                    completeBlock(outcome.result, outcome.image, outcome.failure);
            },
            false);
    });
    m_queue.addOperation(operation);
}
