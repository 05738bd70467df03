// The withholding totals of a period: per kind and supplier from the
// received book, and the withholding accounts' movements of the journal.
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "tax/qzZEVTotalesFacturasIRPF.h"
#include "taxDatabase.h"

namespace {

// Seeds one quarter of withheld invoices and journal entries, then runs two totals objects on it
// and compares their data sets as text rows. SetUp builds the shared rows, Calcular fills the set
// for a period and Filas flattens it for the comparison. Nearly every seeded row is either summed
// in an expected row or there to be left out, so changing an amount means redoing the sums below.
class TotalesIRPF : public TaxDatabase {
protected:
    void SetUp() override
    {
        // The base class goes first: the UPDATE that follows needs account 40000007 to exist
        // already, and would change no row without it.
        TaxDatabase::SetUp();
        Sql("UPDATE ZEVCuentas SET LibreEntero1 = 1 WHERE Cuenta = '40000007'");
        // LibreEntero1 carries the withholding kind: 1 shows as Profesionales, 2 as Alquileres,
        // and 9 lies outside the reported range. The NIFs keep their punctuation here so that the
        // expected rows prove it is removed, as B-12.345.678 becomes B12345678.
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, LibreEntero1) VALUES "
            "(1, '41000001', 'Abogados Ruiz', 'B-12.345.678', 1), (1, '41000002', 'Alquileres Sol', '12345678-Z', 2), "
            "(1, '41000003', 'Sin Tipo SL', 'B11111111', 9), (1, '47510001', 'H.P. Ret. Profesionales', NULL, 0), "
            "(1, '47510002', 'H.P. Ret. Alquileres', NULL, 0), (1, '47200001', 'H.P. IVA Soportado', NULL, 0)");
        // Invoices 1 and 2 add up to 1500 and 225 for one supplier. The others test exclusion: 4
        // has kind 9, 5 has zero amounts, 6 falls in July, 7 names an account not inserted above,
        // and 8 belongs to book 1.
        KxExecWithDates(*conn, QString::fromUtf8(
                        "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, Cuenta, IRPFBase, "
                        "IRPFImporte) VALUES "
                        "(1, 2026, 0, 1, '2026-04-10 00:00:00', '41000001', 1000, 150), "
                        "(1, 2026, 0, 2, '2026-05-10 00:00:00', '41000001', 500, 75), "
                        "(1, 2026, 0, 3, '2026-05-12 00:00:00', '41000002', 800, 152), "
                        "(1, 2026, 0, 4, '2026-05-15 00:00:00', '41000003', 300, 45), "
                        "(1, 2026, 0, 5, '2026-05-20 00:00:00', '40000007', 0, 0), "
                        "(1, 2026, 0, 6, '2026-07-01 00:00:00', '41000001', 200, 30), "
                        "(1, 2026, 0, 7, '2026-05-21 00:00:00', '41000009', 100, 19), "
                        "(1, 2026, 1, 1, '2026-05-01 00:00:00', '43000002', 100, 15)"));
        // Entry 3 has Estado 0 and entry 4 is dated after the quarter, so neither may reach the
        // expected sums.
        KxExecWithDates(*conn, QString::fromUtf8(
                        "INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
                        "(1, 2026, 1, 1, '2026-04-10 00:00:00'), (1, 2026, 2, 1, '2026-05-12 00:00:00'), "
                        "(1, 2026, 3, 0, '2026-05-13 00:00:00'), (1, 2026, 4, 1, '2026-07-01 00:00:00'), "
                        "(1, 2026, 5, 1, '2026-05-14 00:00:00')"));
        // Account 47510001 gets 150 on the credit side and 20 on the debit side within the
        // quarter, hence a balance of 20 - 150 = -130. The 999 of entry 3 would stand out at once
        // if its state were ignored.
        Sql("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
            "(1, 2026, 1, 1, '47510001', 'H', 150), (1, 2026, 2, 1, '47510002', 'H', 152), "
            "(1, 2026, 2, 2, '47510001', 'D', 20), (1, 2026, 3, 1, '47510001', 'H', 999), "
            "(1, 2026, 4, 1, '47510001', 'H', 30), (1, 2026, 5, 1, '47200001', 'D', 50)");
    }
    // The rows of the set, their fields joined by "|".
    static QStringList Filas(TkxMemoryDataSet* set)
    {
        QStringList filas;
        // The walk leaves the set at its end, so anything that depends on the current record has
        // to be read before this call.
        for (set->First(); !set->Eof(); set->Next()) {
            QStringList campos;
            for (TField* f : set->Fields()) campos << f->AsString();
            filas << campos.join(u'|');
        }
        return filas;
    }
};

