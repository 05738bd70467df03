// The print options of the account statement on both backends, offscreen,
// over a statement grid written by hand (the marker row on top, five lines
// each with the balance after it): the window shown by the statement's
// entry point with its title and period row, the workbook of a period read
// back with openpyxl (the opening balance first, the period's lines in the
// grid's columns, a blank line and the totals, which the reading script
// sums again itself), and the printer and save dialogs cancelled. The
// expected rows were written by hand from the lines below. A picture of
// the window is saved.
#include "accounting/extractoLineasPrueba.h"
#include "accounting/ui/qzZEV531P2.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

using accounting::TqzZEV531P2;

const QString kCaption = QStringLiteral("Extracto 43000001 Ferreteria Lopez");

// The workbook's rows from the column titles on, cells joined by "|" as
// openpyxl gives them (None for an empty cell, whole numbers without
// decimals); then the line "SUMA|debe|
// haber": the script's own sums of the Debe and Haber cells of the rows
// between "SALDO ANTERIOR" and the first empty row.
QStringList LeerLibro(const QString& path)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "from decimal import Decimal\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
        "start = next(i for i, r in enumerate(rows) if r and r[0] == 'Fecha')\n"
        "titles = rows[start]\n"
        "for r in rows[start:]:\n"
        "    print('|'.join(repr(v) for v in r))\n"
        "debe, haber = titles.index('Debe'), titles.index('Haber')\n"
        "i = next(i for i, r in enumerate(rows) if 'SALDO ANTERIOR .......' in r) + 1\n"
        "sd = sh = Decimal(0)\n"
        "while i < len(rows) and any(v not in (None, '') for v in rows[i]):\n"
        "    sd += Decimal(str(rows[i][debe] or 0)); sh += Decimal(str(rows[i][haber] or 0)); i += 1\n"
        "print('SUMA|%s|%s' % (sd.normalize(), sh.normalize()))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) return {QStringLiteral("<python: ") + QString::fromUtf8(p.readAllStandardError()) + u'>'};
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class ImprimirExtracto : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        const QByteArray marcador = KxMarcadorConcepto().toUtf8();
        const QByteArray documento = KxMarcadorDocumento().toUtf8();
        lineas = KxLineasExtracto(&owner, {
                                              {QDate(), documento.constData(), "", "", "", 0, marcador.constData()},
                                              {QDate(2026, 1, 3), "F-1", "100", "", "100", 1},
                                              {QDate(2026, 2, 10), "F-2", "", "40", "60"},
                                              {QDate(2026, 2, 10), "F-3", "25.5", "", "85.5", 1},
                                              {QDate(2026, 3, 15), "F-4", "", "10.25", "75.25"},
                                              {QDate(2026, 4, 20), "F-5", "74.75", "", "150"},
                                          });
        fuente.SetDataSet(lineas);
        grid = new TkxDBGrid(main.get());
        grid->SetDataSource(&fuente);
        for (const char* campo : {"Fecha", "Numero", "Concepto", "Documento", "Debe", "Haber", "Punteo", "Saldo"})
            grid->Columns().Add()->SetFieldName(QLatin1String(campo));
        grid->hide();
        lineas->Last(); // where the statement's grid stands after loading
        TqzZEV531P2::Dialogos() = {};
        TqzZEV531P2::Dialogos().AbrirArchivo = [this](const QString& f) { abiertos << f; };
    }
    void TearDown() override
    {
        TqzZEV531P2::Dialogos() = {};
        delete grid;
        TkxVentanasContablesTest::TearDown();
    }

    // The print options window open (modal) now.
    static TqzZEV531P2* Ventana()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = dynamic_cast<TqzZEV531P2*>(w)) return p;
        return nullptr;
    }

    QObject owner;
    TDataSet* lineas = nullptr;
    TDataSource fuente;
    TkxDBGrid* grid = nullptr;
    QStringList abiertos;
};

