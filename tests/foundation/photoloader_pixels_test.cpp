// The loader's pixels at every scale type, for real JPEGs of several kinds
// (camera files with EXIF and embedded thumbnails, CMYK, an ICC profile,
// progressive, arithmetic coding, gray, odd sizes): each decode's size and a
// digest of its bytes against the ones this loader gave when the table was
// written. A faster decode path must give the same bytes.
#include "foundation/PublicObject.h"
#include "foundation/ZBDecodeShare.h"
#include "foundation/ZBPhotoLoader.h"
#include "support/DecodeReference.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

// One decode of one file at one scale type. Width and height are those of the decoded image, so a
// type that reduces the picture has smaller numbers than type 1. The digest keeps 8 of the 20
// bytes of the SHA-1, enough to notice a changed pixel.
struct Expected {
    const char *file;          // below the corpus
    ImageScaleType type;
    int width, height;
    const char *digest;        // the first 16 hex digits of the SHA-1 of the RGBA bytes
};

// Written with libjpeg-turbo 2.1.5; another version may round differently.
constexpr int kTableLibjpegTurbo = 2001005;

// Rows are compared with the decodes by position, so they stand file by file in the order of
// kFiles, and within a file by type from 1 to 11, which makes 11 x 11 = 121 rows. Types 2 to 7
// roughly halve the sides at each step: 3120 x 4208 goes through 1560 x 2104 and 780 x 1052 down
// to 49 x 66. Equal digests mark types that end in the same pixels, as types 5 and 9 do for
// issue70.jpg at 195 x 263.
const Expected kExpected[] = {
    {"jpeg/libjpeg-turbo/testorig.jpg", 1, 227, 149, "4cabc74638db9c26"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 2, 114, 75, "be6ac8d30f1a6923"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 3, 57, 37, "b4025ba6b72d8837"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 4, 29, 19, "ca619157eca211f5"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 5, 15, 10, "01b120e120ae645d"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 6, 8, 5, "b846fb5f4e763b1b"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 7, 4, 3, "062fad4b537f9e46"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 8, 227, 149, "4cabc74638db9c26"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 9, 227, 149, "4cabc74638db9c26"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 10, 227, 149, "4cabc74638db9c26"},
    {"jpeg/libjpeg-turbo/testorig.jpg", 11, 227, 149, "4cabc74638db9c26"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 1, 227, 149, "86a3baeaf59c85bf"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 2, 114, 75, "d9f16b86c0c26c01"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 3, 57, 37, "3e0966bb0d8a65c5"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 4, 29, 19, "b68970b2585e953f"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 5, 15, 10, "8f8bc1a06798dd30"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 6, 8, 5, "6081b7239a3ade8c"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 7, 4, 3, "7ce4dded277a7ffc"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 8, 227, 149, "86a3baeaf59c85bf"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 9, 227, 149, "86a3baeaf59c85bf"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 10, 227, 149, "86a3baeaf59c85bf"},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 11, 227, 149, "86a3baeaf59c85bf"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 1, 3120, 4208, "4c3d8aa95d0c2100"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 2, 1560, 2104, "449c15350606e1f7"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 3, 780, 1052, "471da1c3befec255"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 4, 390, 526, "420b02f790d8966e"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 5, 195, 263, "63cebaacb77e3c24"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 6, 98, 132, "da88ba2d512ac7af"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 7, 49, 66, "4cc93895f2bfcb3c"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 8, 192, 256, "87fbbd8afba50cb1"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 9, 195, 263, "63cebaacb77e3c24"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 10, 569, 768, "4f8eab196253ac90"},
    {"jpeg/gdk-pixbuf/issue70.jpg", 11, 780, 1052, "471da1c3befec255"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 1, 48, 48, "e65962011312331e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 2, 24, 24, "01a0194213a9331e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 3, 12, 12, "f50359a8ce83ae8f"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 4, 6, 6, "41990bcacd5f8f66"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 5, 3, 3, "94086bd0531a2ada"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 6, 2, 2, "8874f5f6d4167f72"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 7, 1, 1, "ca66d371c2f52e8e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 8, 48, 48, "e65962011312331e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 9, 48, 48, "e65962011312331e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 10, 48, 48, "e65962011312331e"},
    {"jpeg/gdk-pixbuf/icc-profile.jpeg", 11, 48, 48, "e65962011312331e"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 1, 100, 100, "bd139c96701c53c4"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 2, 50, 50, "ce8d24081bed84d9"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 3, 25, 25, "6b88a8b6186749b8"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 4, 13, 13, "ae46a149ecec9db3"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 5, 7, 7, "facffd262fd33916"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 6, 4, 4, "2830314a2b30c3cd"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 7, 2, 2, "1f62c96c6006fa12"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 8, 100, 100, "627a10596e1f488d"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 9, 100, 100, "bd139c96701c53c4"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 10, 100, 100, "bd139c96701c53c4"},
    {"jpeg/pillow/pil_sample_cmyk.jpg", 11, 100, 100, "bd139c96701c53c4"},
    {"jpeg/pillow/icc_profile_big.jpg", 1, 425, 250, "13a93eee5d714cf5"},
    {"jpeg/pillow/icc_profile_big.jpg", 2, 213, 125, "3ad484c5121e1944"},
    {"jpeg/pillow/icc_profile_big.jpg", 3, 107, 63, "d0c64ab92d158aed"},
    {"jpeg/pillow/icc_profile_big.jpg", 4, 54, 32, "e96e4e57a81d9917"},
    {"jpeg/pillow/icc_profile_big.jpg", 5, 27, 16, "737bf39fe405f154"},
    {"jpeg/pillow/icc_profile_big.jpg", 6, 14, 8, "5c11a5a2366797ef"},
    {"jpeg/pillow/icc_profile_big.jpg", 7, 7, 4, "c8bfc769de14acd0"},
    {"jpeg/pillow/icc_profile_big.jpg", 8, 213, 125, "3ad484c5121e1944"},
    {"jpeg/pillow/icc_profile_big.jpg", 9, 213, 125, "3ad484c5121e1944"},
    {"jpeg/pillow/icc_profile_big.jpg", 10, 425, 250, "13a93eee5d714cf5"},
    {"jpeg/pillow/icc_profile_big.jpg", 11, 425, 250, "13a93eee5d714cf5"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 1, 150, 103, "1ff53c8c9ff432a6"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 2, 75, 52, "d3499a433f5d193d"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 3, 38, 26, "505070c584f829f1"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 4, 19, 13, "7134713bcbda45b5"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 5, 10, 7, "03a255650084ba95"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 6, 5, 3, "ec11466cbb22611c"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 7, 3, 2, "1a03df647b5c7a5b"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 8, 150, 103, "1ff53c8c9ff432a6"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 9, 150, 103, "1ff53c8c9ff432a6"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 10, 150, 103, "1ff53c8c9ff432a6"},
    {"jpeg/go-image/video-001.q50.422.progressive.jpeg", 11, 150, 103, "1ff53c8c9ff432a6"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 1, 150, 103, "0785c0665b9f5ac0"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 2, 75, 52, "ee98c4f64732b992"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 3, 38, 26, "ebc856d0c24c6fc7"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 4, 19, 13, "3e69ef54e5301bd5"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 5, 10, 7, "2250857f2f89414c"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 6, 5, 3, "32ff2c59fbd3cee5"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 7, 3, 2, "31367f05906a89a7"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 8, 150, 103, "0785c0665b9f5ac0"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 9, 150, 103, "0785c0665b9f5ac0"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 10, 150, 103, "0785c0665b9f5ac0"},
    {"jpeg/go-image/video-005.gray.q50.jpeg", 11, 150, 103, "0785c0665b9f5ac0"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 1, 100, 68, "145dd9981110bcc9"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 2, 50, 34, "98583be993a3afcd"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 3, 25, 17, "7c42f31ba0e081ec"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 4, 13, 9, "90223b0965afb48d"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 5, 7, 5, "039ce14a80c49844"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 6, 4, 3, "1b3158fd3c07aab5"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 7, 2, 1, "b64342d6c4c68b2f"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 8, 68, 46, "e8829bd0252e82ac"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 9, 100, 68, "145dd9981110bcc9"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 10, 100, 68, "145dd9981110bcc9"},
    {"exif-samples/ianare/jpg/Canon_40D.jpg", 11, 100, 68, "145dd9981110bcc9"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 1, 70, 100, "811849d69d86701f"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 2, 35, 50, "a741ded92669f3a0"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 3, 18, 25, "2ebae907ea6bfe61"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 4, 9, 13, "438d1e3a8d2b8f89"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 5, 5, 7, "3673e34e0b4e8d59"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 6, 3, 4, "6eb7416afd26e274"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 7, 1, 2, "558d1fc3ec449e6b"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 8, 49, 70, "ec40fd9be0e9342d"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 9, 70, 100, "811849d69d86701f"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 10, 70, 100, "811849d69d86701f"},
    {"exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg", 11, 70, 100, "811849d69d86701f"},
    {"exif-orientation/recurser/Portrait_6.jpg", 1, 1800, 1200, "5e0cd8504e572835"},
    {"exif-orientation/recurser/Portrait_6.jpg", 2, 900, 600, "219f332eb684a6fe"},
    {"exif-orientation/recurser/Portrait_6.jpg", 3, 450, 300, "a4d8949da2696fd4"},
    {"exif-orientation/recurser/Portrait_6.jpg", 4, 225, 150, "a29e93833c59c209"},
    {"exif-orientation/recurser/Portrait_6.jpg", 5, 113, 75, "2817c7025007d759"},
    {"exif-orientation/recurser/Portrait_6.jpg", 6, 57, 38, "d7216f799afcab7a"},
    {"exif-orientation/recurser/Portrait_6.jpg", 7, 29, 19, "18282b6c23722b30"},
    {"exif-orientation/recurser/Portrait_6.jpg", 8, 225, 150, "a29e93833c59c209"},
    {"exif-orientation/recurser/Portrait_6.jpg", 9, 225, 150, "a29e93833c59c209"},
    {"exif-orientation/recurser/Portrait_6.jpg", 10, 900, 600, "219f332eb684a6fe"},
    {"exif-orientation/recurser/Portrait_6.jpg", 11, 1800, 1200, "5e0cd8504e572835"},
};

