#pragma once
// The viewer's toolbar and file-information line as the main window builds
// them: makes both over the viewer's view, hosts the photo bin in the
// toolbar's strip, feeds the line with the current file's header and the
// chosen fields, and answers the viewer controller's calls into them (the
// line, the sandbox tip, the photo bin, the favorites box and its fly
// animation). The image view's drag-out goes to the viewer.
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/toolbar/NavFileInfoView.h"

#include <QObject>
#include <QPointer>
#include <memory>

class NavToolbarController;
class NavigateController;
class PhotoBinViewController;
class QWidget;

class NavViewerToolbar : public QObject, public ZBOpenGLViewDelegate {
    Q_OBJECT
public:
    NavViewerToolbar(NavigateController *navigate, QWidget *contentView, ZBOpenGLView *openGLView);
    ~NavViewerToolbar() override;

    NavToolbarController *toolbar() const { return m_toolbar.get(); }
    NavFileInfoView *fileInfoView() const { return m_fileInfoView; }
    PhotoBinViewController *photoBinViewController() const;
    // The view in the toolbar's strip that holds the photo bin.
    QWidget *photoBinContainer() const;
    // Shows the current file (or nothing) with the stored mask of fields.
    void updateFileInfoLine();

    // A drag on the image drags the current file out.
    bool openGLView(ZBOpenGLView *view, QMouseEvent *beginDraggingSessionWithEvent) override;

private:
    class PhotoBin;
    NavigateController *m_navigate = nullptr;
    QPointer<ZBOpenGLView> m_glView;
    QPointer<NavFileInfoView> m_fileInfoView;
    std::unique_ptr<PhotoBin> m_photoBin;
    std::unique_ptr<NavToolbarController> m_toolbar;
};
