#pragma once
// The one way the application shows an alert: a one-shot object that shows a
// window-modal alert with up to three buttons on a document window, calls a
// block with the pressed button's return code (1 default, 0 alternate, -1
// other) and deletes itself. While the alert is up the event-monitor hub lets
// Esc through to it. Title and message are shown as plain text.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
#include <QMessageBox>
class QWidget;

class ZBAlertSheet : public QObject {
    Q_OBJECT
public:
    using DidEndBlock = std::function<void(int returnCode)>;
    static constexpr int DefaultReturn = 1;
    static constexpr int AlternateReturn = 0;
    static constexpr int OtherReturn = -1;

    ZBAlertSheet();
    ~ZBAlertSheet() override;

    // A null alternate or other title means no such button; a null message
    // shows an empty text. The object deletes itself after the block ran.
    void beginAlertSheet(const QString &title, const QString &defaultButton, const QString &alternateButton,
                         const QString &otherButton, QWidget *docWindow, DidEndBlock didEndBlock,
                         const QString &message);

    void alertSheetDidEnd(int returnCode);
    // The alert being shown (null before the begin and after the end).
    QMessageBox *messageBox() const { return m_box; }

private:
    DidEndBlock m_alertSheetDidEndBlock;
    QPointer<QMessageBox> m_box;
    QAbstractButton *m_defaultButton = nullptr;
    QAbstractButton *m_alternateButton = nullptr;
    QAbstractButton *m_otherButton = nullptr;
    bool m_running = false;
};
