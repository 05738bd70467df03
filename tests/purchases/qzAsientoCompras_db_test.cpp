// The posting of purchase invoices, once per backend: each case writes one
// invoice with its delivery note, lines, VAT rows and payable bills, posts
// it in a run of its own and reads back what was written: the entry's
// lines in order (account, side, debit, credit, worked out by hand), the
// book invoice of received invoices with its VAT lines, the invoice
// "Contabilizada" with its entry, the bills stamped with the book invoice,
// the supplier's ledger account; the refusals, which roll the run back and
// take no number; a run whose third invoice fails leaves none posted; the
// accounts of the posting kept for all users of a window.
#include "asientoComprasDbTest.h"

#include "framework/data/kxDCForms.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/qzAsientoCompras.h"
#include "support/kxTestRows.h"

#include <functional>

// GoogleTest looks up PrintTo by the argument's type, so both overloads stand in the global
// namespace, where Qt's string types live, and ahead of the tests. With them a failed comparison
// prints the text itself and not a container of QChar.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// QStringList is QList<QString>, so the global namespace of its element lets GoogleTest find this
// overload too. A failed row comparison then reads as one list, such as {100|21|21, 50|10|5}.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

using purchases::TpuAsiento;

// Fixture of the posting tests. Normal() gives a consistent invoice that a test alters before
// Escribir writes it, Contabilizar posts it, and Lineas, Filas and Contadores read the tables back
// as text, one string per row with its columns joined by "|".
class AsientoCompras : public AsientoComprasDbTest {
protected:
    // The net of 150 at 21 % and 10 %: two note lines of one group.
    static TFactura Normal(const QString& numero = QStringLiteral("FC0001"))
    {
        // The amounts must agree with each other: 100 at 21 % gives 21 and 50 at 10 % gives 5, so
        // the VAT is 26, the total 150 + 26 = 176, and the one bill is for all of it. A case that
        // changes one of them has to change the rest as well.
        TFactura f;
        f.Numero = numero;
        f.Neto = "150";
        f.IVA = "26";
        f.Total = "176";
        f.Lineas = {{"MER", "100"}, {"MER", "50"}};
        f.IVAs = {{"G21", "100", "21", "21"}, {"R10", "50", "10", "5"}};
        f.Efectos = {"176"};
        return f;
    }
    // Reads one entry's lines as "Cuenta|Signo|Debe|Haber". Entry numbers run per company, so the
    // company is part of the key; the fiscal year is fixed at 2026, where these tests post.
    // Ordering by Linea makes the comparison check the order of the lines too.
    QStringList Lineas(int empresa, int asiento)
    {
        return Filas(QStringLiteral("SELECT Cuenta, Signo, Debe, Haber FROM ZEVAsientosLin WHERE Empresa = %1 AND "
                                    "Ejercicio = 2026 AND Numero = %2 ORDER BY Linea")
                         .arg(empresa)
                         .arg(asiento)
                         .toUtf8()
                         .constData());
    }
    // This overload hides the base class's Filas, so plain literals also pass through QString
    // here. Calls that must reach the base version with a const char* name ComprasDbTest
    // explicitly.
    QStringList Filas(const QString& sql) { return ComprasDbTest::Filas(sql.toUtf8().constData()); }
    // Taken before a run and compared after it, this shows whether a refused run used up an entry
    // number or a book number in either company.
    QStringList Contadores() { return Filas(QStringLiteral("SELECT Empresa, ContadorAsientos, ContadorFrasCompra FROM ZEVEjercicios ORDER BY Empresa")); }
    // Nothing of any entry written: no header, line, book invoice, bill stamp
    // or invoice state.
    void NadaContabilizado()
    {
        // The counts have no company or invoice filter, so this holds only while nothing posted is
        // in the database; a test that has already posted an invoice must count in another way.
        for (const char* sql : {"SELECT COUNT(*) FROM ZEVAsientosCab", "SELECT COUNT(*) FROM ZEVAsientosLin",
                                "SELECT COUNT(*) FROM ZEVFacturasCab", "SELECT COUNT(*) FROM ZEVFacturasIVA",
                                "SELECT COUNT(*) FROM Efectos WHERE FraContableNumero IS NOT NULL",
                                "SELECT COUNT(*) FROM FacturasCompras WHERE Estado = 3"})
            EXPECT_EQ(ComprasDbTest::Filas(sql), QStringList{QStringLiteral("0")}) << sql;
    }
    // Parent handed to the posting units. As a fixture member it outlives the units the tests
    // create on the stack.
    QObject owner;
};

