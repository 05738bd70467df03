// The sales-document find windows over their tables, once per backend: the
// simple search (words' prefix over number, name and reference, and the
// customer number for a text of digits; invoices: the digits are the
// customer), the totals and line counts of the documents from the sales
// views, a quote window that never lists orders whatever its filter rows,
// the number a LOOKUP returns, the totals shown as money in the company's
// format and right-aligned, a user limited to his own sales agent's
// customers, and a search text that reaches the database only bound.
#include "sales/ui/qzVE200Base.h"
#include "sales/ui/qzVE301.h"
#include "sales/ui/qzVE401.h"

#include "framework/data/kxQuery.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestShots.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"

#include <QLineEdit>

using namespace sales;

namespace {

class SalesFind : public MastersWindows {
protected:
    SalesFind() { MainWindowSize = QSize(1900, 700); }
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" SalesFind"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // A new company's money format.
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00##;; ");
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Vendedor) VALUES (1, 2024, 'Uno', 'V1'), "
                            "(1, 9, 'Nueve', 'v1'), (1, 15, 'Quince', 'V2')"));
        // Notes: number, date, customer, name, reference.
        Exec(QStringLiteral(
            "INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, VenNombre, SuReferencia, Estado, Cotizacion) VALUES "
            "(1, '2024/0001', '2024-03-01 00:00:00.000', 9, 'Nueve', 'R1', 0, 1), "
            "(1, 'B-7', '2024-03-02 00:00:00.000', 15, '2024 Quince', 'R2', 0, 1), "
            "(1, 'B-8', '2024-03-03 00:00:00.000', 15, 'Quince', '2024-X', 1, 1), "
            "(1, 'B-9', '2024-03-04 00:00:00.000', 2024, 'Uno', 'R4', 0, 1), "
            "(1, 'B-10', '2024-03-05 00:00:00.000', 15, 'Quince', 'R5', 0, 1), "
            "(1, 'C-1', '2024-03-06 00:00:00.000', 15, 'O''Brien', 'R6', 0, 1), "
            "(2, '2024/0002', '2024-03-07 00:00:00.000', 2024, 'Uno', 'R7', 0, 1)"));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA, ImporteSuplidos, "
                            "ImporteCoste) VALUES (1, '2024/0001', 1, 21, 0, 10.50, 12.71, 0, 5), "
                            "(1, '2024/0001', 2, 10, 0, 4.50, 4.95, 0, 2), (1, 'B-7', 1, 21, 0, 1, 1.21, 0, 1), "
                            "(1, 'B-8', 1, 21, 0, 2, 2.42, 0, 1), (1, 'B-9', 1, 21, 0, 3, 3.63, 0, 1), "
                            "(2, '2024/0002', 1, 21, 0, 99, 99, 0, 1)"));
        Exec(QStringLiteral(
            "INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Fecha, VenCliente, VenNombre, Estado, Cotizacion) VALUES "
            "(1, 1, 'P-1', '2024-03-01 00:00:00.000', 9, 'Nueve', 0, 1), (1, 2, 'P-2', '2024-03-01 00:00:00.000', 9, 'Nueve', 0, 1), "
            "(1, 2, 'P-1', '2024-03-02 00:00:00.000', 15, 'Quince', 0, 1)"));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteConIVA, "
                            "ImporteSuplidos, ImporteCoste) VALUES (1, 1, 'P-1', 1, 21, 0, 7, 8.47, 0, 1), "
                            "(1, 2, 'P-1', 1, 21, 0, 8, 9.68, 0, 1)"));
        Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Fecha, Cliente, Nombre, Estado, TotalFactura) VALUES "
                            "(1, 'F1', '2024-03-01 00:00:00.000', 2024, 'Uno', 0, 10), "
                            "(1, '2024-F2', '2024-03-02 00:00:00.000', 9, 'Nueve', 0, 20), "
                            "(1, 'F3', '2024-03-03 00:00:00.000', 15, '2024 Quince', 0, 30)"));
    }
    // The rows found for the text: each row's columns as "number|amount|lines".
    QStringList Search(TkxModuleFind* w, const QString& text, const char* columns = "Numero")
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (const QString& f : QString::fromLatin1(columns).split(u';')) values << ds->FieldByName(f)->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }
};

TEST_F(SalesFind, DeliveryNotesByNumberNameReferenceOrCustomerWithTheirTotals)
{
    auto* w = Open<TqzVE301>(QStringLiteral("TqzVE301"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Albaranes Ventas"));
    // Number, name, reference beginning with 2024, and customer 2024; the
    // other company's note never; newest first; a note without lines empty.
    EXPECT_EQ(Search(w, QStringLiteral("2024"), "Numero;SumaImportes;Lineas"),
              (QStringList{"B-9|3|1", "B-8|2|1", "B-7|1|1", "2024/0001|15|2"}));
    EXPECT_EQ(Search(w, QStringLiteral("  "), "Numero;SumaImportes;Lineas"),
              (QStringList{"C-1||", "B-10||", "B-9|3|1", "B-8|2|1", "B-7|1|1", "2024/0001|15|2"}));
    // The words' prefix in order, letter case aside; "*" is any text.
    EXPECT_EQ(Search(w, QStringLiteral("2024 qui")), QStringList{"B-7"});
    EXPECT_EQ(Search(w, QStringLiteral("qui 2024")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("*2024")), (QStringList{"B-8", "B-7", "2024/0001"}));
    // Quotes and wildcards of the text are only text.
    EXPECT_EQ(Search(w, QStringLiteral("o'b")), QStringList{"C-1"});
    EXPECT_EQ(Search(w, QStringLiteral("B_1")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("%")), QStringList());
    Search(w, QStringLiteral("2024"), "Numero;SumaImportes;Lineas");
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(w);
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzVE301_totales.png")), "PNG"));
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->gridQuery, {0, 3}, {1, 6, 7}), QString());
    Screenshot(QStringLiteral("qzVE301"));
}

