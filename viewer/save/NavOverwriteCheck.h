#pragma once
// Whether a turned image may be saved over its own file. It may not when the
// file's extension is not one the viewer writes, when the file or its folder
// cannot be written (the replacement is made beside the file and renamed over
// it), or when the file holds more than the viewer would write back: several
// pages or frames, more than 8 bits per sample, or CMYK. Then the user is
// offered Save As instead.
#include "foundation/ZBFileImgBaseInfo.h"

#include <QString>

class NavOverwriteCheck {
public:
    enum Reason {
        CanOverwrite = 0,
        NotAWrittenType,      // extension not in SupportedFiles::allowedWriteFileTypes
        FileNotWritable,
        FolderNotWritable,
        NotARegularFile,      // missing, a folder, a dangling link
        SeveralFrames,
        DeepSamples,
        Cmyk,
    };
    // The header is the one read for the file (may be null: then only the
    // file itself is looked at).
    static Reason reasonForPath(const QString &path, const ZBFileImgBaseInfoPtr &header);
    static bool canOverwrite(const QString &path, const ZBFileImgBaseInfoPtr &header)
    {
        return reasonForPath(path, header) == CanOverwrite;
    }
};
