// The form-347 calculation over the VAT books and the cash desks, on both
// backends: which invoices count and how, the grouping by party, the
// minimum, the cash amounts, the row check and the hand changes, and the
// file read back by a reader written from the record design. The
// identifiers used are valid Spanish ones (checked with python3-stdnum
// when the fixture was written: stdnum.es.nif.is_valid).
#include "taxDatabase.h"

#include "accounting/dmZEVTemporal.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestWorkers.h"
#include "tax/qzZEV347.h"
#include "tax/qzZEV347Caja.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace tax;

namespace {

// One VAT line of a test invoice. The amounts are SQL text that goes unquoted into the INSERT, so
// a value such as 2483.52 reaches the database exactly, without passing through a double.
struct TBase347 {
    const char* Base;
    const char* Cuota;
    int TipoBase = 0;
};

// Each test fills accounts, invoices and cash movements, calls Calcular and compares the list that
// nur holds. The counters come back through temporal: in these tests Entero5 and Money5 carry the
// number and total of the "A" rows, Entero6 and Money6 those of the "B" rows, Entero4 the rows
// with a message and Entero11 the mark of a change by hand.
class Modelo347Test : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        // This table plays a sales document table outside the VAT books. A cash movement that
        // names one of its numbers is traced to a party through the NIF column, as FV-7 is in the
        // cash test.
        CreateTables(*conn, {DeclareTable("FacturasCaja347",
                                          {NotNull(SchemaColumn("Numero", TFieldType::String, 20)),
                                           SchemaColumn("NIF", TFieldType::String, 20)},
                                          {QStringLiteral("Numero")}, true)});
        // The registration takes no connection and so outlives the fixture; TearDown has to undo
        // it, or a later test would still have a table registered that its own database may not
        // hold.
        RegisterFacturasVentasCaja347({QStringLiteral("FacturasCaja347"), QStringLiteral("Numero"), QStringLiteral("NIF")});
        // Deleting first keeps the insert from clashing with rows that are already there. France
        // gets FRA as its own code and FR as its fiscal code, so that a row showing FR proves the
        // translation took place.
        Sql("DELETE FROM Paises WHERE Codigo IN ('ES', 'FRA')");
        Sql("INSERT INTO Paises (Codigo, CodigoFiscal) VALUES ('ES', 'ES'), ('FRA', 'FR')");
        // EF and EF2 share Tipo 0 and count as cash, while TJ with Tipo 1 does not: the type of
        // the payment method decides, not its code.
        Sql("INSERT INTO CajasFormasPago (Empresa, Codigo, Descripcion, Tipo) VALUES (1, 'EF', 'Efectivo', 0), "
            "(1, 'EF2', 'Efectivo caja 2', 0), (1, 'TJ', 'Tarjeta', 1)");
        // The calculation leaves its counters in the current record of this dataset, and the
        // declarant's data are read from it too, so a record must exist before the first Calcular.
        temporal.reset(CreateDataComponent<accounting::TdcZEVTemporal>(nullptr, conn.get()));
        temporal->AppendRecord();
        nur = std::make_unique<TNUR347>(nullptr, conn.get());
    }
    void TearDown() override
    {
        RegisterFacturasVentasCaja347({});
        // nur goes before temporal because it keeps writing to that dataset after Calcular has
        // returned: posting a changed row updates the counters there. Both were built on the raw
        // connection pointer, so they are released before the base class tears down.
        nur.reset();
        temporal.reset();
        TaxDatabase::TearDown();
    }
    void Cuenta(const QString& cuenta, const QString& titulo, const QString& nif, const QString& pais = QStringLiteral("ES"),
                const QString& cpostal = QStringLiteral("46001"))
    {
        // A null QString becomes SQL NULL for the identifier, and any other value is quoted. The
        // postcode has no such case: QString() is stored as an empty text.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, Pais, CPostal) VALUES "
                                           "(1, '%1', '%2', %3, '%4', '%5')")
                                .arg(cuenta, titulo, nif.isNull() ? QStringLiteral("NULL") : u'\'' + nif + u'\'', pais, cpostal));
    }
    // A book invoice of 2026 dated `fecha` ("2026-mm-dd").
    void Factura(int libro, const QString& fecha, int tipo, const QString& cuenta, const QString& nif, std::vector<TBase347> bases,
                 const QString& metalico = QStringLiteral("NULL"), int tipoNIF = 1, const QString& nombre = QString())
    {
        // One counter serves both books, so a number is never repeated within a test and the VAT
        // lines below belong to exactly one header.
        const int numero = ++m_numero;
        // Ejercicio is 2026 whatever the date, so an invoice dated in 2025 or 2027 can be left out
        // only because of its date. Placeholder %3 stands twice and gives both dates the same day;
        // these tests therefore do not tell which of the two places an invoice in its quarter.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                                              "Cuenta, Nombre, TipoNIF, NIF, ImporteMetalico) VALUES (1, 2026, %1, %2, "
                                              "'%3 00:00:00', '%3 00:00:00', %4, '%5', '%6', %7, %8, %9)")
                                   .arg(libro)
                                   .arg(numero)
                                   .arg(fecha)
                                   .arg(tipo)
                                   .arg(cuenta, nombre.isEmpty() ? QStringLiteral("Nombre ") + cuenta : nombre)
                                   .arg(tipoNIF)
                                   .arg(nif.isNull() ? QStringLiteral("NULL") : u'\'' + nif + u'\'', metalico));
        int lin = 0;
        // PorcIVA is 21 on every line, even where the quota is 0. The French invoice of 5000 with
        // quota 0 is expected as 5000,00, which shows that the amount is the base plus the stored
        // quota and not a percentage worked out again.
        for (const TBase347& b : bases)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, "
                                               "CuotaIVA, TipoBase) VALUES (1, 2026, %1, %2, %3, %4, 21, %5, %6)")
                                    .arg(libro)
                                    .arg(numero)
                                    .arg(++lin)
                                    .arg(QString::fromLatin1(b.Base), QString::fromLatin1(b.Cuota))
                                    .arg(b.TipoBase));
    }
    // A cash collection: its document lines (document, account) and
    // payment lines (method, amount, money out).
    void Movimiento(const QString& numero, const QString& fecha, int estado, std::vector<std::pair<QString, QString>> documentos,
                    std::vector<std::tuple<QString, QString, int>> pagos, int tipoMovimiento = 0)
    {
        // An estado of 1 is a registered movement and 0 one that is not. A tipoMovimiento of 0 is
        // a collection; the cash test passes 1 for a payment movement, which must not count.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, Fecha) "
                                              "VALUES (1, '%1', %2, '01', %3, '%4 00:00:00')")
                                   .arg(numero)
                                   .arg(tipoMovimiento)
                                   .arg(estado)
                                   .arg(fecha));
        int linea = 0;
        for (const auto& [documento, cuenta] : documentos)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, Documento, Cuenta) "
                                               "VALUES (1, '%1', %2, '%3', '%4')")
                                    .arg(numero)
                                    .arg(++linea)
                                    .arg(documento, cuenta));
        // The payment lines get no line number here, so within a movement the method tells them
        // apart. That is why M1 splits its two equal payments of 2500 between EF and EF2. A salida
        // of 1 marks money out, which is subtracted.
        for (const auto& [forma, importe, salida] : pagos)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, "
                                               "TipoOperacion) VALUES (1, '%1', '%2', %3, %4)")
                                    .arg(numero, forma, importe)
                                    .arg(salida));
    }
    // The default minimum of 0.01 lets in every party whose total is not zero. It cannot be 0,
    // because a minimum of 0 makes the calculation leave the list as it was.
    void Calcular(const char* minimo = "0.01")
    {
        nur->Calcular(temporal->DataSet(), 2026, *Money::FromSqlText(QString::fromLatin1(minimo)));
    }
    // The declared rows as "Tipo|NIF|T1|T2|T3|T4|Metalico|Cuentas|Pais|Provincia|SujetoPasivo|NIF-IVA|Incidencia".
    QStringList Filas()
    {
        // Cuentas joins several accounts with the same bar that separates the fields, as in
        // 40000001|40000002. The rows are therefore good for comparing as whole strings, not for
        // splitting by position.
        QStringList out;
        TDataSet* ds = nur->Declarados();
        const auto t = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
        const auto m = [&](const char* n) {
            TField* f = t(n);
            // Null and zero are kept apart: a quarter without invoices is null and gives an empty
            // field, while cash that does not reach the list is a real 0,00.
            return f->IsNull() ? QString() : f->AsCurrency().Format(2, false);
        };
        // The walk leaves the cursor at the end of the list, so a test that goes on to edit a row
        // must position it again.
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringList{t("Tipo")->AsString(), t("NIF")->AsString(), m("ImporteT1"), m("ImporteT2"), m("ImporteT3"),
                               m("ImporteT4"), m("ImporteMetalico"), t("Cuentas")->AsString(), t("Pais")->AsString(),
                               t("Provincia")->AsString(), t("SujetoPasivo")->AsString(), t("NIF-IVA")->AsString(),
                               t("Incidencia")->AsString()}
                       .join(u'|');
        return out;
    }
    int Opcion(const char* campo) { return temporal->FieldByName(QString::fromLatin1(campo))->AsInteger(); }
    Money OpcionImporte(const char* campo) { return temporal->FieldByName(QString::fromLatin1(campo))->AsCurrency(); }

    std::unique_ptr<accounting::TdcZEVTemporal> temporal;
    std::unique_ptr<TNUR347> nur;
    int m_numero = 0;
};

