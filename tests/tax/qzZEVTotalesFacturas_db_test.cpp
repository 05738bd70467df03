// The VAT totals of a period and the settlement computed from them, once per
// backend. The rows of a book in their order (ordinary kinds, the cash
// summary row, "TOTAL ", the credit notes and corrective invoices after an
// empty row, "T O T A L E S", the cash-criterion invoices), with and without
// summary rows, for a blank period and for "NULO"; the journal sums of the
// VAT accounts per account and per three-character group; and the boxes of
// the settlement: the rate slots, the fourth rate, the deductible kinds, the
// corrections, the cash criterion collected and paid, the quota to
// compensate, checked by hand and against a plain GROUP BY of the rows.
#include "tax/qzZEVTotalesFacturas.h"
#include "tax/taxModelo303.h"
#include "taxDatabase.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"

#include <map>
#include <vector>

namespace {

// Turns a literal into Money. The parsed result is dereferenced without a check, so the text must
// be a valid SQL number.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// One VAT line of an invoice. Amounts stay as text and go into the SQL as written, so no binary
// rounding creeps in. The member order matters to the brace lists: a surcharge can be given only
// after the deductible quota and TipoBase, as in "200", "21", "42", "0", 0, "5.2", "10.4".
struct TBase {
    const char* Base;
    const char* PorcIVA;
    const char* CuotaIVA;
    const char* Deducible = "0";
    int TipoBase = 0;
    const char* PorcRE = "0";
    const char* CuotaRE = "0";
};

// Libro 1 is the issued book and 0 the received one. Naturaleza 1 marks a corrective invoice,
// while a credit note keeps Naturaleza 0 and is known by its negative base.
struct TFactura {
    int Libro;
    int Numero;
    const char* Fecha; // yyyy-mm-dd
    int Tipo;
    int Naturaleza;
    std::vector<TBase> Bases;
};

// A collection or payment of a cash-criterion invoice, with its own date, which may fall in
// another period than the invoice's.
struct TCobro {
    int Libro;
    int Numero; // of the invoice (year of its date)
    const char* Fecha;
    const char* Base;
    const char* IVA;
};

// Writes invoices and their collections straight into the tables, so that each test states its
// book in a few lines and checks what the totals objects make of it. Facturas must run before
// Cobros, because a collection takes its key from the stored invoice header.
class Totales : public TaxDatabase {
protected:
    void Facturas(const std::vector<TFactura>& facturas)
    {
        for (const TFactura& f : facturas) {
            // The fiscal year comes from the date, so the two cannot disagree. An invoice with an
            // empty list of bases gets a header and no VAT lines, which is how the exempt invoice
            // is stored.
            const QString ejercicio = QString::fromLatin1(f.Fecha).left(4);
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, Tipo, "
                                               "Naturaleza) VALUES (1, %1, %2, %3, '%4 00:00:00.000', %5, %6)")
                                    .arg(ejercicio)
                                    .arg(f.Libro)
                                    .arg(f.Numero)
                                    .arg(QString::fromLatin1(f.Fecha))
                                    .arg(f.Tipo)
                                    .arg(f.Naturaleza));
            int lin = 0;
            for (const TBase& b : f.Bases) {
                // The arguments follow the placeholder numbers, not the order of TBase: the
                // surcharge pair comes before TipoBase and the deductible quota. QString reads %10
                // and %11 as two-digit markers, not as %1 followed by a digit.
                conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, "
                                                   "CuotaIVA, PorcRE, CuotaRE, TipoBase, CuotaDeducible) VALUES "
                                                   "(1, %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11)")
                                        .arg(ejercicio)
                                        .arg(f.Libro)
                                        .arg(f.Numero)
                                        .arg(++lin)
                                        .arg(QString::fromLatin1(b.Base), QString::fromLatin1(b.PorcIVA),
                                             QString::fromLatin1(b.CuotaIVA), QString::fromLatin1(b.PorcRE),
                                             QString::fromLatin1(b.CuotaRE))
                                        .arg(b.TipoBase)
                                        .arg(QString::fromLatin1(b.Deducible)));
            }
        }
    }
    void Cobros(const std::vector<TCobro>& cobros)
    {
        // The line number runs through the whole call and not per invoice. A second call starts
        // again at 1, so the collections of one invoice belong in a single call.
        int lin = 0;
        for (const TCobro& c : cobros) {
            // The SELECT supplies the invoice's year. It matches company, book and number but no
            // year, so a number must be unique in its book across years: two matches would insert
            // two collections, and no match inserts none without an error.
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, "
                                               "Base, IVA) SELECT Empresa, Ejercicio, Libro, Numero, %1, '%2 00:00:00.000', 0, %3, %4 "
                                               "FROM ZEVFacturasCab WHERE Empresa = 1 AND Libro = %5 AND Numero = %6")
                                    .arg(++lin)
                                    .arg(QString::fromLatin1(c.Fecha), QString::fromLatin1(c.Base), QString::fromLatin1(c.IVA))
                                    .arg(c.Libro)
                                    .arg(c.Numero));
        }
    }
    // The rows of a set, each its fields' values joined by "|": money as
    // plain numbers, empty values empty.
    static QStringList Filas(TkxMemoryDataSet* ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList c;
            // The null test comes first so that an empty amount stays apart from a zero. The
            // exempt invoice's row has blank amounts, while an invoice without surcharge shows 0
            // in those columns.
            for (TField* f : ds->Fields())
                c << (f->IsNull() ? QString() : f->DataType() == TFieldType::BCD ? f->AsCurrency().ToSqlText() : f->AsString());
            out << c.join(u'|');
        }
        return out;
    }
    // One column of a plain statement's single row as money.
    Money Suma(const QString& sql)
    {
        const QStringList filas = KxQueryRows(*conn, sql);
        // A SUM over no rows still returns one row, holding null, so an empty value counts as zero
        // just like a missing row.
        return filas.isEmpty() || filas.first().isEmpty() ? Money() : *Money::FromSqlText(filas.first());
    }
};

