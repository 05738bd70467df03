/*
 * Loads a JPEG file into a blob field and checks that the field then holds the picture as a BMP of
 * the same size, or nothing when the file is missing or is no image.
 */
#include "framework/windows/kxDBUtilsGui.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(kxDBUtilsGui, LoadJpegToBlobFieldStoresABitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath("foto.jpg");
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    // Plain text under a JPEG name, so only its content can give it away.
    const QString notJpeg = dir.filePath("nota.jpg");
    QFile text(notJpeg);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no es una imagen");
    text.close();

    TDataSet ds;
    auto* foto = new TBlobField(&ds);
    foto->SetFieldName("Foto");
    foto->SetDataSet(&ds);
    ds.Open();
    ds.Append();

    LoadJpegToBlobField(jpeg, foto);
    const QByteArray stored = foto->Value().ToBlob();
    // A BMP file begins with the bytes "BM".
    EXPECT_TRUE(stored.startsWith("BM"));
    const QImage back = QImage::fromData(stored, "BMP");
    EXPECT_EQ(back.size(), QSize(24, 16));

    // A missing file leaves the field empty; an unreadable one throws and leaves it empty.
    LoadJpegToBlobField(dir.filePath("no_existe.jpg"), foto);
    EXPECT_TRUE(foto->IsNull());
    // Filled again, so that the empty field below is due to the failed load and not to the missing
    // file before it.
    LoadJpegToBlobField(jpeg, foto);
    EXPECT_THROW(LoadJpegToBlobField(notJpeg, foto), EkxException);
    EXPECT_TRUE(foto->IsNull());
}
