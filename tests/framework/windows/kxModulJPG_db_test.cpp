// The picture windows and the linked-PDF window. They are record windows,
// whose user's variables live in a database: the tests run on both
// backends.
#include "framework/windows/kxModulJPG.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulOnePDF.h"
#include "framework/windows/kxModulVinculoJPG.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Tests windows that show, paste, save and delete picture files, and one that attaches and opens a
// PDF, against real files in a temporary folder. SetUp points the company's two folders there and
// replaces the session, the message presenter and the desktop opener; TearDown puts them back.
// Questions and opened files land in lists, and the answer member decides what a question returns.
// The tests set the dialog callbacks on the window before the action that may ask for a file, then
// check the file on disk as well as the state of the window.
class PictureWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSession = Session();
        savedOptions = CompanyOptions();
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Sends settings kept under XDG_CONFIG_HOME to the temporary folder, so the tests neither
        // read nor change those of the user who runs them. This comes before any window or
        // registry object is created.
        qputenv("XDG_CONFIG_HOME", QDir(tmp.path()).filePath(QStringLiteral("config")).toUtf8());
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        root = QDir(tmp.path()).filePath(QStringLiteral("Vinculos"));
        images = QDir(tmp.path()).filePath(QStringLiteral("Imagenes"));
        QDir().mkpath(root);
        QDir().mkpath(images);
        CompanyOptions().CarpetaVinculos = root;
        // This folder ends in a slash, while a later test sets it without one. The expected file
        // names contain a single slash between folder and file.
        CompanyOptions().CarpetaImagenesProductos = images + QStringLiteral("/");
        // The lambda captures the fixture and reads the answer when a question comes, so a test
        // can change it between two calls.
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            return answer;
        });
        savedHook = DesktopOpenHook();
        // Records the local path and reports success without starting a program, so the opened
        // list holds what would have been opened, in order.
        DesktopOpenHook() = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        SetMessagePresenter(savedPresenter);
        DesktopOpenHook() = savedHook;
        // Objects released with deleteLater are destroyed only when their event is delivered.
        // Delivering it here does that while the main connection is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainConnection(nullptr);
        conn.reset();
        qputenv("XDG_CONFIG_HOME", savedConfig);
        CompanyOptions() = savedOptions;
        Session() = savedSession;
    }
    // Builds a window without a parent and gives it the same class name whatever T is. The name is
    // set before AfterConstruction, the order used for the windows built by hand too. The windows
    // list owns the result, so the returned pointer must not be deleted by the test.
    template <typename T>
    T* Make(bool embedded = false)
    {
        auto* w = new T(nullptr, embedded);
        w->SetClassName(QStringLiteral("TkxFormJPG"));
        w->AfterConstruction();
        windows.emplace_back(w);
        return w;
    }
    static QImage Sample(const QColor& colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // Creates missing folders on the way to the file. A failed ASSERT leaves only this helper: the
    // test is marked as failed but goes on. The file is closed on return, so the bytes can be read
    // at once.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray FormatOf(const QString& path) { return QImageReader(path).format(); }
    static QColor CentreOf(const QString& path)
    {
        const QImage image(path);
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // JPEG is lossy, so a colour read back may differ slightly from the one written. A difference
    // of 11 in each channel still passes and 12 in any of them does not.
    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    }

    TkxSession savedSession;
    TkxCompanyOptions savedOptions;
    QByteArray savedConfig;
    QTemporaryDir tmp;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QString root, images;
    TkxMessagePresenter savedPresenter;
    std::function<bool(const QUrl&)> savedHook;
    QStringList questions;
    QStringList opened;
    int answer = mrYes;
    // Declared last, so the windows are destroyed before the other members, among them the lists
    // that the callbacks write to.
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(PictureWindowTest, AProductPictureIsFoundWithSeparatorsReplaced)
{
    ASSERT_TRUE(Sample(Qt::red).save(images + QStringLiteral("/P_01_A.jpg"), "JPEG"));
    auto* w = Make<TkxFormJPG>();
    EXPECT_EQ(w->Title(), "Imagen");
    // Both kinds of slash become an underscore and the extension is added: P/01\A is looked up as
    // P_01_A.jpg.
    w->ShowImage(QStringLiteral("P/01\\A"));
    EXPECT_EQ(w->FileName(), images + QStringLiteral("/P_01_A.jpg"));
    ASSERT_FALSE(w->Picture().isNull());
    EXPECT_EQ(w->Picture().size(), QSize(40, 30));
    // The window is never shown, so isVisible would be false for every child. isVisibleTo tells
    // whether the strip would appear if the window were shown.
    EXPECT_FALSE(w->ErrorStrip()->isVisibleTo(w));
    // A blank name shows nothing.
    w->ShowImage(QStringLiteral("  "));
    EXPECT_TRUE(w->Picture().isNull());
    EXPECT_TRUE(w->FileName().isEmpty());
}

TEST_F(PictureWindowTest, ABlankImagesFolderOrAnUnreadableFileShowsTheErrorStrip)
{
    auto* w = Make<TkxFormJPG>();
    CompanyOptions().CarpetaImagenesProductos.clear();
    w->ShowImage(QStringLiteral("P01"));
    EXPECT_TRUE(w->ErrorStrip()->isVisibleTo(w));
    EXPECT_EQ(w->ErrorLabel()->text(),
              "No esta definida la carpeta donde se almacenan las imagenes.\nPara definir la carpeta vaya a los datos "
              "de la empresa y en el apartado de \"Almacen / Productos\" podrá indicar la carpeta para almacenar las "
              "imagenes");
    EXPECT_TRUE(w->Picture().isNull());

    CompanyOptions().CarpetaImagenesProductos = images;
    // The file exists and has the right extension, but its content is plain text, so finding it
    // succeeds and decoding it fails.
    WriteFile(images + QStringLiteral("/Roto.jpg"), QByteArray("no es una imagen"));
    w->ShowImage(QStringLiteral("Roto"));
    EXPECT_TRUE(w->ErrorStrip()->isVisibleTo(w));
    EXPECT_FALSE(w->ErrorLabel()->text().isEmpty());
    EXPECT_TRUE(w->Picture().isNull());
}

TEST_F(PictureWindowTest, PasteWritesAJpegOrAsksWhereWhenTheFileExists)
{
    auto* w = Make<TkxFormJPG>();
    QStringList asked;
    // The name goes in as the suggestion and comes out as the choice; returning true accepts it.
    // Recording it before the change keeps what the window offered.
    w->RunSaveDialog = [&](QString& name) {
        asked << name;
        name = images + QStringLiteral("/Otra.JPG");
        return true;
    };
    w->ShowImage(QStringLiteral("Nueva"));
    // Nothing on the clipboard: nothing happens.
    w->PastePicture();
    EXPECT_TRUE(w->Picture().isNull());
    EXPECT_FALSE(QFileInfo::exists(w->FileName()));

    QApplication::clipboard()->setImage(Sample(Qt::blue));
    // No file has this name yet, so the paste writes straight to it and the dialog stays unused,
    // as the empty list confirms.
    w->PastePicture();
    EXPECT_FALSE(w->Picture().isNull());
    EXPECT_EQ(FormatOf(w->FileName()), "jpeg");
    EXPECT_TRUE(Near(CentreOf(w->FileName()), Qt::blue));
    EXPECT_TRUE(asked.isEmpty());

    QApplication::clipboard()->setImage(Sample(Qt::green));
    w->PastePicture();
    // The file now exists, so the second paste asks, offering the current name. Green goes to the
    // chosen file, while the window keeps its own name and the blue file stays as it was.
    EXPECT_EQ(asked, QStringList{w->FileName()});
    EXPECT_TRUE(Near(CentreOf(w->FileName()), Qt::blue));       // kept
    EXPECT_TRUE(Near(CentreOf(images + QStringLiteral("/Otra.JPG")), Qt::green));
    EXPECT_EQ(FormatOf(images + QStringLiteral("/Otra.JPG")), "jpeg");
}

TEST_F(PictureWindowTest, DeleteAsksAndLeavesThePictureOnTheClipboard)
{
    ASSERT_TRUE(Sample(Qt::red).save(images + QStringLiteral("/P01.jpg"), "JPEG"));
    auto* w = Make<TkxFormJPG>();
    w->ShowImage(QStringLiteral("P01"));
    answer = mrNo;
    w->DeletePicture();
    // The question is asked once and answered No, so both the file and the shown picture must
    // survive.
    EXPECT_EQ(questions, QStringList{QStringLiteral("¿Borrar Imagen?")});
    EXPECT_TRUE(QFileInfo::exists(w->FileName()));
    EXPECT_FALSE(w->Picture().isNull());

    answer = mrYes;
    w->DeletePicture();
    EXPECT_FALSE(QFileInfo::exists(w->FileName()));
    EXPECT_TRUE(w->Picture().isNull());
    // SetUp cleared the clipboard and this test puts nothing on it, so a 40 x 30 image here can
    // only come from the deletion.
    const QImage pasted = QApplication::clipboard()->image();
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.size(), QSize(40, 30));
}

