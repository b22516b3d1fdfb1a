#pragma once
// Helpers of the viewer-controller tests: a view that records what the
// controller asks of it, a folder of generated JPEG photographs, and a small
// harness around the application delegate and the main window controller.
#include "viewer/navigate/NavCommandGate.h"
#include "viewer/navigate/NavImageView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

class AppDelegate;
class MainWndController;
class NavigateController;
class OperationQueue;
class Operation;

class NavFakeView : public NavImageView {
public:
    QWidget *widget() const override { return nullptr; }
    QSizeF boundsSize() const override { return {800, 600}; }
    void setImage(const ZBImagePtr &image, qint64 imageMode) override;
    ZBImagePtr imageFitin() const override { return slot[1]; }
    void setShadowImage(const ZBImagePtr &, const QPointF &, const QPointF &, const QPointF &, const QPointF &) override {}
    void didChangeFile() override { calls << "didChangeFile"; }
    void didChangeFileByKeepPrevScale(bool) override { ++resetCount; calls << "didChangeFileByKeepPrevScale"; }
    void setImageSupportRotate(bool) override {}
    void setFitinMargins(double, double, double, double) override {}
    void setViewPortMargin(int margin) override { margins << margin; }
    void setEnable(bool on) override { enabled = on; }
    void setMouseWheelAction(int action) override { mouseWheelAction = action; }
    void setAnimationZoom(bool on) override { animated = on; }
    bool animationZoom() const override { return animated; }
    double scale() const override { return viewScale; }
    double curMinScale() const override { return 0.1; }
    double curMaxScale() const override { return 4.0; }
    bool fitinMode() const override { return fitin; }
    ZBImageRotateAngle angleRotate() const override { return angle; }
    void setScale(double s) override { viewScale = s; calls << "setScale"; }
    void switchToScaleMode(qint64 mode) override { calls << QStringLiteral("switchToScaleMode %1").arg(mode); }
    void beginArrowKeyZoom(bool in) override { calls << (in ? "beginArrowKeyZoom in" : "beginArrowKeyZoom out"); }
    void endArrowKeyZoom() override { calls << "endArrowKeyZoom"; }
    bool canZoom(bool) const override { return true; }
    void abortZoom() override {}
    void rotate(qint64 action) override { angle = angle.angleByRotateAction(action); }
    void endRotate() override {}
    void resetRotateAngle() override { angle = ZBImageRotateAngle(); calls << "resetRotateAngle"; }
    bool canDragImageWithoutCheckCursorPosition() const override { return false; }

    ZBImagePtr slot[3];
    QStringList calls;
    QList<int> margins;
    int resetCount = 0;
    bool enabled = true;
    bool animated = false;
    bool fitin = true;
    int mouseWheelAction = -1;
    double viewScale = 0.2;
    ZBImageRotateAngle angle;
};

// Writes count JPEGs of the given size named "img_<n>.jpg" (n from 1, no
// padding, so the by-name order is numeric) into dir; their paths in that order.
QStringList navMakeJpegFolder(const QString &dir, int count, int width = 64, int height = 48);

// Answers the controller's command table and save gate while its functions
// are set (empty: the controller's own answer).
class NavTestGate : public NavCommandGate {
public:
    std::function<bool(int mainActionType)> canDoActionAnswer;
    std::function<void(bool navToSavedFile, bool cancelAlternateButton, std::function<void(int)>)> saveGate;

    std::optional<bool> canDoAction(int mainActionType) const override
    {
        if (!canDoActionAnswer)
            return std::nullopt;
        return canDoActionAnswer(mainActionType);
    }
    bool checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton,
                             std::function<void(int)> &completeSaveBlock) override
    {
        if (!saveGate)
            return false;
        saveGate(navToSavedFile, cancelAlternateButton, std::move(completeSaveBlock));
        return true;
    }
};

// Makes the application delegate (when there is none) and a main window
// controller over a controller with a fake view; restores both afterwards.
class NavHarness {
public:
    NavHarness();
    ~NavHarness();
    NavHarness(const NavHarness &) = delete;
    NavHarness &operator=(const NavHarness &) = delete;

    OperationQueue *queue() const;
    // Records every operation added to the shared queue, by name.
    void recordQueue();
    QStringList recordedNames() const;
    QList<std::shared_ptr<Operation>> recorded() const { return m_recorded; }
    void clearRecorded() { m_recorded.clear(); }
    // Holds the shared queue with one running blocker (width 1) until release().
    void holdQueue();
    void release();
    // Lets the queue finish and delivers the results on the main thread.
    void drain();
    // Processes events until pred holds or timeout seconds passed.
    static bool waitFor(const std::function<bool()> &pred, double timeoutSeconds = 20);

    NavFakeView view;
    NavTestGate gate;
    std::unique_ptr<NavigateController> controller;
    std::unique_ptr<MainWndController> main;

private:
    std::unique_ptr<AppDelegate> m_ownDelegate;
    QList<std::shared_ptr<Operation>> m_recorded;
    std::shared_ptr<std::atomic<bool>> m_hold;
    int m_oldWidth = 0;
};
