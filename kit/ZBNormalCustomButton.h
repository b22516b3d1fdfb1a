#pragma once
// A push button drawn on a nine-slice background chosen by its visual state,
// with a title field coloured per state: dialog buttons such as OK and
// Cancel, crop mode's aspect-ratio button. Backgrounds are named by suffix
// after a base name ("BT_DLG" unless set): "_on" for the On states of a
// careState button in state 1, then "R", "P" or "D" for Roll, Push and
// Disabled; a missing image falls back (backgroundFallbackState).
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBSimButtonBase.h"

#include <QColor>
#include <QHash>
#include <QPointer>

class QLabel;

class ZBNormalCustomButton : public ZBSimButtonBase {
    Q_OBJECT
public:
    // Comes with a centred white title field over its bounds.
    explicit ZBNormalCustomButton(QWidget *parent = nullptr);

    // The title field (a layout may put its own; the button does not own its placement then).
    QLabel *textButtonTitle() const { return m_textButtonTitle; }
    void setTextButtonTitle(QLabel *field);
    // Takes the title field's colour as the Normal title colour.
    void awakeFromNib();

    QString bkgrdImageName() const { return m_bkgrdImageName; }
    QPointF bkgrdImageSliceSizeLeftTop() const { return m_sliceLeftTop; }
    QPointF bkgrdImageSliceSizeRightBottom() const { return m_sliceRightBottom; }
    // A name equal to the current one changes nothing, not even the caps.
    void setBkgrdImageName(const QString &name, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom);

    // The background of a combined visual state (cached once found), or null.
    ZBNineSliceImageRepPtr imageByState(int combinedState);
    // The image name of a combined state, and the state whose background
    // stands in for a missing one (-1: none).
    static QString backgroundImageName(const QString &baseName, int combinedState);
    static int backgroundFallbackState(int combinedState);

    void setTitle(const QString &title);
    QString title() const;
    void setTitleColor(const QColor &color);
    void setTitleColor(const QColor &color, int forVisualState);
    // One colour for On Normal, On Roll and On Push.
    void setTitleColorForStateOn(const QColor &color);
    void updateButtonTitleColor();

    void updateButtonUI() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QLabel> m_textButtonTitle;
    bool m_ownTitleLayout = false;
    QString m_bkgrdImageName;
    QPointF m_sliceLeftTop;
    QPointF m_sliceRightBottom;
    QHash<int, QColor> m_dictTitleVisualStateColors;
    QHash<int, ZBNineSliceImageRepPtr> m_bkgrdImageReps;
};
