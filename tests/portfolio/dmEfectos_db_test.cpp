// The bills' columns the accounting's postings write, once per backend: a
// database of the version before them gets them with the bills it holds
// kept (state 0, rate 1), and the bill component writes and reads them with
// their option texts.
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(Efectos, TheBillsGetThePostingColumnsAndKeepTheirRows)
{
    const TkxSession saved = Session();
    Session().CurrentCompany = 2;
    Session().AuditDataChanges = false;
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        const TkxTableDecl& efectos = portfolio::Table(QStringLiteral("Efectos"));
        CreateTables(*conn, {TableAtVersion(efectos, 33)});
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Documento, Cuenta, ImportePdte, FechaFra, FechaVto) "
                                           "VALUES (2, 1, 'F-1', '43000001', 121.5, %1, %1)")
                                .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 10), QTime(0, 0)))));
        for (const int version : {34, 44, 51})
            for (const QString& sql : UpgradeTableStatements(conn->Dialect(), efectos, version)) conn->ExecuteDirect(sql);

        std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        ASSERT_TRUE(dc->SelectByPK(1));
        const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
        EXPECT_EQ(f("Estado")->AsInteger(), 0);
        EXPECT_EQ(f("Cotizacion")->AsFloat(), 1.0);
        EXPECT_TRUE(f("FraContableNumero")->IsNull());
        EXPECT_TRUE(f("MedioCobroPago")->IsNull());

        // The posting of a sales invoice: its invoice and VAT-book invoice.
        dc->Edit();
        f("Factura")->SetAsString(QStringLiteral("A-2026-17"));
        f("TipoEfecto")->SetAsString(QStringLiteral("RECIBO"));
        f("Comentario")->SetAsString(QStringLiteral("Vto. 1/2"));
        f("FraContableEjercicio")->SetAsInteger(2026);
        f("FraContableLibro")->SetAsInteger(1);
        f("FraContableNumero")->SetAsInteger(44);
        f("Estado")->SetAsInteger(3);
        f("Situacion")->SetAsInteger(3);
        f("MedioCobroPago")->SetText(QString());
        dc->Post();
        EXPECT_EQ(KxQueryRows(*conn,
                              QStringLiteral("SELECT Numero, Documento, Factura, TipoEfecto, Comentario, "
                                             "FraContableEjercicio, FraContableLibro, FraContableNumero, Estado, "
                                             "MedioCobroPago FROM Efectos"),
                              true),
                  QStringList{"1|F-1|A-2026-17|RECIBO|Vto. 1/2|2026|1|44|3|<null>"});
        EXPECT_EQ(f("Estado")->DisplayText(), QStringLiteral("Contabilizado"));
        EXPECT_EQ(f("Situacion")->DisplayText(), QStringLiteral("A Cuenta"));
        dc->Edit();
        f("MedioCobroPago")->SetAsInteger(1);
        EXPECT_EQ(f("MedioCobroPago")->DisplayText(), QStringLiteral("Cheque"));
        dc->Cancel();
    }
    Session() = saved;
}

// A new bill: rate 1, agreed, a recurrent SEPA debit with the company's
// creditor suffix, stamped when created; every save stamps it again with
// the user, and the cancellation date follows Cancelado.
TEST(Efectos, ANewBillTakesItsDefaultsAndEverySaveItsStamps)
{
    const TkxSession saved = Session();
    const masters::TqzRegistroEmpresaActiva savedCompany = masters::RegistroEmpresaActiva();
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 9;
    Session().AuditDataChanges = false;
    masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("017");
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, PortfolioTables());
        std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        dc->SelectAll();
        dc->Append();
        EXPECT_EQ(f("Cotizacion")->AsFloat(), 1.0);
        EXPECT_EQ(f("Conforme")->AsInteger(), 1);
        EXPECT_EQ(f("SEPA_TipoMandato")->AsInteger(), 0);
        EXPECT_EQ(f("SEPA_TipoPago")->AsInteger(), 0);
        EXPECT_EQ(f("SEPA_TipoAdeudo")->AsString(), QStringLiteral("RCUR"));
        EXPECT_EQ(f("SEPA_Sufijo")->AsString(), QStringLiteral("017"));
        EXPECT_GE(f("FechaCreado")->AsDateTime(), before);
        EXPECT_GE(f("FechaActualizado")->AsDateTime(), before);
        f("Documento")->SetAsString(QStringLiteral("F-7"));
        f("Cuenta")->SetAsString(QStringLiteral("43000007"));
        f("ImportePdte")->SetAsCurrency(Money::FromInt(10));
        f("FechaFra")->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        f("FechaVto")->SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        f("Cancelado")->SetAsInteger(1);
        dc->Post();
        EXPECT_EQ(f("Operador")->AsInteger(), 9);
        EXPECT_GE(f("FechaCancel")->AsDateTime(), before);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Conforme, SEPA_TipoAdeudo, SEPA_Sufijo, Operador, "
                                                    "CASE WHEN FechaCancel IS NULL THEN 1 ELSE 0 END FROM Efectos"), true),
                  QStringList{QStringLiteral("1|RCUR|017|9|0")});

        // Back to pending: the cancellation date goes; a cancelled bill
        // keeps the date it was given.
        Session().CurrentUserNumber = 4;
        dc->Edit();
        f("Cancelado")->SetAsInteger(0);
        dc->Post();
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Operador, CASE WHEN FechaCancel IS NULL THEN 1 ELSE 0 END FROM Efectos"), true),
                  QStringList{QStringLiteral("4|1")});
        dc->Edit();
        f("Cancelado")->SetAsInteger(1);
        f("FechaCancel")->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        dc->Post();
        EXPECT_EQ(f("FechaCancel")->AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    }
    masters::RegistroEmpresaActiva() = savedCompany;
    Session() = saved;
}

} // namespace
