/*
 * Passes sheet requests on to two replaceable functions. A test assigns its own lambda to capture
 * the arguments and to decide when, or whether, the completion runs.
 */
#pragma once
// Batch sheets that record what the viewer hands them instead of showing a sheet.
#include "viewer/navigate/NavBatchSheets.h"

class FakeNavBatchSheets : public NavBatchSheets {
public:
    // The defaults do nothing and drop the completion, so a test that needs the viewer to carry on
    // after a sheet must assign a function that calls it. Assigning an empty std::function would
    // make the call throw.
    std::function<void(QWidget *parentWindow, const QList<ZBPathString> &files,
                       std::function<void(const ZBPathRenameMap &renamed)> complete)>
        rename = [](QWidget *, const QList<ZBPathString> &, std::function<void(const ZBPathRenameMap &)>) {};
    std::function<void(bool resize, QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files,
                       std::function<void()> complete)>
        resizeOrConvert = [](bool, QWidget *, const QList<std::shared_ptr<ZBFileInfo>> &, std::function<void()>) {};

    void beginRenameSheet(QWidget *parentWindow, const QList<ZBPathString> &files,
                          std::function<void(const ZBPathRenameMap &renamed)> complete) override
    {
        rename(parentWindow, files, std::move(complete));
    }
    void beginResizeOrConvertSheet(bool resize, QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files,
                                   std::function<void()> complete) override
    {
        resizeOrConvert(resize, parentWindow, files, std::move(complete));
    }
};
