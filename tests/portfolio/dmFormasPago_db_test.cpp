// Payment methods and bill types on a real database, once per backend: the
// defaults of a new payment method, the two checks of its counterpart
// account against its number of instalments, the company bound on every
// selection, the option texts of the bill types and the drop-down lists.
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"
#include "portfolio/portfolioLookups.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

const QString kConContrapartida =
    QStringLiteral("Si rellena \"Contrapartida Asiento\" el campo \"Número Plazos\" debe ser 0");
const QString kSinContrapartida = QStringLiteral("Si desea que \"Número Plazos\" sea 0, debe rellenar el campo "
                                                 "\"Contrapartida Asiento\" para generar el asiento de liquidación del "
                                                 "cobro/pago");

class FormasPago : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(FormasPago, ANewMethodHasOneInstalmentAndBelongsToTheCompany)
{
    std::unique_ptr<TdcFormasPago> dc(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
    dc->SelectAll();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("NumeroPlazos"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CalculoIRPF"))->AsInteger(), 0);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("giro30"));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Giro a 30 días"));
    dc->FieldByName(QStringLiteral("TipoEfecto"))->SetAsString(QString());
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, NumeroPlazos, TipoEfecto FROM FormasPago")),
              QStringList{"1|Giro30|1|<null>"});
    EXPECT_EQ(dc->FieldByName(QStringLiteral("NumeroPlazos"))->DisplayLabel(), QStringLiteral("Número Plazos"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Contrapartida"))->DisplayLabel(), QStringLiteral("Contrapartida Asiento"));
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Formas de Pago"));
}

TEST_F(FormasPago, TheCounterpartAccountAndTheInstalmentsMustAgree)
{
    struct Case {
        const char* contrapartida;
        int plazos;
        QString refused; // empty: saved
    };
    const Case cases[] = {
        {"57000001", 1, kConContrapartida},
        {"57000001", 3, kConContrapartida},
        {"57000001", -1, kConContrapartida},
        {"57000001", 0, QString()},
        {"", 0, kSinContrapartida},
        {"   ", 0, kSinContrapartida},
        {"", -2, kSinContrapartida},
        {"", 1, QString()},
        {"", 4, QString()},
    };
    std::unique_ptr<TdcFormasPago> dc(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
    dc->SelectAll();
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("F%1").arg(++n);
        dc->Append();
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(code);
        dc->FieldByName(QStringLiteral("Contrapartida"))->SetAsString(QString::fromLatin1(c.contrapartida));
        dc->FieldByName(QStringLiteral("NumeroPlazos"))->SetAsInteger(c.plazos);
        QString refused;
        try {
            dc->Post();
        } catch (const EStop& e) {
            refused = e.Message();
        }
        EXPECT_EQ(refused, c.refused) << c.contrapartida << "/" << c.plazos;
        if (!refused.isEmpty()) {
            // The record stays in insert, with what was typed.
            EXPECT_EQ(dc->GetState(), TDataSetState::Insert);
            dc->Cancel();
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FormasPago WHERE Codigo = '%1'").arg(code)),
                  QStringList{c.refused.isEmpty() ? "1" : "0"})
            << c.contrapartida << "/" << c.plazos;
    }
    // The same checks on an edit of a stored method.
    ASSERT_TRUE(dc->SelectByPK(Variant(QStringLiteral("F4"))));
    dc->Edit();
    dc->FieldByName(QStringLiteral("NumeroPlazos"))->SetAsInteger(2);
    EXPECT_THROW(dc->Post(), EStop);
    EXPECT_EQ(dc->GetState(), TDataSetState::Edit);
    dc->Cancel();
}

TEST_F(FormasPago, EverySelectionIsBoundToTheCompany)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'Uno', 'a')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (2, 'Dos', 'b')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposEfecto (Empresa, Codigo) VALUES (2, 'Efecto')"));
    std::unique_ptr<TdcFormasPago> pagos(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
    std::unique_ptr<TdcTiposEfecto> tipos(CreateDataComponent<TdcTiposEfecto>(nullptr, conn.get()));
    ASSERT_TRUE(pagos->SelectAll());
    EXPECT_EQ(pagos->DataSet()->RecordCount(), 1);
    EXPECT_EQ(pagos->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Uno"));
    EXPECT_FALSE(pagos->SelectByPK(Variant(QStringLiteral("Dos"))));
    EXPECT_FALSE(tipos->SelectAll());
    Session().CurrentCompany = 2;
    ASSERT_TRUE(tipos->SelectAll());
    EXPECT_EQ(tipos->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Efecto"));
}

TEST_F(FormasPago, BillTypesShowTheElectronicInvoicePaymentMeans)
{
    std::unique_ptr<TdcTiposEfecto> dc(CreateDataComponent<TdcTiposEfecto>(nullptr, conn.get()));
    dc->SelectAll();
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {1, "Al Contado"}, {2, "Recibo Domiciliado"}, {4, "Transferencia"}, {8, "Pago con Tarjeta"},
    };
    for (const auto& [value, text] : cases) {
        dc->Append();
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("T%1").arg(value));
        dc->FieldByName(QStringLiteral("TipoeFactura"))->SetAsInteger(value);
        dc->Post();
        EXPECT_EQ(dc->FieldByName(QStringLiteral("TipoeFactura"))->DisplayText(), QString::fromUtf8(text)) << value;
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, TipoeFactura FROM TiposEfecto WHERE Empresa = 1 ORDER BY Codigo")),
              (QStringList{"T0|0", "T1|1", "T2|2", "T4|4", "T8|8"}));
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Tipos de Efecto"));
}