TEST_F(SalesFind, TotalsShowAsMoneyInTheCompanysFormatRightAligned)
{
    // A note whose two lines sum to 1234.5.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, VenNombre, SuReferencia, Estado, "
                        "Cotizacion) VALUES (1, 'D-1', '2024-03-08 00:00:00.000', 15, 'Quince', 'R8', 0, 1)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA, ImporteSuplidos, "
                        "ImporteCoste) VALUES (1, 'D-1', 1, 21, 0, 1000.25, 1210.30, 0, 1), (1, 'D-1', 2, 21, 0, 234.25, 283.44, 0, 1)"));
    // The company's money format, and how it writes 1234.5 and 3.
    const struct {
        const char* format;
        const char* d1;
        const char* b9;
    } cases[] = {
        {"#,##0.00##;; ", "1.234,50", "3,00"},
        {"#,##0.000", "1.234,500", "3,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        masters::RegistroEmpresaActiva().FmtMoneda = QString::fromLatin1(c.format);
        auto* w = Open<TqzVE301>(QStringLiteral("TqzVE301"));
        ASSERT_NE(w, nullptr);
        Search(w, QStringLiteral("D-1"));
        // Each cell as the grid shows it: its text, and "<" or ">" for its side.
        const auto cell = [&](const QString& numero, const char* field) {
            TDataSet* ds = w->gridQuery->DataSet();
            int row = 0;
            for (ds->First(); !ds->Eof() && ds->FieldByName(QStringLiteral("Numero"))->AsString() != numero; ds->Next()) ++row;
            for (int col = 0; col < w->gridQuery->Columns().Count(); ++col)
                if (w->gridQuery->Columns().Item(col)->FieldName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                    const QModelIndex i = w->gridQuery->model()->index(row, col);
                    const auto side = i.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
                    return i.data().toString() + (side == Qt::AlignRight ? u'>' : u'<');
                }
            return QStringLiteral("no column");
        };
        EXPECT_EQ(cell(QStringLiteral("D-1"), "SumaImportes"), QString::fromUtf8(c.d1) + u'>');
        EXPECT_EQ(cell(QStringLiteral("D-1"), "Lineas"), QStringLiteral("2>"));
        Search(w, QStringLiteral("B-9"));
        EXPECT_EQ(cell(QStringLiteral("B-9"), "SumaImportes"), QString::fromUtf8(c.b9) + u'>');
        w->close();
    }
}

TEST_F(SalesFind, AQuoteWindowNeverListsOrders)
{
    auto* quotes = Open<TqzVE101>(QStringLiteral("TqzVE101"));
    ASSERT_NE(quotes, nullptr);
    EXPECT_EQ(quotes->Title(), QStringLiteral("Buscar Presupuestos"));
    EXPECT_EQ(Search(quotes, QStringLiteral("P-"), "Numero;SumaImportes;Lineas"), QStringList{"P-1|7|1"});
    EXPECT_EQ(Search(quotes, QStringLiteral("P-2")), QStringList());
    // Advanced mode with a filter row that asks for orders: still none.
    quotes->DesignQueryMaker()->Filters.Add(QStringLiteral("DocumentosVentasCab"), QStringLiteral("TipoDoc"))->Expression =
        QStringLiteral("2");
    quotes->SetSearchMode(false);
    quotes->Search();
    EXPECT_EQ(quotes->gridQuery->DataSet()->RecordCount(), 0);

    auto* orders = Open<TqzVE201>(QStringLiteral("TqzVE201"));
    EXPECT_EQ(orders->Title(), QStringLiteral("Buscar Pedidos Ventas"));
    EXPECT_EQ(Search(orders, QStringLiteral("P-"), "Numero;SumaImportes;Lineas"), (QStringList{"P-1|8|1", "P-2||"}));
    // Picked for a field, an order gives back its number alone.
    orders->Link().SetMode(QStringLiteral("LOOKUP"));
    Search(orders, QStringLiteral("P-2"));
    orders->SelectRecord();
    EXPECT_EQ(orders->Link().ResultValue.ToString(), QStringLiteral("P-2"));
    EXPECT_EQ(orders->Link().ResultKind(), QStringLiteral("PK"));
}

TEST_F(SalesFind, InvoicesOfACustomerNumberOrByNumberAndName)
{
    auto* w = Open<TqzVE401>(QStringLiteral("TqzVE401"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Facturas Ventas"));
    EXPECT_EQ(Search(w, QStringLiteral("2024")), QStringList{"F1"});
    EXPECT_EQ(Search(w, QStringLiteral("2024-")), QStringList{"2024-F2"});
    EXPECT_EQ(Search(w, QStringLiteral("2024 q")), QStringList{"F3"});
}

TEST_F(SalesFind, AUserLimitedToHisCustomersSeesTheirDocumentsOnly)
{
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    auto* notes = Open<TqzVE301>(QStringLiteral("TqzVE301"));
    EXPECT_EQ(Search(notes, QString()), (QStringList{"B-9", "2024/0001"}));
    auto* invoices = Open<TqzVE401>(QStringLiteral("TqzVE401"));
    EXPECT_EQ(Search(invoices, QString()), (QStringList{"2024-F2", "F1"}));
    auto* orders = Open<TqzVE201>(QStringLiteral("TqzVE201"));
    EXPECT_EQ(Search(orders, QString()), QStringList{"P-2"});
}

} // namespace
