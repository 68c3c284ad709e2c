// The chat's message utility preparing a picture: the thumbnail, the stamped copy or the
// animated source, both copied into the client's image cache.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>

#include "roomweb/messaging/lumochannelmessageutility.h"
#include "roomweb/pages/tests/transfersfixture.h"

namespace {

// A GIF of one colour: each pixel written as its own code, with a clear code after every
// two, so that the codes stay three bits wide.
QByteArray gifBytes(int width, int height) {
    QByteArray out("GIF89a");
    // Writes a 16-bit value low byte first, as GIF stores its sizes: 400 becomes 0x90, 0x01.
    const auto word = [&out](int value) {
        out += char(value & 0xff);
        out += char((value >> 8) & 0xff);
    };
    word(width);
    word(height);
    out += char(0x80);  // a global table of two colours
    out += char(0);
    out += char(0);
    out += QByteArray::fromHex("ff00000000ff");
    // The image descriptor places the picture at 0,0 with the screen's own width and height; the
    // zero flags byte after it means no local table and no interlace.
    out += char(0x2c);
    word(0);
    word(0);
    word(width);
    word(height);
    out += char(0);
    out += char(2);  // the smallest code size
    QByteArray codes;
    uint32_t bits = 0;
    int count = 0;
    // Packs each three-bit code above the bits still pending, lowest bit first, and moves out
    // every full byte, so at most seven bits wait between calls.
    const auto code = [&](uint32_t value) {
        bits |= value << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    // With a code size of 2 the clear code is 4 and the end code 5, and codes start three bits
    // wide.
    constexpr uint32_t kClear = 4;
    constexpr uint32_t kEnd = 5;
    for (int pixel = 0; pixel < width * height; ++pixel) {
        // After a clear the first pixel adds no table entry and the second adds entry 6, so the
        // table never reaches 8 and no code needs a fourth bit.
        if (pixel % 2 == 0)
            code(kClear);
        code(0);
    }
    code(kEnd);
    if (count > 0)
        codes += char(bits & 0xff);
    // Image data goes out in sub-blocks of at most 255 bytes, each led by its length; a
    // zero-length block and the trailer byte then end the file.
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3b);
    return out;
}

class MessageUtilityTest : public TransfersTest {
protected:
    // TMPDIR points at the test's own tmp folder while the test runs, so filesBelow("tmp") can
    // show that no intermediate file is left; the destructor restores the earlier value.
    MessageUtilityTest() : m_tempBefore(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", dir.filePath("tmp").toLocal8Bit());
        QDir().mkpath(dir.filePath("tmp"));
    }
    ~MessageUtilityTest() override { qputenv("TMPDIR", m_tempBefore); }

    // The files below a folder of the test's, by path relative to it.
    QStringList filesBelow(const QString& name) const {
        // Walks every subfolder; the list is unsorted and is empty when the folder holds no files.
        const QString folder = dir.filePath(name);
        QStringList out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        return out;
    }