// Every received and issued kind, each for a party of its own: which count,
// and with what amount (base 5000, VAT 1050; reverse charge without VAT).
TEST_F(Modelo347Test, CountsEachKindOfInvoiceAsTheTreatmentTableSays)
{
    // One invoice for a party of its own. Esperado is the whole row without its final message,
    // which is the same for all of them and is checked apart.
    struct TCaso {
        int Libro, Tipo, TipoBase;
        const char* NIF;
        const char* Esperado; // empty: left out
    };
    // The cases run by book and then by ascending identifier, which is the order of the list, so
    // the expected rows need no sorting. Kind 3 depends on the type of its base: 1 is left out and
    // 0 counts. Kind 10 counts even with base type 1. Kind 6 counts among the received invoices,
    // with the X, but not among the issued ones.
    const TCaso casos[] = {
        {0, 0, 0, "10000001S", "A|10000001S|6050,00||||0,00|C10000001S|||||"},
        {0, 2, 0, "10000002Q", ""},
        {0, 9, 0, "10000003V", ""},
        {0, 3, 1, "10000004H", ""},
        {0, 3, 0, "10000005L", "A|10000005L|6050,00||||0,00|C10000005L|||||"},
        {0, 10, 1, "10000006C", "A|10000006C|6050,00||||0,00|C10000006C|||||"},
        {0, 6, 0, "10000007K", "A|10000007K|5000,00||||0,00|C10000007K|||X||"},
        {1, 0, 0, "10000008E", "B|10000008E|6050,00||||0,00|C10000008E|||||"},
        {1, 2, 0, "10000009T", ""},
        {1, 6, 0, "10000010R", ""},
        {1, 4, 0, "10000011W", ""},
        {1, 3, 1, "10000012A", ""},
        {1, 3, 0, "10000013G", "B|10000013G|6050,00||||0,00|C10000013G|||||"},
    };
    QStringList esperado;
    for (const TCaso& c : casos) {
        const QString nif = QString::fromLatin1(c.NIF);
        Cuenta(QStringLiteral("C") + nif, QStringLiteral("Tercero ") + nif, nif, QStringLiteral("ES"), QString());
        Factura(c.Libro, QStringLiteral("2026-02-10"), c.Tipo, QStringLiteral("C") + nif, nif, {{"5000", "1050", c.TipoBase}});
        // An empty text starts with its terminating zero, so the cases to be left out add no
        // expected row; if one of them were counted, the final comparison would find a row too
        // many.
        if (*c.Esperado) esperado << QString::fromLatin1(c.Esperado);
    }
    Calcular();
    // The postcode is blank: every Spanish row reports its province.
    QStringList filas = Filas();
    // The ending is checked before it is cut, since chop removes that many characters whatever
    // they are. What remains still ends in a bar, like the texts in the table.
    for (QString& f : filas) {
        EXPECT_TRUE(f.endsWith(QStringLiteral("|Provincia Incorrecta"))) << f.toStdString();
        f.chop(QStringLiteral("Provincia Incorrecta").size());
    }
    EXPECT_EQ(filas, esperado);
}