// Table-driven: each case alters Normal(), writes it under its own number and posts it in a new
// unit. The cases share one database and nothing is deleted between them, so entry numbers go on
// rising from case to case and each check selects by invoice or by entry.
TEST_F(AsientoCompras, EachInvoiceIsPostedWithItsLinesBookInvoiceStateAndBillStamps)
{
    // Preparar alters the normal invoice before it is written. An empty Libro means more than no
    // VAT rows: it also expects no book header and bills left without a stamp, and Cabecera is
    // then not looked at.
    struct TCaso {
        const char* Nombre;
        std::function<void(TFactura&)> Preparar;
        QStringList Lineas;   // Cuenta|Signo|Debe|Haber in order
        QStringList Libro;    // ZEVFacturasIVA of the received book: Base|PorcIVA|CuotaIVA; empty: no book invoice
        QString Cabecera;     // ZEVFacturasCab: Documento|ImporteFactura|IRPFImporte|Suplidos|PPagoImporte|FinanciacionImporte
        int Empresa = 1;
    };
    // The first case leaves the invoice as Normal() made it and is the reference for the others.
    // In each case the expected lines balance; here the debits 21 + 5 + 150 equal the credit of
    // 176.
    const QList<TCaso> casos{
        {"21 % and 10 %, regime 0",
         [](TFactura&) {},
         {"40000101|H|0|176", "47200021|D|21|0", "47200010|D|5|0", "60000001|D|150|0"},
         {"100|21|21", "50|10|5"},
         "P-77|176|0|0|0|0"},
        {"intra-community at the company's 21 %",
         [](TFactura& f) {
             // The invoice carries no VAT rows of its own. The 21 % comes from the company's
             // TipoIVA parameter: 210 on 1000, debited as input VAT and credited as output VAT, so
             // the supplier is still owed 1000 while the book shows the base and the quota.
             f.RegimenIVA = 4;
             f.Neto = "1000";
             f.IVA = "0";
             f.Total = "1000";
             f.Lineas = {{"MER", "1000"}};
             f.IVAs = {};
             f.Efectos = {"1000"};
         },
         {"40000101|H|0|1000", "47200021|D|210|0", "47700021|H|0|210", "60000001|D|1000|0"},
         {"1000|21|210"},
         "P-77|1000|0|0|0|0"},
        {"financing charged 5",
         [](TFactura& f) {
             // A negative Finan is a charge and raises the total: 100 + 21 + 5 = 126. It is
             // debited to the financing account, and the book header keeps it with its sign in
             // FinanciacionImporte.
             f.Neto = "100";
             f.IVA = "21";
             f.Finan = "-5";
             f.Total = "126";
             f.Lineas = {{"MER", "100"}};
             f.IVAs = {{"G21", "100", "21", "21"}};
             f.Efectos = {"126"};
         },
         {"40000101|H|0|126", "66900001|D|5|0", "47200021|D|21|0", "60000001|D|100|0"},
         {"100|21|21"},
         "P-77|126|0|0|0|-5"},
        {"prompt-payment discount 5",
         [](TFactura& f) {
             // A positive Finan is a discount and lowers the total: 100 + 21 - 5 = 116. It is
             // credited to the prompt-payment account and goes to PPagoImporte in the book header,
             // leaving FinanciacionImporte at 0.
             f.Neto = "100";
             f.IVA = "21";
             f.Finan = "5";
             f.Total = "116";
             f.Lineas = {{"MER", "100"}};
             f.IVAs = {{"G21", "100", "21", "21"}};
             f.Efectos = {"116"};
         },
         {"40000101|H|0|116", "76530001|H|0|5", "47200021|D|21|0", "60000001|D|100|0"},
         {"100|21|21"},
         "P-77|116|0|0|5|0"},
        {"exempt regime 2",
         [](TFactura& f) {
             // The VAT row is present but has a zero quota. The entry gets no VAT line and the
             // received book no invoice, so the bill has nothing to be stamped with.
             f.RegimenIVA = 2;
             f.Neto = "100";
             f.IVA = "0";
             f.Total = "100";
             f.Lineas = {{"MER", "100"}};
             f.IVAs = {{"G21", "100", "0", "0"}};
             f.Efectos = {"100"};
         },
         {"40000101|H|0|100", "60000001|D|100|0"},
         {},
         QString()},
        {"cash-basis regime 7",
         [](TFactura& f) { f.RegimenIVA = 7; },
         {"40000101|H|0|176", "47201001|D|26|0", "60000001|D|150|0"},
         {"100|21|21", "50|10|5"},
         "P-77|176|0|0|0|0"},
        {"paid cash",
         [](TFactura& f) { f.FormaPago = QStringLiteral("CONT"); },
         {"40000101|H|0|176", "47200021|D|21|0", "47200010|D|5|0", "60000001|D|150|0", "40000101|D|176|0",
          "57000001|H|0|176"},
         {"100|21|21", "50|10|5"},
         "P-77|176|0|0|0|0"},
        {"withholding 15 % and outlays 10",
         [](TFactura& f) {
             // The total is 1000 + 210 - 150 + 10 = 1070, split into two bills of 535. Withholding
             // is credited and outlays are debited, so both sides reach 1220: 1070 + 150 against
             // 10 + 210 + 1000. Two bills also check that each one gets the stamp.
             f.Neto = "1000";
             f.IVA = "210";
             f.TipoIRPF = QStringLiteral("IRPF15");
             f.PorcIRPF = "15";
             f.IRPF = "150";
             f.Suplidos = "10";
             f.Total = "1070";
             f.Lineas = {{"MER", "1000"}};
             f.IVAs = {{"G21", "1000", "21", "210"}};
             f.Efectos = {"535", "535"};
         },
         {"40000101|H|0|1070", "47510001|H|0|150", "40700001|D|10|0", "47200021|D|210|0", "60000001|D|1000|0"},
         {"1000|21|210"},
         "P-77|1070|150|10|0|0"},
        {"groups 0.01 over the net",
         [](TFactura& f) {
             // The note lines add up to 100.01 against a net of 100. The second group's line gives
             // up the cent, 40.01 becoming 40; otherwise the debits would be 121.01 against the
             // supplier's 121.
             f.Neto = "100";
             f.IVA = "21";
             f.Total = "121";
             f.Lineas = {{"MER", "60"}, {"SER", "40.01"}};
             f.IVAs = {{"G21", "100", "21", "21"}};
             f.Efectos = {"121"};
         },
         {"40000101|H|0|121", "47200021|D|21|0", "60000001|D|60|0", "60700001|D|40|0"},
         {"100|21|21"},
         "P-77|121|0|0|0|0"},
        {"groups 0.01 short of the net",
         [](TFactura& f) {
             // The opposite difference: 60 + 39.99 is 99.99, and the second group's line is raised
             // by a cent to 40 so that the entry balances at 121.
             f.Neto = "100";
             f.IVA = "21";
             f.Total = "121";
             f.Lineas = {{"MER", "60"}, {"SER", "39.99"}};
             f.IVAs = {{"G21", "100", "21", "21"}};
             f.Efectos = {"121"};
         },
         {"40000101|H|0|121", "47200021|D|21|0", "60000001|D|60|0", "60700001|D|40|0"},
         {"100|21|21"},
         "P-77|121|0|0|0|0"},
        {"without the supplier's number the invoice's own",
         [](TFactura& f) { f.FraProveedor.clear(); },
         {"40000101|H|0|176", "47200021|D|21|0", "47200010|D|5|0", "60000001|D|150|0"},
         {"100|21|21", "50|10|5"},
         "<own>|176|0|0|0|0"},
        {"the VAT-exempt series in the company of that series",
         [](TFactura& f) { f.Serie = 2; },
         {"40000101|H|0|176", "47200021|D|21|0", "47200010|D|5|0", "60000001|D|150|0"},
         {"100|21|21", "50|10|5"},
         "P-77|176|0|0|0|0",
         2},
    };
    // Company 1's VAT type supplies the rate of the intra-community case, whose invoice has none.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("TipoIVA"), QStringLiteral("G21"));
    // These two parameters go together: series 2 is the VAT-exempt one and its invoices are posted
    // in company 2. The last case depends on both; the others keep to company 1.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("SerieIVAExento"), QStringLiteral("2"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("EmpresaIVAExento"), QStringLiteral("2"));
    int n = 0;
    // Last entry number per company. Both begin at 1, so the first entry is number 2. The eleven
    // cases of company 1 take 2 to 12, and the one of company 2 takes 2 again, since each company
    // counts by itself.
    QHash<int, int> asientos{{1, 1}, {2, 1}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Padded to four digits, so the first case is FC0001 and the twelfth FC0012. Distinct
        // numbers let the earlier invoices stay in the tables.
        TFactura f = Normal(QStringLiteral("FC%1").arg(++n, 4, 10, QChar(u'0')));
        c.Preparar(f);
        Escribir(f);
        // A new unit per case, so no case can depend on what the unit kept from the one before.
        // Reuse of one unit across invoices is tested in the run of three.
        TpuAsiento pu(&owner, conn.get());
        QStringList textos;
        // No date is passed, so the posting takes the default one, 20 March 2026, as the check of
        // pu.Fecha below shows. The incidence texts are collected only to explain a failure.
        ASSERT_TRUE(Contabilizar(pu, {f.Numero}, &textos)) << textos.join(u'\n').toStdString();
        // Advanced once per posted case, under the company the entry is expected in and not the
        // one the invoice was written in.
        const int asiento = ++asientos[c.Empresa];
        EXPECT_EQ(pu.Empresa, c.Empresa);
        EXPECT_EQ(pu.Ejercicio, 2026);
        EXPECT_EQ(pu.Numero, asiento);
        EXPECT_EQ(pu.Fecha, QDateTime(QDate(2026, 3, 20), QTime()));
        EXPECT_EQ(pu.Nombre, QStringLiteral("Papeles"));
        // A draft of a purchase invoice at the posting date, balanced.
        EXPECT_EQ(Filas(QStringLiteral("SELECT Estado, Origen, OrigenDocumento, Fecha FROM ZEVAsientosCab WHERE Empresa = %1 "
                                       "AND Ejercicio = 2026 AND Numero = %2")
                            .arg(c.Empresa)
                            .arg(asiento)),
                  QStringList{QStringLiteral("0|2|%1|20-03-2026").arg(f.Numero)});
        // Compared as a whole list, so a missing, extra or misplaced line fails as much as a wrong
        // amount.
        EXPECT_EQ(Lineas(c.Empresa, asiento), c.Lineas);
        // The book invoice of received invoices (book 0) on the supplier line.
        const QString libro = QStringLiteral(" FROM ZEVFacturasCab WHERE Empresa = %1 AND Ejercicio = 2026 AND Libro = 0 "
                                             "AND Asiento = %2")
                                  .arg(c.Empresa)
                                  .arg(asiento);
        // The header is found through the entry's number, with company, year and book in the same
        // filter because entry numbers repeat between companies. Fecha is the posting date, 20
        // March, and FechaEmision the supplier's, 12 March.
        const QStringList cabecera = Filas(QStringLiteral("SELECT Documento, ImporteFactura, IRPFImporte, Suplidos, PPagoImporte, "
                                                          "FinanciacionImporte, Cuenta, Fecha, FechaEmision, NIF") + libro);
        if (c.Libro.isEmpty()) {
            EXPECT_EQ(cabecera, QStringList());
        } else {
            // The invoice number is only made in the loop, so the table holds a mark for it. In
            // the case without a supplier's number the mark becomes FC0011, the eleventh case.
            const QString cab = QString(c.Cabecera).replace(QStringLiteral("<own>"), f.Numero);
            EXPECT_EQ(cabecera, QStringList{cab + QStringLiteral("|40000101|20-03-2026|12-03-2026|B12345678")});
            // The VAT lines are joined to their header by the book's full key, since they do not
            // hold the entry number. Ordering by Lin keeps them in the order the case lists them.
            EXPECT_EQ(Filas(QStringLiteral("SELECT i.Base, i.PorcIVA, i.CuotaIVA FROM ZEVFacturasIVA i JOIN ZEVFacturasCab c ON "
                                           "c.Empresa = i.Empresa AND c.Ejercicio = i.Ejercicio AND c.Libro = i.Libro AND "
                                           "c.Numero = i.Numero WHERE c.Empresa = %1 AND c.Libro = 0 AND c.Asiento = %2 "
                                           "ORDER BY i.Lin")
                                .arg(c.Empresa)
                                .arg(asiento)),
                      c.Libro);
        }
        // The invoice posted with its entry; each of its bills stamped with
        // the book invoice (none: left as they were).
        EXPECT_EQ(Filas(QStringLiteral("SELECT Estado, AsientoEjercicio, AsientoNumero FROM FacturasCompras WHERE Numero = '%1'")
                            .arg(f.Numero)),
                  QStringList{QStringLiteral("3|2026|%1").arg(asiento)});
        // The key of the book invoice just written, read back so that the test need not work out
        // book numbers. With no book invoice the list is empty and each bill is expected to have
        // three nulls.
        const QStringList registro = Filas(QStringLiteral("SELECT Ejercicio, Libro, Numero") + libro);
        QStringList sellos;
        for (qsizetype i = 0; i < f.Efectos.size(); ++i)
            sellos << (registro.isEmpty() ? QStringLiteral("<null>|<null>|<null>") : registro.first());
        // One row per bill, so the comparison also checks their number: the withholding case must
        // give two equal stamps. As the expected rows are all alike, bills with the same due date
        // cannot upset the order.
        EXPECT_EQ(Filas(QStringLiteral("SELECT FraContableEjercicio, FraContableLibro, FraContableNumero FROM Efectos "
                                       "WHERE Factura = '%1' ORDER BY FechaVto")
                            .arg(f.Numero)),
                  sellos);
    }
}

