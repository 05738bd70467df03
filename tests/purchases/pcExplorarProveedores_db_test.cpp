// The supplier explorer's figures on both backends, each expected figure
// summed by hand from the rows the fixture writes: a supplier alone (the
// pending amounts from the totals views, the ledger balance of the posted
// entries, the payable bills by situation), a document pattern with "*"
// alone (the entry lines of every account, no account in the headings),
// both (the filed orders and notes: each filed note counted once and its
// lines taken to the company currency at its rate); the refusals, the
// colours and the window behind each row.
#include "purchases/pcExplorarProveedores.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxExceptions.h"
#include "purchases/pcVistasCompras.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

// The tests share one set of rows, with amounts chosen so that a missing filter shows in a sum:
// company 2 repeats supplier 101 and the numbers B1 and F1 with 5000 and 7000, while the draft
// entry, the quote and the settled bill carry 999, 999 and 500. Changing an amount, state or date
// in SetUp moves the expected rows of several tests.
class ExplorarProveedores : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        QList<TkxTableDecl> cartera;
        // The portfolio list goes through a filtered copy, so this call creates all of its tables
        // except FormasPago.
        for (const TkxTableDecl& t : portfolio::PortfolioTables())
            if (t.Name != QLatin1String("FormasPago")) cartera << t;
        CreateTables(c, cartera);
        CreateTables(c, accounting::AccountingTables());
        // The views come last, when the tables added above are already in place.
        CreateViews(c, PurchasesViews());
    }
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" ExplorarProveedores"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        masters::RegistroEmpresaActiva().DiasCirculante = 58;
        // Code 101 exists in companies 1 and 2 with the same account, so the code alone does not
        // identify a supplier. The account is what ties a supplier to its ledger lines and bills,
        // which carry no supplier code.
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CuentaContable) VALUES (1, 101, 'Papeles', '40000101'), "
             "(1, 102, 'Sobres', '40000102'), (2, 101, 'Otra', '40000101')");
        // Delivery notes: B1 and B2 to invoice (B2 at rate 2), C1 of three
        // lines and C2 of two filed at rate 1.5, B9 of another supplier and
        // a note of another company.
        Nota(1, "B1", 101, 0, "2026-03-01", "1", {"100", "20"});
        // The rate lies in the header and the amounts in the lines, so B2 is worth 10 x 2 = 20 and
        // the pending notes of supplier 101 add up to 120 + 20 = 140.
        Nota(1, "B2", 101, 1, "2026-03-05", "2", {"10"});
        // Five lines in two notes: C1 gives 60 x 1.5 = 90 and C2 gives 100 x 1.5 = 150, 240
        // together. A count taken over the joined lines would say 5 instead of 2.
        Nota(1, "C1", 101, 2, "2026-02-01", "1.5", {"10", "20", "30"});
        Nota(1, "C2", 101, 3, "2026-02-10", "1.5", {"40", "60"});
        // This note enters the sums only when no supplier is given: "B*" alone gives 140 + 1000 =
        // 1140, and with supplier 101 it stays at 140.
        Nota(1, "B9", 102, 0, "2026-03-02", "1", {"1000"});
        Nota(2, "B1", 101, 0, "2026-03-01", "1", {"5000"});
        // Orders P1 and P2 pending, P3 filed; a quote is never counted.
        Documento(2, "P1", 0, "2026-01-10", "50");
        Documento(2, "P2", 1, "2026-01-20", "30");
        // State 2 keeps P3 out of the pending orders (50 + 30 = 80) and puts it in the filed ones,
        // a row that appears when a document is given.
        Documento(2, "P3", 2, "2026-01-05", "70");
        Documento(1, "P4", 0, "2026-01-25", "999");
        // For supplier 101 the net amounts give 300 and the totals 363. The dates differ so that
        // the row's date can be checked as the latest one, 20 March.
        KxExecWithDates(*conn, QStringLiteral(
            "INSERT INTO FacturasCompras (Empresa, Numero, Proveedor, FechaFra, ImporteNeto, TotalFactura) VALUES "
            "(1, 'F1', 101, '2026-03-10 00:00:00', 100, 121), (1, 'F2', 101, '2026-03-20 00:00:00', 200, 242), "
            "(1, 'F3', 102, '2026-03-25 00:00:00', 50, 60.5), (2, 'F1', 101, '2026-03-10 00:00:00', 7000, 7000)"));
        // The ledger: two posted entries and a draft of the open year.
        KxExecWithDates(*conn, QStringLiteral(
            "INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2026, 0)"));
        // The first argument is the state, 1 for a posted entry. The three lines name F1 and
        // balance, so a search by that document finds 3 lines and an amount of 0 (121 debit less
        // 121 credit).
        Apunte(1, 1, "2026-03-10 00:00:00", {{"40000101", "H", "121", "F1"}, {"60000000", "D", "100", "F1"}, {"47200000", "D", "21", "F1"}});
        // With this payment the account stands at 50 - 121 = -71, debit less credit. Its document
        // is PAGO, so a search for F1 passes over it and one for "*" takes it in.
        Apunte(1, 2, "2026-03-12 00:00:00", {{"40000101", "D", "50", "PAGO"}});
        // State 0 is the draft. Were it counted, the balance would be -1070 and the search for F1
        // would find four lines.
        Apunte(0, 3, "2026-03-15 00:00:00", {{"40000101", "H", "999", "F1"}});
        // The balance summary the program keeps in step with the lines,
        // rebuilt here from them (the current balance reads only it).
        conn->ExecuteDirect(QStringLiteral("DELETE FROM ZEVSubcuentasSaldos"));
        // The state is part of the grouping, so the draft gets a summary row of its own instead of
        // being mixed with the posted lines. For account 40000101 in March that leaves one row
        // with 50 debit and 121 credit and another with 999 credit.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber, "
            "Apuntes) SELECT L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes, Sum(L.Debe), "
            "Sum(L.Haber), Count(*) FROM ZEVAsientosLin L JOIN ZEVAsientosCab C ON C.Empresa = L.Empresa AND "
            "C.Ejercicio = L.Ejercicio AND C.Numero = L.Numero "
            "GROUP BY L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes"));
        // Payable bills (today is 8 April 2026): two pending, a credit
        // note, a settled one, a receivable one and one of another supplier.
        KxExecWithDates(*conn, QStringLiteral(
            "INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, Documento, FechaFra) VALUES "
            "(1, 1, 1, 0, '40000101', 0, 121, 'F1', '2026-02-08 00:00:00'), "
            "(1, 2, 1, 0, '40000101', 0, 242, 'F2', '2026-03-29 00:00:00'), "
            "(1, 3, 1, 0, '40000101', 2, 30, 'F2', '2026-04-03 00:00:00'), "
            "(1, 4, 1, 1, '40000101', 0, 500, 'F2', '2026-04-05 00:00:00'), "
            "(1, 5, 0, 0, '40000101', 0, 600, 'F2', '2026-04-05 00:00:00'), "
            "(1, 6, 1, 0, '40000102', 0, 60.5, 'F3', '2026-03-25 00:00:00')"));
    }
    // Writes a delivery note with one line for each amount, numbered 10000, 20000 and so on. The
    // amounts are in the note's own currency, and the same value goes to Importe and
    // ImporteConIVA, so the note figures do not show which of the two columns was summed.
    void Nota(int empresa, const char* numero, int proveedor, int estado, const char* fecha, const char* cotizacion,
              std::initializer_list<const char*> importes)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Estado, Fecha, Cotizacion) "
                                              "VALUES (%1, '%2', %3, %4, '%5 00:00:00', %6)")
                                   .arg(empresa).arg(QLatin1String(numero)).arg(proveedor).arg(estado)
                                   .arg(QLatin1String(fecha), QLatin1String(cotizacion)));
        int linea = 0;
        for (const char* importe : importes)
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Importe, ImporteConIVA) VALUES (%1, '%2', %3, %4, %4)")
                     .arg(empresa).arg(QLatin1String(numero)).arg(++linea * 10000).arg(QLatin1String(importe)));
    }
    // Writes a one-line document of company 1 and supplier 101 at rate 1, so its amount needs no
    // conversion. The type is written to the header and to the line alike, and the two must agree
    // for the line to belong to its document.
    void Documento(int tipo, const char* numero, int estado, const char* fecha, const char* importe)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor, Estado, Fecha, "
                                              "Cotizacion) VALUES (1, %1, '%2', 101, %3, '%4 00:00:00', 1)")
                                   .arg(tipo).arg(QLatin1String(numero)).arg(estado).arg(QLatin1String(fecha)));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Importe, ImporteConIVA) "
                            "VALUES (1, %1, '%2', 10000, %3, %3)")
                 .arg(tipo).arg(QLatin1String(numero)).arg(QLatin1String(importe)));
    }
    struct TLinea {
        const char* Cuenta;
        // "D" for a debit and "H" for a credit; the amount itself is written without a sign.
        const char* Signo;
        const char* Importe;
        const char* Documento;
    };
    // Company, year and month are fixed at 1, 2026 and 3, so the date passed must fall in March
    // 2026. With another month Mes would contradict Fecha, and the balance summary, which is
    // grouped by Mes, would put the lines in the wrong month.
    void Apunte(int estado, int numero, const char* fecha, std::initializer_list<TLinea> lineas)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha, Mes) "
                                              "VALUES (1, 2026, %1, %2, '%3', 3)")
                                   .arg(numero).arg(estado).arg(QLatin1String(fecha)));
        int linea = 0;
        for (const TLinea& l : lineas)
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, Documento) "
                                "VALUES (1, 2026, %1, %2, '%3', '%4', %5, '%6')")
                     .arg(numero).arg(++linea * 10000)
                     .arg(QLatin1String(l.Cuenta), QLatin1String(l.Signo), QLatin1String(l.Importe), QLatin1String(l.Documento)));
    }
    // Each row as "code|text|count|amount|date".
    static QStringList Filas(const TExploradorProveedores& e)
    {
        // A row without a valid date ends in an empty field, which is why headings and rows with
        // nothing found end in a bar.
        QStringList out;
        for (const TFilaExploradorProveedores& f : e.Filas())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(f.Codigo)
                       .arg(f.Descripcion)
                       .arg(f.Registros)
                       .arg(f.Importe.ToSqlText())
                       .arg(f.Fecha.isValid() ? f.Fecha.date().toString(Qt::ISODate) : QString());
        return out;
    }
    // Joined with line breaks into one std::string, a mismatch is printed by GoogleTest as a
    // difference line by line, not as two long lists.
    static std::string J(const QStringList& l) { return l.join(u'\n').toStdString(); }
    // Builds a new explorer for each call, so no rows are left from an earlier search, and also
    // requires the search to end without warnings. A case that is expected to warn cannot go
    // through here.
    QStringList Explorar(const char* proveedor, const char* documento)
    {
        TExploradorProveedores e(nullptr, conn.get());
        e.Ejecutar({QString::fromUtf8(proveedor), QString::fromUtf8(documento)});
        EXPECT_EQ(e.Avisos(), QStringList());
        return Filas(e);
    }
};

