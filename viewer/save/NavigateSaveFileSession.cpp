/*
 * Saves a picture with its pending turn in the background and reports back on the main thread.
 * beginSaveJob() holds off input and queues an operation whose body is renderAndWrite(). That
 * function moves a JPEG's blocks without decoding where it can, and otherwise loads, turns and
 * encodes the picture. The outcome travels through a mutex-guarded object shared by the body and
 * the completion. The completion releases the input hold first and touches the session only if it
 * still exists.
 */
#include "viewer/save/NavigateSaveFileSession.h"
#include "foundation/ZBPathString.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "foundation/ZBQuarterTurn.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/JpegLosslessTurn.h"

#include <QFile>
#include <mutex>
#include <sys/stat.h>

namespace {

// The limit itself counts as large: 3000 x 2000 is exactly 6,000,000 and qualifies, 2999 x 2000
// does not.
constexpr double kLargeImagePixels = 6000000.0;

// Guards g_stepHook, which is set by one thread and read by the thread running a job.
std::mutex g_hookMutex;
std::function<void(const char *)> g_stepHook;

void stepHook(const char *step)
{
    std::function<void(const char *)> hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that blocks or
        // installs another hook cannot deadlock here.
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
    return ::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A save of the file's own picture as JPEG with no settings chosen (the turn
// saved over a JPEG, and the turned copies of it): the quarter-turn transform
// that can move the file's blocks without re-encoding them.
std::optional<imageio::QuarterTurn> losslessTurnFor(const NavigateSaveFileSession::Job &job,
                                                    const ZBFileImgBaseInfoPtr &header)
{
    if (!job.path || job.saveParameters || !header
        || ZBImageTools::imageTypeForPath(*job.path) != QLatin1String("image/jpeg"))
        return std::nullopt;
    // Joins the orientation in the header with the user's turn, so a single transform does both. A
    // header asking for a quarter turn plus one more quarter in the same direction gives a half
    // turn.
    return ZBQuarterTurn::of(ZBOrientationTransform::ofHeader(header).composedWith(job.angle));
}

// What trying the lossless turn left to do.
enum class Lossless { Written, Failed, Encode };

// Needs a job that losslessTurnFor() accepted, as it dereferences the path. Failed ends the save,
// while a result other than Done or Failed sends the caller on to encoding.
Lossless writeLosslessly(const NavigateSaveFileSession::Job &job, imageio::QuarterTurn turn, QString *reason,
                         std::optional<int> *quality)
{
    // Otherwise decoded and encoded again, at the quality the file was made with.
    const auto result =
        imageio::JpegLosslessTurn::turnFile(job.file->filePath().path(), *job.path, turn, reason, quality);
    if (result == imageio::JpegLosslessTurn::Result::Done)
        return Lossless::Written;
    if (result == imageio::JpegLosslessTurn::Result::Failed)
        return Lossless::Failed;
    return Lossless::Encode;
}

} // namespace

NavigateSaveFileSession::NavigateSaveFileSession() = default;

NavigateSaveFileSession::~NavigateSaveFileSession()
{
    *m_alive = false;
    // Cancels first so that waiting jobs do not hold up the wait, then waits for a running one to
    // end. Completions that reach the main thread afterwards find m_alive expired and skip the
    // caller's block.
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
    return image && isLargeImage(image->originalImgBaseInfo());
}

bool NavigateSaveFileSession::isLargeImage(const ZBFileImgBaseInfoPtr &header)
{
    // Without a header the size is unknown and the image counts as not large.
    if (!header)
        return false;
    const QSizeF size = header->frameSize();
    return size.width() * size.height() >= kLargeImagePixels;
}

// The alert's line for a failed write, with the system's reason: "The image
// could not be written: No space left on device." (the step that failed, such
// as "write: ", is left out).
QString NavigateSaveFileSession::writeFailureText(const QString &reason)
{
    // Keeps what follows the last colon and space; a reason without one is kept whole, and an
    // empty one gives the plain sentence below.
    const QString why = reason.section(QStringLiteral(": "), -1).trimmed();
    if (why.isEmpty())
        return QStringLiteral("The image could not be written.");
    return QStringLiteral("The image could not be written: %1.").arg(why);
}

// Produces the outcome of one job, using nothing of the session's own state. A cancel is checked
// after each long step and for the last time just before the write; once a file has been written
// the result is Done, even if a cancel comes in later.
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
    // The callback may be empty, in which case the job cannot be cancelled.
    const auto isCancelled = [&] { return cancelled && cancelled(); };