// Parties by identifier and key: two accounts of one supplier make one row
// with both accounts, its quarters apart; one who buys and sells has an
// "A" and a "B" row; the minimum compared with the absolute yearly total.
TEST_F(Modelo347Test, GroupsByIdentifierAndKeyAndKeepsThePartiesThatReachTheMinimum)
{
    Cuenta(QStringLiteral("40000001"), QStringLiteral("Hierros Uno"), QStringLiteral("10000001S"));
    // The same identifier is written here with a hyphen and on this account's invoice without one;
    // the purchases of 40000002 must still join the row of 40000001.
    Cuenta(QStringLiteral("40000002"), QStringLiteral("Hierros Uno bis"), QStringLiteral("10000001-S"));
    Cuenta(QStringLiteral("43000001"), QStringLiteral("Hierros Uno"), QStringLiteral("10000001S"));
    Cuenta(QStringLiteral("40000003"), QStringLiteral("Justo"), QStringLiteral("10000002Q"));
    Cuenta(QStringLiteral("40000004"), QStringLiteral("Falta un centimo"), QStringLiteral("10000003V"));
    Cuenta(QStringLiteral("43000005"), QStringLiteral("Abonos"), QStringLiteral("10000004H"), QStringLiteral("ES"), QStringLiteral("28001"));
    // Invoice identifier blank: the account's.
    Factura(0, QStringLiteral("2026-01-15"), 0, QStringLiteral("40000001"), QString(), {{"1000", "210"}, {"500", "105"}});
    Factura(0, QStringLiteral("2026-08-01"), 0, QStringLiteral("40000002"), QStringLiteral("10000001S"), {{"2000", "420"}});
    Factura(0, QStringLiteral("2026-12-31"), 0, QStringLiteral("40000001"), QString(), {{"100", "21"}});
    Factura(1, QStringLiteral("2026-05-05"), 0, QStringLiteral("43000001"), QString(), {{"3000", "630"}});
    Factura(0, QStringLiteral("2026-04-01"), 0, QStringLiteral("40000003"), QString(), {{"2483.52", "521.54"}}); // 3005.06
    Factura(0, QStringLiteral("2026-04-01"), 0, QStringLiteral("40000004"), QString(), {{"2483.52", "521.53"}}); // 3005.05
    Factura(1, QStringLiteral("2026-10-01"), 0, QStringLiteral("43000005"), QString(), {{"-2892.56", "-607.44"}}); // -3500
    // Out of the year.
    Factura(0, QStringLiteral("2025-12-31"), 0, QStringLiteral("40000004"), QString(), {{"100", "21"}});
    // Either of these two invoices of 121 would lift 40000004 from 3005.05 to 3126.05, over the
    // minimum, and its row would appear. Its absence shows that both ends of the year are
    // respected.
    Factura(0, QStringLiteral("2027-01-01"), 0, QStringLiteral("40000004"), QString(), {{"100", "21"}});
    Calcular("3005.06");
    EXPECT_EQ(Filas(), (QStringList{
                           "A|10000001S|1815,00||2420,00|121,00|0,00|40000001|40000002||46|||",
                           "A|10000002Q||3005,06|||0,00|40000003||46|||",
                           "B|10000001S||3630,00|||0,00|43000001||46|||",
                           "B|10000004H||||-3500,00|0,00|43000005||28|||",
                       }));
    // Only rows kept in the list are added up. Key A: 4356 + 3005.06 = 7361.06. Key B: 3630 - 3500
    // = 130, with the sign kept although the minimum was compared without it. Both together give
    // 7491.06.
    EXPECT_EQ(Opcion("Entero5"), 2);
    EXPECT_EQ(OpcionImporte("Money5"), *Money::FromSqlText(u"7361.06"));
    EXPECT_EQ(Opcion("Entero6"), 2);
    EXPECT_EQ(OpcionImporte("Money6"), *Money::FromSqlText(u"130"));
    EXPECT_EQ(Opcion("Entero4"), 0);
    EXPECT_EQ(Opcion("Entero11"), 0);
    EXPECT_EQ(nur->TotalRegistros(), 4);
    EXPECT_EQ(nur->TotalImporte(), *Money::FromSqlText(u"7491.06"));
}

