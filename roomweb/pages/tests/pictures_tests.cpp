// Pictures the Utility prepares for pages: nine-patch pieces, the left part of a picture
// and watermarked copies, the last through the chat's message utility.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImageReader>

#include "roomweb/messaging/lumochannelmessageutility.h"
#include "roomweb/pages/tests/transfersfixture.h"

namespace {

// A picture of `width` x 8 in two colours, with opaque black nine-patch markers in its
// top row at `markers`, saved as PNG.
QString ninePatch(const QString& path, int width, const std::vector<int>& markers) {
    // Eight rows of one opaque colour; markers go only in row 0.
    QImage image(width, 8, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 10, 255));
    for (int x : markers)
        image.setPixel(x, 0, qRgba(0, 0, 0, 255));
    // EXPECT rather than ASSERT: a failed save is recorded, but the path is still returned.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Column x of the picture at `path`, read back, as its colour in row 4.
QRgb columnColour(const QString& path, int x) {
    // Row 4 keeps clear of the marker row.
    return QImage(path).pixel(x, 4);
}

using PictureTest = TransfersTest;

// Each pixel's red is its column and its green is its row, so a piece's first and last columns
// show which source columns it took. Markers at 10 and 89 give left 0..9, middle 11..88 and right
// 90..99; the marker columns are dropped.
TEST_F(PictureTest, ANinePatchPictureIsCutIntoThreePieces) {
    LumoUtilityApi* utility = make();
    // Columns 10 and 89 are the markers: widths 10, 78 and 10 around them.
    QImage image(100, 8, QImage::Format_ARGB32);
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 8; ++y)
            image.setPixel(x, y, qRgba(x, y, 7, 255));
    }
    image.setPixel(10, 0, qRgba(0, 0, 0, 255));
    image.setPixel(89, 0, qRgba(0, 0, 0, 255));
    const QString file = dir.filePath("a.png");
    ASSERT_TRUE(image.save(file));

    const QVariantMap result = utility->lmrFormatNinePatchsImgProcess(file);
    // Piece names append a suffix to the whole source path, extension included.
    const QVariantMap files{
        {"left", file + "_left.png"}, {"mid", file + "_mid.png"}, {"right", file + "_right.png"}};
    EXPECT_EQ(result, (QVariantMap{{"code", 0}, {"isNinePatchsImg", true}, {"file", files}}));
    EXPECT_TRUE(files["left"].toString().endsWith("/a.png_left.png"));
    // clang-format off
    const struct {
        const char* piece;
        int width;
        int firstColumn;
    } pieces[] = {
        {"left", 10, 0}, {"mid", 78, 11}, {"right", 10, 90},
    };
    // clang-format on
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.piece);
        const QString path = files[p.piece].toString();
        EXPECT_EQ(QImage(path).size(), QSize(p.width, 8));
        EXPECT_EQ(qRed(columnColour(path, 0)), p.firstColumn);
        EXPECT_EQ(qRed(columnColour(path, p.width - 1)), p.firstColumn + p.width - 1);
        EXPECT_EQ(QImageReader(path).format(), "png");
    }
}

// expected omits "file", whose paths differ per case; the test removes that key from the result
// before comparing.
struct NinePatchCase {
    const char* name;
    int width;
    std::vector<int> markers;
    QVariantMap expected;  // without "file"
};

TEST_F(PictureTest, PicturesThatGiveNoPiecesSayWhy) {
    LumoUtilityApi* utility = make();
    // Traced widths: a marker on the last column leaves a right margin of 0, and one on column 0
    // leaves a left margin of 0. Markers at 2 and 3 leave no middle, while 2 and 4 leave one
    // column, which suffices. With no markers the picture is not a nine-patch, yet the code is
    // still 0.
    const QVariantMap marginsError{
        {"code", -1}, {"msg", "margins error"}, {"isNinePatchsImg", true}};
    // clang-format off
    const NinePatchCase cases[] = {
        {"right margin 0",       20, {3, 19}, marginsError},
        {"left margin 0",        20, {0, 15}, marginsError},
        {"no middle",            6,  {2, 3},  marginsError},
        {"one column of middle", 7,  {2, 4},  {{"code", 0}, {"isNinePatchsImg", true}}},
        {"a plain picture",      20, {},      {{"code", 0}, {"isNinePatchsImg", false}}},
    };
    // clang-format on
    for (const NinePatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            ninePatch(dir.filePath(QString("%1.png").arg(c.name)), c.width, c.markers);
        QVariantMap result = utility->lmrFormatNinePatchsImgProcess(file);
        // QVariantMap::remove returns how many entries went, so cut is true only when the result
        // carried "file".
        const bool cut = result.remove("file") == 1;
        EXPECT_EQ(result, c.expected);
        // Pieces come back only for a nine-patch with code 0, and the left piece exists on disk
        // exactly then.
        EXPECT_EQ(cut,
                  c.expected.value("code") == 0 && c.expected.value("isNinePatchsImg").toBool());
        EXPECT_EQ(QFileInfo::exists(file + "_left.png"), cut);
    }
    // An unreadable or missing file gives a reply with no isNinePatchsImg key.
    EXPECT_EQ(utility->lmrFormatNinePatchsImgProcess(writeFile("text.png", "not a picture")),
              (QVariantMap{{"code", -1}, {"msg", "open img error"}}));
    EXPECT_EQ(utility->lmrFormatNinePatchsImgProcess(dir.filePath("none.png")),
              (QVariantMap{{"code", -1}, {"msg", "open img error"}}));
}