const QString kTrimestre = QStringLiteral("01-04-2024..30-06-2024");

// The issued book of a quarter: general invoices at two rates, one with
// surcharge and a base of services, an exempt invoice without bases, a
// credit note, a cash-criterion invoice and a correction of one, one
// collection in the quarter, and rows outside it.
const std::vector<TFactura> kEmitidas = {
    {1, 1, "2024-04-10", 0, 0, {{"1000", "21", "210"}, {"500", "10", "50"}, {"300", "21", "63", "0", 1}}},
    {1, 2, "2024-05-03", 0, 0, {{"200", "21", "42", "0", 0, "5.2", "10.4"}}},
    {1, 3, "2024-05-20", 0, 0, {{"-100", "21", "-21"}}},
    {1, 4, "2024-06-01", 1, 0, {}},
    {1, 5, "2024-06-15", 7, 1, {{"50", "21", "10.5"}}},
    {1, 6, "2024-04-22", 7, 0, {{"200", "21", "42"}}},
    {1, 7, "2024-07-01", 0, 0, {{"999", "21", "209.79"}}},
    {1, 8, "2023-11-30", 0, 0, {{"400", "4", "16"}}},
    {0, 9, "2024-05-05", 0, 0, {{"1000", "21", "210", "210"}}},
};
// Invoice 6, of 200 and 42, is collected in two halves. The May half belongs to the quarter and
// the July one does not, although the invoice itself is dated in April.
const std::vector<TCobro> kCobrosEmitidas = {{1, 6, "2024-05-10", "100", "21"}, {1, 6, "2024-07-05", "100", "21"}};

TEST_F(Totales, TheRowsOfABookComeInTheirOrder)
{
    Facturas(kEmitidas);
    Cobros(kCobrosEmitidas);
    tax::TNURTotalesFacturaIVARepercutido totales(nullptr, conn.get());
    // Regimen|PorcIVA|Tipo|TipoNombre|Contador|Base|CuotaIVA|PorcRE|CuotaRE|TotalCuotas|Total|Rectificativa|TipoBase
    const QStringList ordinarias = {
        "0|21|0|General|1|1000|210|0|0|210|1210|0|0",
        "0|21|0|General|1|200|42|5.2|10.4|52.4|252.4|0|0",
        "0|10|0|General|1|500|50|0|0|50|550|0|0",
        "0|21|0|General|1|300|63|0|0|63|363|0|1",
        "0||1|Exento|1|||||||0|",
        "0|||Cobrado Criterio IVA de Caja|0|100|21|||21|121||",
    };
    // Thirteen empty fields give twelve bars.
    const QString vacia = QStringLiteral("||||||||||||");
    // The second last column tells the two apart: 1 for the corrective invoice, which comes first,
    // and 2 for the credit note.
    const QStringList rectificativas = {
        "0|21|7|Criterio IVA de Caja|1|50|10.5|0|0|10.5|60.5|1|0",
        "0|21|0|General|1|-100|-21|0|0|-21|-121|2|0",
    };
    // These rows repeat cash-criterion invoices with Regimen 1. Corrective invoice 5 is therefore
    // listed twice, here and among the corrections, whereas invoice 6 appears here alone and
    // enters the ordinary rows through its collection.
    const QStringList deCaja = {
        "1|21|7|Criterio IVA de Caja|1|200|42|0|0|42|242|0|0",
        "1|21|7|Criterio IVA de Caja|1|50|10.5|0|0|10.5|60.5|1|0",
    };

    totales.Calcular(kTrimestre, true);
    // The ordinary total is 1000 + 200 + 500 + 300 + 100 collected = 2100, with five invoices
    // because the cash row counts none. Adding the -50 of the corrections gives 2050 in the grand
    // total. The 250 of the cash section stays out of it, since it would count invoice 5 twice and
    // the collected part of invoice 6 again.
    const QStringList conTotales = ordinarias + QStringList{"|||TOTAL |5|2100|386||10.4|396.4|2496.4||", vacia} +
                                   rectificativas +
                                   QStringList{"|||TOTAL (Abonos / Rectificativas)|2|-50|-10.5||0|-10.5|-60.5||", vacia,
                                               "|||T O T A L E S|7|2050|375.5||10.4|385.9|2435.9||", vacia} +
                                   deCaja + QStringList{"|||TOTAL (IVA Caja Periodo)|2|250|52.5||0|52.5|302.5||"};
    // Calcular must leave the set on its first record. This has to be checked before Filas, which
    // moves the set to its end.
    EXPECT_EQ(totales.DataSet()->RecNo(), 1);
    EXPECT_EQ(Filas(totales.DataSet()), conTotales);

    // The separating empty rows stay even when the summary rows are not asked for.
    totales.Calcular(kTrimestre, false);
    EXPECT_EQ(Filas(totales.DataSet()), ordinarias + QStringList{vacia} + rectificativas + QStringList{vacia} + deCaja);

    // A blank period sums every year; "NULO" gives nothing.
    totales.Calcular(QStringLiteral(" "), true);
    // A single space counts as blank. The quarter's 2050 grows by invoice 7 with 999, invoice 8
    // with 400 and the July collection of 100, which makes 3549. Invoice 9 stays out because it is
    // in the received book.
    EXPECT_TRUE(Filas(totales.DataSet()).contains(QStringLiteral("|||T O T A L E S|9|3549|622.29||10.4|632.69|4181.69||")));
    totales.Calcular(QStringLiteral("NULO"), true);
    EXPECT_EQ(totales.DataSet()->RecordCount(), 0);

    // Collections alone: the cash summary row alone.
    totales.Calcular(QStringLiteral("01-07-2024..05-07-2024"), true);
    // Invoice 7 and the July collection make 999 + 100 = 1099. Invoice 6 is dated in April, so
    // there is no cash section even though one of its collections is counted.
    EXPECT_EQ(Filas(totales.DataSet()), (QStringList{"0|21|0|General|1|999|209.79|0|0|209.79|1208.79|0|0",
                                                     "0|||Cobrado Criterio IVA de Caja|0|100|21|||21|121||",
                                                     "|||TOTAL |1|1099|230.79||0|230.79|1329.79||", vacia,
                                                     "|||T O T A L E S|1|1099|230.79||0|230.79|1329.79||"}));
    // A period can be a single date. With no ordinary invoice the "TOTAL " row is left out, but
    // the grand total still follows, with a count of 0.
    totales.Calcular(QStringLiteral("05-07-2024"), true);
    EXPECT_EQ(Filas(totales.DataSet()), (QStringList{"0|||Cobrado Criterio IVA de Caja|0|100|21|||21|121||", vacia,
                                                     "|||T O T A L E S|0|100|21||0|21|121||"}));
}

