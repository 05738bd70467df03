// Linked files: the root of the open company, the checks on folder and file
// names built from record fields, and the two folder services.
#include "framework/data/kxLinkedFiles.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Gives each test its own root folder and replaces the message presenter and the desktop hook, so
// questions are answered from a variable and opened folders are only noted down.
class LinkedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session and options are shared by the whole process and the tests write to them, so they
        // are copied before the first change and put back in TearDown.
        savedSession = Session();
        savedOptions = CompanyOptions();
        ASSERT_TRUE(tmp.isValid());
        // The root is one level below the temporary folder, which leaves room for a folder that is
        // outside the root but is still removed with it.
        root = QDir(tmp.path()).filePath(QStringLiteral("Vinculos"));
        QDir().mkpath(root);
        CompanyOptions().CarpetaVinculos = root;
        // The lambda reads answer when the question is asked, so a test can change it between two
        // calls. It captures this, so it must not stay installed after the test.
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            return answer;
        });
        savedHook = DesktopOpenHook();
        DesktopOpenHook() = [this](const QUrl& url) {
            opened << url.toLocalFile();
            // Reports the folder as opened without starting anything on the desktop.
            return true;
        };
    }
    void TearDown() override
    {
        SetMessagePresenter(savedPresenter);
        DesktopOpenHook() = savedHook;
        CompanyOptions() = savedOptions;
        Session() = savedSession;
    }

    TkxSession savedSession;
    TkxCompanyOptions savedOptions;
    TkxMessagePresenter savedPresenter;
    std::function<bool(const QUrl&)> savedHook;
    QTemporaryDir tmp;
    QString root;
    QStringList questions;
    QStringList opened;
    int answer = mrYes;
};

TEST_F(LinkedFilesTest, ABlankRootIsTheProgramFolderVinculosAndTheCompany)
{
    // Spaces alone count as blank. With company 3 the root becomes Vinculos/3 beside the program.
    CompanyOptions().CarpetaVinculos = QStringLiteral("  ");
    Session().CurrentCompany = 3;
    EXPECT_EQ(LinkedFilesRoot(), QCoreApplication::applicationDirPath() + QStringLiteral("/Vinculos/3"));
    // A folder that is set is used without the company number, although the current company is
    // still 3, and its final slash is dropped.
    CompanyOptions().CarpetaVinculos = QStringLiteral("/datos/vinc/");
    EXPECT_EQ(LinkedFilesRoot(), QStringLiteral("/datos/vinc"));
}

TEST_F(LinkedFilesTest, FoldersAreBuiltLevelByLevelUnderTheRoot)
{
    EXPECT_EQ(LinkedFolderPath(QStringLiteral("ZEVAsientos\\2024\\0000012")), root + QStringLiteral("/ZEVAsientos/2024/0000012"));
    // The final backslash adds no empty level, and spaces inside a name are kept. None of these
    // folders has to exist for the path to be built.
    EXPECT_EQ(LinkedFolderPath(QStringLiteral("Productos\\P-01\\Ficha Tecnica\\3\\")),
              root + QStringLiteral("/Productos/P-01/Ficha Tecnica/3"));
    EXPECT_EQ(LinkedFilePath(QStringLiteral("ZEVFacturas\\2024\\Venta"), QStringLiteral("A-17.pdf")),
              root + QStringLiteral("/ZEVFacturas/2024/Venta/A-17.pdf"));
}

TEST_F(LinkedFilesTest, UnsafeNamesAreRefused)
{
    // The cases cover climbing with "..", a start at the root with either slash, a drive letter,
    // an empty level between two backslashes, a "." level and a line break inside a name.
    const QStringList folders = {QStringLiteral("Productos\\..\\..\\etc"), QStringLiteral(".."),
                                 QStringLiteral("Productos/../../x"),     QStringLiteral("/etc"),
                                 QStringLiteral("\\etc"),                 QStringLiteral("C:\\Windows"),
                                 QStringLiteral("a\\\\b"),                QStringLiteral("a\\.\\b"),
                                 QStringLiteral("a\\b\nc")};
    for (const QString& f : folders) EXPECT_THROW(LinkedFolderPath(f), EStop) << f.toStdString();
    // A file name must be a single level, so "a/b.pdf" is refused although it would stay under the
    // root.
    const QStringList files = {QStringLiteral("../x.pdf"), QStringLiteral("..\\x.pdf"), QStringLiteral(".."),
                               QStringLiteral(""),         QStringLiteral(" "),         QStringLiteral("a/b.pdf")};
    for (const QString& f : files) EXPECT_THROW(LinkedFilePath(QStringLiteral("A"), f), EStop) << f.toStdString();
    // Two dots are refused only as the whole name, not inside a longer one.
    EXPECT_TRUE(IsSafeLinkName(QStringLiteral("Factura 12..pdf")));
}

