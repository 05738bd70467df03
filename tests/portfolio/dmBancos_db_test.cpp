// The bills and remittances, once per backend: a bill belongs to the
// portfolio of its component (receivables unless set to payables) and to
// the company; its situation and a remittance's state show their texts.
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

class Bills : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, PortfolioTables());
        Session().CurrentCompany = 3;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

TEST_F(Bills, ABillBelongsToItsComponentsPortfolio)
{
    auto* efectos = CreateDataComponent<TdcEfectos>(&owner, conn.get());
    EXPECT_EQ(efectos->GetTipoCartera(), TCartera::Cobro);
    int numero = 0;
    for (TCartera cartera : {TCartera::Cobro, TCartera::Pago}) {
        efectos->SetTipoCartera(cartera);
        efectos->AppendRecord();
        efectos->FieldByName(QStringLiteral("Numero"))->SetAsInteger(++numero);
        efectos->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("430000007"));
        efectos->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("F-1"));
        efectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsString(QStringLiteral("0"));
        for (const char* fecha : {"FechaFra", "FechaVto"})
            efectos->FieldByName(QString::fromLatin1(fecha))->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        efectos->Post();
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Numero, Cartera, Cancelado, Situacion, ImportePdte FROM Efectos "
                                                "ORDER BY Numero")),
              (QStringList{"3|1|0|0|0|0", "3|2|1|0|0|0"}));
    const QStringList situaciones{QStringLiteral(" "), QStringLiteral("Impagado"), QStringLiteral("Abono"), QStringLiteral("A Cuenta")};
    for (int s = 0; s < situaciones.size(); ++s) {
        efectos->Edit();
        efectos->FieldByName(QStringLiteral("Situacion"))->SetAsInteger(s);
        EXPECT_EQ(efectos->FieldByName(QStringLiteral("Situacion"))->DisplayText().trimmed(), situaciones[s].trimmed());
        efectos->Cancel();
    }
    auto* remesas = CreateDataComponent<TdcRemesasCobros>(&owner, conn.get());
    remesas->AppendRecord();
    remesas->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("1"));
    remesas->FieldByName(QStringLiteral("Banco"))->SetAsString(QStringLiteral("B1"));
    remesas->FieldByName(QStringLiteral("Serie"))->SetAsInteger(0);
    remesas->FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    EXPECT_EQ(remesas->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Borrador"));
    remesas->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
    EXPECT_EQ(remesas->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Procesada"));
    remesas->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Numero, Estado FROM RemesasCobros")), QStringList{"3|1|1"});
}

} // namespace
