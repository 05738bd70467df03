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
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Documento, Cuenta, ImportePdte) "
                                           "VALUES (2, 1, 'F-1', '43000001', 121.5)"));
        for (const QString& sql : UpgradeTableStatements(conn->Dialect(), efectos, 34)) conn->ExecuteDirect(sql);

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
        f("Situacion")->SetAsInteger(5);
        f("MedioCobroPago")->SetText(QString());
        dc->Post();
        EXPECT_EQ(KxQueryRows(*conn,
                              QStringLiteral("SELECT Numero, Documento, Factura, TipoEfecto, Comentario, "
                                             "FraContableEjercicio, FraContableLibro, FraContableNumero, Estado, "
                                             "MedioCobroPago FROM Efectos"),
                              true),
                  QStringList{"1|F-1|A-2026-17|RECIBO|Vto. 1/2|2026|1|44|3|<null>"});
        EXPECT_EQ(f("Estado")->DisplayText(), QStringLiteral("Contabilizado"));
        EXPECT_EQ(f("Situacion")->DisplayText(), QStringLiteral("Procesada"));
        dc->Edit();
        f("MedioCobroPago")->SetAsInteger(1);
        EXPECT_EQ(f("MedioCobroPago")->DisplayText(), QStringLiteral("Cheque"));
        dc->Cancel();
    }
    Session() = saved;
}

} // namespace
