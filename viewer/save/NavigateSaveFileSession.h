#pragma once
// The viewer's background save session: each job renders a file's
// full-size image with a pending turn and the EXIF orientation applied, and
// writes it to a path, hands it back as a platform image, or both. Jobs run
// one after another on the session's own queue. While a job runs, the
// event-monitor hub holds off other input and Esc cancels; the hold ends
// when the job ends in any way, also when it was cancelled before it started.
//
// A JPEG saved as JPEG with no settings chosen (a turn saved over the file,
// the turned copies for the clipboard and the desktop) is turned without
// re-encoding when its blocks allow it, and otherwise encoded again at the
// quality it was made with.
//
// Cancelling counts only until the file is written: once the target has been
// replaced, the job reports done (the written file carries the turn).
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBNavFileInfo.h"
#include "platform/OperationQueue.h"
#include "viewer/save/SaveTypes.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZBEventMonitor;

class NavigateSaveFileSession {
public:
    using BeginBlock = std::function<void()>;
    // result (0, -1, -2), the rendered image (only for 0 with convert), and a
    // plain-text reason for a failure (empty otherwise).
    using CompleteBlock = std::function<void(int result, const QImage &image, const QString &failure)>;

    // What one job is given.
    struct Job {
        ZBNavFileInfoPtr file;
        ZBImageRotateAngle angle;
        std::optional<QString> path;             // none: render only
        std::optional<SaveParameters> saveParameters;
        bool convert = false;                    // hand the rendered image back
        // Write only over a regular file that is still there (a save over the
        // file it came from): a file that vanished or became a folder is not
        // created anew.
        bool replaceExistingOnly = false;
    };

    // The outcome of rendering and writing.
    struct Outcome {
        int result = SaveResultFailed;
        QImage image;
        QString failure;
        bool written = false;
    };

    NavigateSaveFileSession();
    ~NavigateSaveFileSession();   // cancels and waits for the running job

    // Queues one job and returns at once. A missing file, or neither path nor
    // convert, calls complete at once with -1 and queues nothing.
    void beginSaveFile(const ZBNavFileInfoPtr &file, const ZBImageRotateAngle &rotatedAngle,
                       const std::optional<QString> &toPath, const std::optional<SaveParameters> &saveParameters,
                       bool convertOriginalImage, BeginBlock beginBlock, CompleteBlock completeBlock);
    void beginSaveJob(const Job &job, BeginBlock beginBlock, CompleteBlock completeBlock);

    OperationQueue &operationQueue() { return m_queue; }
    // Jobs queued whose complete block has not run yet.
    int pendingJobCount() const { return m_pendingJobs; }

    // The alert's line for a failed write, naming the system's reason.
    static QString writeFailureText(const QString &reason);
    // The job's work, on any thread: render, turn and (with a path) write.
    // cancelled is polled between the steps up to the write; slow is called
    // once when the job will take noticeable time.
    static Outcome renderAndWrite(const Job &job, const Operation *operation, const std::function<bool()> &cancelled,
                                  const std::function<void()> &slow);
    // True when a cached full-size image of this header makes a job slow
    // (at least 6,000,000 pixels).
    static bool isLargeImage(const ZBImagePtr &image);
    static bool isLargeImage(const ZBFileImgBaseInfoPtr &header);

    // Test seam, process-wide: called on the job's thread with "beforeWrite"
    // and "afterWrite", and with "rendered" in a job that writes nothing.
    static void setStepHookForTesting(std::function<void(const char *step)> hook);

private:
    OperationQueue m_queue{1};
    int m_pendingJobs = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