// A party abroad takes the country's fiscal code and province 99 and skips
// the Spanish checks; an invoice group without identifier is a row of its
// own every time.
TEST_F(Modelo347Test, ForeignPartiesAndUnidentifiedGroups)
{
    // The account keeps the default postcode 46001, so the expected province 99 shows that the
    // country takes precedence over the postcode. The identifier type 2 on its invoice gives the X
    // in NIF-IVA.
    Cuenta(QStringLiteral("43000010"), QStringLiteral("Client Paris"), QStringLiteral("FR40303265045"), QStringLiteral("FRA"));
    Cuenta(QStringLiteral("43000011"), QStringLiteral("Sin NIF"), QString());
    Factura(1, QStringLiteral("2026-03-03"), 0, QStringLiteral("43000010"), QString(), {{"5000", "0"}}, QStringLiteral("NULL"), 2);
    // The two invoices share an account but have no identifier. Merged, they would give one row
    // with 4840 in each of the first two quarters; instead each has a row, and each reaches the
    // minimum of 3000 by itself.
    Factura(1, QStringLiteral("2026-03-03"), 0, QStringLiteral("43000011"), QString(), {{"4000", "840"}});
    Factura(1, QStringLiteral("2026-06-03"), 0, QStringLiteral("43000011"), QString(), {{"4000", "840"}});
    Calcular("3000");
    EXPECT_EQ(Filas(), (QStringList{
                           "B||4840,00||||0,00|43000011||46|||NIF No Reconocido",
                           "B|||4840,00|||0,00|43000011||46|||NIF No Reconocido",
                           "B|FR40303265045|5000,00||||0,00|43000010|FR|99||X|",
                       }));
    // The two rows without identifier carry the message; the French one has none.
    EXPECT_EQ(Opcion("Entero4"), 2);
    EXPECT_TRUE(nur->HayIncidencias());
}