// The statement's entry point shows the window with its title and the
// period proposed; "Aceptar" writes the workbook of the period, which the
// window then opens.
TEST_F(ImprimirExtracto, TheWorkbookOfAPeriodHoldsTheOpeningBalanceItsLinesAndTheirTotals)
{
    QTemporaryDir dir;
    const struct {
        const char* periodo;
        QStringList filas; // after the column titles
        const char* suma;
    } casos[] = {
        {"01-02-2026..31-03-2026",
         {"None|None|'SALDO ANTERIOR .......'|None|None|None|None|100",
          "'10-02-2026'|'3'|'Linea 3'|'F-2'|None|40|None|60",
          "'10-02-2026'|'4'|'Linea 4'|'F-3'|25.5|None|'\u00B7'|85.5",
          "'15-03-2026'|'5'|'Linea 5'|'F-4'|None|10.25|None|75.25",
          "None|None|None|None|None|None|None|None",
          "None|None|'TOTAL .......'|None|25.5|50.25|None|None"},
         "SUMA|25.5|50.25"},
        // A period after the last line: its balance, no line, zero totals.
        {"21-04-2026..",
         {"None|None|'SALDO ANTERIOR .......'|None|None|None|None|150",
          "None|None|None|None|None|None|None|None",
          "None|None|'TOTAL .......'|None|0|0|None|None"},
         "SUMA|0|0"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.periodo);
        const QString archivo = dir.filePath(QStringLiteral("extracto%1.xlsx").arg(++n));
        TkxReportFileDialog pedido;
        TqzZEV531P2::Dialogos().GuardarComo = [&](TkxReportFileDialog& dlg) {
            pedido = dlg;
            dlg.FileName = archivo;
            return true;
        };
        QString titulo, propuesto;
        QStringList periodos;
        bool visto = false;
        QTimer::singleShot(0, [&] {
            TqzZEV531P2* w = Ventana();
            if (!w) return;
            visto = true;
            titulo = w->Title();
            propuesto = w->Periodo();
            periodos = w->OptionSheet->NodeByName(QStringLiteral("Periodo"))->Items();
            w->SetPeriodo(QLatin1String(c.periodo));
            w->btnOk->click();
        });
        abiertos.clear();
        TqzZEV531P2::Ejecutar(main.get(), grid, kCaption, QStringLiteral("03-01-2026..20-04-2026"),
                              accounting::kExtractoSalidaExcel);
        ASSERT_TRUE(visto);
        FlushDeletes();
        EXPECT_EQ(Ventana(), nullptr); // freed
        EXPECT_EQ(titulo, QStringLiteral("Exportar Extracto a Excel"));
        EXPECT_EQ(propuesto, QStringLiteral("03-01-2026..20-04-2026"));
        QStringList nombres;
        GetPeriodNames(nombres);
        EXPECT_EQ(periodos, nombres);
        EXPECT_EQ(pedido.Title, QStringLiteral("Exportar a Archivo Excel"));
        EXPECT_EQ(pedido.ProposedName, kCaption + QStringLiteral(".xlsx"));
        EXPECT_EQ(abiertos, QStringList{archivo});
        EXPECT_EQ(asked, QStringList());
        // A copy to look at, beside the pictures.
        const QString copia = KxTestFilePath(QStringLiteral("zev531p2_extracto%1.xlsx").arg(n));
        QFile::remove(copia);
        QFile::copy(archivo, copia);
        const QStringList libro = LeerLibro(archivo);
        ASSERT_FALSE(libro.isEmpty());
        EXPECT_EQ(libro.first(), QStringLiteral("'Fecha'|'Asiento'|'Concepto'|'Documento'|'Debe'|'Haber'|'Punteo'|'Saldo'"));
        EXPECT_EQ(libro.mid(1, libro.size() - 2), c.filas);
        // The totals row against the script's own sums of the lines.
        EXPECT_EQ(libro.last(), QLatin1String(c.suma));
        EXPECT_EQ(lineas->RecNo(), lineas->RecordCount()); // the grid stays on its row
    }
}

// A page writer that keeps each detail line's cells as their text.
class TImpresoraPrueba : public TLineReportPageWriter {
public:
    TImpresoraPrueba(TCustomLineReport& report, QStringList& lineas) : m_report(report), m_lineas(lineas) {}
    void BeginDoc() override {}
    void EndDoc() override {}
    void NewLine() override {}
    void NewPage() override {}
    void PrintTitles() override {}
    void PrintColumnTitles() override {}
    void PrintDetailLine() override
    {
        QStringList cells;
        for (TLineReportCol* c : m_report.VisibleColumns()) cells << (c->Assigned() ? c->LineText().trimmed() : QString());
        m_lineas << cells.join(u'|');
    }
    void PrintBandLine(TLineReportBand&) override {}
    bool Aborted() const override { return false; }
    bool Printing() const override { return true; }
    int PageNumber() const override { return 1; }
    QString OutputName() const override { return QStringLiteral("Prueba"); }

private:
    TCustomLineReport& m_report;
    QStringList& m_lineas;
};