// The supplier line carries the invoice's bills as payables (not when paid
// cash); the supplier's ledger account takes the supplier's data.
TEST_F(AsientoCompras, BillsAndTheSupplierAccountOnTheSupplierLine)
{
    // Three bills that still add up to the total: 76 + 50 + 50 = 176.
    TFactura f = Normal();
    f.Efectos = {"76", "50", "50"};
    Escribir(f);
    // The bills are altered after Escribir and before the posting, which reads them from the
    // table. This one has a kind that is not two digits and no bank account, so its kind becomes
    // 0.
    Exec("UPDATE Efectos SET TipoEfecto = 'X' WHERE Numero = 1");
    // The kind is again not two digits, but there is a bank account, so it becomes 2 and the bill
    // counts as domiciled. Bank '07' is two digits and is read as 7.
    Exec("UPDATE Efectos SET TipoEfecto = 'RC', CCC = '20800001110000000001', Banco = '07', Comentario = 'segundo' "
         "WHERE Numero = 2");
    // 'B1' is two characters but not two digits, so the bank becomes 0. The kind stays as Escribir
    // wrote it.
    Exec("UPDATE Efectos SET Banco = 'B1' WHERE Numero = 3");
    TpuAsiento pu(&owner, conn.get());
    ASSERT_TRUE(Contabilizar(pu, {f.Numero}));
    // The unit still holds the entry of the last invoice once the run is over, so the bills can be
    // checked in memory. The supplier's line is the first of the entry.
    const accounting::TLineaAsiento* proveedor = pu.Asiento().GetLinea(0);
    ASSERT_TRUE(proveedor->HasEfectos());
    const accounting::TAsientoEfectos* e = proveedor->Efectos();
    EXPECT_EQ(e->Cartera, u'P');
    EXPECT_EQ(e->Documento, QStringLiteral("P-77"));
    EXPECT_EQ(e->Cuenta, QStringLiteral("40000101"));
    // The bills carry the supplier's own invoice date, 12 March, and not the posting date of 20
    // March.
    EXPECT_EQ(e->FechaFactura, QDateTime(QDate(2026, 3, 12), QTime()));
    ASSERT_EQ(e->Count(), 3);
    // Kind: two digits as they are, else 2 with a bank account and 0
    // without; bank: two digits, else 0.
    const struct {
        // Expected values in the order of the bill numbers. The second row is the only one with a
        // bank account, hence the only one with Domiciliado at 1.
        int Numero, TipoEfecto, Banco, Domiciliado;
        const char* Importe;
    } esperados[] = {{1, 0, 0, 0, "76"}, {2, 2, 7, 1, "50"}, {3, 1, 0, 0, "50"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e->GetEfecto(i)->Numero, esperados[i].Numero);
        EXPECT_EQ(e->GetEfecto(i)->TipoEfecto, esperados[i].TipoEfecto);
        EXPECT_EQ(e->GetEfecto(i)->Banco, esperados[i].Banco);
        EXPECT_EQ(e->GetEfecto(i)->Domiciliado, esperados[i].Domiciliado);
        EXPECT_EQ(e->GetEfecto(i)->Importe, M(esperados[i].Importe));
    }
    EXPECT_EQ(e->GetEfecto(1)->Comentario, QStringLiteral("segundo"));
    // The ledger account of the supplier, created by the posting.
    EXPECT_EQ(Filas("SELECT Titulo, NombreComercial, GestionFicha, GestionCodigo, NIF, Poblacion FROM ZEVCuentas "
                    "WHERE Empresa = 1 AND Cuenta = '40000101'"),
              QStringList{QStringLiteral("Papeles del Norte SL|Papeles|2|101|B12345678|Bilbao")});

    // Paid cash: no bills on the line.
    TFactura contado = Normal(QStringLiteral("FC0002"));
    // Escribir still writes the bill of 176 for this invoice; what changes is that the posting
    // settles the supplier within the entry itself, so the line must not carry a payable as well.
    contado.FormaPago = QStringLiteral("CONT");
    Escribir(contado);
    TpuAsiento otro(&owner, conn.get());
    ASSERT_TRUE(Contabilizar(otro, {contado.Numero}));
    EXPECT_FALSE(otro.Asiento().GetLinea(0)->HasEfectos());
}

