// The two audit lists of "Sistema > Auditoría" as a new user meets them:
// with no view of his own each opens with its default view, shows its
// lines on the screen, writes them to a PDF with its column titles and,
// with no printer installed, "&Imprimir" offers the screen or a PDF
// instead of failing. Each preview is saved as a picture.
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDialect.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/reports/ui/kxTestPrinters.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace app;

namespace {

struct TAuditList {
    const char* entry;       // the menu entry
    const char* shot;        // the preview's picture
    QStringList titles;      // the default view's column titles
    QStringList line;        // the cells of the line shown
};

class AuditListsMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        NewProgramMenu::TearDown();
    }
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }
    // One audit row of the kind given (0 changes, 1 accesses) by Admin.
    void AuditRow(int tableId, int action, const char* table, const char* key, const char* comment, const char* device)
    {
        const QString date = form->Connection()->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        Exec(QStringLiteral("INSERT INTO _Audit (TableId, Action, TableName, KeyId, Comment, Device, Date, UserCode) "
                            "VALUES (%1, %2, '%3', '%4', '%5', '%6', %7, (SELECT ID FROM Usuarios WHERE Login = 'Admin'))")
                 .arg(tableId)
                 .arg(action)
                 .arg(QLatin1String(table), QLatin1String(key), QString::fromUtf8(comment), QLatin1String(device), date));
    }
    TkxModuleLinesReport* Open(const TAuditList& list)
    {
        auto* w = dynamic_cast<TkxModuleLinesReport*>(
            RunEntry(*form, QStringLiteral("Sistema"), QString::fromUtf8("Auditoría"), QString::fromUtf8(list.entry)));
        if (w) w->RunFileDialog = [this](TkxReportFileDialog& d) {
            d.FileName = pdfFile;
            return !pdfFile.isEmpty();
        };
        return w;
    }
    // The preview the last screen run opened.
    TkxModuleLReportPreview* Preview()
    {
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        return sub ? dynamic_cast<TkxModuleLReportPreview*>(sub->widget()) : nullptr;
    }
    static QString PdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(30000);
        // Ligatures ("ﬁ") back to their letters.
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

    std::unique_ptr<TqzMainForm> form;
    QTemporaryDir dir;
    QString pdfFile;
};

const TAuditList kLists[] = {
    {"Histórico Cambios en Tablas",
     "qzGN110_preview.png",
     {"Fecha", "Nombre Tabla", "Clave", "Acción", "Detalles", "Usuario (Login)", "Dispositivo"},
     {"Clientes", "7", "Modificar", "Nombre cambiado", "Admin", "PUESTO-1"}},
    {"Histórico Accesos",
     "qzGN110A_preview.png",
     {"Fecha", "Id. Modulo", "Tipo Acceso", "Detalles", "Usuario (Login)", "Dispositivo"},
     {"VE302", "Módulo", "Entrada en albaranes", "Admin", "PUESTO-2"}},
};

TEST_F(AuditListsMenu, EachListOpensWithItsDefaultViewAndShowsPrintsAndWritesItsLines)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    SetPdfOpenHandler(nullptr);
    AuditRow(0, 1, "Clientes", "7", "Nombre cambiado", "PUESTO-1");
    AuditRow(1, 3, "VE302", "", "Entrada en albaranes", "PUESTO-2");
    const KxInstalledPrinters none;
    for (const TAuditList& list : kLists) {
        SCOPED_TRACE(list.entry);
        messages.clear();
        TkxModuleLinesReport* w = Open(list);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ActiveView(), QStringLiteral("Estandard"));

        // The screen: the view's titles over the line of its own kind only.
        w->StartRun(int(TkxLineReportOutput::lroScreen));
        QApplication::processEvents();
        TkxModuleLReportPreview* preview = Preview();
        ASSERT_NE(preview, nullptr) << messages.join(u'|').toStdString();
        ASSERT_NE(preview->Viewer(), nullptr);
        QAbstractItemModel* m = preview->Viewer()->Model();
        QStringList titles, cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (preview->Viewer()->Grid()->isColumnHidden(c)) continue;
            titles << m->headerData(c, Qt::Horizontal).toString().trimmed();
        }
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
        EXPECT_EQ(titles, list.titles);
        for (const QString& cell : list.line) EXPECT_TRUE(cells.contains(cell)) << cell.toStdString();
        EXPECT_FALSE(cells.contains(QStringLiteral("Nombre cambiado")) && cells.contains(QStringLiteral("Entrada en albaranes")));
        preview->SubWindow()->resize(900, 300);
        KxSaveShot(preview->SubWindow(), list.shot);
        preview->close();
        QApplication::processEvents();

        // "&Imprimir" > "PDF": the window's title, every column title and the
        // line in the file.
        pdfFile = dir.filePath(QString::fromLatin1(list.shot).replace(QStringLiteral(".png"), QStringLiteral(".pdf")));
        w->StartRun(int(TkxLineReportOutput::lroPDF));
        ASSERT_TRUE(QFileInfo::exists(pdfFile)) << messages.join(u'|').toStdString();
        EXPECT_GT(QFileInfo(pdfFile).size(), 1000);
        const QString text = PdfText(pdfFile);
        EXPECT_TRUE(text.contains(w->Title())) << text.toStdString();
        for (const QString& title : list.titles)
            for (const QString& word : title.split(u' '))
                EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
        for (const QString& cell : list.line) EXPECT_TRUE(text.contains(cell)) << cell.toStdString() << "\n" << text.toStdString();

        // "&Imprimir" > "Impresora" without a printer: the PDF offered instead.
        QFile::remove(pdfFile);
        {
            TkxScriptedQuestions questions;
            questions.Answers = {1};
            w->StartRun(int(TkxLineReportOutput::lroPrinter));
            ASSERT_EQ(questions.Asked.size(), 1);
            EXPECT_EQ(questions.Asked[0].OptionTexts,
                      (QStringList{QStringLiteral("Ver en pantalla"), QStringLiteral("Guardar en PDF")}));
        }
        EXPECT_TRUE(QFileInfo::exists(pdfFile)) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        w->SubWindow()->close();
        QApplication::processEvents();
    }
}

} // namespace
