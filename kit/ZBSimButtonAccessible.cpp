/*
 * Presents the kit's custom-drawn buttons to assistive technology through Qt's accessibility
 * layer. Once install has run, Qt calls the factory for an object, and a button gets an interface
 * whose role is fixed at construction from its class. That role then decides whether a checked
 * state is reported and whether the action offered is a toggle or a press.
 */
#include "kit/ZBSimButtonAccessible.h"

#include "kit/ZBSimButtonBase.h"

#include <QLabel>

namespace {

QAccessible::Role roleOf(ZBSimButtonBase *button)
{
    // Compares class names through the meta-object, so subclasses match too and their headers are
    // not needed here; renaming either class means changing its string.
    if (button->inherits("ZBNormalCheckButton"))
        return QAccessible::CheckBox;
    if (button->inherits("ZBPopMenuItemView"))
        return QAccessible::MenuItem;
    return QAccessible::Button;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<ZBSimButtonBase *>(object))
        return new ZBSimButtonAccessible(button);
    // Null tells Qt that this factory does not handle the object, so it can try others.
    return nullptr;
}

// A mnemonic's & is not part of what is read out.
QString withoutMnemonic(QString text)
{
    // Doubled ampersands are parked as a control character while the single ones are removed:
    // "Save && E&xit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

}

ZBSimButtonAccessible::ZBSimButtonAccessible(ZBSimButtonBase *button) : QAccessibleWidget(button, roleOf(button)) {}

// The cast holds because the constructor accepts nothing but a ZBSimButtonBase.
ZBSimButtonBase *ZBSimButtonAccessible::button() const { return static_cast<ZBSimButtonBase *>(widget()); }

QString ZBSimButtonAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    ZBSimButtonBase *b = button();
    if (!b->accessibleName().isEmpty())
        return b->accessibleName();
    // The title field the button draws its text in.
    for (const QLabel *label : b->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // A plain-text title such as "R&D" is read out unchanged; in other formats the ampersand
        // is taken as a mnemonic mark. With no titled label, the tool tip serves as the name.
        if (!label->text().isEmpty())
            return label->textFormat() == Qt::PlainText ? label->text() : withoutMnemonic(label->text());
    }
    return b->toolTip();
}

QAccessible::State ZBSimButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (role() == QAccessible::CheckBox) {
        s.checkable = true;
        // Any state other than zero is reported as checked.
        s.checked = button()->state() != 0;
    }
    return s;
}

QStringList ZBSimButtonAccessible::actionNames() const
{
    QStringList names;
    if (button()->isEnabled())
        names << (role() == QAccessible::CheckBox ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
}

void ZBSimButtonAccessible::doAction(const QString &actionName)
{
    ZBSimButtonBase *b = button();
    // Either action name works for either role. The button's own action goes straight to its
    // target, with no mouse events, and a disabled button falls through to the base class.
    if (b->isEnabled() && (actionName == pressAction() || actionName == toggleAction())) {
        b->sendAction(b->action(), b->target());
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

void ZBSimButtonAccessible::install()
{
    // The static initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
