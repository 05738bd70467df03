// "Efectos" (PV405) of a purchase invoice on both backends, offscreen:
// the invoice's payable bills by due date (a receivable with the same
// invoice number and another invoice's bill left out); a new bill takes
// the invoice's and the supplier's data as the window's rule says, and the
// account number of the payment account the invoice names, none when it
// names none; given the caller's invoice component the bills follow the
// invoice shown there. Picture: the bills of an invoice.
#include "purchases/ui/qzPV405.h"

#include "purchasesWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmEfectos.h"
#include "purchases/dmFacturasCompras.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QMdiSubWindow>

using namespace purchases;

namespace {

// The rows written in SetUp are chosen so that a wrong filter or order changes the lists the tests
// compare, and so that the values expected in a new bill can be traced to the invoice or to the
// supplier.
class EfectosFacturaCompras : public PurchasesWindows {
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, so the
    // size is already in place when the base SetUp runs.
    EfectosFacturaCompras() { MainWindowSize = QSize(1100, 600); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre) VALUES (1, 'B01', 'Banco Norte')"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'G30', 'Giro a 30')"));
        Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion) VALUES ('USD', 'Dolar')"));
        // The supplier's name lacks the "SL" that the invoices carry, so the name on a new bill
        // tells which of the two rows it was taken from. The bank B01 appears on the supplier but
        // not in the invoice insert.
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CuentaContable, Banco) VALUES "
                            "(1, 7, 'Hierros del Sur', '40000007', 'B01')"));
        Exec(QStringLiteral("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES "
                            "(1, 7, 'PRINCIPAL', 'ES7620770024003102575766')"));
        Factura("FC000001", "F-11", "PRINCIPAL", QDate(2026, 3, 12));
        Factura("FC000002", "F-12", "", QDate(2026, 3, 20));
        // Bill 1 falls due after bill 2, so order by number and order by due date differ. Bill 3,
        // of Cartera 0, has the earliest date and would head the list if it were let in.
        Efecto(1, 1, "FC000001", QDate(2026, 5, 12), "60");
        Efecto(2, 1, "FC000001", QDate(2026, 4, 12), "61");
        Efecto(3, 0, "FC000001", QDate(2026, 4, 1), "62");
        Efecto(4, 1, "FC000002", QDate(2026, 4, 20), "63");
    }
    // The dialect writes the date as each backend expects it, so the inserts put it in without
    // quotes of their own. An invalid QTime beside a valid date gives midnight.
    QString Fecha(const QDate& d) const { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime())); }
    // The one date fills both FechaFra and FechaRegistro, and an empty ctaPago is stored as an
    // empty text, not as NULL.
    void Factura(const char* numero, const char* fraProveedor, const char* ctaPago, const QDate& fecha)
    {
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                            "Proveedor, Nombre, FormaPago, CtaPago, Moneda, Cotizacion, TotalFactura) VALUES "
                            "(1, '%1', 2, %2, %2, 1, '%3', 7, 'Hierros del Sur SL', 'G30', '%4', 'USD', 1.25, 121)")
                 .arg(QString::fromLatin1(numero), Fecha(fecha), QString::fromLatin1(fraProveedor), QString::fromLatin1(ctaPago)));
    }
    // Each arg call fills the lowest markers still left, so the calls must keep this order:
    // number, Cartera, then the three texts together. The invoice number serves as Documento too,
    // and the amount as both initial and pending.
    void Efecto(int numero, int cartera, const char* factura, const QDate& vto, const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Factura, Situacion, Estado, Cancelado, "
                            "ClienteProveedor, Cuenta, ImporteInicial, ImportePdte, FechaVto) VALUES "
                            "(1, %1, %2, '%3', '%3', 0, 0, 0, 7, '40000007', %4, %4, %5)")
                 .arg(numero)
                 .arg(cartera)
                 .arg(QString::fromLatin1(factura), QString::fromLatin1(importe), Fecha(vto)));
    }
    // Keeps the order of the grid's dataset, so comparing the list also checks the sorting. It
    // moves the window's current row and leaves it at the end.
    static QStringList Numeros(TqzPV405* w)
    {
        QStringList l;
        TDataSet* ds = w->GetGridDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return l;
    }
    // The link is filled in before ShowModule, so the window already has its invoice key when it
    // opens. Gives null if the module can't be created as a TqzPV405; a caller, when given, is
    // handed to CreateModule.
    TqzPV405* Ventana(const QString& numero, QObject* caller = nullptr)
    {
        auto* w = dynamic_cast<TqzPV405*>(CreateModule(QStringLiteral("TqzPV405"), caller));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(numero);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(EfectosFacturaCompras, ListsTheInvoicesPayableBillsByDueDate)
{
    TqzPV405* w = Ventana(QStringLiteral("FC000001"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Efectos"));
    EXPECT_FALSE(w->FacturaCompartida());
    // Bill 2 is due on 12 April and bill 1 on 12 May, hence 2 before 1.
    EXPECT_EQ(Numeros(w), (QStringList{"2", "1"}));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w,
                                  KxTestFilePath(QStringLiteral("qzPV405_efectos.png"))));
}

TEST_F(EfectosFacturaCompras, ANewBillTakesTheInvoicesDataAndThePaymentAccountItNames)
{
    // Each expected row lists its values in the order of the field names read in the loop below,
    // so the two must change together. Both amounts start at 0 and the due date equals the invoice
    // date.
    const struct {
        const char* factura;
        const char* fila;
    } casos[] = {
        {"FC000001", "1|FC000001|F-11|0|2|40000007|7|B01|Hierros del Sur SL|USD|1.25|0|0|2026-03-12|2026-03-12|1|G30|"
                     "ES7620770024003102575766"},
        // No payment account on the invoice: no account number on the bill.
        {"FC000002", "1|FC000002|F-12|0|2|40000007|7|B01|Hierros del Sur SL|USD|1.25|0|0|2026-03-20|2026-03-20|1|G30|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.factura);
        TqzPV405* w = Ventana(QString::fromLatin1(c.factura));
        ASSERT_NE(w, nullptr);
        TDataSet* ds = w->GetGridDataSet();
        ds->Append();
        QStringList fila;
        for (const char* campo : {"Cartera", "Factura", "Documento", "Situacion", "Serie", "Cuenta", "ClienteProveedor", "Banco",
                                  "Nombre", "Moneda", "Cotizacion", "ImporteInicial", "ImportePdte", "FechaFra", "FechaVto",
                                  "Conforme", "FormaPago", "CCC"}) {
            TField* f = ds->FieldByName(QString::fromLatin1(campo));
            // Dates are compared as ISO days, free of any time part or display format; a null date
            // goes through AsString like the other fields.
            fila << (f->DataType() == TFieldType::DateTime && !f->IsNull() ? f->AsDateTime().date().toString(Qt::ISODate)
                                                                            : f->AsString());
        }
        EXPECT_EQ(fila.join(u'|'), QString::fromLatin1(c.fila));
        // The new row is dropped without being posted, so no bill is added to the table, and the
        // window is gone before the next case opens its own.
        ds->Cancel();
        w->close();
        FlushDeletes();
    }
}

TEST_F(EfectosFacturaCompras, TheCallersInvoiceIsSharedAndTheBillsFollowIt)
{
    auto* facturas = CreateDataComponent<TdcFacturasCompras>(main.get(), conn.get());
    // Both invoices belong to supplier 7 and are sorted by Numero, so the component stands on
    // FC000001 first and one Next reaches FC000002.
    ASSERT_TRUE(facturas->SelectWhere({QStringLiteral("Proveedor")}, 0, QStringLiteral("Numero"), VarArrayOf({Variant(7)}),
                                      VarArrayOf({Variant(QStringLiteral("="))})));
    TqzPV405* w = Ventana(QStringLiteral("FC000001"), facturas);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->FacturaCompartida());
    // The same pointer, not a second component with equal data: this is what lets a move made by
    // the caller reach the window.
    EXPECT_EQ(w->dcFacturas, facturas);
    EXPECT_EQ(Numeros(w), (QStringList{"2", "1"}));
    // Only the caller's query moves; the window's link is left as it was. The list must change
    // from bills 2 and 1 to bill 4, once pending events have run.
    facturas->Query()->Next();
    QApplication::processEvents();
    EXPECT_EQ(Numeros(w), QStringList{"4"});
}

} // namespace