// The filters decide which rows exist, not just their figures. A supplier alone gives 12 rows,
// with the ledger as a balance that has neither count nor date; a document gives 15, adding the
// two "Histórico" rows and turning row 61 into a count of entry lines. The headings name the
// account when there is a supplier. The blanks around "101" in the first call must not matter.
TEST_F(ExplorarProveedores, TheRowsOfASupplierADocumentPatternOrBoth)
{
    // Figures: B1 100 + 20 and B2 10 at rate 2 pending; the view gives 140.
    EXPECT_EQ(J(Explorar("  101 ", "")),
              J(QStringList{"10| COMPRAS|0|0|",
                           "31|     Pedidos Pdtes.|2|80|2026-01-20",
                           "41|     Albaranes Pdtes. Facturar|2|140|2026-03-05",
                           "51|     Facturas (Importe Neto)|2|300|2026-03-20",
                           "52|     Facturas Total (con Impuestos)|2|363|2026-03-20",
                           "-1| |0|0|",
                           "60| CONTABILIDAD (40000101)|0|0|",
                           "61|     Saldo Contable|0|-71|",
                           "-1| |0|0|",
                           "70| CARTERA (40000101)|0|0|",
                           "71|     Efectos Pdtes.|2|363|2026-03-29",
                           "73|     Abonos Pdtes.|1|30|2026-04-03"}));
    // "B*" is B%: B1, B2 and B9 of every supplier, their lines at each
    // note's rate (120 + 20 + 1000); the posted lines of the document on
    // every account; no invoice, bill or order of that number.
    EXPECT_EQ(J(Explorar("", "B*")),
              J(QStringList{"10| COMPRAS|0|0|",
                           "31|     Pedidos Pdtes.|0|0|",
                           "41|     Albaranes Pdtes. Facturar|3|1140|2026-03-05",
                           "51|     Facturas (Importe Neto)|0|0|",
                           "52|     Facturas Total (con Impuestos)|0|0|",
                           "-1| |0|0|",
                           "32|     Pedidos Histórico|0|0|",
                           "11|     Albaranes Histórico|0|0|",
                           "-1| |0|0|",
                           "60| CONTABILIDAD|0|0|",
                           "61|     Apuntes|0|0|",
                           "-1| |0|0|",
                           "70| CARTERA|0|0|",
                           "71|     Efectos Pdtes.|0|0|",
                           "73|     Abonos Pdtes.|0|0|"}));
    // F1 is a whole number, not a pattern. It finds company 1's invoice and not the 7000 one of
    // company 2, the three posted lines on three different accounts, and the one bill of that
    // document.
    EXPECT_EQ(J(Explorar("", "F1")),
              J(QStringList{"10| COMPRAS|0|0|",
                           "31|     Pedidos Pdtes.|0|0|",
                           "41|     Albaranes Pdtes. Facturar|0|0|",
                           "51|     Facturas (Importe Neto)|1|100|2026-03-10",
                           "52|     Facturas Total (con Impuestos)|1|121|2026-03-10",
                           "-1| |0|0|",
                           "32|     Pedidos Histórico|0|0|",
                           "11|     Albaranes Histórico|0|0|",
                           "-1| |0|0|",
                           "60| CONTABILIDAD|0|0|",
                           "61|     Apuntes|3|0|2026-03-10",
                           "-1| |0|0|",
                           "70| CARTERA|0|0|",
                           "71|     Efectos Pdtes.|1|121|2026-02-08",
                           "73|     Abonos Pdtes.|0|0|"}));
    // Both: the filed order P3 apart from the pending ones; C1 (three
    // lines) and C2 (two) are two notes of (60 + 100) x 1.5.
    const QStringList ambos = Explorar("101", "*");
    // The rows are picked by position: 1 and 2 are the pending orders and notes, 6 and 7 the filed
    // ones, 9 and 10 the ledger heading and its lines. A row added or moved in the explorer shifts
    // these indexes.
    EXPECT_EQ(J(ambos.mid(1, 2)), J(QStringList{"31|     Pedidos Pdtes.|2|80|2026-01-20",
                                            "41|     Albaranes Pdtes. Facturar|2|140|2026-03-05"}));
    EXPECT_EQ(J(ambos.mid(6, 2)), J(QStringList{"32|     Pedidos Histórico|1|70|2026-01-05",
                                            "11|     Albaranes Histórico|2|240|2026-02-10"}));
    // With a supplier given, the ledger lines are limited to its account: the credit of 121 and
    // the debit of 50, and not the lines of F1 on the other two accounts.
    EXPECT_EQ(J(ambos.mid(9, 2)), J(QStringList{"60| CONTABILIDAD (40000101)|0|0|", "61|     Apuntes|2|-71|2026-03-12"}));
}

