#pragma once
// The format controls of Save As and batch convert: a format menu and, for
// the chosen format, its quality slider or TIFF compression menu, all bound
// to a save-parameter controller (which must outlive the view).
class QWidget;
class ZBImageSaveParamController;

namespace ZBImageSaveParamView {

// Named children: "formatMenu", "optionGroups", "jpegQuality", "jp2Quality",
// "compressionMenu".
QWidget *make(ZBImageSaveParamController &controller, QWidget *parent);

} // namespace ZBImageSaveParamView