    // Over the file itself: never bring back a file that went away meanwhile.
    auto checkTarget = [&]() -> std::optional<QString> {
        // The path can be dereferenced because both callers run only for a job that has one.
        if (job.replaceExistingOnly && !regularFileAt(*job.path))
            return QStringLiteral("The file is no longer there, or is no longer a file.");
        return std::nullopt;
    };
    const std::optional<imageio::QuarterTurn> lossless = losslessTurnFor(job, job.file->imgBaseInfo());
    std::optional<int> encodeQuality;
    bool losslessTried = false;
    // A converting job also has to return the picture, so it needs the decode below and tries the
    // lossless turn later.
    if (lossless && !job.convert) {
        // Only the file's bytes are needed: no decode at all.
        if (isLargeImage(job.file->imgBaseInfo()) && slow)
            slow();
        stepHook("beforeWrite");
        if (isCancelled())
            return cancel();
        if (const auto gone = checkTarget())
            return fail(*gone);
        QString reason;
        // Noted so that the write step further down does not try the same turn again after the
        // fallback to encoding.
        losslessTried = true;
        switch (writeLosslessly(job, *lossless, &reason, &encodeQuality)) {
        case Lossless::Written:
            out.written = true;
            stepHook("afterWrite");
            out.result = SaveResultDone;
            return out;
        case Lossless::Failed:
            return fail(writeFailureText(reason));
        case Lossless::Encode:
            break;
        }
    }

    bool failedBefore = false;
    ZBImagePtr image = job.file->imageByType(ImageScaleTypeFullSize, &failedBefore);
    // Counts as slow when the picture is to be returned, is large, or is neither at hand nor known
    // to be unreadable and so has to be loaded.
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
    // Tested before the null check, so a load cut short by a cancel is reported as cancelled and
    // not as an unreadable image.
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
    // The decoded pixels get the header's orientation and the user's turn in one step, which is
    // why the properties are made upright before they are written.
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
        if (const auto gone = checkTarget())
            return fail(*gone);
        // Only a converting job gets here with a lossless turn untried. The file is then turned
        // without re-encoding, and the picture rendered above goes to the caller.
        if (lossless && !losslessTried) {
            QString reason;
            switch (writeLosslessly(job, *lossless, &reason, &encodeQuality)) {
            case Lossless::Written:
                out.written = true;
                stepHook("afterWrite");
                out.result = SaveResultDone;
                if (job.convert)
                    out.image = rendered;
                return out;
            case Lossless::Failed:
                return fail(writeFailureText(reason));
            case Lossless::Encode:
                break;
            }
        }
        // The pixels already carry the whole turn. Keeping the old orientation would make a reader
        // of the file turn them a second time.
        const auto upright = ZBImageTools::createPropertiesFrom(header->properties(), 1);
        auto properties = ZBImageTools::createPropertiesFrom(upright, job.saveParameters);
        // The quality comes as a percentage and is stored as a fraction, 85 becoming 0.85. It is
        // set only by a lossless attempt, which requires a job without save parameters, so it
        // cannot override a quality the user chose.
        if (encodeQuality && properties)
            properties->insert(QLatin1String(imageio::key::LossyCompressionQuality), *encodeQuality / 100.0);
        QString reason;
        if (!ZBImageTools::saveImage(rendered, *job.path, properties, &reason))
            return fail(writeFailureText(reason));
        out.written = true;
        stepHook("afterWrite");
        out.result = SaveResultDone;
    } else {
        stepHook("rendered");
        // Nothing was written on this branch, so a cancel still counts at the very end.
        out.result = isCancelled() ? SaveResultCancelled : SaveResultDone;
    }
    // Other jobs get a null image back, even when one was rendered for the write.
    if (out.result == SaveResultDone && job.convert)
        out.image = rendered;
    return out;
}

// Packs its arguments into a Job and leaves replaceExistingOnly at its default; a caller that
// needs to set it fills a Job and uses beginSaveJob().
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
    // A job without a file, or with neither a path nor a picture to return, fails at once. The
    // block is then called before this returns, with no input hold and no pending job to undo.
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
            // Esc cancels the whole queue, not just this job. The session is tested first because
            // the monitor can outlive it until the posted completion removes it.
            if (event.type() == Event::KeyDown && event.keyCode() == Event::KeyEscape && !alive.expired())
                m_queue.cancelAllOperations();
            return event.type() != Event::KeyUp && event.type() != Event::LeftMouseUp;
        });
    ++m_pendingJobs;

    // Owned jointly by the body and the completion, so it lasts until both are done. The ran flag
    // tells a finished body from one that never started.
    struct Shared {
        std::mutex mutex;
        bool ran = false;
        Outcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    // Captures the job by value and not the session, so the body depends on nothing the caller may
    // change meanwhile.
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
                // Removed before the test of the session, so input comes back even when the
                // session has gone.
                ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(monitor);
                if (alive.expired())
                    return;
                --m_pendingJobs;
                Outcome outcome;
                {
                    std::lock_guard lock(shared->mutex);
                    // A body that never ran left no outcome, so the job is reported as cancelled
                    // with no picture.
                    outcome = shared->ran ? shared->outcome : Outcome{SaveResultCancelled, QImage(), QString(), false};
                }
                // Comes last: the input hold is gone and the job no longer counts as pending, so
                // the block may start another save.
                if (completeBlock)
                    completeBlock(outcome.result, outcome.image, outcome.failure);
            },
            false);
    });
    // Queued only after the completion block is set, as the operation may start as soon as it is
    // added.
    m_queue.addOperation(operation);
}