// Cash: the invoice's own cash once however many bases it has, the desks'
// collections by account and by invoice, money out subtracted, each of two
// equal payments of one movement counted, and only above 6000.00.
TEST_F(Modelo347Test, AddsTheCashOfTheYearToTheSalesRowsAboveTheLimit)
{
    Cuenta(QStringLiteral("43000021"), QStringLiteral("Contado Uno"), QStringLiteral("10000001S"));
    Cuenta(QStringLiteral("43000022"), QStringLiteral("Contado Justo"), QStringLiteral("10000002Q"));
    Cuenta(QStringLiteral("43000023"), QStringLiteral("Contado Factura"), QStringLiteral("10000003V"));
    Cuenta(QStringLiteral("40000021"), QStringLiteral("Proveedor Contado"), QStringLiteral("10000004H"));
    // This account has no identifier and takes part in two movements. M7 names it next to FV-7, so
    // only the document can lead to a party; M9 names it alone, and its cash must go nowhere.
    Cuenta(QStringLiteral("43000029"), QStringLiteral("Cliente Anonimo"), QString());
    // The 2000 in cash is stored once on the header while the invoice has three bases. Added once
    // per base it would make 6000, and the row would show 10000,01 instead of 6000,01. The bases
    // themselves give 3630 + 3630 + 2420 = 9680.
    Factura(1, QStringLiteral("2026-02-01"), 0, QStringLiteral("43000021"), QString(),
            {{"3000", "630"}, {"3000", "630"}, {"2000", "420", 1}}, QStringLiteral("2000"));
    Factura(1, QStringLiteral("2026-02-01"), 0, QStringLiteral("43000022"), QString(), {{"8000", "1680"}});
    Factura(1, QStringLiteral("2026-02-01"), 0, QStringLiteral("43000023"), QString(), {{"8000", "1680"}});
    Factura(0, QStringLiteral("2026-02-01"), 0, QStringLiteral("40000021"), QString(), {{"8000", "1680"}});
    Factura(1, QStringLiteral("2026-02-01"), 0, QStringLiteral("43000029"), QString(), {{"8000", "1680"}});
    // FV-7 exists only in the registered table, not in the VAT books, and its identifier has a
    // hyphen. It must still meet the sales row of 10000003V.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasCaja347 (Empresa, Numero, NIF) VALUES (1, 'FV-7', '10000003-V')"));
    // 43000021: 2000 of its invoice, 2500 + 2500 in one movement, 999.99
    // out; a card payment, a movement not registered, one of another year
    // and a payment movement do not count: 6000.01.
    Movimiento(QStringLiteral("M1"), QStringLiteral("2026-03-01"), 1, {{QString(), QStringLiteral("43000021")}},
               {{QStringLiteral("EF"), QStringLiteral("2500"), 0}, {QStringLiteral("EF2"), QStringLiteral("2500"), 0},
                {QStringLiteral("TJ"), QStringLiteral("900"), 0}});
    Movimiento(QStringLiteral("M2"), QStringLiteral("2026-04-01"), 1, {{QString(), QStringLiteral("43000021")}},
               {{QStringLiteral("EF"), QStringLiteral("999.99"), 1}});
    // The total is one cent above the limit, so a single wrong movement shows at once: any one of
    // the three movements of 700 would turn 6000,01 into 6700,01.
    Movimiento(QStringLiteral("M3"), QStringLiteral("2026-04-01"), 0, {{QString(), QStringLiteral("43000021")}},
               {{QStringLiteral("EF"), QStringLiteral("700"), 0}});
    Movimiento(QStringLiteral("M4"), QStringLiteral("2025-12-31"), 1, {{QString(), QStringLiteral("43000021")}},
               {{QStringLiteral("EF"), QStringLiteral("700"), 0}});
    Movimiento(QStringLiteral("M5"), QStringLiteral("2026-04-01"), 1, {{QString(), QStringLiteral("43000021")}},
               {{QStringLiteral("EF"), QStringLiteral("700"), 0}}, 1);
    // 43000022: exactly 6000.00, kept as 0.
    Movimiento(QStringLiteral("M6"), QStringLiteral("2026-05-01"), 1, {{QString(), QStringLiteral("43000022")}},
               {{QStringLiteral("EF"), QStringLiteral("6000"), 0}});
    // 43000023 through its invoice FV-7: 6500.
    Movimiento(QStringLiteral("M7"), QStringLiteral("2026-05-01"), 1, {{QStringLiteral("FV-7"), QStringLiteral("43000029")}},
               {{QStringLiteral("EF"), QStringLiteral("6500"), 0}});
    // The supplier's cash and the unidentified cash name no sales row.
    Movimiento(QStringLiteral("M8"), QStringLiteral("2026-05-01"), 1, {{QString(), QStringLiteral("40000021")}},
               {{QStringLiteral("EF"), QStringLiteral("9000"), 0}});
    // A sales row without identifier does exist for this account, yet it stays at 0,00: a blank on
    // both sides is not a match.
    Movimiento(QStringLiteral("M9"), QStringLiteral("2026-05-01"), 1, {{QString(), QStringLiteral("43000029")}},
               {{QStringLiteral("EF"), QStringLiteral("9000"), 0}});
    Calcular("3000");
    EXPECT_EQ(Filas(), (QStringList{
                           "A|10000004H|9680,00||||0,00|40000021||46|||",
                           "B||9680,00||||0,00|43000029||46|||NIF No Reconocido",
                           "B|10000001S|9680,00||||6000,01|43000021||46|||",
                           "B|10000002Q|9680,00||||0,00|43000022||46|||",
                           "B|10000003V|9680,00||||6500,00|43000023||46|||",
                       }));
}

// The readers apart: the year 0 refused, one row per identifier.
TEST_F(Modelo347Test, CashReadersRefuseYearZero)
{
    // No movements are inserted here, so the refusal can only come from the year itself.
    TMovimientosEfectivoCajaPorCuenta porCuenta(nullptr, conn.get());
    EXPECT_EQ(Refused([&] { porCuenta.Abrir(0); }), QStringLiteral("Ejercicio no puede ser 0"));
    TMovimientosEfectivoCajaPorFraVentas porFactura(nullptr, conn.get());
    EXPECT_EQ(Refused([&] { porFactura.Abrir(0); }), QStringLiteral("Ejercicio no puede ser 0"));
}

