#pragma once
// Which files the program reads and writes: the support test over extensions
// and file types, the GIF test and the types the viewer saves. Any thread.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class ZBFileInfo;

class SupportedFiles {
public:
    // The types the viewer writes back (by extension).
    static QStringList allowedWriteFileTypes();
    // The support test: the file's type conforms to one of types (when given),
    // else its lower-cased extension is one of extensions.
    static bool checkSupportForFilePath(const QString &path, const QStringList &extensions,
                                        const std::optional<QStringList> &types);
    static bool checkSupportForFilePathUrl(const QUrl &url, const QStringList &extensions,
                                           const std::optional<QStringList> &types);
    static bool isGifFile(const ZBFileInfo &info);
};
