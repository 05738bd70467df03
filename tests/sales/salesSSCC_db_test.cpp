// A new SSCC on a real database, once per backend: the serial drawn from
// counter kind 28 "EDI - SSCC" (series 0), the company's GS1 prefix
// (parameter NumeroEANFabricante), the draw given back with the caller's
// transaction, and the prefixes that refuse a code. Expected codes from
// python3-stdnum: b + ean.calc_check_digit(b) for the 17 digits b, as in
// salesSSCC_test.cpp.
#include "sales/salesSSCC.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class NuevoSSCCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
        });
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        e->FieldByName(QStringLiteral("Parametros"))->SetAsString(QStringLiteral("NumeroEANFabricante=1234567"));
        e->Post();
        contadores.reset(CreateDataComponent<masters::TdcContadores>(nullptr, conn.get()));
    }
    void TearDown() override
    {
        contadores.reset();
        conn.reset();
        Session() = saved;
    }
    void Prefijo(const QString& value) { masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NumeroEANFabricante"), value); }
    // The counter's last number given, "000000041" style: the counter is
    // created by a first draw, then set.
    void UltimoUsado(const QString& numero)
    {
        contadores->GetNextNumber(kContadorSSCC, 0);
        conn->ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '%1' WHERE Codigo = 28").arg(numero));
        contadores.reset(CreateDataComponent<masters::TdcContadores>(nullptr, conn.get()));
    }
    qint64 Contador()
    {
        const QStringList rows =
            KxQueryRows(*conn, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 28 AND Serie = 0"));
        return rows.size() == 1 ? masters::SplitCounterNumber(rows.at(0)).Number : -1;
    }
    // NuevoSSCC inside a transaction of the test, committed or rolled back.
    QString EnTransaccion(bool commit)
    {
        conn->BeginTrans();
        try {
            const QString sscc = NuevoSSCC(conn.get(), contadores.get());
            commit ? conn->CommitTrans() : conn->RollbackTrans();
            return sscc;
        } catch (...) {
            conn->RollbackTrans();
            throw;
        }
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<masters::TdcContadores> contadores;
};

} // namespace

TEST_F(NuevoSSCCTest, DrawsTheNextSerialAndGivesItBackWithTheCallersRollBack)
{
    UltimoUsado(QStringLiteral("000000041"));
    EXPECT_EQ(EnTransaccion(false), QStringLiteral("112345670000000425"));
    EXPECT_EQ(Contador(), 41);
    EXPECT_EQ(EnTransaccion(true), QStringLiteral("112345670000000425"));
    EXPECT_EQ(Contador(), 42);

    // A 9-digit prefix leaves 7 digits to the serial.
    Prefijo(QStringLiteral("123456789"));
    EXPECT_EQ(EnTransaccion(true), QStringLiteral("112345678900000439"));
    EXPECT_EQ(Contador(), 43);
}

TEST_F(NuevoSSCCTest, AMissingCounterIsCreated)
{
    const QString sscc = EnTransaccion(true);
    ASSERT_EQ(Contador(), 1);
    EXPECT_EQ(sscc, QStringLiteral("112345670000000012"));
}

TEST_F(NuevoSSCCTest, APrefixThatIsNoNumberOrLeavesNoRoomRefusesTheCode)
{
    UltimoUsado(QStringLiteral("999999"));
    for (const char* prefijo : {"", "12A4567"}) {
        Prefijo(QString::fromLatin1(prefijo));
        EXPECT_THROW(EnTransaccion(true), EConvertError) << prefijo;
        EXPECT_EQ(Contador(), 999999) << prefijo;
    }
    // 1000000 does not fit the 6 digits a 10-digit prefix leaves.
    Prefijo(QStringLiteral("1234567890"));
    try {
        EnTransaccion(true);
        ADD_FAILURE() << "not refused";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1234567890"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("[EDI - SSCC]"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Contador(), 999999);
}
