#pragma once
// Loads a pop-up view from its interface (a layout registered by name) and
// binds it to the parent view it pops up in. The pop-up menu controllers
// derive from it. The controller owns its view.
#include "kit/ZBPopupView.h"

#include <QObject>
#include <QPointer>
#include <functional>

class ZBPopupViewController : public QObject {
    Q_OBJECT
public:
    using InterfaceLoader = std::function<ZBPopupView *()>;

    // Loads the interface at once (a plain pop-up view when no layout has the
    // name) and makes parentView the pop-up's container.
    ZBPopupViewController(const QString &nibName, QWidget *parentView, QObject *parent = nullptr);
    ~ZBPopupViewController() override;

    ZBPopupView *popupView() const { return m_view; }
    void showAtLocationInWindow(const QPointF &locationInWindow, bool delay);
    void hide(bool delay);

    // The layouts of the interfaces, by name.
    static void registerInterface(const QString &nibName, InterfaceLoader loader);

private:
    QPointer<ZBPopupView> m_view;
};
