// A received intra-community invoice posted through the accounting's engine,
// once per backend: book 0 kind 2 with 349 operation 1, and its twin in the
// issued book (SII_Estado 4, linked both ways) numbered by the year.
#include "tax/taxLibrary.h"

#include "accounting/accountingSchema.h"
#include "accounting/qzAsiento.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace accounting;

// gtest finds this overload by argument-dependent lookup, so it sits in the global namespace
// beside QString; a failed comparison then prints readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number with a decimal
// point.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(AsientoIntracomunitario, TheReceivedInvoiceGetsItsIssuedTwin)
{
    // The session is process-wide state. It is copied before the company and audit flag change and
    // put back at the end.
    const TkxSession saved = Session();
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
        CreateTables(c, FrameworkTables());
        CreateTables(c, masters::MastersTables());
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, AccountingTables());
    });
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    // Registration fills the hook that posting calls to make the issued twin, so it has to come
    // before Contabilizar.
    RegisterLibraries({&tax::Library()});
    std::unique_ptr<masters::TdcEmpresa> empresa(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
    empresa->AppendRecord();
    empresa->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    empresa->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa Uno"));
    empresa->Post();
    // Two issued register numbers and one received used already this year.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos, "
        "ContadorFrasCompra, ContadorFrasVenta) VALUES (1, 2026, 0, '2026-01-01', '2026-12-31', 1, 1, 2)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '40000007', 'Fournisseur')"));
    SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));

    TAsiento a;
    a.SetFecha(QDate(2026, 5, 12));
    TLineaAsiento* l = a.AddLinea();
    // The supplier is credited with the bare base, 1000: the VAT of an intra-community purchase is
    // not owed to the supplier, so the 210 appears only in the VAT record.
    l->Signo = u'H';
    l->Cuenta = QStringLiteral("40000007");
    l->Importe = M("1000");
    TAsientoIVA* iva = l->GetAsientoIVA();
    iva->Libro = u'S';
    iva->RegimenIVA = 4;
    iva->Fecha = QDateTime(QDate(2026, 5, 12), QTime());
    iva->Documento = QStringLiteral("FR-881");
    iva->Cuenta = l->Cuenta;
    // One base with its rate and quota: 1000 at 21% gives 210.
    iva->AddLinea({}, M("1000"), M("21"), M("210"), {}, {});
    TAsientoContabilizado r;
    // The caller owns the transaction here, so the invoice, its twin and the entry are committed
    // together.
    conn->BeginTrans();
    TNURAsiento(nullptr, conn.get()).Contabilizar(a, 2, QStringLiteral("FR-881"), r);
    conn->CommitTrans();

    EXPECT_EQ(r.FacturaLibro, 0);
    EXPECT_EQ(r.FacturaNumero, 2);
    // The link is mutual: received 2 names issued 3, and issued 3 names received 2. Only the twin
    // carries an SII_Estado.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Libro, Numero, Tipo, TipoOperacion349, NumeroVinculado, "
                                                "SII_Estado, Documento FROM ZEVFacturasCab ORDER BY Libro"),
                          true),
              (QStringList{"0|2|2|1|3|<null>|FR-881", "1|3|2|1|2|4|FR-881"}));
    // Both books hold the same base and quota, but the 210 is deductible only in the received one;
    // the twin has 0.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Libro, Numero, Lin, Base, CuotaIVA, CuotaDeducible FROM "
                                                "ZEVFacturasIVA ORDER BY Libro")),
              (QStringList{"0|2|10000|1000|210|210", "1|3|10000|1000|210|0"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT FacturaLibro, FacturaNumero FROM ZEVAsientosLin")),
              QStringList{"1|2"});
    // Each counter moves by one, purchases from 1 to 2 and sales from 2 to 3, which are the two
    // numbers drawn.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios")),
              QStringList{"2|3"});

    // A null date replaces the fixed one, so 20 May 2026 does not carry over into later tests.
    SetCurrentDateTime(QDateTime());
    conn.reset();
    Session() = saved;
}

} // namespace
