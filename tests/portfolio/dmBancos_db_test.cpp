// The bills and remittances, once per backend: a bill belongs to the
// portfolio of its component (receivables unless set to payables) and to
// the company; its situation and a remittance's state show their texts.
// The banks: a new bank's suffix, state and stamps, the bank list of the
// active ones, the IBAN input and the navigation by code.
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "portfolio/portfolioLookups.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioLibrary.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

class Bills : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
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

namespace {

// The banks, on the same database as the bills.
class Banks : public Bills {
protected:
    void SetUp() override
    {
        Bills::SetUp();
        savedCompany = masters::RegistroEmpresaActiva();
        Library().Register();
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = savedCompany;
        Bills::TearDown();
    }
    // A bank of the given company, code and state, written directly.
    void Banco(int empresa, const char* codigo, int estatus = 0)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre, Estatus) VALUES (%1, '%2', 'Banco %2', %3)")
                                .arg(empresa)
                                .arg(QString::fromLatin1(codigo))
                                .arg(estatus));
    }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromLatin1(sql), true); }

    masters::TqzRegistroEmpresaActiva savedCompany;
};

// A new bank is active with the company's remittance suffix ("000" when
// the company has none) and its creation stamped; every save stamps the
// update and the user, the creation only once.
TEST_F(Banks, ANewBankTakesTheCompanysSuffixAndEverySaveItsStamps)
{
    const struct {
        const char* codigo;
        const char* sufijoEmpresa;
        const char* sufijo;
    } casos[] = {{"B1", "017", "017"}, {"B2", "", "000"}, {"B3", "  ", "000"}};
    const QDateTime alta(QDate(2026, 3, 10), QTime(9, 30));
    const QDateTime despues(QDate(2026, 3, 11), QTime(12, 0));
    auto* bancos = CreateDataComponent<TdcBancos>(&owner, conn.get());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        masters::RegistroEmpresaActiva().SEPA_Sufijo = QString::fromLatin1(c.sufijoEmpresa);
        SetCurrentDateTime(alta);
        Session().CurrentUserNumber = 5;
        bancos->AppendRecord();
        EXPECT_EQ(bancos->FieldByName(QStringLiteral("RemesaSufijo"))->AsString(), QString::fromLatin1(c.sufijo));
        EXPECT_EQ(bancos->FieldByName(QStringLiteral("Estatus"))->DisplayText(), QStringLiteral("Activo"));
        bancos->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromLatin1(c.codigo));
        bancos->Post();
        SetCurrentDateTime(despues);
        Session().CurrentUserNumber = 8;
        bancos->Edit();
        bancos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Banco Dos"));
        bancos->Post();
    }
    EXPECT_EQ(Rows("SELECT Codigo, RemesaSufijo, Estatus, FechaAlta, Actualizado, Operador FROM Bancos WHERE Empresa = 3 ORDER BY Codigo"),
              (QStringList{"B1|017|0|10-03-2026 09:30:00|11-03-2026 12:00:00|8", "B2|000|0|10-03-2026 09:30:00|11-03-2026 12:00:00|8",
                           "B3|000|0|10-03-2026 09:30:00|11-03-2026 12:00:00|8"}));
}

// A withdrawn bank is not offered by the bank list, which shows the active
// ones by code, but still opens by its code.
TEST_F(Banks, AWithdrawnBankLeavesTheListButOpensByItsCode)
{
    Banco(3, "B3");
    Banco(3, "B1");
    Banco(3, "B2", 1);
    Banco(4, "B0");
    std::unique_ptr<TkxLookUpList> list = KxPortfolioLookup(*conn, "TluBancos");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Nombre"));
    EXPECT_EQ(list->ModuleName(), QStringLiteral("TqzCA003"));
    EXPECT_EQ(KxLookupCodes(*list), (QStringList{"B1", "B3"}));
    auto* bancos = CreateDataComponent<TdcBancos>(&owner, conn.get());
    ASSERT_TRUE(bancos->SelectByPK(Variant(QStringLiteral("B2"))));
    EXPECT_EQ(bancos->FieldByName(QStringLiteral("Estatus"))->DisplayText(), QStringLiteral("Baja"));
}

// An IBAN typed with the mask's blanks or in lower case is kept in capitals
// without blanks, in the bank's, the bill's and the payment method's
// account; the BIC in capitals.
TEST_F(Banks, AnIBANIsStoredInCapitalsWithoutBlanks)
{
    const QString mascara = QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; ");
    struct Caso {
        const char* componente;
        const char* iban;
        const char* bic;
    };
    const Caso casos[] = {{"TdcBancos", "CCC", "Swift"}, {"TdcEfectos", "CCC", "Swift"}, {"TdcFormasPago", "Cuenta", "Swift"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.componente);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.componente), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        dc->AppendRecord();
        TField* iban = dc->FieldByName(QString::fromLatin1(c.iban));
        EXPECT_EQ(iban->EditMask(), mascara);
        iban->SetText(QStringLiteral(" es68 1234 5678 0612 3456 7890"));
        EXPECT_EQ(iban->AsString(), QStringLiteral("ES6812345678061234567890"));
        TField* bic = dc->FieldByName(QString::fromLatin1(c.bic));
        bic->SetText(QStringLiteral("caglesmmxxx"));
        EXPECT_EQ(bic->AsString(), QStringLiteral("CAGLESMMXXX"));
        dc->Cancel();
    }
}

// The bank's navigation steps by code within the company; the code is
// typed only in a new bank.
TEST_F(Banks, NavigationStepsByCodeWithinTheCompany)
{
    for (const char* codigo : {"C", "A", "B"}) Banco(3, codigo);
    Banco(4, "AB");
    auto* bancos = CreateDataComponent<TdcBancos>(&owner, conn.get());
    EXPECT_EQ(GetFieldAnnex(bancos->FieldByName(QStringLiteral("Codigo")))->InputKind, 2);
    const auto codigo = [&] { return bancos->FieldByName(QStringLiteral("Codigo"))->AsString(); };
    const struct {
        int direccion;
        bool encontrado;
        const char* codigo;
    } pasos[] = {{0, true, "A"}, {2, true, "B"}, {2, true, "C"}, {2, false, "C"}, {1, true, "B"}, {3, true, "C"}, {0, true, "A"}, {1, false, "A"}};
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.direccion);
        EXPECT_EQ(bancos->Navigate(p.direccion), p.encontrado);
        EXPECT_EQ(codigo(), QString::fromLatin1(p.codigo));
    }
}

} // namespace
