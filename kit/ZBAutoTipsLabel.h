#pragma once
// A label that shows its whole text as a tooltip when the text does not fit
// (it is wider than the label less 3 points).
#include <QLabel>

class ZBAutoTipsLabel : public QLabel {
    Q_OBJECT
public:
    explicit ZBAutoTipsLabel(QWidget *parent = nullptr);

    void setStringValue(const QString &text);
    QString stringValue() const { return text(); }
    void updateTextTips();
    static bool textNeedsTips(qreal textWidth, qreal labelWidth) { return textWidth > labelWidth - 3; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The text the tooltip shows and the fit is measured on: the label's own
    // text (a label that shows its text cut gives the whole text here).
    virtual QString tipText() const { return text(); }
};
