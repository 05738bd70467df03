// The issued twin of a received intra-community invoice, once per backend:
// numbered by the year's issued-book counter, linked both ways, not to be
// sent to the SII, its bases those of the received invoice (replaced when
// it is linked already); its own transaction only when none is open; and
// the hook the accounting's posting calls, filled by the library.
#include "tax/qzClonarIntracomunitario.h"
#include "tax/taxLibrary.h"

#include "accounting/accountingContributions.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace accounting;

// It has to stay outside the anonymous namespace: gtest looks it up through the argument's type,
// and QString is a global type.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test starts from a new database holding one company, two accounting years and one received
// invoice with two bases, with recibida still positioned on that invoice. The tests hand it
// straight to the code under test.
class Intracomunitario : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before any field is changed, because TearDown restores exactly this copy.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        // The data components take the company from the session: recibida never sets Empresa, yet
        // its row is later found under company 1.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        Session().AuditDataChanges = false;
        std::unique_ptr<masters::TdcEmpresa> empresa(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        empresa->AppendRecord();
        empresa->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        empresa->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa Uno"));
        empresa->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        empresa->Post();
        // Fixes today at 20 May 2026, after the invoice's dates and inside the open year 2026.
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
        // The year 2026 has issued 3 register numbers so far.
        Sql("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos, "
            "ContadorFrasVenta) VALUES (1, 2026, 0, '2026-01-01', '2026-12-31', 1, 3), "
            "(1, 2025, 0, '2025-01-01', '2025-12-31', 1, 9)");
        // Issued 1 to 3 of 2026 and 9 of 2025; the received invoice 5 of
        // 2026, an acquisition from a French supplier, with two bases.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, Tipo) VALUES "
            "(1, 2026, 1, 1, '2026-01-10', 0), (1, 2026, 1, 2, '2026-01-11', 0), (1, 2026, 1, 3, '2026-01-12', 0), "
            "(1, 2025, 1, 9, '2025-12-12', 0), (2, 2026, 1, 7, '2026-01-12', 0)");
        recibida.reset(CreateDataComponent<TdcZEVFacturasCab>(nullptr, conn.get()));
        // This chooses the received book, stored as Libro 0. It must precede Append, since the
        // field is not set by hand below.
        recibida->SetEmitidas(false);
        recibida->SelectAll();
        recibida->Append();
        Set("Ejercicio", 2026);
        Set("Numero", 5);
        Set("Fecha", QDateTime(QDate(2026, 5, 12), QTime()));
        // The issue date differs from the register date on purpose: the received row keeps 8 May,
        // while the twin must show the register date, 12 May, in both columns.
        Set("FechaEmision", QDateTime(QDate(2026, 5, 8), QTime()));
        Set("Tipo", 2);
        Set("TipoOperacion349", 1);
        Set("Cuenta", QStringLiteral("40000007"));
        Set("Nombre", QStringLiteral("Fournisseur SARL"));
        Set("TipoNIF", 2);
        Set("NIF", QStringLiteral("FR40303265045"));
        Set("Pais", QStringLiteral("FR"));
        Set("Documento", QStringLiteral("FR-881"));
        // The header is saved through the component, so the row exists before the bases are
        // inserted and recibida remains on it for the tests.
        recibida->Post();
        // Two rates, both fully deductible: 1000 at 21% is 210 and 200 at 10% is 20. The twin must
        // therefore copy several lines, not just the first.
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcDeducible, "
            "CuotaDeducible) VALUES (1, 2026, 0, 5, 10000, 1000, 21, 210, 100, 210), "
            "(1, 2026, 0, 5, 20000, 200, 10, 20, 100, 20)");
    }
    // The dataset goes before the connection it was created on, and the session is restored last.
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        recibida.reset();
        conn.reset();
        Session() = saved;
    }
    void Sql(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    // Works on recibida only, and only while it is being edited, that is between Append and Post.
    void Set(const char* name, const Variant& v) { recibida->FieldByName(QString::fromLatin1(name))->SetValue(v); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // Returns the message of the framework exception that the work throws, or an empty string when
    // it throws none. Other exception types are not caught and fail the test.
    QString Refused(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    // Members are destroyed in reverse order, so the dataset would go before the connection and
    // the connection before the test database, even without TearDown.
    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TdcZEVFacturasCab> recibida;
};

// Numbers 4 and 5 pick out the twin and the received invoice; the issued invoices 1 to 3 stay out.
// Sorting by book puts the received row first.
const QString kTwin = QStringLiteral(
    "SELECT Libro, Numero, NumeroVinculado, SII_Estado, Tipo, TipoOperacion349, Cuenta, Nombre, NIF, Pais, "
    "Documento, Fecha, FechaEmision FROM ZEVFacturasCab WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero IN (4, 5) "
    "ORDER BY Libro");
// No filter is needed, because the other invoices of the fixture have no bases.
const QString kBases = QStringLiteral(
    "SELECT Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, CuotaDeducible FROM ZEVFacturasIVA ORDER BY Libro, Lin");

// The counter of 2026 stands at 3, so the twin must be 4. Following 2025 would give 10, and
// company 2's invoice 7 must not count either.
TEST_F(Intracomunitario, TheTwinTakesTheNextIssuedNumberAndIsLinkedBothWays)
{
    tax::TqzClonarIntracomunitario().Execute(*recibida);
    // No transaction was open before the call, so the one that Execute opened has to be finished
    // by now.
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Rows(kTwin),
              (QStringList{"0|5|4|<null>|2|1|40000007|Fournisseur SARL|FR40303265045|FR|FR-881|12-05-2026|08-05-2026",
                           "1|4|5|4|2|1|40000007|Fournisseur SARL|FR40303265045|FR|FR-881|12-05-2026|12-05-2026"}));
    // The twin keeps the line numbers, bases, rates and quotas, but its deductible quota is 0 on
    // each line.
    EXPECT_EQ(Rows(kBases), (QStringList{"0|5|10000|1000|21|210|210", "0|5|20000|200|10|20|20",
                                         "1|4|10000|1000|21|210|0", "1|4|20000|200|10|20|0"}));
    // Every other invoice stays pending registration in the SII.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado IS NOT NULL")),
              QStringList{"1"});

    // Linked already: the bases of the same twin are replaced, no new copy.
    Sql("DELETE FROM ZEVFacturasIVA WHERE Libro = 0 AND Lin = 20000");
    Sql("UPDATE ZEVFacturasIVA SET Base = 1100, CuotaIVA = 231, CuotaDeducible = 231 WHERE Libro = 0");
    // The same component is passed without reloading. The bases must come from the database, since
    // they were changed behind its back.
    tax::TqzClonarIntracomunitario().Execute(*recibida);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Libro, Numero FROM ZEVFacturasCab WHERE Empresa = 1 AND Ejercicio = 2026 "
                                  "ORDER BY Libro, Numero")),
              (QStringList{"0|5", "1|1", "1|2", "1|3", "1|4"}));
    EXPECT_EQ(Rows(kBases), (QStringList{"0|5|10000|1100|21|231|231", "1|4|10000|1100|21|231|0"}));
}