TEST_F(PictureWindowTest, SaveAsWritesTheChosenFileAsJpeg)
{
    ASSERT_TRUE(Sample(Qt::red).save(images + QStringLiteral("/P01.jpg"), "JPEG"));
    auto* w = Make<TkxFormJPG>();
    w->ShowImage(QStringLiteral("P01"));
    const QString target = QDir(tmp.path()).filePath(QStringLiteral("copia.JPG"));
    QString offered;
    // Captures the name offered and replaces it with a target outside the images folder. The
    // upper-case extension must still lead to a JPEG.
    w->RunSaveDialog = [&](QString& name) {
        offered = name;
        name = target;
        return true;
    };
    w->SaveAs();
    EXPECT_EQ(offered, w->FileName());
    EXPECT_EQ(FormatOf(target), "jpeg");
    EXPECT_TRUE(Near(CentreOf(target), Qt::red));
}

TEST_F(PictureWindowTest, MenuAndShortcutsExceptWhenEmbedded)
{
    auto* w = Make<TkxFormJPG>();
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("actCopiar"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("actPegar"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    QStringList popup;
    // Writes separators as "-", so one comparison covers the texts, their order and the grouping.
    for (QAction* a : w->PopupMenu()->actions()) popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(popup, (QStringList{"Guardar...", "-", "Copiar", "Pegar", "-", "Borrar"}));
    // An embedded window still has its copy and paste actions, but without keys.
    auto* e = Make<TkxFormJPG>(true);
    EXPECT_TRUE(e->findChild<QAction*>(QStringLiteral("actCopiar"))->shortcut().isEmpty());
    EXPECT_TRUE(e->findChild<QAction*>(QStringLiteral("actPegar"))->shortcut().isEmpty());
}

namespace {
// Turns the permission hook into a switch that starts at refusal, so one window can be tested both
// ways. The inherited constructors let Make build it.
class TqzPruebaFicha : public TkxFormVinculoJPG {
public:
    using TkxFormVinculoJPG::TkxFormVinculoJPG;
    bool allowed = false;
    bool CanDeleteImage() override { return allowed; }
};
} // namespace

TEST_F(PictureWindowTest, ALinkedPictureLivesInTheRecordsFolder)
{
    auto* w = Make<TqzPruebaFicha>();
    // The backslashes separate folders below the links folder, and the missing ones are created by
    // the call. The picture in it is always looked for as Imagen.jpg, so an empty folder gives a
    // file name but no picture.
    w->ShowLinkedImage(QStringLiteral("Productos\\P01\\Ficha Tecnica\\2"));
    const QString folder = root + QStringLiteral("/Productos/P01/Ficha Tecnica/2");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(w->FileName(), folder + QStringLiteral("/Imagen.jpg"));
    EXPECT_TRUE(w->Picture().isNull());

    ASSERT_TRUE(Sample(Qt::red).save(folder + QStringLiteral("/Imagen.jpg"), "JPEG"));
    // The picture was saved to disk behind the window's back, so the same folder is shown again to
    // load it.
    w->ShowLinkedImage(QStringLiteral("Productos\\P01\\Ficha Tecnica\\2"));
    ASSERT_FALSE(w->Picture().isNull());
    // The hook refuses: nothing is asked or deleted.
    w->DeletePicture();
    // The preset answer is Yes, so a question would have led to deletion. The empty list shows
    // that the hook is consulted before the user.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(w->FileName()));
    w->allowed = true;
    w->DeletePicture();
    EXPECT_FALSE(QFileInfo::exists(w->FileName()));

    // A double click opens the file with its program when it exists.
    ASSERT_TRUE(Sample(Qt::red).save(folder + QStringLiteral("/Imagen.jpg"), "JPEG"));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // The event is delivered directly and handled before the call returns, so the list can be
    // checked next. The picture was not loaded again after the deletion; the file on disk is
    // enough for it to open.
    QApplication::sendEvent(w->Image(), &dbl);
    EXPECT_EQ(opened, QStringList{w->FileName()});
}

TEST_F(PictureWindowTest, AFolderFromRecordFieldsThatLeavesTheRootIsRefused)
{
    auto* w = Make<TkxFormVinculoJPG>();
    // One step down and three up end two levels above the links folder. The call throws and leaves
    // the file name empty.
    EXPECT_THROW(w->ShowLinkedImage(QStringLiteral("Productos\\..\\..\\..\\tmp")), EStop);
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("tmp"))));
    EXPECT_TRUE(w->FileName().isEmpty());
}

