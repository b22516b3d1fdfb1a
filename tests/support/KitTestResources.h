#pragma once
// A throw-away resource folder for kit tests: named images and strings written
// into a temporary directory that $VITRINE_RESOURCES points at while the
// object lives (the previous value is restored afterwards).
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

class KitTestResources {
public:
    KitTestResources();
    ~KitTestResources();
    KitTestResources(const KitTestResources &) = delete;
    KitTestResources &operator=(const KitTestResources &) = delete;

    // Writes images/<name>.png (name as given; lookups lower-case theirs).
    void addImage(const QString &fileName, const QImage &image);
    // A solid image of the given size whose colour identifies the name.
    void addSolidImage(const QString &fileName, QSize size = QSize(20, 20));
    static QColor colourForName(const QString &name);
    // The name among `names` whose colour the image has at its centre, or empty.
    static QString nameOfImage(const QImage &image, const QStringList &names);

    void setStrings(const QMap<QString, QString> &strings);
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