    LumoChannelMessageUtility utility{nullptr};

private:
    QByteArray m_tempBefore;
};

// Pixels darker than the outline's bound in the lower right corner (where the stamp goes).
int darkCornerPixels(const QImage& image) {
    // Covers the bottom 20 rows and the rightmost 120 columns, so the image must be at least that
    // large; the tests pass 200 x 200.
    int dark = 0;
    for (int y = image.height() - 20; y < image.height(); ++y) {
        for (int x = image.width() - 120; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    }
    return dark;
}

// A transparent 100 x 80 PNG gets no thumbnail, so shrinkFile is overwritten with empty. It comes
// back as a JPEG under cache/image/pg/ with its clear pixels turned white, and the source stays.
TEST_F(MessageUtilityTest, ASmallStillPictureIsFlattenedOnWhiteWithoutAThumbnail) {
    const QString source = writePicture("small.png", 100, 80, qRgba(0, 0, 0, 0));
    QString shrinkFile = "unchanged";
    QString file;
    ASSERT_TRUE(utility.readImageAsPng(source, shrinkFile, file));
    EXPECT_EQ(shrinkFile, "");
    EXPECT_TRUE(file.startsWith(dir.filePath("cache/image/pg/")));
    EXPECT_TRUE(file.endsWith(".jpg"));
    EXPECT_EQ(QImageReader(file).format(), "jpeg");
    const QImage copy(file);
    EXPECT_EQ(copy.size(), QSize(100, 80));
    EXPECT_GT(qGray(copy.pixel(50, 40)), 245) << "transparency became white";
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(filesBelow("tmp").isEmpty()) << "the intermediate files are gone";
}

TEST_F(MessageUtilityTest, AnAnimatedPictureKeepsItsBytesAndGetsAThumbnail) {
    const QByteArray gif = gifBytes(400, 300);
    const QString source = writeFile("pics/cat.gif", gif);
    // Checks that Qt decodes the hand-built GIF, so later failures point at the utility and not at
    // the generator.
    ASSERT_EQ(QImage(source).size(), QSize(400, 300));
    QString shrinkFile;
    QString file;
    ASSERT_TRUE(utility.readImageAsPng(source, shrinkFile, file));
    // The copy's name carries the GIF's byte count, its bytes match the source, and the thumbnail
    // is 400 x 300 scaled to 120 x 90, as PNG.
    EXPECT_TRUE(file.startsWith(dir.filePath("cache/image/if/Lumo88001-") +
                                QString::number(gif.size()) + "-"))
        << qPrintable(file);
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), gif);
    EXPECT_EQ(QImage(shrinkFile).size(), QSize(120, 90));
    EXPECT_EQ(QImageReader(shrinkFile).format(), "png");
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(filesBelow("tmp").isEmpty());
}

TEST_F(MessageUtilityTest, LargePicturesAreStampedWithTheChannelsNumber) {
    const QImage white = [] {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    EXPECT_EQ(darkCornerPixels(white), 0);
    EXPECT_GT(darkCornerPixels(LumoChannelMessageUtility::addWatermark(white, 88001, 0)), 10);
    // The short number when there is one, else the channel id.
    EXPECT_EQ(LumoChannelMessageUtility::addWatermark(white, 5, 0),
              LumoChannelMessageUtility::addWatermark(white, 0, 5));
    EXPECT_NE(LumoChannelMessageUtility::addWatermark(white, 5, 0),
              LumoChannelMessageUtility::addWatermark(white, 6, 0));
    // An 80-wide or 150-high picture comes back unchanged, while 200 x 200 is stamped.
    for (const QSize size : {QSize(80, 200), QSize(200, 150)}) {
        const QImage small = white.copy(QRect(QPoint(0, 0), size));
        EXPECT_EQ(LumoChannelMessageUtility::addWatermark(small, 88001, 0), small);
    }

    const QString source = writePicture("white.jpg", 200, 200, qRgb(255, 255, 255));
    QString shrinkFile;
    QString file;
    ASSERT_TRUE(utility.readImageAsPng(source, shrinkFile, file));
    EXPECT_GT(darkCornerPixels(QImage(file)), 10);
}

TEST_F(MessageUtilityTest, FilesTooLargeOrNotPicturesAreRefused) {
    QString shrinkFile = "s";
    QString file = "f";
    // 204801 bytes of text, a non-picture, a missing path and an empty path are all refused; each
    // refusal leaves both out arguments as they were and caches nothing.
    const QString large = writeFile("large.png", QByteArray(204801, 'x'));
    EXPECT_FALSE(utility.readImageAsPng(large, shrinkFile, file));
    EXPECT_FALSE(utility.readImageAsPng(writeFile("text.png", "not a picture"), shrinkFile, file));
    EXPECT_FALSE(utility.readImageAsPng(dir.filePath("none.png"), shrinkFile, file));
    EXPECT_FALSE(utility.readImageAsPng("", shrinkFile, file));
    EXPECT_EQ(shrinkFile, "s");
    EXPECT_EQ(file, "f");
    EXPECT_TRUE(filesBelow("cache").isEmpty());
}

}  // namespace