TEST_F(Totales, TheReceivedBookSumsTheDeductibleQuotaAndThePaidCashVAT)
{
    // Half of the first invoice's VAT is deductible, which makes the quota columns differ: the
    // deductible quota shows 105 while the total stays 1000 + 210 = 1210.
    Facturas({{0, 1, "2024-04-10", 0, 0, {{"1000", "21", "210", "105"}}}, {0, 2, "2024-04-11", 7, 0, {{"100", "21", "21", "21"}}}});
    // Half of the cash-criterion invoice is paid. The summary row takes the 50 and 10.5 of the
    // payment, and the cash section still shows the full 100 and 21.
    Cobros({{0, 2, "2024-05-02", "50", "10.5"}});
    tax::TNURTotalesFacturaIVASoportado totales(nullptr, conn.get());
    totales.Calcular(kTrimestre, false);
    EXPECT_EQ(totales.DataSet()->Name(), QStringLiteral("CalculoIVASoportado"));
    // The received book uses the same field as the issued one under another label, because here it
    // holds the deductible part.
    EXPECT_EQ(totales.TotalCuotas()->DisplayLabel(), QStringLiteral("Cuota Deducible"));
    EXPECT_EQ(Filas(totales.DataSet()), (QStringList{"0|21|0|General|1|1000|210|0|0|105|1210|0|0",
                                                     "0|||Pagado Criterio IVA de Caja|0|50|10.5|||10.5|60.5||",
                                                     "||||||||||||", "1|21|7|Criterio Caja|1|100|21|0|0|21|121|0|0"}));
}

