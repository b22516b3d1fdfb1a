#pragma once
// The window class of the application's own panels and sheets: it can be
// dragged by its background, may become key without a title bar, lets a
// delegate see key presses first, and runs as a window-modal sheet on a
// parent window with a completion block taking the return code.
#include <QDialog>
#include <QPointer>
#include <functional>

#include <QAbstractButton>
class ZBCustomWindow;
#include "kit/ZBNineSliceImageView.h"

class ZBCustomWindowDelegate {
public:
    virtual ~ZBCustomWindowDelegate() = default;
    // True when the delegate consumed the key.
    virtual bool customWindow(ZBCustomWindow *window, QKeyEvent *keyDown) = 0;
};

class ZBCustomWindow : public QDialog {
    Q_OBJECT
public:
    using SheetDidEndBlock = std::function<void(int returnCode)>;

    explicit ZBCustomWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZBCustomWindow() override;

    // Runs this window as a sheet, modal for parentWindow's window; the block
    // gets the return code when the sheet ends (sheetRunning is still set then).
    void beginSheet(QWidget *parentWindow, SheetDidEndBlock sheetDidEndBlock);
    // Ends a running sheet with the code; nothing when no sheet runs.
    void endSheetWithReturnCode(int returnCode);
    // Ends a running sheet with 1.
    void endSheet();
    // Ends a running sheet with 1 first, then closes the window.
    bool close();

    bool sheetRunning() const { return m_sheetRunning; }
    bool mouseDownMoveable() const { return m_mouseDownMoveable; }
    void setMouseDownMoveable(bool moveable) { m_mouseDownMoveable = moveable; }
    bool canBecomeKeyWindow() const { return m_canBecomeKeyWindow; }
    void setCanBecomeKeyWindow(bool canBecomeKey);
    ZBNineSliceImageView *nineSliceImageBkgrdView() const { return m_nineSliceImageBkgrdView; }
    void setNineSliceImageBkgrdView(ZBNineSliceImageView *view) { m_nineSliceImageBkgrdView = view; }
    ZBCustomWindowDelegate *customWindowDelegate() const { return m_customWindowDelegate; }
    void setCustomWindowDelegate(ZBCustomWindowDelegate *delegate) { m_customWindowDelegate = delegate; }

    // The end of the sheet: the window is ordered out, the block called and
    // dropped, then sheetRunning cleared.
    void sheetDidEnd(int returnCode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<ZBNineSliceImageView> m_nineSliceImageBkgrdView;
    ZBCustomWindowDelegate *m_customWindowDelegate = nullptr;
    bool m_sheetRunning = false;
    SheetDidEndBlock m_sheetDidEndBlock;
    bool m_mouseDownMoveable = false;
    bool m_canBecomeKeyWindow = true;
    bool m_dragging = false;
    QPointF m_dragPressGlobal;
    QPoint m_dragStartOrigin;
};

// A custom window with a close button titled by "IDS_Close".
class ZBNormalCustomWindow : public ZBCustomWindow {
    Q_OBJECT
public:
    explicit ZBNormalCustomWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The close button: titled and connected to closeButtonClicked.
    void setBtnClose(QAbstractButton *button);
    QAbstractButton *btnClose() const { return m_btnClose; }
    // Titles the close button (run once the window's layout is built).
    void awakeFromNib();
    void closeButtonClicked();

private:
    QPointer<QAbstractButton> m_btnClose;
};
