// The name of a PDF made from a window caption and the company name: it
// never leaves the chosen folder and holds no character a file name cannot.
#include "framework/reports/kxTextoEmails.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks how a caption and a company become a file name and then a full PDF path: forbidden
// characters turn into spaces, the two parts are joined with " - ", and the result is cut to a
// safe length.
TEST(DocumentFileName, CleansCaptionAndCompany)
{
    struct Case {
        const char* caption;
        const char* company;
        const char* expected;
    };
    // "Ventas 1/2" with "A\B" gives "Ventas 1 2 - A B". A company of only dots leaves nothing, and
    // the space after the dash is trimmed as well: "Informe -".
    const Case cases[] = {
        {"Listado de Clientes", "Talleres Pérez", "Listado de Clientes - Talleres Pérez"},
        {"Ventas 1/2", "A\\B", "Ventas 1 2 - A B"},
        {"../../etc/passwd", "x", "etc passwd - x"},
        {"Informe", "..", "Informe -"},
        {"a*b?c:d\"e<f>g|h", "E", "a b c d e f g h - E"},
        {"Tab\tand\nline", "Co", "Tab and line - Co"},
        {"", "", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentFileBaseName(QString::fromUtf8(c.caption), QString::fromUtf8(c.company)),
                  QString::fromUtf8(c.expected))
            << c.caption;
}

TEST(DocumentFileName, LongNamesFitAFileName)
{
    // 300 letters of two bytes each make 600 bytes in UTF-8, so a limit counted in characters
    // would not be enough.
    const QString caption(300, QChar(u'é'));
    const QString name = DocumentFileBaseName(caption, QStringLiteral("Empresa"));
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_TRUE(name.startsWith(QStringLiteral("ééé")));
}

TEST(DocumentPdfPath, StaysInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The company also tries to climb, so both parts are tested in each path.
    for (const char* caption : {"Listado", "../fuera", "/etc/cron.d/x", "..", "a/../../b", "\\..\\..\\c"}) {
        const QString path = DocumentPdfPath(folder, QString::fromUtf8(caption), QStringLiteral("../Empresa"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath()) << caption;
        EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf"))) << caption;
    }
    // A trailing slash on the folder does not end up doubled.
    EXPECT_EQ(DocumentPdfPath(folder + QStringLiteral("/"), QStringLiteral("Listado"), QStringLiteral("Talleres")),
              QDir(folder).absolutePath() + QStringLiteral("/Listado - Talleres.pdf"));
}