// The document value is bound, as a whole or as a pattern: "=" without a
// wildcard, LIKE with "*" or "%", and a quote is part of the number.
TEST_F(ExplorarProveedores, TheDocumentIsBoundAndAStarIsAPattern)
{
    struct Caso {
        const char* documento;
        const char* fila41;
    } casos[] = {
        {"B1", "41|     Albaranes Pdtes. Facturar|1|120|2026-03-01"},
        {"B", "41|     Albaranes Pdtes. Facturar|0|0|"},
        {"B*", "41|     Albaranes Pdtes. Facturar|2|140|2026-03-05"},
        {"%2", "41|     Albaranes Pdtes. Facturar|1|20|2026-03-05"},
        {"*' OR '1'='1", "41|     Albaranes Pdtes. Facturar|0|0|"},
    };
    // Position 2 is the row of notes to invoice. "%2" matches B2 and also C2, but C2 is filed, so
    // 20 is left. The text with quotes finds nothing because it is compared as characters; read as
    // SQL, its OR would be true for any note.
    for (const Caso& c : casos) EXPECT_EQ(Explorar("101", c.documento).at(2), QString::fromUtf8(c.fila41)) << c.documento;
}

TEST_F(ExplorarProveedores, ItStopsWithoutFiltersAndForAnUnknownSupplier)
{
    TExploradorProveedores e(nullptr, conn.get());
    try {
        // Filters made of blanks count as empty. The message is compared as well as the type,
        // hence the try block, with a failure added in case the call returns.
        e.Ejecutar({QStringLiteral("  "), QStringLiteral(" ")});
        ADD_FAILURE() << "ran";
    } catch (const EStop& s) {
        EXPECT_EQ(s.Message(), QStringLiteral("Debe rellenar al menos uno de los Filtros"));
    }
    EXPECT_TRUE(e.Filas().isEmpty());
    // A code that does not exist and a text that is not a number end in the same exception.
    for (const char* proveedor : {"999", "abc"}) EXPECT_THROW(e.Ejecutar({QString::fromLatin1(proveedor), QString()}), EkxDCRecordNotFound);
}

