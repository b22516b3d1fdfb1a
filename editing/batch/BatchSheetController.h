#pragma once
// What the three batch sheets share: a sheet on the main window with a
// destination-folder row (resize and convert), a progress row and the start
// and Cancel buttons; one run at a time on a queue of its own; Esc, Cancel
// and the close button cancel a run or close the idle sheet; one alert after
// the sheet for the files that failed; the completion called exactly once.
#include "kit/ZBCustomWindow.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class OperationQueue;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ZBButton;
class ZBEventMonitor;
class ZBProgressBar;
class ZBSimButtonBase;

class BatchSheetController : public QObject {
    Q_OBJECT
public:
    ~BatchSheetController() override;

    ZBCustomWindow *window() const { return m_window; }
    bool running() const { return m_running; }
    QLineEdit *edtDestFolder() const { return m_edtDestFolder; }
    ZBButton *btnBrowseFolder() const { return m_btnBrowseFolder; }
    QPushButton *btnStart() const { return m_btnStart; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QLabel *txtProgress() const { return m_txtProgress; }
    ZBProgressBar *indicatorProgress() const { return m_indicatorProgress; }
    const QList<QString> &failedFilePaths() const { return m_failed; }

    // Cancels a running job, else closes the sheet (return code 1).
    void closeWindow();
    // Main thread: shows the number of files done.
    void updateProgress(qsizetype done);
    // Any thread: has updateProgress run on the main thread, without waiting.
    void updateProgressOnThread(qsizetype done);
    void alertForFolderNoPermission();
    // The folder chooser (see the sheets); empty when nothing usable was chosen.
    QString browseFolder(const QString &startPath, bool isSaveTitle);
    void browserButtonClicked();

    // How many files a run works on at once: the machine's cores, at least 1;
    // for work that holds full-size frames, at most 4 (four 24 MP frames and
    // their encoders stay near half a gigabyte).
    static int runWidth(bool fullSizeFrames = false);
    // The user's Pictures folder, links resolved; empty when there is none.
    static QString picturesFolder();

protected:
    // withDestination: the sheet has a destination-folder row.
    BatchSheetController(const QString &title, const QString &startTitle, bool withDestination);

    // The sheet's own controls go here, between the title and the folder row.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    // Begins the sheet for `count` files; `complete` runs once after it ended
    // (and after the failure alert). An empty list shows nothing.
    bool beginSheet(QWidget *parentWindow, qsizetype count, std::function<void()> complete);
    // A controller made for one run: held by the application until its
    // completion ran, then deleted. An empty list makes none.
    template <class Controller, class Files>
    static Controller *beginForOneRun(QWidget *parentWindow, const Files &files, Files Controller::*field,
                                      std::function<void(Controller *)> onComplete)
    {
        if (files.isEmpty())
            return nullptr;
        auto *c = new Controller;
        c->setParent(qApp);
        c->*field = files;
        c->beginSheet(parentWindow, files.size(), [c, onComplete] {
            if (onComplete)
                onComplete(c);
            c->deleteLater();
        });
        return c;
    }
    // The destination step: the folder to use, or empty to stay idle (an
    // alert was shown where one is due).
    QString destinationFolderForStart(const QString &storedFolder);
    // Starts the run: work runs on the run's queue and returns the loop's
    // result with the failed paths; the sheet ends when it is back.
    // work lists the files that failed and, for failed writes, why (shown in the alert).
    void startRun(std::function<int(const class Operation *op, QList<QString> *failed, QStringList *reasons)> work);
    // Every control's state; `mask` says which changed (0xffff: all).
    virtual void updateUIByMaske(int mask) = 0;
    virtual void startButtonClicked() = 0;
    // The failure alert's format key.
    virtual QString failedFormatKey() const = 0;
    // Bits of the running state and the destination folder in updateUIByMaske.
    virtual int runningBit() const = 0;
    virtual int destinationBit() const = 0;

    QList<QString> m_failed;
    QStringList m_failureReasons;
    qsizetype m_count = 0;

private:
    void sheetDidEnd(int returnCode);

    QPointer<QWidget> m_parentWindow;
    QPointer<ZBCustomWindow> m_window;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_viewDestFolderContainer = nullptr;
    QLineEdit *m_edtDestFolder = nullptr;
    ZBButton *m_btnBrowseFolder = nullptr;
    QLabel *m_txtProgress = nullptr;
    ZBProgressBar *m_indicatorProgress = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnCancel = nullptr;
    std::unique_ptr<OperationQueue> m_queue;
    std::shared_ptr<ZBEventMonitor> m_escMonitor;
    std::function<void()> m_complete;
    bool m_running = false;
    bool m_begun = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
