// The window of a picture stored in a blob field. A record window reads its
// user's variables from a database: both backends.
#include "framework/windows/kxModulImags.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests a window that edits a picture held in a blob field, by reading the field back after
// actions in the window. SetUp posts one record with a red PNG and binds the window to it; the
// tests then import, paste or cut and decode what the field holds. A changed picture is checked in
// the record after PostPendingChanges, or at the question that CloseQuery asks. The message
// presenter is replaced for the whole test, so questions are recorded and answered with cancel.
class ImagesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // The window is given no connection of its own, so the main one has to be in place before
        // the window is created below.
        SetMainConnection(conn.get());
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            // Copies the field at the moment of the question; a look after CloseQuery has returned
            // could not tell whether the picture was written before or after asking. The null test
            // covers a message that comes before the field exists.
            blobAtQuestion << (imagen ? imagen->Value().ToBlob() : QByteArray());
            return mrCancel;
        });
        imagen = new TBlobField(&ds);
        imagen->SetFieldName(QStringLiteral("Imagen"));
        imagen->SetDataSet(&ds);
        ds.Open();
        ds.Append();
        imagen->SetValue(Variant(Encoded(Sample(Qt::red), "PNG")));
        ds.Post();
        window = new TkxModuleFormImages();
        window->SetClassName(QStringLiteral("TkxModuleFormImages"));
        window->AfterConstruction();
        window->SetImageDataSet(&ds);
        window->SetImageField(QStringLiteral("Imagen"));
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The window goes first, while the dataset, the presenter and the main connection it
        // worked with are still in place.
        delete window;
        SetMessagePresenter(savedPresenter);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static QImage Sample(const QColor& colour)
    {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    static QByteArray Encoded(const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    static QByteArray FormatOf(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader(&buffer).format();
    }
    // Decodes the bytes whatever their image format. Pixel 5,5 lies inside the 20 x 10 sample,
    // which has a single colour throughout.
    QColor StoredColour() const { return QImage::fromData(imagen->Value().ToBlob()).pixelColor(5, 5); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter savedPresenter;
    TDataSet ds;
    TBlobField* imagen = nullptr;
    TkxModuleFormImages* window = nullptr;
    QStringList questions;
    QList<QByteArray> blobAtQuestion;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(ImagesWindowTest, TheStoredPictureIsShownAndAnImportIsPostedAsABitmap)
{
    ASSERT_FALSE(window->Image()->Picture().isNull());
    EXPECT_EQ(window->Image()->Picture().pixelColor(5, 5), QColor(Qt::red));

    const QString file = tmp.filePath(QStringLiteral("azul.png"));
    ASSERT_TRUE(Sample(Qt::blue).save(file));
    // Stands in for the file dialog and returns a name at once, so the test does not wait for a
    // user.
    window->RunOpenDialog = [&] { return file; };
    window->ImportPicture();
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    EXPECT_EQ(window->Image()->Picture().pixelColor(5, 5), QColor(Qt::blue));
    window->PostPendingChanges();  // "Guardar"
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    // The imported file was a PNG, so "bmp" shows that the picture was encoded again and not
    // stored as the bytes of the file.
    EXPECT_EQ(FormatOf(imagen->Value().ToBlob()), "bmp");
    EXPECT_EQ(StoredColour(), QColor(Qt::blue));
}

TEST_F(ImagesWindowTest, ExportWritesThePictureToTheChosenFile)
{
    const QString file = tmp.filePath(QStringLiteral("salida.bmp"));
    window->RunSaveDialog = [&] { return file; };
    window->ExportPicture();
    EXPECT_EQ(QImageReader(file).format(), "bmp");
    EXPECT_EQ(QImage(file).pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(ImagesWindowTest, ClipboardPasteCopyAndCut)
{
    window->Image()->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().pixelColor(5, 5), QColor(Qt::red));
    QApplication::clipboard()->setImage(Sample(Qt::green));
    window->findChild<QAction*>(QStringLiteral("actPegar"))->trigger();
    window->PostPendingChanges();
    EXPECT_EQ(StoredColour(), QColor(Qt::green));

    // Green was posted just above, so green on the clipboard is the picture that was cut. Posting
    // the emptied picture leaves the field null.
    window->findChild<QAction*>(QStringLiteral("actCortar"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().pixelColor(5, 5), QColor(Qt::green));
    window->PostPendingChanges();
    EXPECT_TRUE(imagen->IsNull());
}

TEST_F(ImagesWindowTest, ClosingWritesThePictureIntoTheRecordBeforeTheQuestion)
{
    QApplication::clipboard()->setImage(Sample(Qt::green));
    // Nothing is posted after this paste, so only CloseQuery can carry green into a record that
    // was posted with red.
    window->Image()->PasteFromClipboard();
    EXPECT_FALSE(window->CloseQuery());  // the pending-changes question, cancelled
    ASSERT_EQ(blobAtQuestion.size(), 1);
    EXPECT_EQ(QImage::fromData(blobAtQuestion[0]).pixelColor(5, 5), QColor(Qt::green));
}
