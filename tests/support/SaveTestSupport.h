#pragma once
// Files of the save tests: a camera photograph with EXIF orientation 6 (or
// another), a
// camera model and a date taken, and the colour of a quadrant of a picture.
#include <QColor>
#include <QImage>
#include <QString>

namespace savetest {

inline constexpr const char *kModel = "TestCam 6";
inline constexpr const char *kDateTaken = "2021:05:06 07:08:09";

// A JPEG of width x height stored pixels in the four quadrants of
// writetest::quadrants (top-left red, top-right green, bottom-left blue,
// bottom-right white), EXIF orientation 6 and the model and date above.
bool writeOrientation6Jpeg(const QString &path, int width, int height);
// The same with another EXIF orientation.
bool writeOrientedJpeg(const QString &path, int width, int height, int orientation);

// The mean colour of a quadrant (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right), sampled in its middle.
QColor quadrantColor(const QImage &image, int quadrant);
// Nearest of red, green, blue, white by name ("red" ...), "?" for none.
QString colorName(const QColor &c);

} // namespace savetest

class MainInterface;
class QMessageBox;

namespace savetest {

// Opens the file in the window and waits until it is current and loaded.
bool openAndWait(MainInterface &ui, const QString &path);
// The visible message box whose text is the string of the key (any when the
// key is empty), waiting up to timeout seconds; null when none shows.
QMessageBox *waitForAlert(const QString &key = QString(), double timeout = 5);
// Clicks the first button of that role (QMessageBox::ButtonRole).
bool clickRole(QMessageBox *box, int role);
// Waits until the session's jobs have all ended.
bool waitForSaves(MainInterface &ui, double timeout = 20);

} // namespace savetest
