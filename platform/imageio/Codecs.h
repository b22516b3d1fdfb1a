#pragma once
// The format-specific sources behind ImageSource::createWithData. Each
// sniff function looks at the first bytes only; each open function returns
// none for data it cannot parse. Implemented one format per file
// (JpegSource.cpp, PngSource.cpp, ...).
#include "ImageSource.h"

#include <QByteArray>
#include <memory>

namespace imageio {

bool sniffJpeg(const QByteArray &head);
bool sniffPng(const QByteArray &head);
bool sniffGif(const QByteArray &head);
bool sniffTiff(const QByteArray &head);
bool sniffBmp(const QByteArray &head);
bool sniffJp2(const QByteArray &head);    // JP2 boxes or a raw J2K codestream
bool sniffIco(const QByteArray &head);
bool sniffWebp(const QByteArray &head);
bool sniffWbmp(const QByteArray &head);   // weak magic: tried last

std::shared_ptr<ImageSource> openJpeg(const QByteArray &data);
std::shared_ptr<ImageSource> openPng(const QByteArray &data);
std::shared_ptr<ImageSource> openGif(const QByteArray &data);
std::shared_ptr<ImageSource> openTiff(const QByteArray &data);
std::shared_ptr<ImageSource> openBmp(const QByteArray &data);
std::shared_ptr<ImageSource> openJp2(const QByteArray &data);
std::shared_ptr<ImageSource> openIco(const QByteArray &data);
std::shared_ptr<ImageSource> openWebp(const QByteArray &data);
std::shared_ptr<ImageSource> openWbmp(const QByteArray &data);

} // namespace imageio