// ------------------------------------------------------------ linked PDF

TEST_F(PictureWindowTest, AnExistingPdfOpensAtOnce)
{
    const QString folder = root + QStringLiteral("/ZEVFacturas/2024/Venta");
    WriteFile(folder + QStringLiteral("/A-17.pdf"), QByteArray("%PDF-1.4\n"));
    // Built by hand, not with Make, which would give it the class name of the picture window. The
    // windows list takes ownership here too.
    auto* w = new TkxFormOnePDF();
    w->SetClassName(QStringLiteral("TkxFormOnePDF"));
    w->AfterConstruction();
    windows.emplace_back(w);
    EXPECT_EQ(w->Title(), "PDF Vinculado");
    EXPECT_FALSE(w->actAbrir->isEnabled());
    // Reports a failure if the dialog is asked for at all. ADD_FAILURE does not leave the
    // function, so the lambda can still return a value.
    w->RunOpenDialog = [](const QString&) {
        ADD_FAILURE() << "no attach dialog for an existing file";
        return QString();
    };
    // The extension is added to the document name: A-17 becomes A-17.pdf in the folder built from
    // the first argument.
    w->OpenPDF(QStringLiteral("ZEVFacturas\\2024\\Venta"), QStringLiteral("A-17"));
    EXPECT_EQ(opened, QStringList{folder + QStringLiteral("/A-17.pdf")});
    EXPECT_EQ(w->LabelDoc()->text(), "A-17.pdf");
    EXPECT_EQ(w->LabelDoc()->toolTip(), folder + QStringLiteral("/A-17.pdf"));
    EXPECT_TRUE(w->actAbrir->isEnabled());
    // The two icons exclude each other: the coloured one stands for an attached file and the other
    // for none, in step with actAbrir.
    EXPECT_TRUE(w->IconPDF()->isVisibleTo(w));
    EXPECT_FALSE(w->IconPDFBW()->isVisibleTo(w));

    // "Eliminar...": No keeps it, Yes deletes it and the grey icon returns.
    answer = mrNo;
    w->DeleteFile();
    EXPECT_EQ(questions, QStringList{QStringLiteral("¿Borrar Archivo ") + folder + QStringLiteral("/A-17.pdf?")});
    EXPECT_TRUE(QFileInfo::exists(w->FileName()));
    answer = mrYes;
    w->DeleteFile();
    EXPECT_FALSE(QFileInfo::exists(w->FileName()));
    EXPECT_TRUE(w->LabelDoc()->text().isEmpty());
    EXPECT_FALSE(w->actAbrir->isEnabled());
    EXPECT_TRUE(w->IconPDFBW()->isVisibleTo(w));
}

