// The purchase quote and order find windows over their tables, once per
// backend: the simple search (the words' prefix over number and supplier's
// name, and the supplier's code for a text of digits), each document's
// amount and line count read from its kept totals, a quote window
// that never lists orders whatever its filter rows, the number a LOOKUP
// returns, the orders found by their lines' data (PV201L), a search text
// that reaches the database only bound, and the document window opened on
// a row.
#include "purchases/ui/qzPV102.h"
#include "purchases/ui/qzPV200Base.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxGrids.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/pcVistasCompras.h"
#include "purchasesWindowsFixture.h"

#include <QApplication>
#include <QLineEdit>

using namespace purchases;

namespace {

class PurchaseFind : public PurchasesWindows {
protected:
    PurchaseFind() { MainWindowSize = QSize(1600, 600); }
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        // The documents' kept totals, which the windows read.
        CreateViews(c, purchases::PurchasesViews());
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" PurchaseFind"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00##;; ");
        // The suppliers and products the documents name.
        for (int empresa : {1, 2}) {
            Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 9, 'Nueve'), (%1, 15, 'Quince'), "
                                "(%1, 2024, 'Uno'), (%1, 2025, 'Otro')")
                     .arg(empresa));
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'TORNILLO', 'Tornillo'), (%1, 'TUERCA', 'Tuerca'), "
                                "(%1, 'ARANDELA', 'Arandela')")
                     .arg(empresa));
        }
        // Orders (2) and a quote (1): kind, number, date, supplier, name.
        Exec(QStringLiteral(
            "INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, ComProveedor, ComNombre, Estado, NumAlbaran) VALUES "
            "(1, 2, '2024/0001', '2024-03-01 00:00:00.000', 9, 'Nueve', 0, NULL), "
            "(1, 2, 'B-7', '2024-03-02 00:00:00.000', 15, '2024 Quince', 1, NULL), "
            "(1, 2, 'B-8', '2024-03-03 00:00:00.000', 2024, 'Uno', 2, 'A-33'), "
            "(1, 2, 'B-9', '2024-03-04 00:00:00.000', 2025, 'Otro', 0, NULL), "
            "(1, 2, 'C-1', '2024-03-05 00:00:00.000', 15, 'O''Brien', 0, NULL), "
            "(1, 1, '2024-P', '2024-03-06 00:00:00.000', 2024, 'Uno', 0, NULL), "
            "(2, 2, '2024/0002', '2024-03-07 00:00:00.000', 2024, 'Uno', 0, NULL)"));
        Exec(QStringLiteral(
            "INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Importe) VALUES "
            "(1, 2, '2024/0001', 10000, 'TORNILLO', 10.50), (1, 2, '2024/0001', 20000, 'TUERCA', 4.50), "
            "(1, 2, 'B-7', 10000, 'TUERCA', 1000.25), (1, 2, 'B-7', 20000, 'ARANDELA', 234.25), "
            "(1, 1, '2024-P', 10000, 'TUERCA', 7), (2, 2, '2024/0002', 10000, 'TUERCA', 99)"));
    }
    // The rows found for the text: each row's columns joined by "|".
    QStringList Search(TkxModuleFind* w, const QString& text, const char* columns = "Numero")
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        return Found(w, columns);
    }
    QStringList Found(TkxModuleFind* w, const char* columns = "Numero")
    {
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

TEST_F(PurchaseFind, OrdersByNumberNameOrSupplierWithTheirTotals)
{
    auto* w = Open<TqzPV201>(QStringLiteral("TqzPV201"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Pedidos Compras"));
    // Number or name beginning with 2024 and supplier 2024; never the
    // quote or the other company's order; newest first; an order without
    // lines has its totals empty.
    EXPECT_EQ(Search(w, QStringLiteral("2024"), "Numero;SumaImportes;Lineas;NumAlbaran"),
              (QStringList{"B-8|||A-33", "B-7|1234.5|2|", "2024/0001|15|2|"}));
    EXPECT_EQ(Search(w, QStringLiteral(" "), "Numero;Estado"),
              (QStringList{"C-1|0", "B-9|0", "B-8|2", "B-7|1", "2024/0001|0"}));
    // Two words: begins with the first, the second later; letter case aside.
    EXPECT_EQ(Search(w, QStringLiteral("2024 qui")), QStringList{"B-7"});
    EXPECT_EQ(Search(w, QStringLiteral("qui 2024")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("nue")), QStringList{"2024/0001"});
    // Quotes and wildcards of the text are only text.
    EXPECT_EQ(Search(w, QStringLiteral("o'b")), QStringList{"C-1"});
    EXPECT_EQ(Search(w, QStringLiteral("B_7")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("%")), QStringList());
    // Picked for a field, an order gives back its number alone.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    Search(w, QStringLiteral("B-7"));
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("B-7"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
}

TEST_F(PurchaseFind, AQuoteWindowNeverListsOrders)
{
    auto* quotes = Open<TqzPV101>(QStringLiteral("TqzPV101"));
    ASSERT_NE(quotes, nullptr);
    EXPECT_EQ(quotes->Title(), QStringLiteral("Buscar Presupuestos"));
    EXPECT_EQ(Search(quotes, QStringLiteral("2024"), "Numero;SumaImportes;Lineas"), QStringList{"2024-P|7|1"});
    EXPECT_EQ(Search(quotes, QStringLiteral("B-7")), QStringList());
    // Advanced mode with a filter row that asks for orders: still none.
    quotes->DesignQueryMaker()->Filters.Add(QStringLiteral("DocumentosComprasCab"), QStringLiteral("TipoDoc"))->Expression =
        QStringLiteral("2");
    quotes->SetSearchMode(false);
    quotes->Search();
    EXPECT_EQ(Found(quotes), QStringList());
    // Outside the LOOKUP mode a row opens the quote's window on it.
    Search(quotes, QStringLiteral("2024"));
    quotes->SelectRecord();
    QApplication::processEvents();
    QMdiSubWindow* activa = main->MdiArea()->activeSubWindow();
    auto* quote = activa ? dynamic_cast<TqzPV102*>(activa->widget()) : nullptr;
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->Numero(), QStringLiteral("2024-P"));
}

TEST_F(PurchaseFind, OrdersFoundByTheirLines)
{
    // Made by its callers, not by name.
    auto* made = new TqzPV201L();
    made->SetClassName(QStringLiteral("TqzPV201L"));
    made->AfterConstruction();
    made->ShowModule();
    TqzPV201L& w = *made;
    EXPECT_EQ(w.Title(), QStringLiteral("Buscar Pedidos Compras"));
    w.DesignQueryMaker()->Filters.Add(QStringLiteral("DocumentosComprasLin"), QStringLiteral("Producto"))->Expression =
        QStringLiteral("TUERCA");
    w.SetSearchMode(false);
    w.Search();
    // The orders with a line of the product, once per line: not the quote
    // nor the other company's.
    EXPECT_EQ(Found(&w, "Numero;Producto;SumaImportes"),
              (QStringList{"B-7|TUERCA|1234.5", "2024/0001|TUERCA|15"}));
    w.close();
}

} // namespace
