// "Pasar Albaranes a Histórico" (VE392) on both backends, offscreen, over
// the program's own move. Notes: A1 in edition with two lines at two VAT
// rates, A2 printed without lines, A3 and A5 invoiced with one line each,
// A4 already in history; each last changed on 2026-02-01 by operator 3.
// Notes in history are never listed; each listed note shows the totals of
// its lines (empty without lines) in the company's money format; nothing
// moves without "Confirma", which a loaded query always sets back to No;
// the warning about notes not invoiced is asked once, never for invoiced
// notes only, and No moves nothing; the moved notes keep their stamps; a
// row goes back to a caller that shows the wizard as a picker, else it
// opens in the delivery-note window. Picture: the grid page with the
// totals.
#include "sales/ui/qzVE392.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersCampos.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

const QString kNoFacturados =
    QStringLiteral("ATENCIÓN: Ha seleccionado albaranes que no estan facturados!\r\n¿Confirma que desea Continuar?");
const char* const kTotales[] = {"SumaImportes", "SumaImportesConIVA", "SumaSuplidos", "SumaCostes", "Lineas"};

class AlbaranesAHistorico : public MastersWindows {
protected:
    AlbaranesAHistorico() { MainWindowSize = QSize(1440, 700); }
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        Nota("A1", 0);
        Nota("A2", 1);
        Nota("A3", 2);
        Nota("A4", 3);
        Nota("A5", 2);
        Linea("A1", 10000, "G21", "100", "121", "5", "60");
        Linea("A1", 20000, "R10", "50", "55", "0", "20");
        Linea("A3", 10000, "G21", "30", "36.3", "0", "10");
        Linea("A4", 10000, "G21", "10", "12.1", "0", "5");
        Linea("A5", 10000, "G21", "20", "24.2", "1", "8");
    }
    void Nota(const char* numero, int estado)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Centro, Fecha, Estado, VenCliente, "
                                              "VenNombre, FraCliente, FormaPago, GrupoContable, Almacen, Cotizacion, FechaActualizado, "
                                              "Operador) VALUES (1, '%1', 1, 'TDA', '2026-01-15 00:00:00', %2, 1, 'Bar Pepe', 1, 'CON', "
                                              "'NAC', 'ALM', 1, '2026-02-01 00:00:00', 3)")
                                   .arg(QString::fromLatin1(numero))
                                   .arg(estado));
    }
    void Linea(const char* numero, int linea, const char* tipo, const char* importe, const char* conIVA, const char* suplidos,
               const char* coste)
    {
        const int iva = QByteArray(tipo) == "G21" ? 21 : 10;
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Descripcion, Unidades, Cantidad, PrecioVenta, "
                            "TipoIVA, IVA, RE, Importe, ImporteConIVA, ImporteSuplidos, ImporteCoste) "
                            "VALUES (1, '%1', %2, 'x', 1, 1, %4, '%3', %8, 0, %4, %5, %6, %7)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(tipo), QString::fromLatin1(importe), QString::fromLatin1(conIVA),
                      QString::fromLatin1(suplidos), QString::fromLatin1(coste))
                 .arg(iva));
    }
    // The wizard on its grid page.
    TqzVE392* Asistente()
    {
        auto* w = Open<TqzVE392>(QStringLiteral("TqzVE392"));
        if (!w) return nullptr;
        w->btnNext->click();
        QApplication::processEvents();
        return w;
    }
    // Each listed note: "Numero|Estado|" and its totals as shown.
    static QStringList Listados(TqzVE392* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList c{ds->FieldByName(QStringLiteral("Numero"))->AsString(), ds->FieldByName(QStringLiteral("Estado"))->AsString()};
            for (const char* t : kTotales) c << ds->FieldByName(QString::fromLatin1(t))->DisplayText();
            l << c.join(u'|');
        }
        return l;
    }
    // Ticks the notes' rows.
    static void Marcar(TqzVE392* w, const QStringList& numeros)
    {
        TDataSet* ds = w->ResultDataSet();
        for (const QString& n : numeros)
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("Numero"))->AsString() == n) {
                    w->ToggleCurrentRow();
                    break;
                }
    }
    // The last page with "Confirma" as given, then "Finalizar".
    void Finalizar(TqzVE392* w, bool confirma)
    {
        w->btnNext->click();
        QApplication::processEvents();
        w->FinishOptions().FindByName(QStringLiteral("Confirma"))->SetValue(Variant(confirma));
        w->btnFinish->click();
        QApplication::processEvents();
    }
    QStringList Estados() { return Rows(QStringLiteral("SELECT Numero, Estado FROM AlbaranesVentasCab ORDER BY Numero")); }
};

