#pragma once
// The export of favorites into a folder: the files are copied unchanged, one
// after another on a queue of the export's own, each first into a hidden
// temporary file in the folder (in chunks, checking for Cancel between them)
// and then moved onto a free name, so no file is ever replaced and a
// cancelled copy leaves nothing under a real name. A progress sheet with a
// Cancel button runs on the window meanwhile; Cancel keeps the files already
// copied. Files that could not be copied are reported once at the end.
#include "foundation/ZBPathString.h"
#include "kit/ZBCustomWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class OperationQueue;
class QLabel;
class QPushButton;
class ZBProgressBar;

class FavFileCopyProcessController : public QObject {
    Q_OBJECT
public:
    // What the export tells its surroundings: each copy starting (called on
    // the copy thread) and, at the end, how many files failed. Without a
    // failure report the user gets an alert on the window.
    struct Observer {
        std::function<void(const QString &file)> copyStarted;
        std::function<void(int failed)> reportFailures;
    };

    explicit FavFileCopyProcessController(Observer observer = {});
    ~FavFileCopyProcessController() override;

    ZBCustomWindow *fileCopyProgressWindow() const { return m_window; }
    QLabel *txtProgress() const { return m_txtProgress; }
    ZBProgressBar *indicatorProgress() const { return m_indicatorProgress; }
    QPushButton *btnCancel() const { return m_btnCancel; }

    // Nothing for an empty list or folder; a folder that is missing is made
    // with its parents; a path that is no folder, or cannot be made, copies nothing.
    void beginCopyFiles(const QList<ZBPathString> &filePaths, const QString &directory, QWidget *parentWindow);
    void didCopyOneFile(int result, const QString &filePath);
    void updateProgressUI();
    void cancelButtonClicked();
    bool isCopyingFiles() const { return m_window && m_window->sheetRunning(); }
    qsizetype finishCount() const { return m_finishCount; }
    const QList<QString> &failedFilePaths() const { return m_failed; }

    // Copies one file into the folder under its own name, or under the next
    // free name when that is taken. 0 copied, -1 failed, -2 cancelled (no
    // partial file is left). The final path goes to *destination.
    static int copyFile(const ZBPathString &file, const QString &directory, const std::function<bool()> &cancelled,
                        QString *destination = nullptr);

private:
    void sheetDidEnd();

    QPointer<ZBCustomWindow> m_window;
    QLabel *m_txtProgressTitle = nullptr;
    QLabel *m_txtProgress = nullptr;
    ZBProgressBar *m_indicatorProgress = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QList<ZBPathString> m_filePaths;
    qsizetype m_finishCount = 0;
    QList<QString> m_failed;
    bool m_cancelled = false;
    quint64 m_runId = 0;
    std::unique_ptr<OperationQueue> m_operationQueue;
    QPointer<QWidget> m_parentWindow;
    Observer m_observer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