// Refusals and errors roll the run back: nothing written, no number taken.
TEST_F(AsientoCompras, RefusalsLeaveNothingAndTakeNoNumber)
{
    // Read once before the cases. No case may move a counter, so the same values serve for each of
    // them.
    const QStringList contadores = Contadores();
    // Factura names another invoice to post in place of the one written. An empty Mensaje means
    // that only the refusal is checked, not its text. Fecha is the posting date, which the last
    // case moves out of the fiscal years.
    struct TCaso {
        const char* Nombre;
        std::function<void(TFactura&)> Preparar;
        std::function<void()> Despues; // once the invoice is written
        QString Factura; // empty: the invoice written
        QString Mensaje;
        QDate Fecha = QDate(2026, 3, 20);
    };
    // Each case has a single fault in an otherwise valid invoice. In the first the written invoice
    // is sound and the run asks for a number that is not in the table.
    const QList<TCaso> casos{
        {"missing invoice", [](TFactura&) {}, {}, QStringLiteral("NOEXISTE"), QStringLiteral("NOEXISTE Número de factura inexistente")},
        {"missing supplier",
         [](TFactura& f) { f.Proveedor = 0; },
         {},
         QString(),
         QStringLiteral(" Código de Proveedor inexistente")},
        {"group pair without accounts",
         [](TFactura& f) { f.Lineas = {{"MER", "100"}, {"OTR", "50"}}; },
         {},
         QString(),
         QStringLiteral("Grupo de Cuentas no definidas: NAC.OTR")},
        {"group pair without purchases account",
         [this](TFactura&) { Exec("UPDATE GruposContablesCtas SET CtaCompras = NULL WHERE GrupoContableProducto = 'MER'"); },
         {},
         QString(),
         QStringLiteral("Cuenta de Compras no definida para el Grupo de Cuentas: NAC.MER")},
        {"intra-community without the company's VAT type",
         [this](TFactura& f) {
             f.RegimenIVA = 4;
             // Changes the company's parameter and not the invoice, so it would stay for later
             // cases; the loop puts G21 back before it prepares each one.
             masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("TipoIVA"), QStringLiteral("NOHAY"));
         },
         {},
         QString(),
         QStringLiteral("NOHAY Tipo IVA Inexistente para calculo IVA Intracomunitario")},
        {"a date outside every fiscal year", [](TFactura&) {}, {}, QString(), QString(), QDate(2031, 1, 10)},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Every case writes FC0001 again and later expects exactly one invoice in the table, so
        // the rows of the case before must go first, details ahead of the headers they belong to.
        Exec("DELETE FROM Efectos");
        Exec("DELETE FROM FacturasComprasIVA");
        Exec("DELETE FROM FacturasComprasAlba");
        Exec("DELETE FROM FacturasCompras");
        Exec("DELETE FROM AlbaranesComprasLin");
        Exec("DELETE FROM AlbaranesComprasCab");
        // Undoes what an earlier case changed outside the invoice tables. This and the VAT type
        // have to be restored before Preparar runs, since Preparar is where a case introduces its
        // fault.
        Exec("UPDATE GruposContablesCtas SET CtaCompras = '60000001' WHERE GrupoContableProducto = 'MER'");
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("TipoIVA"), QStringLiteral("G21"));
        TFactura f = Normal();
        c.Preparar(f);
        Escribir(f);
        if (c.Despues) c.Despues();
        TpuAsiento pu(&owner, conn.get());
        QStringList textos;
        // The run must report failure to its caller; the checks after it show that the database
        // agrees.
        EXPECT_FALSE(Contabilizar(pu, {c.Factura.isEmpty() ? f.Numero : c.Factura}, &textos, c.Fecha));
        if (!c.Mensaje.isEmpty()) {
            EXPECT_TRUE(textos.contains(c.Mensaje)) << textos.join(u'\n').toStdString();
        }
        // State 1 is the invoice as written, 3 a posted one. The single row also shows that the
        // run neither removed nor duplicated the invoice.
        EXPECT_EQ(Filas("SELECT Estado FROM FacturasCompras"), QStringList{QStringLiteral("1")});
        NadaContabilizado();
        EXPECT_EQ(Contadores(), contadores);
    }
}