TEST_F(Totales, TheVATAccountsAreSummedPerAccountAndGroup)
{
    // The space after the semicolon is deliberate: the second group must still match account
    // 47300001.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("ContableGruposIVASoportado"), QStringLiteral("472; 473"));
    // A second company with the same account number shows that the sums stay within the company;
    // its 500 must not appear.
    KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B87654321"));
    Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '47200021', 'IVA 21'), (1, '47200010', 'IVA 10'), "
        "(1, '47300001', 'Otro'), (1, '47700021', 'IVA Rep 21'), (2, '47200021', 'IVA 21 dos')");
    Sql("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
        "(1, 2024, 1, 1, '2024-04-15 00:00:00.000'), (1, 2024, 2, 1, '2024-05-15 00:00:00.000'), "
        "(1, 2024, 3, 0, '2024-05-20 00:00:00.000'), (1, 2024, 4, 1, '2024-07-02 00:00:00.000'), "
        "(2, 2024, 1, 1, '2024-04-15 00:00:00.000')");
    // Account 47200021 has 210 debit and 21 credit in the quarter, so a count of 2 and a balance
    // of 189. The 999 of the Estado 0 entry, the 77 of July and the other company's 500 are left
    // out.
    Sql("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
        "(1, 2024, 1, 1, '47200021', 'D', 210), (1, 2024, 1, 2, '47200010', 'D', 50), (1, 2024, 1, 3, '40000007', 'H', 260), "
        "(1, 2024, 2, 1, '47200021', 'H', 21), (1, 2024, 2, 2, '47300001', 'D', 5), (1, 2024, 2, 3, '47700021', 'H', 99), "
        "(1, 2024, 3, 1, '47200021', 'D', 999), (1, 2024, 4, 1, '47200021', 'D', 77), (2, 2024, 1, 1, '47200021', 'D', 500)");
    tax::TNURTotalesCuentasIVASoportado soportado(nullptr, conn.get());
    // The summary belongs to its group: 260 - 21 = 239 for the two accounts of 472. Group 473 has
    // a single account and gets neither an empty row nor a total.
    soportado.Calcular(kTrimestre, true);
    // Cuenta|Titulo|Contador|Debe|Haber|Saldo
    EXPECT_EQ(Filas(soportado.DataSet()), (QStringList{"47200010|IVA 10|1|50|0|50", "47200021|IVA 21|2|210|21|189", "|||||",
                                                       "|T O T A L E S|3|260|21|239", "47300001|Otro|1|5|0|5"}));
    soportado.Calcular(kTrimestre, false);
    EXPECT_EQ(Filas(soportado.DataSet()),
              (QStringList{"47200010|IVA 10|1|50|0|50", "47200021|IVA 21|2|210|21|189", "47300001|Otro|1|5|0|5"}));
    tax::TNURTotalesCuentasIVARepercutido repercutido(nullptr, conn.get());
    // No parameter is set for this side, so the default group has to find 47700021. A lone account
    // has no summary row even with totals asked for, and its credit of 99 gives a negative
    // balance.
    repercutido.Calcular(QString(), true);
    EXPECT_EQ(Filas(repercutido.DataSet()), QStringList{"47700021|IVA Rep 21|1|0|99|-99"});
    EXPECT_EQ(repercutido.DataSet()->Name(), QStringLiteral("CalculoICuentasIVARepercutido"));
}

// ------------------------------------------------------------ the settlement

class Liquidacion : public Totales {
protected:
    // The current record's fields that hold something, "name=value".
    static std::map<QString, QString> Cajas(const tax::TNURLiquidacionIVA& l)
    {
        std::map<QString, QString> out;
        TkxMemoryDataSet* ds = l.DataSet();
        // Null boxes are left out, so a test can tell a box never written from one written as 0.
        // PERIODO is skipped because it holds text and the rest are read as money. The map also
        // makes the comparison independent of the field order.
        for (TField* f : ds->Fields())
            if (!f->IsNull() && f->FieldName() != QLatin1String("PERIODO")) out[f->FieldName()] = f->AsCurrency().ToSqlText();
        return out;
    }
};

// The slots of the three rates, the totals and the result, as every
// computation writes them.
std::map<QString, QString> Tramos(std::map<QString, QString> cajas, const QStringList& tramos)
{
    // Adds the nine VAT slot fields and the nine surcharge fields to a case's own boxes. Slots
    // without a rate are expected as 0 and not as null: with "1000/21/210" alone, slot 1 takes
    // those three values and slots 2 and 3 are zeros.
    for (int n = 1; n <= 3; ++n) {
        const QStringList t = n <= tramos.size() ? tramos.at(n - 1).split(u'/') : QStringList{"0", "0", "0"};
        cajas[QStringLiteral("R_IVA_BASE_%1").arg(n)] = t.at(0);
        cajas[QStringLiteral("R_IVA_PORC_%1").arg(n)] = t.at(1);
        cajas[QStringLiteral("R_IVA_CUOTA_%1").arg(n)] = t.at(2);
        // emplace keeps a surcharge value that the case already gave, while the VAT fields above
        // are overwritten.
        for (const char* re : {"R_RE_BASE_%1", "R_RE_PORC_%1", "R_RE_CUOTA_%1"}) cajas.emplace(QString::fromLatin1(re).arg(n), "0");
    }
    return cajas;
}

// Three rates fill exactly the three slots, from the highest rate down. The quotas come to 210 +
// 50 + 8 = 268.
const std::vector<TFactura> kTresTipos = {
    {1, 1, "2024-04-10", 0, 0, {{"1000", "21", "210"}}},
    {1, 2, "2024-04-11", 0, 0, {{"500", "10", "50"}, {"200", "4", "8"}}},
};