TEST_F(PictureTest, APieceThatCannotBeSavedIsAFailure) {
    LumoUtilityApi* utility = make();
    const QString file = ninePatch(dir.filePath("b.png"), 20, {3, 15});
    // A folder at the middle piece's path makes that save fail; the reply still marks the picture
    // a nine-patch.
    ASSERT_TRUE(QDir().mkpath(file + "_mid.png")) << "a folder where the piece would go";
    EXPECT_EQ(utility->lmrFormatNinePatchsImgProcess(file),
              (QVariantMap{{"code", -1}, {"msg", "save img error"}, {"isNinePatchsImg", true}}));
    const QString other = writePicture("c.png", 20, 8);
    ASSERT_TRUE(QDir().mkpath(other + "_left.png"));
    // processPic10 fails the same way when a folder occupies its _left.png path.
    EXPECT_EQ(utility->processPic10(other), (QVariantMap{{"code", -1}, {"msg", "save img error"}}));
}

// The kept width matches width / 2 - 1 in integer division: 3 gives 0 and "img empty", 4 gives 1,
// and 101 gives 49. A JPEG source still gets a _left.png name.
TEST_F(PictureTest, TheLeftPartKeepsAColumnLessThanHalf) {
    LumoUtilityApi* utility = make();
    EXPECT_EQ(utility->processPic10(writePicture("three.png", 3, 5)),
              (QVariantMap{{"code", -1}, {"msg", "img empty"}}));
    const QString four = writePicture("four.png", 4, 5);
    EXPECT_EQ(utility->processPic10(four),
              (QVariantMap{{"code", 0}, {"file", four + "_left.png"}}));
    EXPECT_EQ(QImage(four + "_left.png").size(), QSize(1, 5));
    const QString wide = writePicture("wide.jpg", 101, 5);
    EXPECT_EQ(utility->processPic10(wide).value("file"), wide + "_left.png");
    EXPECT_EQ(QImage(wide + "_left.png").size(), QSize(49, 5));
    EXPECT_EQ(utility->processPic10(dir.filePath("none.png")),
              (QVariantMap{{"code", -1}, {"msg", "open img error"}}));
}

// The files below a folder, by path relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // Sorted, so that lists compare regardless of iteration order.
    out.sort();
    return out;
}

// filePath wins when it opens: the 200 x 200 file is copied and no temporary file is made. A
// broken file falls back to the base64 data, which is written to one temporary file. Thumbnails
// fit 120 x 90 with the ratio kept: 200 x 200 scales by 0.45 to 90 x 90, and 300 x 200 by 0.4 to
// 120 x 80.
TEST_F(PictureTest, WatermarkCopiesComeFromTheFileOrElseFromTheData) {
    LumoUtilityApi* utility = start();
    const QString cache = dir.filePath("cache");
    const QString file = writeFile("big.png", testPngBytes(200, 200, qRgba(0, 128, 255, 255)));
    const QString data =
        "data:image/png;base64," + testPngBytes(300, 200, qRgba(0, 128, 255, 255)).toBase64();

    const QVariantMap fromFile =
        utility->makeWaterMarkImage({{"filePath", file}, {"fileData", data}});
    ASSERT_EQ(fromFile.keys(), (QStringList{"file", "shrinkFile"}));
    EXPECT_EQ(QImage(fromFile["file"].toString()).size(), QSize(200, 200));
    EXPECT_EQ(QImage(fromFile["shrinkFile"].toString()).size(), QSize(90, 90));
    EXPECT_TRUE(fromFile["file"].toString().startsWith(cache + "/image/"));
    EXPECT_TRUE(kzutility::testing::lumoTempFiles().empty()) << "the file sufficed";

    const QVariantMap fromData = utility->makeWaterMarkImage(
        {{"filePath", writeFile("broken.png", "no picture")}, {"fileData", data}});
    ASSERT_EQ(fromData.keys(), (QStringList{"file", "shrinkFile"}));
    EXPECT_EQ(QImage(fromData["file"].toString()).size(), QSize(300, 200));
    EXPECT_EQ(QImage(fromData["shrinkFile"].toString()).size(), QSize(120, 80));
    ASSERT_EQ(kzutility::testing::lumoTempFiles().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(kzutility::testing::lumoTempFiles()[0])))
        << "the temporary file is deleted once copied";
    // Two copies and two thumbnails.
    EXPECT_EQ(filesBelow(cache).size(), 4);

    // A data URL without ";base64,", base64 that fails, a missing file without data and an empty
    // map each give an empty reply.
    EXPECT_EQ(utility->makeWaterMarkImage(
                  {{"fileData",
                    "data:image/png," + testPngBytes(4, 4, qRgba(0, 128, 255, 255)).toBase64()}}),
              QVariantMap())
        << "no \";base64,\": no data";
    EXPECT_EQ(utility->makeWaterMarkImage({{"fileData", "data:;base64,!!!"}}), QVariantMap());
    EXPECT_EQ(utility->makeWaterMarkImage({{"filePath", dir.filePath("none.png")}}), QVariantMap());
    EXPECT_EQ(utility->makeWaterMarkImage({}), QVariantMap());
    // Every temporary file recorded so far is gone again.
    for (const std::wstring& temp : kzutility::testing::lumoTempFiles())
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(temp)));
    EXPECT_EQ(filesBelow(cache).size(), 4) << "nothing more cached";
}

}  // namespace