// Printed, after the printer dialog: the company, the user and the caption
// as titles, the grid's columns with their captions, widths and colours,
// and the same lines as the workbook.
TEST_F(ImprimirExtracto, ThePrintHasTheTitlesTheGridsColumnsAndThePeriodsLines)
{
    grid->Columns()[4]->SetColor(QColor(0xFF, 0xFF, 0x00)); // Debe
    grid->Columns()[2]->SetWidth(180);                      // Concepto
    QStringList impresas;
    const TLineReportUiHooks antes = LineReportUiHooks();
    TLineReportUiHooks hooks = antes;
    hooks.CreatePageWriter = [&](TCustomLineReport& r) -> std::unique_ptr<TLineReportPageWriter> {
        return std::make_unique<TImpresoraPrueba>(r, impresas);
    };
    SetLineReportUiHooks(hooks);
    int preguntas = 0;
    TqzZEV531P2::Dialogos().Impresora = [&](TCustomLineReport&) {
        ++preguntas;
        return true;
    };
    auto* w = dynamic_cast<TqzZEV531P2*>(CreateModule(QStringLiteral("TqzZEV531P2")));
    ASSERT_NE(w, nullptr);
    w->SetGrid(grid);
    w->SetCaption(kCaption);
    w->SetPeriodo(QStringLiteral("01-02-2026..31-03-2026"));
    w->SetSalida(accounting::kExtractoSalidaImpresora);
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Extracto"));
    w->Generar();
    SetLineReportUiHooks(antes);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(impresas, (QStringList{"||SALDO ANTERIOR .......|||||100,00",
                                     "10-02-2026|3|Linea 3|F-2||40,00||60,00",
                                     "10-02-2026|4|Linea 4|F-3|25,50||\u00B7|85,50",
                                     "15-03-2026|5|Linea 5|F-4||10,25||75,25",
                                     "|||||||",
                                     "||TOTAL .......||25,50|50,25||"}));
    TLineReport* r = w->Report();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Output(), TLineReportOutput::roPrinter);
    EXPECT_EQ(r->ReportTitle, kCaption);
    QStringList titulos;
    for (const auto& t : r->Titles()) titulos << t->Caption;
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("1 - ") + Session().CurrentCompanyName, Session().CurrentUserLogin, kCaption}));
    ASSERT_EQ(r->Titles().size(), 3u);
    EXPECT_TRUE(r->Titles()[0]->ShowDate);
    EXPECT_TRUE(r->Titles()[0]->ShowPageNumber);
    EXPECT_EQ(r->Titles()[1]->Alignment, TReportAlignment::Right);
    EXPECT_EQ(r->Titles()[2]->Alignment, TReportAlignment::Left);
    EXPECT_EQ(r->Titles()[2]->Font(), r->FontTitleCols);
    // Widths and alignment as the grid has them (numbers to the right).
    QStringList columnas;
    for (const auto& c : r->Columns())
        columnas << QStringList{c->FieldName(), c->Title().Caption(), QString::number(c->Width()),
                                QString::number(c->Color(), 16),
                                c->Alignment() == TReportAlignment::Right ? QStringLiteral("R") : QStringLiteral("L")}
                        .join(u' ');
    EXPECT_EQ(columnas, (QStringList{"Fecha Fecha " + QString::number(grid->Columns()[0]->Width()) + " ffffff L",
                                     "Numero Asiento " + QString::number(grid->Columns()[1]->Width()) + " ffffff R",
                                     "Concepto Concepto 180 ffffff L",
                                     "Documento Documento " + QString::number(grid->Columns()[3]->Width()) + " ffffff L",
                                     "Debe Debe " + QString::number(grid->Columns()[4]->Width()) + " ffff00 R",
                                     "Haber Haber " + QString::number(grid->Columns()[5]->Width()) + " ffffff R",
                                     "Punteo Punteo " + QString::number(grid->Columns()[6]->Width()) + " ffffff R",
                                     "Saldo Saldo " + QString::number(grid->Columns()[7]->Width()) + " ffffff R"}));
    FreeModule(w);
}

// Cancelling the printer dialog or the save dialog stops without output and
// without a message.
TEST_F(ImprimirExtracto, CancellingADialogWritesNothingAndSaysNothing)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("extracto.xlsx"));
    int impresora = 0, guardar = 0;
    TqzZEV531P2::Dialogos().Impresora = [&](TCustomLineReport&) {
        ++impresora;
        return false;
    };
    TqzZEV531P2::Dialogos().GuardarComo = [&](TkxReportFileDialog& dlg) {
        ++guardar;
        dlg.FileName = archivo; // chosen, then cancelled
        return false;
    };
    const struct {
        int salida;
        const char* titulo;
        int impresora, guardar;
    } casos[] = {
        {accounting::kExtractoSalidaImpresora, "Imprimir Extracto", 1, 0},
        {accounting::kExtractoSalidaExcel, "Exportar Extracto a Excel", 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        impresora = guardar = 0;
        auto* w = dynamic_cast<TqzZEV531P2*>(CreateModule(QStringLiteral("TqzZEV531P2")));
        ASSERT_NE(w, nullptr);
        w->SetGrid(grid);
        w->SetCaption(kCaption);
        w->SetPeriodo(QStringLiteral("01-02-2026..31-03-2026"));
        w->SetSalida(c.salida);
        EXPECT_EQ(w->Title(), QLatin1String(c.titulo));
        if (c.salida == accounting::kExtractoSalidaImpresora) {
            w->ShowModule();
            w->SubWindow()->resize(420, 220);
            QApplication::processEvents();
            const QString file = KxTestFilePath(QStringLiteral("zev531p2_imprimir_extracto.png"));
            EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(), file)) << file.toStdString();
        }
        w->Generar();
        EXPECT_EQ(impresora, c.impresora);
        EXPECT_EQ(guardar, c.guardar);
        EXPECT_TRUE(w->Report() == nullptr || w->Report()->LineCount() == 0);
        EXPECT_FALSE(QFileInfo::exists(archivo));
        EXPECT_EQ(abiertos, QStringList());
        EXPECT_EQ(asked, QStringList());
        FreeModule(w);
    }
}

} // namespace
