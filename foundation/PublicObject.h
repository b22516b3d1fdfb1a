#pragma once
// The process-wide registry of what the application opens: the supported
// types and file name extensions read once from the document types
// (resources/document-types.json), the type-to-family table, and the one
// image loader. Built on the main thread at start-up; only read afterwards.
#include "foundation/ZBPathString.h"
#include "foundation/ZBPhotoLoader.h"

#include <QHash>
#include <QStringList>
#include <memory>

class PublicObject : public ZBPhotoLoaderInfoProvider {
public:
    static PublicObject *getPublicObject();

    // A registry over a given document-types file (tests); empty: the resource's.
    explicit PublicObject(const QString &documentTypesPath = QString());
    ~PublicObject() override;

    void initAllowedFileTypes();
    static quint64 stringToKJCMImageType(const QString &literal);

    const QStringList &allowedFileTypes() const { return m_allowedFileTypes; }
    const QStringList &allowedFileExtensions() const { return m_allowedFileExtensions; }
    ZBPhotoLoader *photoLoader() const { return m_photoLoader.get(); }

    quint64 imageTypeToKJCMType(const QString &imageType) const override;
    QString fileUTIByPath(const ZBPathString &path) const override;

private:
    QString m_documentTypesPath;
    std::unique_ptr<ZBPhotoLoader> m_photoLoader;
    QStringList m_allowedFileTypes;
    QStringList m_allowedFileExtensions;
    QHash<QString, quint64> m_allowedFileTypeAndKJCMImageTypeDict;
    QHash<QString, QString> m_allowedFileExtensionsAndUTIDict;
    bool m_built = false;
};