TEST_F(LinkedFilesTest, ALinkInsideTheRootThatLeadsOutIsRefused)
{
    const QString outside = QDir(tmp.path()).filePath(QStringLiteral("fuera"));
    QDir().mkpath(outside);
    // "Escape" passes every check on its spelling. Only following the link shows that it leads to
    // "fuera".
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/Escape")));
    EXPECT_THROW(LinkedFolderPath(QStringLiteral("Escape\\2024")), EStop);
    EXPECT_THROW(LinkedFilePath(QStringLiteral("Escape"), QStringLiteral("a.pdf")), EStop);
    // Neither "x" nor "Dentro" exists, so the answer cannot depend on the whole path being there.
    EXPECT_FALSE(IsUnderFolder(root, root + QStringLiteral("/Escape/x")));
    EXPECT_TRUE(IsUnderFolder(root, root + QStringLiteral("/Dentro/x")));
    // The path starts with the text of the root, as "Vinculos2" starts with "Vinculos", but it is
    // a sibling folder. A plain prefix comparison would accept it.
    EXPECT_FALSE(IsUnderFolder(root, root + QStringLiteral("2/x")));
}

TEST_F(LinkedFilesTest, ExploreAsksBeforeCreatingAMissingFolder)
{
    answer = mrNo;
    ExploreLinkedFilesFolder(QStringLiteral("Clientes\\43"));
    ASSERT_EQ(questions.size(), 1);
    // The question shows the folder as the caller wrote it, with backslashes and without the root.
    EXPECT_EQ(questions[0], QStringLiteral("La carpeta \"Clientes\\43\" para guardar los archivos vinculados no existe. "
                                           "¿Desea Crearla?"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Clientes/43")));
    EXPECT_TRUE(opened.isEmpty());

    answer = mrYes;
    ExploreLinkedFilesFolder(QStringLiteral("Clientes\\43"));
    // The parent "Clientes" was missing too, so every level is created.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Clientes/43")).isDir());
    EXPECT_EQ(opened, QStringList{root + QStringLiteral("/Clientes/43")});

    // An existing folder opens without a question.
    questions.clear();
    ExploreLinkedFilesFolder(QStringLiteral("Clientes\\43"));
    EXPECT_TRUE(questions.isEmpty());
    // One opening after the creation and one now.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(LinkedFilesTest, RemovingAFolderThatHoldsFilesStopsTheDeletion)
{
    const QString folder = root + QStringLiteral("/Clientes/7");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/contrato.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    try {
        RemoveLinkedFilesFolder(QStringLiteral("Clientes\\7"));
        // ADD_FAILURE lets the test go on, so the checks on the file still run if no exception
        // comes.
        ADD_FAILURE() << "no refusal";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), LinkedFilesNotEmptyMessage());
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/contrato.pdf")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/contrato.pdf")));
    RemoveLinkedFilesFolder(QStringLiteral("Clientes\\7"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A folder that does not exist is nothing to refuse, and the root must outlive the folders
    // removed under it.
    EXPECT_NO_THROW(RemoveLinkedFilesFolder(QStringLiteral("Clientes\\8")));
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST_F(LinkedFilesTest, ProductPicturesReplaceSeparatorsInTheName)
{
    struct Case {
        QString folder, name, expected;
    };
    // Each separator becomes an underscore, so "../x" turns into the single name ".._x" and cannot
    // leave the folder. The final slash of "/img/" is not doubled, and a blank name or an empty
    // folder gives an empty path.
    const Case cases[] = {
        {QStringLiteral("/img/"), QStringLiteral("P/01\\A"), QStringLiteral("/img/P_01_A.jpg")},
        {QStringLiteral("/img"), QStringLiteral("../x"), QStringLiteral("/img/.._x.jpg")},
        {QStringLiteral("/img"), QStringLiteral(" "), QString()},
        {QStringLiteral(""), QStringLiteral("P01"), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ProductImagePath(c.folder, c.name), c.expected) << c.name.toStdString();
}

}  // namespace
