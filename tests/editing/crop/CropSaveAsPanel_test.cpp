/*
 * Checks the naming rules of saving a crop: the proposed name swaps the source's last extension
 * for jpg, and a chosen path keeps a writable extension or gets the filter's one appended.
 */
#include "editing/crop/CropSaveAsPanel.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(CropSaveAsPanel, ProposesTheSourceNameAsJpegAndKeepsAWritableExtension)
{
    EXPECT_EQ(CropSaveAsPanel::proposedFileName(QUrl::fromLocalFile("/p/holiday.2024.png")), "holiday.2024.jpg");
    EXPECT_EQ(CropSaveAsPanel::proposedFileName(QUrl()), "cropped.jpg");
    // An empty path stays empty and does not turn into a bare extension.
    struct Case { const char *path, *filter, *expected; } cases[] = {
        {"/p/a.png", "jpg", "/p/a.png"},          // a format the writer knows stays
        {"/p/a.TIFF", "jpg", "/p/a.TIFF"},
        {"/p/a", "png", "/p/a.png"},              // none: the chosen filter's
        {"/p/a.webp", "jpg", "/p/a.webp.jpg"},    // one the writer cannot write
        {"", "jpg", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CropSaveAsPanel::pathWithWritableExtension(c.path, c.filter), QString(c.expected)) << c.path;
}