TEST_F(Intracomunitario, AnIssuedInvoiceIsNotCloned)
{
    std::unique_ptr<TdcZEVFacturasCab> emitida(CreateDataComponent<TdcZEVFacturasCab>(nullptr, conn.get()));
    emitida->SetEmitidas(true);
    // The key is year, book and number; the company is not part of the list. This is the issued
    // invoice 3 of 2026.
    ASSERT_TRUE(emitida->SelectByPK(Variant(VariantList{Variant(2026), Variant(1), Variant(3)})));
    EXPECT_EQ(Refused([&] { tax::TqzClonarIntracomunitario().Execute(*emitida); }),
              QStringLiteral("Solo se permite clonar registros desde el libro de compras"));
}

TEST_F(Intracomunitario, AnErrorRollsBackItsOwnTransactionOrPassesThroughTheCallers)
{
    // Declared after the received invoice was written: linking it back is
    // refused, so the copy already written must go too.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("31/05/2026"));
    // Switches on the declared-period check for this dataset. The invoice of 12 May falls before
    // 31 May, so any save of it is now refused.
    recibida->ComprobarPeriodoDeclarado = true;
    const QString cerrado = QStringLiteral(
        "PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar o borrar facturas "
        "con fecha anterior al 31/05/2026 porque este periodo ya ha sido declarado.");
    // The fixture has no issued invoice 4 in any year, so a count other than 0 means that a copy
    // survived.
    const QString noTwin = QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab WHERE Libro = 1 AND Numero = 4");

    // When Execute opened the transaction itself, it rolls back and puts its own prefix before the
    // original message.
    EXPECT_EQ(Refused([&] { tax::TqzClonarIntracomunitario().Execute(*recibida); }),
              QStringLiteral("Error Grave al vincular Factura Intracomunitaria. Detalles Error: ") + cerrado);
    EXPECT_FALSE(conn->InTransaction());
    // Drops the edit left pending by the refused save, so that the second attempt starts from the
    // stored row.
    recibida->Cancel();
    EXPECT_EQ(Rows(noTwin), QStringList{"0"});

    conn->BeginTrans();
    // Inside the caller's transaction the original message arrives without the prefix.
    EXPECT_EQ(Refused([&] { tax::TqzClonarIntracomunitario().Execute(*recibida); }), cerrado);
    // The transaction is still open: ending it is up to the caller, which rolls back below to
    // remove the copy.
    EXPECT_TRUE(conn->InTransaction());
    recibida->Cancel();
    conn->RollbackTrans();
    EXPECT_EQ(Rows(noTwin), QStringList{"0"});
}

TEST_F(Intracomunitario, TheLibraryFillsThePostingsHook)
{
    // No other test of this fixture registers the library; they call the class directly.
    RegisterLibraries({&tax::Library()});
    const TClonarIntracomunitario& clonar = ClonarIntracomunitario();
    // Checked with ASSERT because calling an empty hook on the next line would end the test with
    // an unrelated error.
    ASSERT_TRUE(static_cast<bool>(clonar));
    clonar(*recibida);
    // The twin links to 5 and has state 4, the same result as a direct call to Execute.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroVinculado, SII_Estado FROM ZEVFacturasCab WHERE Libro = 1 AND "
                                  "Numero = 4")),
              QStringList{"5|4"});
}

} // namespace
