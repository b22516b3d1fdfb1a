#pragma once
// The model behind the format controls of Save As and batch convert: the
// chosen output type (a MIME name) and the save parameters written with it.
// Types, in the order the format menu shows them:
//   image/jpeg "jpg" (quality), image/jp2 "jp2" (quality), image/png "png",
//   image/tiff "tiff" (compression), image/bmp "bmp".
// The parameters always hold "{TIFF}" (empty until a compression is chosen)
// and "LossyCompressionQuality" (0.9 at first).
#include "viewer/save/SaveTypes.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

class ZBImageSaveParamController;

class ZBImageSaveParamControllerDelegate {
public:
    virtual ~ZBImageSaveParamControllerDelegate() = default;
    virtual void saveTypeChangedOfImageSaveParamController(ZBImageSaveParamController *controller) = 0;
};

class ZBImageSaveParamController : public QObject {
    Q_OBJECT
public:
    explicit ZBImageSaveParamController(QObject *parent = nullptr);

    // (type, extension) rows in menu order.
    static QList<QPair<QString, QString>> savedFileExtensionAndUtis();
    // The extension of a type; empty for a type not in the table.
    static QString extensionForType(const QString &type);
    // The display name of a type ("JPEG", "JPEG 2000", ...); the type itself when unknown.
    static QString imageIOLocalizedString(const QString &type);

    // One map per row: {"uti": type, "localized": display name}.
    QList<QVariantMap> saveTypes() const;
    QString saveType() const { return m_curSaveUTI; }
    // Stores the type, announces the new option group and tells the delegate.
    void setSaveType(const QString &type);
    // 1 JPEG quality, 2 JPEG 2000 quality, 3 TIFF compression, 0 none.
    int saveTab() const;
    // {"compression": 1, 5 or 32773, "localized": its text} in menu order.
    QList<QVariantMap> saveCompressions() const;
    // The stored compression when it is 1, 5 or 32773, else 1.
    int saveCompression() const;
    void setSaveCompression(int compression);
    double saveQuality() const;
    void setSaveQuality(double quality);
    SaveParameters saveParameters() const { return m_curSaveMetaAndOpts; }

    ZBImageSaveParamControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBImageSaveParamControllerDelegate *delegate) { m_delegate = delegate; }

signals:
    void saveTabChanged(int tab);

private:
    QString m_curSaveUTI;
    SaveParameters m_curSaveMetaAndOpts;
    ZBImageSaveParamControllerDelegate *m_delegate = nullptr;
};
