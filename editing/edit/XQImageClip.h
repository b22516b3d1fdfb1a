#pragma once
// A black, opaque viewport holding one document view (the preview) with a
// chosen point of it at its centre (see EditPreviewGeometry). Mouse presses
// and drags on it are swallowed; the wheel goes to its delegate at most once
// every 0.3 s and never further.
#include <QPointF>
#include <QWidget>

class XQImageClip;
class XQImageClipDelegate {
public:
    virtual ~XQImageClipDelegate() = default;
    virtual void imageClipDoubleClick(XQImageClip *clip) { (void)clip; }
    virtual void imageClipScrollWheel(XQImageClip *clip, double delta) { (void)clip, (void)delta; }
};

class XQImageClip : public QWidget {
    Q_OBJECT
public:
    explicit XQImageClip(QWidget *parent = nullptr);

    void setClipDelegate(XQImageClipDelegate *delegate) { m_delegate = delegate; }
    // Stores the view and makes it the clip's only child.
    void setDocument(QWidget *document);
    QWidget *document() const { return m_document; }
    QPointF center() const { return m_center; }
    void centerImage();
    // The centre point in document points.
    QPointF normalizedCenter() const;
    // Places the document so that the centre point sits at the clip's centre.
    void updateDocument();
    void panXY(int dx, int dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    XQImageClipDelegate *m_delegate = nullptr;
    QWidget *m_document = nullptr;
    QPointF m_center{500, 500};
    double m_lastScroll = -1e300;   // the distant past
};