// Changes by hand: checked, counted again and marked; a new calculation
// leaves the mark. Year 0 or minimum 0 leave the list as it is.
TEST_F(Modelo347Test, HandChangesAreCheckedAndCounted)
{
    Cuenta(QStringLiteral("40000001"), QStringLiteral("Uno"), QStringLiteral("10000001S"));
    Cuenta(QStringLiteral("43000001"), QStringLiteral("Dos"), QStringLiteral("10000002Q"));
    Factura(0, QStringLiteral("2026-01-15"), 0, QStringLiteral("40000001"), QString(), {{"5000", "1050"}});
    Factura(1, QStringLiteral("2026-01-15"), 0, QStringLiteral("43000001"), QString(), {{"4000", "840"}});
    Calcular("3000");
    TDataSet* ds = nur->Declarados();
    // The steps that follow edit the first and the last row, so the test stops here if there are
    // not two.
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Z"));
    ds->FieldByName(QStringLiteral("SujetoPasivo"))->SetAsString(QStringLiteral("S"));
    // The limit is strict: exactly 6000 is refused, as it was left at 0 when calculated. Together
    // with the wrong key and the S this row gets three messages, joined in the order of the
    // checks.
    ds->FieldByName(QStringLiteral("ImporteMetalico"))->SetAsCurrency(Money::FromInt(6000));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Incidencia"))->AsString(),
              QStringLiteral("Clave Incorrecta; Marque con una X si las operación es de Sujeto Pasivo, en caso contrario dejelo en "
                             "blanco; Importe en Metálico debe ser superior a 6000"));
    EXPECT_EQ(Opcion("Entero11"), 1);
    // With key Z the row leaves the totals of key A and goes to group 3, that of the keys which
    // are neither A nor B, with its 5000 + 1050 = 6050.
    EXPECT_EQ(Opcion("Entero5"), 0);
    EXPECT_EQ(OpcionImporte("Money5"), Money());
    EXPECT_EQ(nur->Registros(3), 1);
    EXPECT_EQ(nur->Importe(3), Money::FromInt(6050));
    // Rows are counted here and not messages: the row has three and counts as one.
    EXPECT_EQ(Opcion("Entero4"), 1);
    // The other row's name emptied and its key a lower-case letter.
    ds->Last();
    // The last row is still the "B" one, as posting the key Z did not move the first row. A name
    // of blanks counts as empty, and a lower-case b is not the key B.
    ds->Edit();
    ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("  "));
    ds->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("b"));
    ds->FieldByName(QStringLiteral("NIF-IVA"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Incidencia"))->AsString(),
              QStringLiteral("Clave Incorrecta; Nombre Incorrecto; Marque con una X si las operación un tipo NIF-IVA, en caso "
                             "contrario dejelo en blanco"));
    EXPECT_EQ(Opcion("Entero6"), 0);
    EXPECT_EQ(nur->Registros(3), 2);
    EXPECT_EQ(Opcion("Entero4"), 2);

    // Both calls return without touching the list: the two changed rows and their count of
    // messages stay. Otherwise the books would be read again and the changes lost.
    nur->Calcular(temporal->DataSet(), 0, Money::FromInt(3000));
    nur->Calcular(temporal->DataSet(), 2026, Money());
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Opcion("Entero4"), 2);

    // Both rows have messages by now, so the list is left empty. The next calculation builds them
    // anew from the books, with key A back, while the mark of the hand change stays at 1.
    nur->BorrarConIncidencias();
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(Opcion("Entero4"), 0);
    Calcular("3000");
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Opcion("Entero11"), 1);
    EXPECT_EQ(Opcion("Entero5"), 1);
}

// While another desktop posts invoices of the year, each with its cash
// collection in the same transaction, every calculation sees one
// snapshot: as many collections of 7.000,00 as invoices of 2.420,00.
TEST_F(Modelo347Test, ACalculationWhileInvoicesArePostedReadsOneSnapshot)
{
    Cuenta(QStringLiteral("43000001"), QStringLiteral("Contado"), QStringLiteral("10000001S"));
    // The worker publishes 300 invoices from a process of its own. Its first line is awaited so
    // that the calculations do not start before it is ready.
    std::unique_ptr<QProcess> p =
        KxStartWorkerProgram(db, QStringLiteral(KX_DECLARACION347_WORKER), {QStringLiteral("publicar"), QStringLiteral("300")});
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
    QSet<qint64> vistas;
    int calculos = 0;
    // With a minimum of 3000 one invoice of 2420 gives no row and two give 4840. The number of
    // invoices is worked out from the total and must match the cash: 3 invoices are 7260 and
    // 21000. Invoices and collections read at different moments would break that equality. A
    // failed ASSERT leaves just this lambda, not the test.
    const auto comprobar = [&] {
        Calcular("3000");
        TDataSet* ds = nur->Declarados();
        if (ds->IsEmpty()) return; // fewer than two invoices yet
        ASSERT_EQ(ds->RecordCount(), 1);
        const Money total = ds->FieldByName(QStringLiteral("ImporteTotal"))->AsCurrency();
        const Money metalico = ds->FieldByName(QStringLiteral("ImporteMetalico"))->AsCurrency();
        ASSERT_EQ(total.Units() % Money::FromInt(2420).Units(), 0) << total.Format(2).toStdString();
        const qint64 facturas = total.Units() / Money::FromInt(2420).Units();
        EXPECT_EQ(metalico, Money::FromInt(7000) * facturas) << facturas << " invoices";
        vistas.insert(facturas);
        ++calculos;
    };
    // Until the worker says it is done (it may still be ending).
    QByteArray salida;
    // The output is accumulated because "done" may arrive split between two reads. Looking at the
    // state as well ends the loop if the worker dies without writing it.
    while (!salida.contains("done") && p->state() == QProcess::Running) {
        comprobar();
        // No event loop runs here, so this short wait is what lets QProcess take in the output and
        // notice that the worker has ended.
        p->waitForReadyRead(1);
        salida += p->readAllStandardOutput();
    }
    KxExpectWorkerEndsWell(*p);
    comprobar();
    EXPECT_TRUE(vistas.contains(300));
    // The calculations ran while the invoices were being posted.
    EXPECT_GE(vistas.size(), 3) << calculos << " calculations";
}