TEST_F(Liquidacion, TheBoxesOfEachKindOfOperation)
{
    // Each case is a small book and the complete set of boxes expected from it. Since whole maps
    // are compared, a box that is filled unexpectedly fails the case as surely as a wrong amount.
    struct TCaso {
        const char* nombre;
        std::vector<TFactura> facturas;
        std::vector<TCobro> cobros;
        // Signed amount that is taken from the difference. The last case passes -30, so the result
        // is 0 - (-30) = 30, and CUOTAS_COMPENSAR shows the amount with its sign turned.
        const char* compensar;
        QStringList tramos; // base/rate/quota of each slot taken
        std::map<QString, QString> cajas; // the other fields that hold something
    };
    // A copy, so that the first case and the later tests keep the three plain rates.
    std::vector<TFactura> conCaja = kTresTipos;
    // A cash-criterion invoice at 10 and 21 %, part collected: the VAT
    // collected goes to the slots of its rates.
    conCaja.push_back({1, 3, "2024-04-12", 7, 0, {{"200", "10", "20"}, {"300", "21", "21"}}});
    // A collection is shared among the rates of its invoice. Of the 150 and 20.5 collected, the 21
    // % rate takes 150 * 300 / 500 = 90 of base and 20.5 * 21 / 41 = 10.5 of VAT, and the 10 %
    // rate the other 60 and 10. That lifts the slots to 1090 and 560. The cash-criterion boxes
    // show the full invoice, 500 and 41, and add nothing to the accrued total.
    const TCaso casos[] = {
        {"slots",
         kTresTipos,
         {},
         "0",
         {"1000/21/210", "500/10/50", "200/4/8"},
         {{"R_TOTAL_CUOTA_DEVENGADA", "268"}, {"S_TOTAL_A_DEDUCIR", "0"}, {"DIFERENCIA", "268"}, {"CUOTAS_COMPENSAR", "0"},
          {"RESULTADO", "268"}}},
        {"collected cash-criterion VAT",
         conCaja,
         {{1, 3, "2024-05-02", "150", "20.5"}},
         "0",
         {"1090/21/220.5", "560/10/60", "200/4/8"},
         {{"R_TOTAL_CUOTA_DEVENGADA", "288.5"}, {"S_BASE_CRITERIO_CAJA_REPERCUTIDO", "500"},
          {"S_CUOTA_CRITERIO_CAJA_REPERCUTIDO", "41"}, {"S_TOTAL_A_DEDUCIR", "0"}, {"DIFERENCIA", "288.5"},
          {"CUOTAS_COMPENSAR", "0"}, {"RESULTADO", "288.5"}}},
        {"deductible",
         {{0, 1, "2024-04-10", 0, 0, {{"1000", "21", "210", "210"}}}, {0, 2, "2024-04-11", 3, 0, {{"238.1", "21", "50", "50"}}}},
         {},
         "0",
         {},
         {{"R_TOTAL_CUOTA_DEVENGADA", "0"}, {"S_BASE_DEDUCIBLE", "1000"}, {"S_CUOTA_DEDUCIBLE", "210"},
          {"S_BASE_IMPORTACION", "238.1"}, {"S_CUOTA_IMPORTACION", "50"}, {"S_TOTAL_A_DEDUCIR", "260"}, {"DIFERENCIA", "-260"},
          {"CUOTAS_COMPENSAR", "0"}, {"RESULTADO", "-260"}}},
        {"paid cash-criterion VAT",
         {{0, 1, "2024-04-10", 0, 0, {{"1000", "21", "210", "210"}}}, {0, 2, "2024-04-11", 7, 0, {{"100", "21", "21", "21"}}}},
         {{0, 2, "2024-05-02", "100", "21"}},
         "0",
         {},
         {{"R_TOTAL_CUOTA_DEVENGADA", "0"}, {"S_BASE_DEDUCIBLE", "1100"}, {"S_CUOTA_DEDUCIBLE", "231"},
          {"S_BASE_CRITERIO_CAJA_SOPORTADO", "100"}, {"S_CUOTA_CRITERIO_CAJA_SOPORTADO", "21"}, {"S_TOTAL_A_DEDUCIR", "231"},
          {"DIFERENCIA", "-231"}, {"CUOTAS_COMPENSAR", "0"}, {"RESULTADO", "-231"}}},
        {"corrections",
         {{1, 1, "2024-04-10", 0, 0, {{"-100", "21", "-21"}}},
          {1, 2, "2024-04-11", 7, 1, {{"50", "21", "10.5"}}},
          {0, 3, "2024-04-12", 1, 1, {{"-200", "21", "-42", "-42"}}},
          {0, 4, "2024-04-13", 5, 1, {{"-100", "10", "-10", "-10"}}},
          {0, 5, "2024-04-14", 0, 1, {{"-50", "21", "-10.5", "-10.5"}}}},
         {},
         "0",
         {},
         {{"R_IVA_RECTIFICATIVAS_BASE", "-50"}, {"R_IVA_RECTIFICATIVAS_CUOTA", "-10.5"}, {"R_TOTAL_CUOTA_DEVENGADA", "-21"},
          {"S_BASE_CRITERIO_CAJA_REPERCUTIDO", "50"}, {"S_CUOTA_CRITERIO_CAJA_REPERCUTIDO", "10.5"},
          {"S_BASE_RECTIFICATIVAS", "-50"}, {"S_CUOTA_RECTIFICATIVAS", "-10.5"}, {"S_BASE_REGIMEN_ESPECIAL", "-100"},
          {"S_BASE_ESPECIAL", "-100"}, {"S_CUOTA_REGIMEN_ESPECIAL", "-10"}, {"S_CUOTA_ESPECIAL", "-10"},
          {"S_TOTAL_A_DEDUCIR", "-20.5"}, {"DIFERENCIA", "-0.5"}, {"CUOTAS_COMPENSAR", "0"}, {"RESULTADO", "-0.5"}}},
        {"other operations",
         {{1, 1, "2024-04-10", 6, 0, {{"400", "21", "84"}}},
          {1, 2, "2024-04-11", 2, 0, {{"300", "21", "63"}}},
          {1, 3, "2024-04-12", 4, 0, {{"1000", "0", "0"}}},
          {1, 4, "2024-04-13", 3, 0, {{"700", "0", "0"}}},
          {1, 5, "2024-04-14", 5, 0, {{"600", "0", "0"}}},
          {1, 6, "2024-04-15", 0, 0, {{"100", "0", "0"}}},
          {0, 7, "2024-04-16", 2, 0, {{"300", "21", "63", "63"}}},
          {0, 8, "2024-04-17", 4, 0, {{"500", "21", "105", "105"}}}},
         {},
         "0",
         {},
         {{"R_SUJETO_PASIVO_BASE", "400"}, {"R_SUJETO_PASIVO_CUOTA", "84"}, {"R_ADQUISICIONES_INTRA_BASE", "300"},
          {"R_ADQUISICIONES_INTRA_CUOTA", "63"}, {"R_ENTREGAS_INTRA", "1000"}, {"EXPORTACIONES", "700"},
          {"R_ENTREGAS_NO_SUJETAS", "600"}, {"R_TOTAL_CUOTA_DEVENGADA", "147"}, {"S_BASE_ADQUISICIONES_INTRA", "300"},
          {"S_CUOTA_ADQUISICIONES_INTRA", "63"}, {"S_BASE_INVERSION", "500"}, {"S_CUOTA_INVERSION", "105"},
          {"S_TOTAL_A_DEDUCIR", "168"}, {"DIFERENCIA", "-21"}, {"CUOTAS_COMPENSAR", "0"}, {"RESULTADO", "-21"}}},
        {"nothing to settle, a quota to compensate",
         {},
         {},
         "-30",
         {},
         {{"R_TOTAL_CUOTA_DEVENGADA", "0"}, {"S_TOTAL_A_DEDUCIR", "0"}, {"DIFERENCIA", "0"}, {"CUOTAS_COMPENSAR", "30"},
          {"RESULTADO", "30"}}},
    };
    for (const TCaso& c : casos) {
        // The cases share one database and reuse invoice numbers, so the tables are emptied each
        // time, detail rows before the headers they belong to.
        Sql("DELETE FROM ZEVFacturasIVACaja");
        Sql("DELETE FROM ZEVFacturasIVA");
        Sql("DELETE FROM ZEVFacturasCab");
        Facturas(c.facturas);
        Cobros(c.cobros);
        // Declared before the computation and new for each case, so its list holds what this case
        // asked and nothing from an earlier one.
        TkxScriptedQuestions preguntas;
        // A new object per case, because each computation adds a record to the set.
        tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
        liquidacion.Calcular(kTrimestre, M(c.compensar));
        EXPECT_EQ(Cajas(liquidacion), Tramos(c.cajas, c.tramos)) << c.nombre;
        EXPECT_EQ(liquidacion.DataSet()->FieldByName(QStringLiteral("PERIODO"))->AsString(), QStringLiteral("2T-2024")) << c.nombre;
        // The case with intra-community acquisitions stays silent because both books carry the
        // same 300 and 63; otherwise a message would be recorded here.
        EXPECT_TRUE(preguntas.Asked.isEmpty()) << c.nombre;
    }
}

