// The stage of the stock reports' tests: the main window over a test
// database with the tables of masters, products and stock, company 1 with
// its warehouses, the stock windows registered, today 10 March 2026, and
// the report run on the screen read back line by line.
#pragma once

#include "framework/data/kxClock.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "portfolio/portfolioSchema.h"
#include "stock/stockSchema.h"
#include "stock/ui/stockUiLibrary.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestMainWindow.h"

#include <QApplication>

#include <ostream>

// Shows a failed comparison of report lines as one braced list, such as {D|P1|15, T||15}.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

// A test fills the tables with Producto and Movimientos, opens a report window with Ventana, sets
// its options with Opcion and runs it with Ver. Ver returns the lines as text and leaves the run's
// messages in asked, so a refused run is checked there.
class InformesStockTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + products::ProductsTables() +
               purchases::PurchasesTables() + stock::StockTables();
    }
    TkxLibraryList Libraries() const override { return {&stock::UiLibrary()}; }
    // The base's tables come first, then the views that read from the stock tables.
    void MoreTables(TkxConnection& c) const override
    {
        TkxMainWindowTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return TkxMainWindowTest::MoreTablesName() + QStringLiteral(" InformesStockTest"); }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        CreateRowTriggers(*conn);
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 30)));
        // The whole register is copied before FmtStocks changes, so TearDown can restore it
        // whatever a test alters in it.
        savedRegistro = masters::RegistroEmpresaActiva();
        // The third section, a blank, is the one for zero. Ver reads the table's values and not
        // the printed text, so its lines still show 0.
        masters::RegistroEmpresaActiva().FmtStocks = QStringLiteral("#,##0.00##;-#,##0.00##; ");
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        // A1 and A3 share group G1 and A2 is alone in G2: the option "Grupo: G1" must count the
        // first two and leave out A2.
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo, Grupo) VALUES "
                            "(1, 'A1', 'Central', 1, 'G1'), (1, 'A2', 'Norte', 1, 'G2'), (1, 'A3', 'Sur', 1, 'G1')"));
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        SetCurrentDateTime(QDateTime());
    }
    // The code is pasted into the SQL for both Codigo and Nombre, so it must not contain an
    // apostrophe.
    void Producto(const QString& codigo, int restringido = 0, double porEnvase = 0)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, AccesoRestringido, CantPorEnvase) "
                            "VALUES (1, '%1', 'Producto %1', %2, %3)")
                 .arg(codigo)
                 .arg(restringido)
                 .arg(porEnvase));
    }
    // Tests fill this by position, so a new field belongs at the end, with a default. {"P1", "A1",
    // D(2026, 1, 2), 1, "4", "40"} is an exit of 4 units worth 40. Quantities and amounts are
    // text, so they reach the SQL exactly as written.
    struct TMov {
        const char* Producto;
        const char* Almacen;
        QDateTime Fecha;
        int Tipo;
        const char* Unidades;
        const char* Importe = "0";
        int Origen = 0;
        const char* Lote = nullptr;
        QDate Caducidad = {};
        const char* Atributo1 = nullptr;
        const char* Documento = nullptr;
        const char* Precio = "0";
    };
    // The quotes come with the value, so a null pointer becomes a bare NULL and not the text
    // 'NULL'.
    static QString Texto(const char* t) { return t ? QStringLiteral("'%1'").arg(QLatin1String(t)) : QStringLiteral("NULL"); }
    void Movimientos(std::initializer_list<TMov> movs)
    {
        const TkxDialect& d = conn->Dialect();
        // Each arg call fills the lowest markers left, so the calls must follow the numbering: %1
        // to %3, %4, %5 and %6, %7, then %8 to %12. An invalid Caducidad is stored as NULL.
        for (const TMov& m : movs)
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Importe, Origen, "
                                "NumeroSerie, FechaCaducidad, Atributo1, Documento, PrecioNeto, Cantidad) VALUES "
                                "(1, '%1', '%2', %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %5)")
                     .arg(QLatin1String(m.Producto), QLatin1String(m.Almacen), d.DateTimeLiteral(m.Fecha))
                     .arg(m.Tipo)
                     .arg(QLatin1String(m.Unidades), QLatin1String(m.Importe))
                     .arg(m.Origen)
                     .arg(Texto(m.Lote),
                          m.Caducidad.isValid() ? d.DateTimeLiteral(QDateTime(m.Caducidad, QTime(0, 0))) : QStringLiteral("NULL"),
                          Texto(m.Atributo1), Texto(m.Documento), QLatin1String(m.Precio)));
    }
    // The hour lets a test place a movement late in a day: D(2026, 3, 31, 23) must still count in
    // an inventory up to 31 March.
    static QDateTime D(int y, int mo, int d, int h = 0) { return QDateTime(QDate(y, mo, d), QTime(h, 0)); }

    // The window of the class, shown.
    template <typename W>
    W* Ventana(const QString& clase)
    {
        // Null when the module made is not a W, which tests check with ASSERT_NE; the caller
        // releases the window with FreeModule.
        auto* w = dynamic_cast<W*>(CreateModule(clase));
        if (!w) return nullptr;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // An option typed on the window's sheet.
    static void Opcion(TkxModuleLinesReport* w, const char* nombre, const Variant& valor)
    {
        // A failed ASSERT leaves only this function: the test is marked as failed but runs on with
        // the option unset.
        TkxDataSheetNode* n = w->OptionSheet->NodeByName(QString::fromLatin1(nombre));
        ASSERT_NE(n, nullptr) << nombre;
        n->SetValue(valor);
    }
    // The report run on the screen: its lines, "D|" for a detail line and
    // "T|" for a summary, then the columns named (money as its exact text,
    // dates as yyyy-MM-dd).
    QStringList Ver(TkxModuleLinesReport* w, TkxQueryLineReport* report, const QStringList& columnas)
    {
        // Cleared for each run, so asked.value(0) is the first message of this run and not of an
        // earlier one.
        asked.clear();
        try {
            // A run stopped by an exception gives no lines and its text joins asked, where tests
            // look for the messages shown too.
            w->StartRun(int(TkxLineReportOutput::lroScreen));
        } catch (const std::exception& e) {
            asked << QString::fromUtf8(e.what());
            return {};
        }
        QApplication::processEvents();
        QStringList out;
        TLineReport* e = report->Engine();
        // A marker line, so that a run without a table cannot pass for a report without lines.
        if (!e || !e->DataTable()) return {QStringLiteral("<no report>")};
        TLineReportTable* t = e->DataTable();
        // The #LT field tells the kind of line: 0 is a detail, 1 is skipped below and the rest are
        // summaries.
        const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
        QList<int> indices;
        // Only visible columns are searched, by name in any letter case; a missing one returns a
        // marker naming it instead of shifting the cells.
        for (const QString& n : columnas) {
            int index = -1;
            for (TLineReportCol* c : e->VisibleColumns())
                if (c->Name.compare(n, Qt::CaseInsensitive) == 0) index = t->FieldByName(c->DataFieldName())->Index();
            if (index < 0) return {QStringLiteral("<no column ") + n + u'>'};
            indices << index;
        }
        for (int r = 0; r < t->RecordCount(); ++r) {
            const TRowValues& row = t->RecordValues(r);
            const int k = static_cast<int>(row.at(kind).ToInt64());
            if (k == 1) continue;
            QStringList cells{k == 0 ? QStringLiteral("D") : QStringLiteral("T")};
            for (int i : indices) {
                const Variant& v = row.at(i);
                // Tested before the types, so an empty value stays blank and differs from 0: in
                // "D|P1|10||10" the second figure is empty.
                if (v.IsEmpty()) cells << QString();
                else if (v.Type() == TVarType::DateTime) cells << v.ToDateTime().date().toString(Qt::ISODate);
                else if (v.Type() == TVarType::String) cells << v.ToString().trimmed();
                else cells << v.ToMoney().ToSqlText();
            }
            // A group's heading shows none of the columns.
            if (k != 0 && cells.join(QString()) == QLatin1String("T")) continue;
            out << cells.join(u'|');
        }
        // The lines are already copied as text, so the preview can close here and not stay open
        // into the next run. The hook may be unset, hence the check.
        if (QueryLineReportHooks().ClosePreview && report->Preview()) QueryLineReportHooks().ClosePreview(report->Preview());
        QApplication::processEvents();
        return out;
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
};
