// Names of the files reports write: the proposed name loses the characters
// a file name cannot hold and a text export keeps the extension the user
// chose; the name dialog refuses an empty view name.
#include "framework/windows/kxDlgAskName.h"
#include "framework/reports/ui/kxReportFileNames.h"
#include "framework/data/kxMessages.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kxReportFileNames;

namespace {

// Checks how report file names are cleaned, completed and matched to an export format, and how the
// name dialog treats a blank name. The file name tests pass literals to plain functions and
// compare the results, touching no disk. The dialog test drives a modal window through zero timers
// that act once Execute is waiting, and records messages through a presenter it swaps in and later
// puts back.
TEST(ReportFileNames, CleanNameBlanksEveryForbiddenCharacter)
{
    // Each forbidden character becomes one blank and inner blanks are not merged: in "1/2: Norte"
    // the colon and the space after it leave two. Blanks at both ends are trimmed, while dots
    // stay.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ventas - Mi Empresa", "Ventas - Mi Empresa"},
        {"Ventas 1/2: Norte", "Ventas 1 2  Norte"},
        {"a\"b*c<d>e?f\\g|h", "a b c d e f g h"},
        {"tab\there", "tab here"},
        {" ../../etc/passwd ", ".. .. etc passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ReportFileNames, ProposedNameAddsTheExtensionOnlyWhenMissing)
{
    // The slash in S/A is cleaned too, so the proposed name cannot point into a folder.
    EXPECT_EQ(ProposedName(QStringLiteral("Listado - Empresa S/A"), QStringLiteral(".pdf")),
              QStringLiteral("Listado - Empresa S A.pdf"));
    // The extension is compared without regard to case and kept as written, so .PDF does not
    // become .PDF.pdf.
    EXPECT_EQ(ProposedName(QStringLiteral("informe.PDF"), QStringLiteral(".pdf")), QStringLiteral("informe.PDF"));
}

TEST(ReportFileNames, TextExportKeepsTheChosenExtension)
{
    // An extension in the chosen name outweighs the filter, so ventas.xlsx stays a workbook even
    // under the text filter. The filter decides only for a name without one: ventas becomes
    // ventas.txt or ventas.xlsx.
    const struct {
        const char* chosen;
        bool textFilter;
        const char* file;
        bool text;
    } cases[] = {
        {"/d/ventas.txt", true, "/d/ventas.txt", true},
        {"/d/ventas.csv", true, "/d/ventas.csv", true},
        {"/d/ventas", true, "/d/ventas.txt", true},
        {"/d/ventas.txt", false, "/d/ventas.txt", true},
        {"/d/ventas.xlsx", false, "/d/ventas.xlsx", false},
        {"/d/ventas", false, "/d/ventas.xlsx", false},
        {"/d/ventas.xlsx", true, "/d/ventas.xlsx", false},
    };
    for (const auto& c : cases) {
        const TExportChoice choice = ExportChoice(QString::fromUtf8(c.chosen), c.textFilter);
        EXPECT_EQ(choice.FileName, QString::fromUtf8(c.file)) << c.chosen;
        EXPECT_EQ(choice.Text, c.text) << c.chosen;
    }
}

TEST(AskNameDialog, EmptyNameIsRefusedUnlessAllowed)
{
    QStringList shown;
    // The presenter stands in for the message box and writes to a local list by reference, so the
    // previous one must return before the test ends.
    auto previous = SetMessagePresenter([&](const TkxMessageRequest& r) {
        shown << r.message;
        return 1;
    });
    TkxFormDlgAskName dialog;
    dialog.AllowBlank = false;
    // Three spaces, not an empty text: a name made only of blanks is refused as well.
    dialog.Name = QStringLiteral("   ");
    // "Aceptar" with a blank name is refused and the dialog stays; then
    // "Cancelar" closes it.
    QTimer::singleShot(0, &dialog, [&] {
        // This runs inside Execute, whose event loop fires the zero timer. Without the later
        // reject the dialog would stay open and Execute would not return.
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("El Nombre no puede quedarse en blanco"));

    // The same dialog is run again. An accepted text replaces the starting Name, which shows that
    // Name carries data both ways.
    dialog.Name = QStringLiteral("Estandard");
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edtNewName()->setText(QStringLiteral("Por Cliente"));
        dialog.accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Name, QStringLiteral("Por Cliente"));

    // With blanks allowed the empty text is accepted, and the count of messages stays at the one
    // from the first run.
    dialog.AllowBlank = true;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edtNewName()->clear();
        dialog.accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.Name.isEmpty());
    EXPECT_EQ(shown.size(), 1);
    SetMessagePresenter(previous);
}

} // namespace
