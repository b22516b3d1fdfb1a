// The whole transform from stored pixels to the picture shown: every EXIF
// orientation alone and followed by the viewer's pending turns and flips,
// checked on the four quadrants of a small picture against the orientations'
// definitions; and every corpus photo of a known subject drawn upright
// through the loader and the image tools.
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBOrientationTransform.h"
#include "foundation/ZBPhotoLoader.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A 4 x 2 stored picture of four 2 x 1 quadrants A B / C D.
const QColor kQuadrant[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

QImage quadrantPicture()
{
    QImage image(4, 2, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, kQuadrant[y * 2 + x / 2]);
    return image;
}

// The letters at the corners, top-left, top-right, bottom-left, bottom-right.
QString quadrantsOf(const QImage &image)
{
    QString out;
    const QPoint corners[4] = {{0, 0}, {image.width() - 1, 0}, {0, image.height() - 1},
                               {image.width() - 1, image.height() - 1}};
    for (const QPoint &p : corners) {
        QChar letter('?');
        for (int i = 0; i < 4; ++i)
            if (image.pixelColor(p) == kQuadrant[i])
                letter = QChar('A' + i);
        out += letter;
    }
    return out;
}

// What the viewer's commands do to a shown picture, on its quadrants.
QString pick(const QString &q, int a, int b, int c, int d) { return QString(q[a]) + q[b] + q[c] + q[d]; }
QString turnRight(const QString &q) { return pick(q, 2, 0, 3, 1); }
QString mirrorLeftRight(const QString &q) { return pick(q, 1, 0, 3, 2); }
QString mirrorTopBottom(const QString &q) { return pick(q, 2, 3, 0, 1); }

ZBFileImgBaseInfoPtr headerFor(qint64 orientation)
{
    return ZBFileImgBaseInfo::create(ZBPathString(QStringLiteral("/p/q.jpg")), QStringLiteral("image/jpeg"), 0,
                                     std::nullopt, QSizeF(4, 2), orientation, {});
}

}  // namespace

TEST(ZBOrientationTransform, EveryOrientationWithThePendingTurns)
{
    // The picture as each EXIF orientation defines it (A B / C D stored).
    const QString shown[9] = {"ABCD", "ABCD", "BADC", "DCBA", "CDAB", "ACBD", "CADB", "DBCA", "BDAC"};
    const ZBImageRotateAngle zero = ZBImageRotateAngle::zeroAngle();
    const ZBImageRotateAngle right = zero.angleByRotateAction(RotateActionRight);
    const ZBImageRotateAngle flip = zero.angleByRotateAction(RotateActionFlipHorizontal);
    struct Pending {
        const char *name;
        ZBImageRotateAngle angle;
        QString (*expect)(const QString &);
    } pendings[] = {
        {"none", zero, [](const QString &q) { return q; }},
        {"turn right", right, turnRight},
        {"turn right, then flip", right.angleByRotateAction(RotateActionFlipHorizontal),
         [](const QString &q) { return mirrorLeftRight(turnRight(q)); }},
        {"flip, then turn right", flip.angleByRotateAction(RotateActionRight),
         [](const QString &q) { return turnRight(mirrorLeftRight(q)); }},
        {"flip top to bottom", zero.angleByRotateAction(RotateActionFlipVertical), mirrorTopBottom},
    };
    const QImage stored = quadrantPicture();
    for (int orientation = 0; orientation <= 8; ++orientation) {
        const ZBOrientationTransform o = ZBOrientationTransform::ofHeader(headerFor(orientation));
        for (const Pending &p : pendings) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", " << p.name);
            const QImage result = ZBImageTools::imageRotatedByAngle(stored, o.composedWith(p.angle));
            EXPECT_EQ(quadrantsOf(result), p.expect(shown[orientation]));
            const bool quarter = qint64(o.angle() + p.angle.angleRotate()) % 180 != 0;
            EXPECT_EQ(result.size(), quarter ? QSize(2, 4) : QSize(4, 2));
        }
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        // A view that only turns gets the picture mirrored beforehand.
        const QImage turnedOnly =
            ZBImageTools::imageRotatedByAngle(o.mirroredForTurn(stored), ZBImageRotateAngle(o.angle(), 0, 0));
        EXPECT_EQ(quadrantsOf(turnedOnly), shown[orientation]);
        // The matrix (about the centre, y down) carries each quadrant's centre there too.
        const QPointF centres[4] = {{-1, -0.5}, {1, -0.5}, {-1, 0.5}, {1, 0.5}};
        for (int i = 0; i < 4; ++i) {
            const QPointF m = ZBMatrixApplyToPoint(centres[i].x(), centres[i].y(), o.matrix());
            const int corner = (m.y() > 0 ? 2 : 0) + (m.x() > 0 ? 1 : 0);
            EXPECT_EQ(shown[orientation][corner], QChar('A' + i)) << "quadrant " << char('A' + i);
        }
    }
    EXPECT_TRUE(ZBOrientationTransform::ofHeader(nullptr).isIdentity());
}

// Every photo of one subject, stored in each of the nine ways, comes out
// upright through the loader's header and the image tools, as saves do.
TEST(ZBOrientationTransform, CorpusPhotosAllComeOutUpright)
{
    const QString root = QStringLiteral(VITRINE_CORPUS_DIR) + "/exif-orientation/";
    if (!QFileInfo::exists(root + "recurser/Landscape_1.jpg"))
        GTEST_SKIP() << "corpus missing";
    PublicObject registry;
    ZBPhotoLoader *loader = registry.photoLoader();
    auto upright = [&](const QString &path) {
        const ZBImagePtr image =
            loader->loadImage(ZBPathString(path), ImageScaleTypeFullSize, nullptr, nullptr, nullptr);
        if (!image || !image->originalImgBaseInfo())
            return QImage();
        const ZBOrientationTransform o = ZBOrientationTransform::ofHeader(image->originalImgBaseInfo());
        return ZBImageTools::imageRotatedByAngle(image->convertToImage(), o.angleValue());
    };
    auto small = [](const QImage &image) {
        return image.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    // Mean absolute grey difference, 0 to 255.
    auto difference = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        return sum / (a.width() * a.height());
    };
    const struct {
        QString pattern;   // %1: the orientation number
        int first;
    } sets[] = {
        {"recurser/Landscape_%1.jpg", 0},
        {"recurser/Portrait_%1.jpg", 0},
        {"imaging/orientation_%1.jpg", 0},
        {"goexif/f%1-exif.jpg", 1},
    };
    for (const auto &set : sets) {
        const QImage reference = upright(root + set.pattern.arg(1));
        ASSERT_FALSE(reference.isNull()) << set.pattern.toStdString();
        const QImage ref = small(reference);
        for (int n = set.first; n <= 8; ++n) {
            const QString name = set.pattern.arg(n);
            SCOPED_TRACE(name.toStdString());
            const QImage shown = upright(root + name);
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(shown.size(), reference.size());
            EXPECT_LT(difference(small(shown), ref), 12);
        }
    }
}
