#pragma once
// What screen readers see of the simulated buttons (dialog buttons, check
// boxes, link buttons, pop-up menu rows): a push button, check box or menu
// item named by its title (or its tip), with the press action that sends
// the button's action as a click does.
#include <QAccessibleWidget>

class ZBSimButtonBase;

class ZBSimButtonAccessible : public QAccessibleWidget {
public:
    explicit ZBSimButtonAccessible(ZBSimButtonBase *button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Installs the factory that gives every ZBSimButtonBase this interface (once).
    static void install();

private:
    ZBSimButtonBase *button() const;
};