const QString kTrimestre2 = QStringLiteral("01-04-2026..30-06-2026");

TEST_F(TotalesIRPF, PerKindAndSupplierOnlyForKindsZeroToSeven)
{
    // Tipo|TipoNombre|Cuenta|Nombre|NIF|Base|ImporteIRPF|Total|Contador
    const QString vacia = QStringLiteral("||||||||");
    struct Case {
        const char* what;
        QString periodo;
        bool totales;
        QStringList filas;
    };
    const Case cases[] = {
        {"the quarter with totals", kTrimestre2, true,
         {"1|Profesionales|41000001|Abogados Ruiz|B12345678|1500|225|1725|2", vacia,
          "|||TOTAL Profesionales||1500|225|1725|2", vacia,
          "2|Alquileres|41000002|Alquileres Sol|12345678Z|800|152|952|1", vacia,
          "|||TOTAL Alquileres||800|152|952|1", vacia}},
        {"the quarter without totals", kTrimestre2, false,
         {"1|Profesionales|41000001|Abogados Ruiz|B12345678|1500|225|1725|2",
          "2|Alquileres|41000002|Alquileres Sol|12345678Z|800|152|952|1"}},
        {"a blank period sums every date", QString(), false,
         {"1|Profesionales|41000001|Abogados Ruiz|B12345678|1700|255|1955|3",
          "2|Alquileres|41000002|Alquileres Sol|12345678Z|800|152|952|1"}},
        {"NULO gives nothing", QStringLiteral("NULO"), true, {}},
    };
    // One object serves every case, so each Calcular must replace the rows of the one before. NULO
    // comes last and has to empty a set that still holds two suppliers.
    tax::TNURTotalesFacturaIRPFCompra totales(nullptr, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        totales.Calcular(c.periodo, c.totales);
        EXPECT_EQ(Filas(totales.DataSet()), c.filas);
    }
    EXPECT_EQ(totales.DataSet()->Name(), QStringLiteral("CalculoIRPFCompra"));
}

TEST_F(TotalesIRPF, WithholdingAccountsOfJournalEntriesWithTheirTotalsAlsoWhenNoneMoved)
{
    // Cuenta|Titulo|Contador|Debe|Haber|Saldo
    struct Case {
        const char* what;
        QString periodo;
        bool totales;
        QStringList filas;
    };
    // Unlike the suppliers' totals, the summary here covers all the accounts at once, 20 - (150 +
    // 152) = -282, and still appears with zeros when nothing moved.
    const Case cases[] = {
        {"the quarter with totals", kTrimestre2, true,
         {"47510001|H.P. Ret. Profesionales|2|20|150|-130", "47510002|H.P. Ret. Alquileres|1|0|152|-152", "|||||",
          "|T O T A L E S|3|20|302|-282"}},
        {"the quarter without totals", kTrimestre2, false,
         {"47510001|H.P. Ret. Profesionales|2|20|150|-130", "47510002|H.P. Ret. Alquileres|1|0|152|-152"}},
        {"a month without movements", QStringLiteral("01-01-2025..31-01-2025"), true, {"|||||", "|T O T A L E S|0|0|0|0"}},
    };
    tax::TNURTotalesCuentasIRPFCompra totales(nullptr, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        totales.Calcular(c.periodo, c.totales);
        EXPECT_EQ(Filas(totales.DataSet()), c.filas);
    }
    // Another group of accounts, as the company's parameter gives it.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("ContableGruposIRPF"), QStringLiteral(" 47510002 ; "));
    // The parameter changed after the object was built and had already computed, so Calcular has
    // to read it anew. Its spaces and trailing semicolon must not produce an extra group, and a
    // whole account number works as a group.
    totales.Calcular(kTrimestre2, false);
    EXPECT_EQ(Filas(totales.DataSet()), QStringList{"47510002|H.P. Ret. Alquileres|1|0|152|-152"});
}

} // namespace