// ------------------------------------------------------------ the file

QJsonArray Leer347(const QString& fichero)
{
    // A reader that fails is reported here, but the function still returns whatever could be
    // parsed, perhaps an empty array. The caller must check the size before using a record.
    QProcess p;
    p.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral(KX_MODELO347_READER), fichero});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The declarant and the declared records read back field by field: a
// negative total, cash with its year, a party abroad with and without its
// intra-community number, reverse charge, and the totals of every key.
TEST_F(Modelo347Test, WritesTheFileOfTheRecordDesign)
{
    Cuenta(QStringLiteral("40000001"), QStringLiteral("Sujeto Pasivo"), QStringLiteral("10000001S"));
    Cuenta(QStringLiteral("43000122"), QStringLiteral("Abonos"), QStringLiteral("10000002Q"), QStringLiteral("ES"), QStringLiteral("08020"));
    Cuenta(QStringLiteral("43000123"), QStringLiteral("Contado"), QStringLiteral("10000003V"));
    Cuenta(QStringLiteral("43000124"), QStringLiteral("Client Paris"), QStringLiteral("FR40303265045"), QStringLiteral("FRA"));
    Cuenta(QStringLiteral("43000125"), QStringLiteral("Client Lyon"), QStringLiteral("FR11222333444"), QStringLiteral("FRA"));
    Factura(0, QStringLiteral("2026-01-15"), 6, QStringLiteral("40000001"), QString(), {{"4000.005", "840"}}, QStringLiteral("NULL"),
            1, QStringLiteral("Suministros Ñandú, S.A."));
    Factura(1, QStringLiteral("2026-04-15"), 0, QStringLiteral("43000122"), QString(), {{"-2892.56", "-607.44"}});
    Factura(1, QStringLiteral("2026-07-15"), 0, QStringLiteral("43000123"), QString(), {{"3000", "630"}}, QStringLiteral("7000"));
    Factura(1, QStringLiteral("2026-10-15"), 0, QStringLiteral("43000123"), QString(), {{"3000", "630"}});
    Factura(1, QStringLiteral("2026-11-15"), 0, QStringLiteral("43000124"), QString(), {{"9000.015", "0"}}, QStringLiteral("NULL"), 2);
    // Its identifier is French like the previous one but has the default type 1, so the file
    // leaves both identifier fields blank. It comes before 43000124 because the list goes by
    // identifier, and FR11 sorts before FR40.
    Factura(1, QStringLiteral("2026-11-15"), 0, QStringLiteral("43000125"), QString(), {{"9000", "0"}});
    Calcular("3000");
    TDataSet* t = temporal->DataSet();
    // TDeclarante347::De takes the declarant from these fields: Entero1 is the year, Texto1 the
    // identifier, Texto2 the name, Texto3 the contact and Texto4 the telephone.
    t->FieldByName(QStringLiteral("Entero1"))->SetAsInteger(2026);
    t->FieldByName(QStringLiteral("Texto1"))->SetAsString(QStringLiteral("B12345674"));
    t->FieldByName(QStringLiteral("Texto2"))->SetAsString(QStringLiteral("Ferretería López, S.L."));
    t->FieldByName(QStringLiteral("Texto3"))->SetAsString(QStringLiteral("José Pérez"));
    t->FieldByName(QStringLiteral("Texto4"))->SetAsString(QStringLiteral("961234567"));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("B12345674.347"));
    GenerarArchivo347(*nur, TDeclarante347::De(t), fichero);
    const QJsonArray r = Leer347(fichero);
    ASSERT_EQ(r.size(), 6);
    const QJsonObject d = r[0].toObject();
    EXPECT_EQ(d[u"ejercicio"].toString(), QStringLiteral("2026"));
    EXPECT_EQ(d[u"nif"].toString(), QStringLiteral("B12345674"));
    // Names go out in capitals and without accents, but the Ñ is kept, as ÑANDU shows in the first
    // declared record.
    EXPECT_EQ(d[u"nombre"].toString(), QStringLiteral("FERRETERIA LOPEZ, S.L."));
    EXPECT_EQ(d[u"telefono"].toInt(), 961234567);
    EXPECT_EQ(d[u"contacto"].toString(), QStringLiteral("JOSE PEREZ"));
    EXPECT_EQ(d[u"registros"].toInt(), 5);
    // 4000.01 (4000.005 kept to four decimals) - 3500 + 7260 + 9000.015 + 9000.
    EXPECT_EQ(d[u"importe"].toInteger(), 2576002);
    // Amounts are in cents and keep their sign, so -3500 is -350000. EjercicioMetalico is 0 where
    // there is no cash to declare.
    struct TEsperado {
        const char* Nif;
        const char* Nombre;
        int Provincia;
        const char* Pais;
        const char* Clave;
        qint64 Importe, Metalico;
        int EjercicioMetalico;
        qint64 T1, T2, T3, T4;
        const char* NifIVA;
        const char* SujetoPasivo;
    };
    // 4000.005 cents halves to even: 400000 (.5 of 400000 stays); 9000.015
    // gives 900002 (.5 of 900001 goes up).
    const TEsperado esperado[] = {
        {"10000001S", "SUMINISTROS ÑANDU, S.A.", 46, "", "A", 400000, 0, 0, 400000, 0, 0, 0, "", "X"},
        {"10000002Q", "NOMBRE 43000122", 8, "", "B", -350000, 0, 0, 0, -350000, 0, 0, "", ""},
        {"10000003V", "NOMBRE 43000123", 46, "", "B", 726000, 700000, 2026, 0, 0, 363000, 363000, "", ""},
        {"", "NOMBRE 43000125", 99, "FR", "B", 900000, 0, 0, 0, 0, 0, 900000, "", ""},
        {"", "NOMBRE 43000124", 99, "FR", "B", 900002, 0, 0, 0, 0, 0, 900002, "FR40303265045", ""},
    };
    // Record 0 is the declarant, hence the i + 1.
    for (int i = 0; i < 5; ++i) {
        const QJsonObject o = r[i + 1].toObject();
        const TEsperado& e = esperado[i];
        SCOPED_TRACE(e.Nombre);
        EXPECT_EQ(o[u"ejercicio"].toString(), QStringLiteral("2026"));
        EXPECT_EQ(o[u"declarante"].toString(), QStringLiteral("B12345674"));
        EXPECT_EQ(o[u"nif"].toString(), QString::fromLatin1(e.Nif));
        // The name is the one text here with a letter outside ASCII: the Ñ takes two bytes in
        // UTF-8, and fromLatin1 would turn it into two characters.
        EXPECT_EQ(o[u"nombre"].toString(), QString::fromUtf8(e.Nombre));
        EXPECT_EQ(o[u"provincia"].toInt(), e.Provincia);
        EXPECT_EQ(o[u"pais"].toString(), QString::fromLatin1(e.Pais));
        EXPECT_EQ(o[u"clave"].toString(), QString::fromLatin1(e.Clave));
        EXPECT_EQ(o[u"importe"].toInteger(), e.Importe);
        EXPECT_EQ(o[u"metalico"].toInteger(), e.Metalico);
        EXPECT_EQ(o[u"ejercicioMetalico"].toInt(), e.EjercicioMetalico);
        EXPECT_EQ(o[u"t1"].toInteger(), e.T1);
        EXPECT_EQ(o[u"t2"].toInteger(), e.T2);
        EXPECT_EQ(o[u"t3"].toInteger(), e.T3);
        EXPECT_EQ(o[u"t4"].toInteger(), e.T4);
        EXPECT_EQ(o[u"nifIVA"].toString(), QString::fromLatin1(e.NifIVA));
        EXPECT_EQ(o[u"sujetoPasivo"].toString(), QString::fromLatin1(e.SujetoPasivo));
    }
}

