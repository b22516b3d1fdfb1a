#pragma once
// Hosts the photo bin at the foot of the viewer until the viewer toolbar
// takes it over: makes the bin's controller, keeps its container at the
// bottom of the content view over the image, shows it in the viewer while
// the "photoBinVisible" setting is on, hands the viewer the bin's counts
// (page step and the cache's keep window) and makes the viewer the image
// view's drag-out delegate. The toolbar replaces this class as a whole.
#include "viewer/render/ZBOpenGLView.h"

#include <QObject>
#include <QPointer>
#include <memory>

class NavigateController;
class PhotoBinViewController;
class QWidget;

class PhotoBinHost : public QObject, public ZBOpenGLViewDelegate {
    Q_OBJECT
public:
    PhotoBinHost(NavigateController *navigateController, ZBOpenGLView *openGLView, QWidget *contentView);
    ~PhotoBinHost() override;

    PhotoBinViewController *photoBinViewController() const { return m_bin.get(); }
    QWidget *container() const { return m_container; }
    // Shown: the setting is on and the viewer is the show mode.
    bool binShown() const;
    void updateVisibility();
    void layoutContainer();
    qsizetype maxVisibleItemCount() const;

    // ZBOpenGLViewDelegate: a drag on the image drags the current file out.
    bool openGLView(ZBOpenGLView *view, QMouseEvent *beginDraggingSessionWithEvent) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NavigateController *m_navigate;
    QPointer<ZBOpenGLView> m_glView;
    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_container;
    std::unique_ptr<PhotoBinViewController> m_bin;
    bool m_shown = false;
};
