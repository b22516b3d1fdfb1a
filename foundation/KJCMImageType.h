#pragma once
// The image families of the document types ("KJImageType" in
// resources/document-types.json), one bit each, as a file's header carries
// them (ZBFileImgBaseInfo::KJCMImageType); 0 for a type of no family.
#include <QtGlobal>

enum KJCMImageTypeValue : quint64 {
    KJCMImageTypeNone = 0,
    KJCMImageTypeBMP = 1,
    KJCMImageTypeJPEG = 2,
    KJCMImageTypeGIF = 4,
    KJCMImageTypePNG = 8,
    KJCMImageTypeWBMP = 32,
    KJCMImageTypeSWF = 128,
    KJCMImageTypeSVG = 256,
    KJCMImageTypeTTF = 512,
    KJCMImageTypeTIFF = 1024,
    KJCMImageTypeICO = 2048,
    KJCMImageTypeMBitmap = 4096,
};