TEST_F(PictureWindowTest, AMissingPdfIsAttachedReplacingAnyOtherAndOpened)
{
    const QString source = QDir(tmp.path()).filePath(QStringLiteral("escaneos"));
    WriteFile(source + QStringLiteral("/factura.pdf"), QByteArray("%PDF-1.4 nueva\n"));
    // Stores a start folder beforehand, so the first dialog must receive /inicio. After the
    // choice, the folder of the chosen file takes its place.
    TkxApplicationRegistry(TkxFormOnePDF::OriginKey()).WriteString(QStringLiteral("CarpetaOrigen"), QStringLiteral("/inicio"));
    auto* w = new TkxFormOnePDF();
    w->SetClassName(QStringLiteral("TkxFormOnePDF"));
    w->AfterConstruction();
    windows.emplace_back(w);
    QStringList starts;
    w->RunOpenDialog = [&](const QString& start) {
        starts << start;
        return source + QStringLiteral("/factura.pdf");
    };
    w->OpenPDF(QStringLiteral("ZEVFacturas\\2024\\Compra"), QStringLiteral("F 9"));
    const QString target = root + QStringLiteral("/ZEVFacturas/2024/Compra/F 9.pdf");
    EXPECT_EQ(starts, QStringList{QStringLiteral("/inicio")});
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The source file has another name, so equal content under the target name proves a copy
    // renamed after the document.
    EXPECT_EQ(copied.readAll(), QByteArray("%PDF-1.4 nueva\n"));
    // Closed so that it can be opened again below and read from the start, after the file has been
    // replaced.
    copied.close();
    EXPECT_EQ(opened, QStringList{target});
    EXPECT_EQ(TkxApplicationRegistry(TkxFormOnePDF::OriginKey()).ReadString(QStringLiteral("CarpetaOrigen")), source);

    // Attaching over an existing file replaces it without a question.
    WriteFile(source + QStringLiteral("/otra.pdf"), QByteArray("%PDF-1.4 otra\n"));
    w->RunOpenDialog = [&](const QString& start) {
        starts << start;
        return source + QStringLiteral("/otra.pdf");
    };
    w->Attach();
    // The second dialog starts in the folder remembered from the first choice, no longer in
    // /inicio.
    EXPECT_EQ(starts.last(), source);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("%PDF-1.4 otra\n"));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(PictureWindowTest, APdfNameFromARecordCannotLeaveTheFolder)
{
    auto* w = new TkxFormOnePDF();
    w->SetClassName(QStringLiteral("TkxFormOnePDF"));
    w->AfterConstruction();
    windows.emplace_back(w);
    // Returns no file, so a call that got as far as the dialog would not stop to wait for a user.
    w->RunOpenDialog = [](const QString&) { return QString(); };
    // The folder is acceptable but the name climbs: three steps up from ZEVFacturas/2024 end
    // beside the links folder, not in it. In the next call the folder itself climbs out, so both
    // arguments are covered.
    EXPECT_THROW(w->OpenPDF(QStringLiteral("ZEVFacturas\\2024"), QStringLiteral("../../../x")), EStop);
    EXPECT_THROW(w->OpenPDF(QStringLiteral("..\\x"), QStringLiteral("A")), EStop);
}