// A file added here needs its eleven rows at the same place in kExpected. The order matters as
// much as the names: swapping two files here alone would make 22 rows differ though every decode
// is unchanged.
const char *const kFiles[] = {
    "jpeg/libjpeg-turbo/testorig.jpg",
    "jpeg/libjpeg-turbo/testimgari.jpg",
    "jpeg/gdk-pixbuf/issue70.jpg",
    "jpeg/gdk-pixbuf/icc-profile.jpeg",
    "jpeg/pillow/pil_sample_cmyk.jpg",
    "jpeg/pillow/icc_profile_big.jpg",
    "jpeg/go-image/video-001.q50.422.progressive.jpeg",
    "jpeg/go-image/video-005.gray.q50.jpeg",
    "exif-samples/ianare/jpg/Canon_40D.jpg",
    "exif-samples/ianare/jpg/Konica_Minolta_DiMAGE_Z3.jpg",
    "exif-orientation/recurser/Portrait_6.jpg",
};

// The size alone cannot tell two decodes apart: the CMYK file gives 100 x 100 for both type 1 and
// type 8, but with different digests.
QString digestOf(const ZBImagePtr &image)
{
    // Only the first frame enters the digest, and the list has to hold at least one.
    const imageio::PixelBuffer &pixels = image->frameDatas().first();
    // The length is given explicitly because pixel data may contain zero bytes, at which a plain C
    // string would end. This constructor copies the bytes; for the largest row, 3120 x 4208 at
    // four bytes a pixel, that is 52,515,840 bytes without padding.
    const QByteArray bytes(reinterpret_cast<const char *>(pixels.data.get()), qsizetype(pixels.byteCount()));
    // toHex gives 40 lower-case digits, of which the first 16 are kept. The digests in the table
    // have to be lower case too, since they are compared as text.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// Both sides are turned into lines of text in the table's own source form and compared line by
// line. When a change of pixels is intended, the actual lines can be put into kExpected as they
// stand.
TEST(PhotoLoaderPixels, EveryScaleTypeGivesTheBytesItGaveBefore)
{
    REQUIRE_IMAGE_CORPUS();
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    // The number holds major, minor and patch as 2, 001 and 005, thus 2.1.5. It is fixed when the
    // test is compiled, so it names the headers used and not the library loaded at run time. Where
    // the macro does not exist, the check drops out and the table is compared all the same.
    if (LIBJPEG_TURBO_VERSION_NUMBER != kTableLibjpegTurbo)
        GTEST_SKIP() << "the table was written with another libjpeg-turbo";
#endif
    PublicObject registry;
    // The loader comes from the registry and is not deleted here; the registry stays in scope
    // until the last decode is done.
    ZBPhotoLoader *loader = registry.photoLoader();
    // Set before the first decode, so that all results belong to one known size and not to
    // whatever the loader starts with.
    loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));
    QStringList actual;
    for (const char *file : kFiles) {
        const ZBPathString path(decodetest::corpusPath(QString::fromLatin1(file)));
        // Read once per file and handed to all eleven decodes, so they start from the same header.
        const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(path, nullptr);
        // A missing header ends the whole test, because leaving out a file would shift all later
        // rows against the table.
        ASSERT_TRUE(header) << file;
        // The last type is included. A new type adds a row for each file, and the test then fails
        // at the size check until the table has those rows.
        for (ImageScaleType type = 1; type <= ImageScaleTypeLast; ++type) {
            // Each type decoded from the file, not made from another type's decode.
            ZBDecodeShare::shared().clear();
            ImageScaleType equivalent = 0;
            const ZBImagePtr image = loader->loadImage(path, type, header, nullptr, &equivalent);
            // Stops before the size and the bytes would be read through a null pointer.
            ASSERT_TRUE(image) << file << " type " << type;
            // For testorig.jpg at type 2 the numbers in the line are 2, 114 and 75. Each arg call
            // fills the lowest marker still left, so the values must come in the order %1 to %5,
            // and a file name must not contain a marker such as %2 itself.
            actual.append(QStringLiteral("    {\"%1\", %2, %3, %4, \"%5\"},")
                              .arg(QString::fromLatin1(file))
                              .arg(type)
                              .arg(image->width())
                              .arg(image->height())
                              .arg(digestOf(image)));
        }
    }
    // Built with the same pattern as the actual lines, down to the four leading spaces and the
    // closing comma. Changing one pattern without the other makes every row fail.
    QStringList expected;
    for (const Expected &e : kExpected)
        expected.append(QStringLiteral("    {\"%1\", %2, %3, %4, \"%5\"},")
                            .arg(QString::fromLatin1(e.file))
                            .arg(e.type)
                            .arg(e.width)
                            .arg(e.height)
                            .arg(QString::fromLatin1(e.digest)));
    // Has to hold before the loop, which runs over actual and uses the same index in expected;
    // with fewer expected rows it would read past the end. On a mismatch the message prints every
    // actual row.
    ASSERT_EQ(actual.size(), expected.size()) << qPrintable(actual.join(QLatin1Char('\n')));
    // EXPECT goes on after a difference, so one run lists every changed row. The conversion to
    // standard strings lets gtest print both lines as readable text.
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString());
}

} // namespace