TEST_F(Liquidacion, AFourthRateStopsAndEveryComputationAddsARecord)
{
    Facturas(kTresTipos);
    tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
    // April holds the same three rates as the quarter, so the second computation differs by the
    // amount to compensate: 268 - 10 = 258. Importe and PERIODO then read the newest record.
    liquidacion.Calcular(kTrimestre, M("0"));
    liquidacion.Calcular(QStringLiteral("01-04-2024..30-04-2024"), M("10"));
    EXPECT_EQ(liquidacion.DataSet()->RecordCount(), 2);
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("RESULTADO")), M("258"));
    EXPECT_EQ(liquidacion.DataSet()->FieldByName(QStringLiteral("PERIODO"))->AsString(), QStringLiteral("04-2024"));

    // 5 is a fourth rate next to 21, 10 and 4. The refusal must leave the set as it was, still
    // with two records and the 258 of the last good computation.
    Facturas({{1, 9, "2024-05-10", 0, 0, {{"100", "5", "5"}}}});
    EXPECT_EQ(Refused([&] { liquidacion.Calcular(kTrimestre, Money()); }),
              QStringLiteral("IVA DEVENGADO: En el Regimen General hay más de 3 bases"));
    EXPECT_EQ(liquidacion.DataSet()->RecordCount(), 2);
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("RESULTADO")), M("258"));

    // Invoice 9 moves to 21 %, which removes the fourth VAT rate, and gets a surcharge of 1. With
    // the 5.2, 1.4 and 0.5 of invoice 10 there are now four surcharge rates on three VAT rates, so
    // the second limit is the one reached.
    Sql("UPDATE ZEVFacturasIVA SET PorcIVA = 21, CuotaIVA = 21, PorcRE = 1, CuotaRE = 1 WHERE Numero = 9");
    Facturas({{1, 10, "2024-05-10", 0, 0, {{"100", "21", "21", "0", 0, "5.2", "5.2"}, {"100", "10", "10", "0", 0, "1.4", "1.4"},
                                         {"100", "4", "4", "0", 0, "0.5", "0.5"}}}});
    EXPECT_EQ(Refused([&] { liquidacion.Calcular(kTrimestre, Money()); }),
              QStringLiteral("Hay más bases del Recargo de Equivalencia que el número máximo de bases permitidas (3 bases)"));
}