// A write that fails half way (the file may grow no longer than 1100
// bytes, about two records) reports the error and leaves the former file
// as it was, with nothing of the new one beside it.
TEST_F(Modelo347Test, AWriteThatFailsHalfWayLeavesTheFormerFile)
{
    for (const char* c : {"43000131", "43000132", "43000133", "43000134"}) {
        const QString cuenta = QString::fromLatin1(c);
        // The last digit of the account picks the control letter that goes with it: 43000133 gives
        // digit 3, the third letter of SQVH, and so 10000003V.
        Cuenta(cuenta, QStringLiteral("Cliente ") + cuenta, QStringLiteral("1000000%1").arg(cuenta.right(1)) +
                                                                 QString(QStringLiteral("SQVH")[cuenta.right(1).toInt() - 1]));
        Factura(1, QStringLiteral("2026-01-15"), 0, cuenta, QString(), {{"4000", "840"}});
    }
    Calcular("3000");
    ASSERT_EQ(nur->Declarados()->RecordCount(), 4);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("B12345674.347"));
    {
        // The inner block closes the file, so its contents are on disk before the new one is
        // generated.
        QFile viejo(fichero);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("anterior\r\n");
    }
    // The scripted Yes stands in for the user; without it the generation would not get past the
    // question and would never reach the write.
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {mrYes};
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, and that error is what the test needs.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    // Only the soft limit is lowered; the hard one stays, so the process can raise it back
    // afterwards without privileges.
    limite.rlim_cur = 1100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    // The limit holds for the whole process, so nothing but the generation runs under it. Refused
    // turns the exception into its message, and thus the limit and the signal handler are restored
    // after a failure too.
    const QString error = Refused([&] { GenerarArchivo347(*nur, TDeclarante347::De(temporal->DataSet()), fichero); });
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, fichero + QStringLiteral(" ya existe. ¿Desea reemplazarlo?"));
    QFile leido(fichero);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), QByteArray("anterior\r\n"));
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would also
    // be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("B12345674.347")});
}

} // namespace
