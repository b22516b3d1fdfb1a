#pragma once
// The controller of one pop-up menu row: carries the row's represented
// object, makes the row view from the prototype's row layout and passes the
// row's click to the menu's delegate.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class ZBPopMenuItemView;
class ZBPopMenuView;

class ZBPopMenuViewItem : public QObject {
    Q_OBJECT
public:
    using RowLoader = std::function<ZBPopMenuItemView *()>;

    // nibName names the row layout ("PopMenuItemView" unless registered otherwise).
    explicit ZBPopMenuViewItem(const QString &nibName = QStringLiteral("PopMenuItemView"), QObject *parent = nullptr);
    ~ZBPopMenuViewItem() override;

    // Sent to the prototype: a new item of the same row layout for the object,
    // its row view made, its action sending itemViewActionHandler.
    ZBPopMenuViewItem *newItemForRepresentedObject(const QVariant &representedObject,
                                                   const QVariant &parentPepresentedObject, ZBPopMenuView *popMenuView);
    // The row was clicked: tells the menu's delegate.
    void itemViewActionHandler(QObject *sender);

    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }
    QVariant representedParentObject() const { return m_representedParentObject; }
    void setRepresentedParentObject(const QVariant &object) { m_representedParentObject = object; }
    ZBPopMenuView *popMenuView() const;
    void setPopMenuView(ZBPopMenuView *menu) { m_popMenuView = menu; }

    // Asked of the delegate each time (NO and YES when it does not answer).
    bool itemChecked() const;
    bool itemEnabled() const;
    double itemWidthToFit() const;

    QString nibName() const { return m_nibName; }
    ZBPopMenuItemView *view() const;

    static void registerRowLayout(const QString &nibName, RowLoader loader);

private:
    QString m_nibName;
    QVariant m_representedObject;
    QVariant m_representedParentObject;
    QPointer<ZBPopMenuView> m_popMenuView;
    QPointer<ZBPopMenuItemView> m_view;
};