TEST_F(Liquidacion, AnUnbalancedIntraCommunityAcquisitionIsOnlyReported)
{
    // The acquisition is in the issued book without its counterpart in the received one, so 63
    // stands against 0.
    Facturas({{1, 1, "2024-04-10", 2, 0, {{"300", "21", "63"}}}});
    TkxScriptedQuestions preguntas;
    tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
    liquidacion.Calcular(kTrimestre, Money());
    // ASSERT and not EXPECT, since the next lines read element 0 and need it to exist.
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.at(0).Kind, TMsgDlgType::mtError);
    EXPECT_EQ(preguntas.Asked.at(0).Message, QStringLiteral("ATENCION: En las \"Adquisiciones Intracomunitarias\" los totales "
                                                             "del soportado no cuadran con los del repercutido "));
    // The message does not stop the computation: the 63 still reaches the result.
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("RESULTADO")), M("63"));
}

// The settlement of a mixed quarter against plain GROUP BY statements of the
// same rows: the slots are the general ordinary bases grouped by rate, the
// accrued total the quotas of the general, intra-community and reverse-charge
// kinds, the deductible total the deductible quotas of the kinds that deduct.
TEST_F(Liquidacion, TheTotalsAgreeWithAPlainGroupBy)
{
    // The collections are not loaded here, so cash-criterion invoice 6 adds nothing to the accrued
    // total.
    Facturas(kEmitidas);
    // These rows add the other kinds. The two acquisitions match, so no message arises. Invoice 24
    // is of a kind that does not deduct, and invoice 25 deducts 35 of its 70, which shows that the
    // deductible quota is summed and not the full one.
    Facturas({{1, 20, "2024-04-02", 6, 0, {{"400", "21", "84"}}},
              {1, 21, "2024-04-03", 2, 0, {{"300", "21", "63"}}},
              {0, 22, "2024-04-04", 2, 0, {{"300", "21", "63", "63"}}},
              {0, 23, "2024-04-05", 4, 0, {{"500", "21", "105", "105"}}},
              {0, 24, "2024-04-06", 1, 0, {{"80", "21", "16.8", "0"}}},
              {0, 25, "2024-04-07", 0, 0, {{"333.33", "21", "70", "35"}}}});
    tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
    liquidacion.Calcular(kTrimestre, Money());

    const QString desde = QStringLiteral("'2024-04-01 00:00:00.000'"), hasta = QStringLiteral("'2024-06-30 00:00:00.000'");
    // The upper limit is midnight of the last day. That still takes in invoices of 30 June,
    // because Facturas stores every date at midnight.
    const QString de = QStringLiteral(" FROM ZEVFacturasIVA I JOIN ZEVFacturasCab C ON C.Empresa = I.Empresa AND C.Ejercicio = "
                                      "I.Ejercicio AND C.Libro = I.Libro AND C.Numero = I.Numero WHERE C.Empresa = 1 AND C.Fecha "
                                      ">= %1 AND C.Fecha <= %2 AND ")
                           .arg(desde, hasta);
    // The descending order matches the slots, highest rate first. Leaving out negative bases keeps
    // the credit note out of the 21 % slot, which holds 1000 + 300 + 200 = 1500 and 315. The 10 %
    // slot holds 500 and 50.
    const QStringList tramos =
        KxQueryRows(*conn, QStringLiteral("SELECT PorcIVA, SUM(I.Base) AS B, SUM(I.CuotaIVA) AS C") + de +
                               QStringLiteral("C.Libro = 1 AND C.Tipo = 0 AND C.Naturaleza = 0 AND I.Base >= 0 AND "
                                              "I.CuotaIVA <> 0 GROUP BY PorcIVA ORDER BY PorcIVA DESC"));
    ASSERT_EQ(tramos.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QStringList t = tramos.at(n - 1).split(u'|');
        EXPECT_EQ(liquidacion.Importe(QStringLiteral("R_IVA_PORC_%1").arg(n)), *Money::FromSqlText(t.at(0)));
        EXPECT_EQ(liquidacion.Importe(QStringLiteral("R_IVA_BASE_%1").arg(n)), *Money::FromSqlText(t.at(1)));
        EXPECT_EQ(liquidacion.Importe(QStringLiteral("R_IVA_CUOTA_%1").arg(n)), *Money::FromSqlText(t.at(2)));
    }
    // The cash collections of the quarter accrue too.
    const Money cobrado = Suma(QStringLiteral("SELECT SUM(IVA) FROM ZEVFacturasIVACaja WHERE Empresa = 1 AND Libro = 1 AND "
                                              "Fecha >= %1 AND Fecha <= %2")
                                   .arg(desde, hasta));
    // Confirms that no collection falls in the quarter; otherwise the accrued sum below, which
    // reads invoices alone, would have to include it.
    EXPECT_EQ(cobrado, Money());
    // The credit note does count here, though not in the slots: 354.4 from the general kind with
    // its surcharge, plus 63 and 84, gives 501.4.
    const Money devengado =
        Suma(QStringLiteral("SELECT SUM(I.CuotaIVA + I.CuotaRE)") + de + QStringLiteral("C.Libro = 1 AND C.Tipo IN (0, 2, 6)"));
    // 210 + 63 + 105 + 35 = 413, so the result is 501.4 - 413 = 88.4.
    const Money deducible =
        Suma(QStringLiteral("SELECT SUM(I.CuotaDeducible)") + de + QStringLiteral("C.Libro = 0 AND C.Tipo NOT IN (1, 7, 8)"));
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("R_TOTAL_CUOTA_DEVENGADA")), devengado);
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("S_TOTAL_A_DEDUCIR")), deducible);
    EXPECT_EQ(liquidacion.Importe(QStringLiteral("RESULTADO")), devengado - deducible);
}