// Color receives the day and the days of credit as arguments, so the cases do not depend on the
// clock. The limit itself is still within credit: on 8 April, 9 February is 58 days back and stays
// normal, 8 February is 59 and turns red. Credit notes do not turn red even after 97 days. Grey
// needs both count and amount at zero, as the row with 0 records and an amount of 5 shows, and a
// heading stays normal with both at zero.
TEST_F(ExplorarProveedores, PendingBillsTurnRedAfterTheDaysOfCredit)
{
    struct Caso {
        int codigo;
        const char* texto;
        qint64 registros;
        const char* importe;
        QDate fecha;
        TColorExploradorProveedores color;
    } casos[] = {
        {71, "     Efectos Pdtes.", 1, "10", QDate(2026, 2, 8), TColorExploradorProveedores::Rojo},    // 59 days
        {71, "     Efectos Pdtes.", 1, "10", QDate(2026, 2, 9), TColorExploradorProveedores::Normal},  // 58 days
        {73, "     Abonos Pdtes.", 1, "10", QDate(2026, 1, 1), TColorExploradorProveedores::Normal},
        {71, "     Efectos Pdtes.", 0, "0", QDate(), TColorExploradorProveedores::Gris},
        {41, "     Albaranes Pdtes. Facturar", 0, "5", QDate(), TColorExploradorProveedores::Normal},
        {70, " CARTERA", 0, "0", QDate(), TColorExploradorProveedores::Normal},
    };
    for (const Caso& c : casos) {
        TFilaExploradorProveedores f{c.codigo, QString::fromUtf8(c.texto), c.registros, M(c.importe),
                                     c.fecha.isValid() ? QDateTime(c.fecha, QTime(0, 0)) : QDateTime()};
        EXPECT_EQ(TExploradorProveedores::Color(f, QDate(2026, 4, 8), 58), c.color) << c.codigo << " " << c.fecha.toString().toStdString();
    }
    // The fixture's bill of F1, invoiced 59 days ago.
    TExploradorProveedores e(nullptr, conn.get());
    // The document matters here: with F1 row 71 holds a single bill, dated 8 February. For the
    // supplier alone its date would be the latest one, 29 March, only 10 days back.
    e.Ejecutar({QStringLiteral("101"), QStringLiteral("F1")});
    EXPECT_EQ(TExploradorProveedores::Color(*e.Fila(71), QDate(2026, 4, 8), 58), TColorExploradorProveedores::Rojo);
}