// A run of three invoices whose third has no group accounts: none of them
// stays posted and no number is taken; the same three without the fault
// post in order, each from an empty entry; an invoice posted already, or
// listed twice in a run, is refused.
TEST_F(AsientoCompras, RunWhoseThirdInvoiceFailsLeavesNoneOfThemPosted)
{
    const QStringList contadores = Contadores();
    for (int i = 1; i <= 3; ++i) {
        TFactura f = Normal(QStringLiteral("FC000%1").arg(i));
        // The pair NAC.OTR has no accounts, so this invoice fails only after the two before it
        // have been posted in the same transaction.
        if (i == 3) f.Lineas = {{"MER", "100"}, {"OTR", "50"}};
        Escribir(f);
    }
    const QStringList numeros{QStringLiteral("FC0001"), QStringLiteral("FC0002"), QStringLiteral("FC0003")};
    {
        TpuAsiento pu(&owner, conn.get());
        QStringList textos;
        // Counts the invoices the run got through. It ends at 2, which proves that two postings
        // were really made and then rolled back, and that the run did not stop before starting.
        int progreso = 0;
        pu.OnProgress = [&](TkxProcessUnit*) { ++progreso; };
        EXPECT_FALSE(Contabilizar(pu, numeros, &textos));
        EXPECT_EQ(progreso, 2);
        EXPECT_TRUE(textos.contains(QStringLiteral("Grupo de Cuentas no definidas: NAC.OTR"))) << textos.join(u'\n').toStdString();
    }
    EXPECT_EQ(Filas("SELECT Estado FROM FacturasCompras ORDER BY Numero"),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    NadaContabilizado();
    EXPECT_EQ(Contadores(), contadores);

    // Mends the third invoice by moving its line to a group that has accounts, so the same three
    // numbers can be posted without writing them again.
    Exec("UPDATE AlbaranesComprasLin SET GrupoContable = 'SER' WHERE GrupoContable = 'OTR'");
    TpuAsiento pu(&owner, conn.get());
    QStringList vistos;
    // Called after each invoice, while the unit still shows that invoice's number and its entry's.
    // The list therefore records both the order of the run and the numbers given.
    pu.OnProgress = [&](TkxProcessUnit*) { vistos << QStringLiteral("%1 %2").arg(pu.Factura).arg(pu.Numero); };
    ASSERT_TRUE(Contabilizar(pu, numeros));
    // The numbers start at 2, as they would had the failed run never taken place.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("FC0001 2"), QStringLiteral("FC0002 3"), QStringLiteral("FC0003 4")}));
    // The second invoice of the run, with four lines of its own and none left from the first: the
    // unit empties its entry between invoices.
    EXPECT_EQ(Lineas(1, 3), (QStringList{QStringLiteral("40000101|H|0|176"), QStringLiteral("47200021|D|21|0"),
                                         QStringLiteral("47200010|D|5|0"), QStringLiteral("60000001|D|150|0")}));
    // The third invoice has two groups, so its net of 150 is split into 100 for MER and 50 for
    // SER, each on its own purchases account.
    EXPECT_EQ(Lineas(1, 4), (QStringList{QStringLiteral("40000101|H|0|176"), QStringLiteral("47200021|D|21|0"),
                                         QStringLiteral("47200010|D|5|0"), QStringLiteral("60000001|D|100|0"),
                                         QStringLiteral("60700001|D|50|0")}));
    // An invoice posted already is refused.
    TpuAsiento otra(&owner, conn.get());
    QStringList textos;
    // The invoice is in state 3 since the run above, and a new unit has to see that from the
    // database.
    EXPECT_FALSE(Contabilizar(otra, {QStringLiteral("FC0001")}, &textos));
    EXPECT_TRUE(textos.contains(QStringLiteral("FC0001 Esta factura ya esta asentada"))) << textos.join(u'\n').toStdString();
    // Still the three entries of the good run. NadaContabilizado cannot be used from here on, as
    // there are posted invoices.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVAsientosCab"), QStringList{QStringLiteral("3")});
    // One invoice listed twice in a run: refused, the run rolled back.
    Escribir(Normal(QStringLiteral("FC0004")));
    TpuAsiento doble(&owner, conn.get());
    QStringList dobles;
    // The first mention is posted inside the run's transaction, and the second then finds the
    // invoice already posted. That refusal rolls back the first as well, so FC0004 is left in
    // state 1 and no fourth entry remains.
    EXPECT_FALSE(Contabilizar(doble, {QStringLiteral("FC0004"), QStringLiteral("FC0004")}, &dobles));
    EXPECT_TRUE(dobles.contains(QStringLiteral("FC0004 Esta factura ya esta asentada"))) << dobles.join(u'\n').toStdString();
    EXPECT_EQ(Filas("SELECT Estado FROM FacturasCompras WHERE Numero = 'FC0004'"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVAsientosCab"), QStringList{QStringLiteral("3")});
}

// The accounts of the posting: the defaults, then what a window stored for
// all users of its class.
TEST_F(AsientoCompras, PostingAccountsAreKeptForAllUsersOfTheWindow)
{
    // Nothing has been stored for this window class yet, so Cargar leaves the three default
    // accounts.
    purchases::TAsientoParametros p;
    p.Cargar(conn.get(), QStringLiteral("TqzPV402D"));
    EXPECT_EQ(p.CuentaPPago, QStringLiteral("76530001"));
    EXPECT_EQ(p.CuentaFinan, QStringLiteral("66900001"));
    EXPECT_EQ(p.CuentaSuplidos, QStringLiteral("40700001"));
    // Two of the three accounts are changed; the third is left alone to show that saving keeps it
    // at its value.
    p.CuentaPPago = QStringLiteral("76500009");
    p.CuentaSuplidos = QStringLiteral("40700009");
    p.Guardar(conn.get(), QStringLiteral("TqzPV402D"));
    // The user is changed between Guardar and Cargar, so the values can only be found if they are
    // not stored per user.
    Session().CurrentUserNumber = 8; // another user reads them
    purchases::TAsientoParametros q;
    q.Cargar(conn.get(), QStringLiteral("TqzPV402D"));
    EXPECT_EQ(q.CuentaPPago, QStringLiteral("76500009"));
    EXPECT_EQ(q.CuentaFinan, QStringLiteral("66900001"));
    EXPECT_EQ(q.CuentaSuplidos, QStringLiteral("40700009"));
    // Another window class keeps its own.
    purchases::TAsientoParametros r;
    // The changes saved under TqzPV402D must not reach this class, which still gets the default.
    r.Cargar(conn.get(), QStringLiteral("TqzPV413"));
    EXPECT_EQ(r.CuentaPPago, QStringLiteral("76530001"));
}

} // namespace

// A posted invoice taken back: its draft entry goes with it (lines and
// its record in the received book too) in the company it was posted in,
// that of the series (the VAT-exempt series' own company), with the
// undo's warning; the note is editable again and its bills are gone. The
// entry of another invoice, posted before it in company 1 with the number
// the exempt invoice's entry has in company 2, stays.
TEST_F(AsientoCompras, ReversingAPostedInvoiceDeletesItsDraftEntry)
{
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("SerieIVAExento"), QStringLiteral("2"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("EmpresaIVAExento"), QStringLiteral("2"));
    Session().UserRestrictedAreaAccess = true;
    Session().UserCanDelete = true;
    // The witness invoice is posted first and takes entry 2 of company 1. An invoice of series 1
    // then gets 3 in the same company, while the exempt one is the first of company 2 and gets 2.
    // In the second case both entries have the same number, so a deletion that ignored the company
    // would take the wrong one.
    const struct {
        const char* nombre;
        int serie, empresa, asiento;
    } casos[] = {
        {"an invoice of series 1, posted in company 1", 1, 1, 3},
        {"an invoice of the VAT-exempt series, posted in company 2", 2, 2, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both cases use the same two invoice numbers, so all they wrote is cleared first, details
        // before their headers.
        for (const char* tabla : {"ZEVFacturasIVA", "ZEVFacturasCab", "ZEVAsientosLin", "ZEVAsientosCab", "Efectos", "FacturasComprasIVA",
                                  "FacturasComprasAlba", "FacturasCompras", "AlbaranesComprasLin", "AlbaranesComprasCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)));
        // Deleting the entries does not turn the counters back. Without this the second case would
        // not start at entry 2 and the expected numbers would be wrong.
        Exec("UPDATE ZEVEjercicios SET ContadorAsientos = 1, ContadorFrasCompra = 0");
        TFactura testigo = Normal(QStringLiteral("FC0009"));
        Escribir(testigo);
        TFactura f = Normal();
        f.Serie = c.serie;
        Escribir(f);
        purchases::TpuAsiento pu(&owner, conn.get());
        QStringList textos;
        // The witness comes first in the list because the run posts in list order and the entry
        // numbers depend on it.
        ASSERT_TRUE(Contabilizar(pu, {testigo.Numero, f.Numero}, &textos)) << textos.join(u'\n').toStdString();
        // Confirms the starting point before the reversal: in the second case the rows are
        // 1|2|FC0009 and 2|2|FC0001, the shared number the test needs.
        ASSERT_EQ(Filas(QStringLiteral("SELECT Empresa, Numero, OrigenDocumento FROM ZEVAsientosCab ORDER BY Empresa, Numero")),
                  (QStringList{QStringLiteral("1|2|FC0009"), QStringLiteral("%1|%2|FC0001").arg(c.empresa).arg(c.asiento)}));
        // Kept from before the reversal, so the witness's lines can be compared afterwards with
        // what they really were.
        const QStringList testigoLineas = Lineas(1, 2);
        purchases::TpuRetrocederFactura r(nullptr, conn.get());
        EXPECT_TRUE(r.Retroceder(QStringLiteral("FC0001")));
        // The warnings are in the incidences of the process that Retroceder ran. Only the presence
        // of the expected text is checked here, not that it is the only one.
        QStringList avisos;
        for (int i = 0; i < r.Proceso()->Incidences().Count(); ++i) avisos << r.Proceso()->Incidences().GetItem(i).Text;
        EXPECT_TRUE(avisos.contains(QStringLiteral("FC0001  El Asiento Contable de la factura ha sido Borrado"))) << avisos.join(u'\n').toStdString();
        // Only the other invoice's entry, lines and book record remain.
        EXPECT_EQ(Filas(QStringLiteral("SELECT Empresa, Numero FROM ZEVAsientosCab")), QStringList{QStringLiteral("1|2")});
        // Grouped by company, so lines left behind in company 2 would show as a second row. The
        // witness has four lines, which gives 1|4.
        EXPECT_EQ(Filas(QStringLiteral("SELECT Empresa, COUNT(*) FROM ZEVAsientosLin GROUP BY Empresa")),
                  QStringList{QStringLiteral("1|%1").arg(testigoLineas.size())});
        EXPECT_EQ(Lineas(1, 2), testigoLineas);
        EXPECT_EQ(Filas(QStringLiteral("SELECT Empresa, Asiento FROM ZEVFacturasCab")), QStringList{QStringLiteral("1|2")});
        // The reversed invoice is not set back to an earlier state: its row is gone, and the
        // witness is still posted.
        EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Estado FROM FacturasCompras")), QStringList{QStringLiteral("FC0009|3")});
        // The note is named after its invoice with an A in front. The reversed one returns to
        // state 0 with no invoice number, while the witness's keeps state 2 and its link to
        // FC0009.
        EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Estado, COALESCE(NumFactura, '') FROM AlbaranesComprasCab ORDER BY Numero")),
                  (QStringList{QStringLiteral("AFC0001|0|"), QStringLiteral("AFC0009|2|FC0009")}));
        EXPECT_EQ(Filas(QStringLiteral("SELECT Factura FROM Efectos")), QStringList{QStringLiteral("FC0009")});
    }
}

// Two posted invoices named beforehand and reversed in one run, as the
// reversal wizard runs it (their rows read and deleted together): each
// entry goes in its own company with the undo's warning, and nothing of
// either invoice is left.
TEST_F(AsientoCompras, ReversingPostedInvoicesInOneRunDeletesEachEntry)
{
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("SerieIVAExento"), QStringLiteral("2"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("EmpresaIVAExento"), QStringLiteral("2"));
    Session().UserRestrictedAreaAccess = true;
    Session().UserCanDelete = true;
    TFactura primera = Normal(QStringLiteral("FC0009"));
    Escribir(primera);
    TFactura exenta = Normal();
    // Sends this invoice to company 2, so the run has to delete entries in two companies.
    exenta.Serie = 2;
    Escribir(exenta);
    purchases::TpuAsiento pu(&owner, conn.get());
    QStringList textos;
    ASSERT_TRUE(Contabilizar(pu, {primera.Numero, exenta.Numero}, &textos)) << textos.join(u'\n').toStdString();
    // One entry in each company before the reversal, without which the empty tables at the end
    // would prove little.
    ASSERT_EQ(Filas(QStringLiteral("SELECT Empresa, OrigenDocumento FROM ZEVAsientosCab ORDER BY Empresa")),
              (QStringList{QStringLiteral("1|FC0009"), QStringLiteral("2|FC0001")}));
    purchases::TpuRetrocesoFacturacion r(nullptr, conn.get());
    r.ShowIncidencesAtEnd = false;
    const QStringList facturas{QStringLiteral("FC0001"), QStringLiteral("FC0009")};
    // Names all the invoices of the run before it starts, so their rows can be read together;
    // OnNextItem still hands them over one by one and must give the same ones.
    r.FacturasDelProceso = facturas;
    qsizetype siguiente = 0;
    // Called for each next item: it either sets the invoice to reverse or reports the end. With
    // two invoices the first call gives FC0001, the second FC0009, and the third finds siguiente
    // at 2 and sets done. The locals are captured by reference, so they have to live until Execute
    // returns.
    r.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = siguiente >= facturas.size();
        if (!done) r.Factura = facturas.at(siguiente++);
    };
    ASSERT_TRUE(r.Execute(false));
    QStringList avisos;
    for (int i = 0; i < r.Incidences().Count(); ++i) avisos << r.Incidences().GetItem(i).Text;
    // An exact comparison: one warning per invoice, in the order the invoices were handed over,
    // and no other incidence.
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("FC0001  El Asiento Contable de la factura ha sido Borrado"),
                                   QStringLiteral("FC0009  El Asiento Contable de la factura ha sido Borrado")}));
    for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin", "ZEVFacturasCab", "Efectos", "FacturasComprasIVA", "FacturasComprasAlba",
                              "FacturasCompras"})
        EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))), QStringList{QStringLiteral("0")}) << tabla;
    // The delivery notes survive their invoices: both are back in state 0 and no longer name an
    // invoice.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Estado, COALESCE(NumFactura, '') FROM AlbaranesComprasCab ORDER BY Numero")),
              (QStringList{QStringLiteral("AFC0001|0|"), QStringLiteral("AFC0009|0|")}));
}