TEST_F(Liquidacion, TheQuotaToCompensateIsTheDebitBalanceOfTheUsersAccount)
{
    tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
    // Without a stored setting the account falls back to a default.
    EXPECT_EQ(liquidacion.CuentaCompensacion(), QStringLiteral("47000001"));
    // The row of user 3 has to win over the row of user 0.
    Sql("INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_String) VALUES "
        "(1, 'TqzZEV568A', 0, 'CtaHPDeudorPorIVA', '47000009'), (1, 'TqzZEV568A', 3, 'CtaHPDeudorPorIVA', '47000002')");
    EXPECT_EQ(liquidacion.CuentaCompensacion(), QStringLiteral("47000002"));
    // Months 0 and 3 count: 100 + 50 - 20 = 130. Each row of 999 breaks one condition, being after
    // the quarter, in Estado 0 or in another year, so a missing filter would show clearly.
    Sql("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber) VALUES "
        "(1, 2024, 1, '47000002', '', '', 0, 100, 0), (1, 2024, 1, '47000002', '', '', 3, 50, 20), "
        "(1, 2024, 1, '47000002', '', '', 7, 999, 0), (1, 2024, 0, '47000002', '', '', 2, 999, 0), "
        "(1, 2023, 1, '47000002', '', '', 5, 999, 0)");
    QString cuenta;
    Money importe;
    // Both variables are filled by the call: the account used and its debit balance up to the
    // period.
    liquidacion.CuotaACompensar(kTrimestre, cuenta, importe);
    EXPECT_EQ(cuenta, QStringLiteral("47000002"));
    EXPECT_EQ(importe, M("130"));
}

// The return of a computed quarter: the company's identifier and fiscal
// name, the result where page 3 keeps it.
TEST_F(Liquidacion, TheReturnOfTheComputedQuarter)
{
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NombreFiscal"), QStringLiteral("Pérez & Hijos, S.L."));
    // The identifier comes from the active company's record in memory, so it must be set before
    // DatosEmpresa303 reads it.
    masters::RegistroEmpresaActiva().NIF = QStringLiteral("B12345678");
    Facturas({{0, 1, "2024-04-10", 0, 0, {{"1000", "21", "210", "210"}}}, {1, 2, "2024-04-11", 0, 0, {{"280.95", "21", "59.75"}}}});
    tax::TNURLiquidacionIVA liquidacion(nullptr, conn.get());
    liquidacion.Calcular(kTrimestre, Money());
    tax::TDatos303 datos;
    // The caller gives the year and period; DatosEmpresa303 adds the company's data to the same
    // structure before the text is generated.
    datos.Ejercicio = QStringLiteral("2024");
    datos.Periodo = QStringLiteral("2T");
    tax::DatosEmpresa303(conn.get(), datos);
    const QString texto = tax::GenerarArchivo303(datos, liquidacion);
    // The name loses its accent and the ampersand, with one space left between the words, and is
    // padded to 80 characters: 17 of text and 63 spaces. The 22 before it are the page mark, a
    // space, one letter and the nine of the identifier. Offsets count from zero.
    EXPECT_EQ(texto.mid(328, 22 + 80), QStringLiteral("<T30301000> CB12345678PEREZ HIJOS, S.L.") + QString(63, u' '));
    // The result is 59.75 - 210 = -150.25, written in cents as an N for the negative sign and
    // sixteen digits.
    EXPECT_EQ(texto.mid(1770 + 241, 17), QStringLiteral("N0000000000015025"));
}

TEST(TextoPeriodo, TheDeclarationPeriodAndYear)
{
    // A whole quarter or a whole month has a text. A full year, or a range that does not begin on
    // the first of a month, gives an empty one.
    EXPECT_EQ(tax::TNURLiquidacionIVA::TextoPeriodo(QStringLiteral("01-01-2024..31-03-2024")), QStringLiteral("1T-2024"));
    EXPECT_EQ(tax::TNURLiquidacionIVA::TextoPeriodo(QStringLiteral("01-03-2024..31-03-2024")), QStringLiteral("03-2024"));
    EXPECT_EQ(tax::TNURLiquidacionIVA::TextoPeriodo(QStringLiteral("01-01-2024..31-12-2024")), QString());
    EXPECT_EQ(tax::TNURLiquidacionIVA::TextoPeriodo(QStringLiteral("02-03-2024..31-03-2024")), QString());
}

} // namespace
