#pragma once
// One row of the properties window: a label and a value side by side, plain
// text only. The row measures the width it needs and places its two labels;
// a value that does not fit is cut (at its tail when asked) and shows its
// whole text as tooltip.
#include "kit/ZBAutoTipsLabel.h"

#include <QLabel>
#include <QWidget>

// The kit's auto-tips label that also elides its text to its width; the
// tooltip shows the whole text.
class PropertiesValueLabel : public ZBAutoTipsLabel {
    Q_OBJECT
public:
    explicit PropertiesValueLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    void setElideMode(Qt::TextElideMode mode);
    // The rounded width of the whole text in the label's font.
    int fullTextWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QString tipText() const override { return m_fullText; }

private:
    void updateShownText();
    QString m_fullText;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

class PropertiesExifInfoItemController : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesExifInfoItemController(QWidget *parent = nullptr);
    static PropertiesExifInfoItemController *propertiesExifInfoItemController(QWidget *parent = nullptr)
    {
        return new PropertiesExifInfoItemController(parent);
    }

    void setSpacePixels(double pixels) { m_spacePixels = pixels; }
    void setTextColor(const QColor &color);
    void setExifInfoName(bool label, Qt::Alignment alignment);
    void setItemMinWidth(double width) { m_itemMinWidth = width; }
    void setInfoValueMinWidth(double width) { m_infoValueMinWidth = width; }
    void setInfoValueLineBreakMode(Qt::TextElideMode mode) { m_txtExifInfoValue->setElideMode(mode); }
    void setExifInfoName(bool label, const QString &text);
    // max(least row width, n + gap + max(least value width, v)) with n and v
    // the rounded widths of the label's and the value's text + 5; n is handed
    // back through labelWidth.
    double calcItemWidthWithExifInfoNameWidth(double *labelWidth) const;
    // The row gets rect; a label width of exactly 0 means the label's own.
    void setItemFrame(const QRect &rect, double exifInfoNameWidth);

    PropertiesValueLabel *txtExifInfoName() const { return m_txtExifInfoName; }
    PropertiesValueLabel *txtExifInfoValue() const { return m_txtExifInfoValue; }
    double spacePixels() const { return m_spacePixels; }

private:
    PropertiesValueLabel *m_txtExifInfoName;
    PropertiesValueLabel *m_txtExifInfoValue;
    double m_spacePixels = 0;
    double m_itemMinWidth = 0;
    double m_infoValueMinWidth = 0;
};