TEST_F(FormasPago, DropDownListsShowTheCompanysRowsByCode)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'Zeta', 'z')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'Alfa', 'a')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (2, 'Beta', 'b')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposEfecto (Empresa, Codigo) VALUES (1, 'Talon')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposEfecto (Empresa, Codigo) VALUES (1, 'Efecto')"));
    Library().Register();
    const struct {
        const char* list;
        const char* window;
        QStringList codes;
    } cases[] = {
        {"TluFormasPago", "TqzGN005", {"Alfa", "Zeta"}},
        {"TluTiposEfecto", "TqzGN007", {"Efecto", "Talon"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TkxLookUpList> list = KxPortfolioLookup(*conn, c.list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
        EXPECT_EQ(KxLookupCodes(*list), c.codes);
    }
}

} // namespace

namespace {

// The codes are typed only in a new record; a payment method keeps
// whether it is a rent deposit, its credit-insurer code and the account
// customers transfer to, with its BIC, in capitals and without blanks.
TEST_F(FormasPago, ARentDepositAndTheTransferAccountAreKept)
{
    for (const char* componente : {"TdcFormasPago", "TdcTiposEfecto"}) {
        Library().Register();
        QObject owner;
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(componente), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetFieldAnnex(dc->FieldByName(QStringLiteral("Codigo")))->InputKind, 2) << componente;
    }
    std::unique_ptr<TdcFormasPago> dc(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
    const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
    dc->AppendRecord();
    f("Codigo")->SetAsString(QStringLiteral("Fianza"));
    f("FianzaAlquiler")->SetText(QStringLiteral("Si"));
    f("CodigoCYC")->SetAsString(QStringLiteral("CYC7"));
    f("Cuenta")->SetText(QStringLiteral("es68 1234 5678 0612 3456 7890"));
    f("Swift")->SetText(QStringLiteral("caglesmmxxx"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, FianzaAlquiler, CodigoCYC, Cuenta, Swift FROM FormasPago")),
              QStringList{"Fianza|1|CYC7|ES6812345678061234567890|CAGLESMMXXX"});
    const struct {
        const char* campo;
        const char* titulo;
    } titulos[] = {{"FianzaAlquiler", "Fianza en Alquiler"}, {"CodigoCYC", "Código CyC"}, {"Cuenta", "IBAN Transferencia"},
                   {"Swift", "BIC Transferencia"}};
    for (const auto& t : titulos) EXPECT_EQ(f(t.campo)->DisplayLabel(), QString::fromUtf8(t.titulo));
}

} // namespace