TEST_F(AlbaranesAHistorico, ListsTheNotesNotInHistoryWithTheTotalsOfTheirLines)
{
    TqzVE392* w = Asistente();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Pasar Albaranes a Histórico"));
    EXPECT_EQ(Listados(w), (QStringList{"A1|0|150,00|176,00|5,00|80,00|2", "A2|1|||||", "A3|2|30,00|36,30|0,00|10,00|1",
                                        "A5|2|20,00|24,20|1,00|8,00|1"}))
        << Listados(w).join(u' ').toStdString();
    TDataSet* ds = w->ResultDataSet();
    QStringList titulos;
    for (const char* t : kTotales) titulos << ds->FieldByName(QString::fromLatin1(t))->DisplayLabel();
    EXPECT_EQ(titulos, (QStringList{"Suma Importes", "Suma Importes con IVA", "Suma Suplidos", "Suma Costes", "Nº de Líneas"}));

    Marcar(w, {"A1", "A3"});
    ds->First();
    if (w->SubWindow()) w->SubWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(),
        KxScreenshotPath(QStringLiteral("qzVE392_totales_") + Backend() + QStringLiteral(".png"))));
}

TEST_F(AlbaranesAHistorico, WithoutConfirmaNothingMoves)
{
    TqzVE392* w = Asistente();
    ASSERT_NE(w, nullptr);
    Marcar(w, {"A1", "A3"});
    const QStringList antes = Estados();
    Finalizar(w, false);
    EXPECT_EQ(Estados(), antes);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

// The warning about notes not invoiced: once whatever their number, never
// for invoiced notes only; No moves nothing. What moves keeps its stamps.
TEST_F(AlbaranesAHistorico, AsksOnceForNotesNotInvoicedAndKeepsTheStamps)
{
    const struct {
        QStringList marcadas;
        int respuesta;
        QStringList preguntas;
        QStringList despues;
    } casos[] = {
        {{"A3", "A5"}, mrNo, {}, {"A1|0", "A2|1", "A3|3", "A4|3", "A5|3"}},
        {{"A1", "A2", "A3"}, mrNo, {kNoFacturados}, {"A1|0", "A2|1", "A3|2", "A4|3", "A5|2"}},
        {{"A1", "A2", "A3"}, mrYes, {kNoFacturados}, {"A1|3", "A2|3", "A3|3", "A4|3", "A5|2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marcadas.join(u',').toStdString() + (c.respuesta == mrYes ? " Yes" : " No"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = CASE Numero WHEN 'A1' THEN 0 WHEN 'A2' THEN 1 WHEN 'A4' THEN 3 "
                            "ELSE 2 END"));
        TqzVE392* w = Asistente();
        ASSERT_NE(w, nullptr);
        Marcar(w, c.marcadas);
        asked.clear();
        answers = {c.respuesta};
        Finalizar(w, true);
        EXPECT_EQ(asked, c.preguntas) << asked.join(u'|').toStdString();
        EXPECT_EQ(Estados(), c.despues);
        EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT FechaActualizado, Operador FROM AlbaranesVentasCab")),
                  QStringList{"01-02-2026|3"})
            << Rows(QStringLiteral("SELECT DISTINCT FechaActualizado, Operador FROM AlbaranesVentasCab")).join(u' ').toStdString();
        EXPECT_EQ(w->Notebook->currentIndex(), 0); // back on the filters
        w->close();
        FlushDeletes();
    }
}

TEST_F(AlbaranesAHistorico, ALoadedQueryNeverCarriesTheConfirmation)
{
    TqzVE392* w = Asistente();
    ASSERT_NE(w, nullptr);
    w->FinishOptions().FindByName(QStringLiteral("Confirma"))->SetValue(Variant(true));
    ASSERT_TRUE(w->Confirmado());
    w->SelectView(QString());
    EXPECT_FALSE(w->Confirmado());
}

// "Detalle...": in a wizard shown as a picker the row's note goes back to
// the caller; otherwise the note opens in the delivery-note window.
TEST_F(AlbaranesAHistorico, DetailGivesTheNoteToAPickersCallerElseOpensIt)
{
    TkxModuleForm* f = CreateModule(QStringLiteral("TqzVE392"));
    auto* w = dynamic_cast<TqzVE392*>(f);
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [w] {
        w->btnNext->click();
        QApplication::processEvents();
        w->ResultDataSet()->Last();
        w->btnDetalle->click();
        QApplication::processEvents();
        if (w->ModalResult() == mrNone) w->SetModalResult(mrCancel); // what a picker must not do
    });
    EXPECT_EQ(w->ShowModuleModal(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("A5"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    FreeModule(w);

    w = Asistente();
    ASSERT_NE(w, nullptr);
    w->ResultDataSet()->First();
    w->btnDetalle->click();
    QApplication::processEvents();
    QString abierta;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* m = dynamic_cast<TkxModuleForm*>(sub->widget()); m && m->ClassName() == QStringLiteral("TqzVE302"))
            abierta = m->Link().InputValue.ToString() + u'|' + m->Link().InputKind();
    EXPECT_EQ(abierta, QStringLiteral("A1|PK"));
}

} // namespace
