#pragma once
// The viewer's toolbar and file-information line as the main window builds
// them: makes both over the viewer's view, feeds the line with the current
// file's header and the chosen fields, and answers the viewer controller's
// calls into them (the line, the sandbox tip, the photo bin's counts).
#include <QObject>
#include <QPointer>
#include <memory>

#include "viewer/toolbar/NavFileInfoView.h"
class NavToolbarController;
class NavigateController;
class QWidget;

class NavViewerToolbar : public QObject {
    Q_OBJECT
public:
    NavViewerToolbar(NavigateController *navigate, QWidget *contentView, QWidget *openGLView);
    ~NavViewerToolbar() override;

    NavToolbarController *toolbar() const { return m_toolbar.get(); }
    NavFileInfoView *fileInfoView() const { return m_fileInfoView; }
    // Shows the current file (or nothing) with the stored mask of fields.
    void updateFileInfoLine();

private:
    NavigateController *m_navigate = nullptr;
    QPointer<NavFileInfoView> m_fileInfoView;
    std::unique_ptr<NavToolbarController> m_toolbar;
};