TEST_F(ExplorarProveedores, EachRowOpensItsListWithTheSameFilters)
{
    TExploradorProveedores e(nullptr, conn.get());
    // Flattens an opening into one text: module, value, then each filter as
    // table.field=expression. An empty value shows as two bars in a row, and supplier and document
    // are added just for a historical window.
    const auto texto = [](const TAperturaExploradorProveedores& a) {
        QStringList l{a.Modulo, a.Valor};
        for (const auto& f : a.Filtros) l << f.Tabla + u'.' + f.Campo + u'=' + f.Expresion;
        if (a.Historico) l << QStringLiteral("Historico ") + a.Proveedor + u'/' + a.Documento;
        return l.join(u'|');
    };
    // Grants a single right, ZEV531, so the other rows that open below do so without any other
    // right being granted.
    const auto permitido = [](const QString& code) { return code == QLatin1String("ZEV531"); };
    e.Ejecutar({QStringLiteral("101"), QString()});
    struct Caso {
        int codigo;
        const char* esperado;
    } soloProveedor[] = {
        {41, "TqzPV301||AlbaranesComprasCab.ComProveedor=101|AlbaranesComprasCab.Estado=<Facturado"},
        {31, "TqzPV201||DocumentosComprasCab.ComProveedor=101|DocumentosComprasCab.Estado=<=Impreso"},
        {52, "TqzPV401||FacturasCompras.Proveedor=101"},
        {61, "TqzZEV531D|40000101"},
        {71, "TqzCA402||Efectos.Cuenta=40000101|Efectos.Cancelado=No|Efectos.Situacion= "},
        {73, "TqzCA402||Efectos.Cuenta=40000101|Efectos.Cancelado=No|Efectos.Situacion=Abono"},
    };
    for (const Caso& c : soloProveedor) {
        const auto a = e.Apertura(c.codigo, permitido);
        ASSERT_TRUE(a.has_value()) << c.codigo;
        EXPECT_EQ(texto(*a), QString::fromUtf8(c.esperado)) << c.codigo;
    }
    // Headings and blank separators have no window, and asking for one gives an empty result
    // instead of an exception.
    for (int sinVentana : {10, -1, 60, 70}) EXPECT_FALSE(e.Apertura(sinVentana, permitido).has_value()) << sinVentana;
    e.Ejecutar({QString(), QStringLiteral("F*")});
    // The same rows open differently by document: row 61 goes from the statement of an account to
    // a list of entry lines filtered by document, and row 71 filters by document instead of
    // account. The "*" is passed on as typed, not turned into "%".
    const Caso conDocumento[] = {
        {11, "TqzPV002H||Historico /F*"},
        {32, "TqzPV201||DocumentosComprasCab.Numero=F*|DocumentosComprasCab.Estado=Histórico"},
        {61, "TqzZEV541D||ZEVAsientosLin.Documento=F*"},
        {71, "TqzCA402||Efectos.Documento=F*|Efectos.Cancelado=No|Efectos.Situacion= "},
    };
    for (const Caso& c : conDocumento) {
        const auto a = e.Apertura(c.codigo, permitido);
        ASSERT_TRUE(a.has_value()) << c.codigo;
        EXPECT_EQ(texto(*a), QString::fromUtf8(c.esperado)) << c.codigo;
    }
    // The ledger row needs the right to the account statement.
    try {
        // The explorer still holds the search by "F*", so the right is required for the list of
        // entry lines too, not just for the statement of one account.
        e.Apertura(61, [](const QString&) { return false; });
        ADD_FAILURE() << "opened";
    } catch (const EStop& s) {
        EXPECT_EQ(s.Message(), QString::fromUtf8(kExploradorProveedoresSinPermisoContable));
    }
}

} // namespace
