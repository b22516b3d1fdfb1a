#pragma once
// The viewer's one-line summary of the current file: the name in one field,
// the chosen fields in the other, centred together. Everything shown comes
// from the file, so both fields draw plain text only. The text lies on a dark
// backing ("bg_info") so that it stays legible over bright photos.
#include "foundation/ZBFileImgBaseInfo.h"

#include <QWidget>

class QLabel;

class NavFileInfoView : public QWidget {
    Q_OBJECT
public:
    explicit NavFileInfoView(QWidget *parent = nullptr);

    // Shows a file (null and mask 0 clear both fields).
    void setFileImgBaseInfo(const ZBFileImgBaseInfoPtr &info, qint64 mask);
    void setMargins(double marginLeft, double marginRight);
    void updateFrame();

    QLabel *txtFileName() const { return m_txtFileName; }
    QLabel *txtExifInfo() const { return m_txtExifInfo; }
    double marginLeft() const { return m_marginLeft; }
    double marginRight() const { return m_marginRight; }

    // Where the backing is drawn: around the text, the line's full height.
    QRect backingRect() const { return m_backing; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_txtFileName = nullptr;
    QLabel *m_txtExifInfo = nullptr;
    double m_marginLeft = 0;
    double m_marginRight = 0;
    QRect m_backing;
};
