// The data-cleaning windows: each says what it does when shown; "Limpiar
// NIF" runs only with its row at yes; "Conversión a SEPA" offers the
// mandate options with their defaults, runs on "&Iniciar", says when it
// ended without incidences and closes.
#include "masters/ui/qzGN087.h"
#include "masters/ui/qzGN088.h"
#include "masters/puLimpiezaDatos.h"
#include "mastersWindowsFixture.h"

#include "masters/limpiezaTestTables.h"

#include "framework/windows/kxDSheet.h"

#include <QPointer>
#include <QPushButton>

using namespace masters;

namespace {

// Runs the tax identifier cleaning and the SEPA conversion on small test tables added to those of
// the base fixture. Data is inserted and checked through conn, while the windows work on process,
// a second connection to the same database, so the checks see what the process left for others.
// Each test opens a window, compares its opening notice, sets ProcessConnection and only then
// clicks btnStart.
class CleaningWindows : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, limpiezatest::Tables());
    }
    // Goes together with MoreTables: the added word tells this set of tables from that of the base
    // fixture.
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CleaningWindows"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&limpiezatest::Library()});
        process = KxTestDatabaseConnection(db);
    }
    void TearDown() override
    {
        // The windows hold a plain pointer to process, so it is released only after the base class
        // has finished.
        MastersWindows::TearDown();
        process.reset();
    }
    std::unique_ptr<TkxConnection> process;
};

TEST_F(CleaningWindows, CleaningTheTaxIdentifiersWaitsForYes)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaTitulares (Empresa, Codigo, NIF) VALUES (1, 1, 'b-1')"));
    auto* w = Open<TqzGN087>(QStringLiteral("TqzGN087"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Limpiar NIF"));
    EXPECT_EQ(asked, QStringList{kLimpiarNIFAviso});
    w->ProcessConnection = process.get();
    w->btnStart->click();
    // The first click came with the row not yet at yes, so the identifier is unchanged.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NIF FROM PruebaTitulares")), QStringList{QStringLiteral("b-1")});
    w->OptionSheet->NodeByName(QStringLiteral("Limpiar"))->SetValue(Variant(true));
    w->btnStart->click();
    // The letter becomes a capital and the hyphen is dropped: b-1 turns into B1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NIF FROM PruebaTitulares")), QStringList{QStringLiteral("B1")});
    EXPECT_EQ(w->LastChanges, QStringList{QStringLiteral("PruebaTitulares 1: b-1 -> B1")});
}

TEST_F(CleaningWindows, TheSepaConversionRunsWithItsDefaultsAndCloses)
{
    // The bank code 2100 matches the first four digits of the account below, which is how the
    // conversion can find its BIC.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('CAIXESBBXXX', '2100')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaTitulares (Empresa, Codigo, Estatus) VALUES (1, 1, 0)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaCuentasCobro (Empresa, Titular, Codigo, NumeroCuenta) "
                                       "VALUES (1, 1, 1, '21000418450200051332')"));
    QPointer<TqzGN088> w = Open<TqzGN088>(QStringLiteral("TqzGN088"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Conversión a SEPA"));
    EXPECT_EQ(asked, QStringList{kConversionSEPAAviso});
    EXPECT_TRUE(w->OptionSheet->NodeByName(QStringLiteral("Mandato"))->GetValue().ToBool());
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("FechaMandato"))->GetValue().ToDateTime().date(), QDate(2009, 10, 31));
    Screenshot(QStringLiteral("conversion_sepa"));
    // Drops the opening notice, so that only the end message is compared below.
    asked.clear();
    w->ProcessConnection = process.get();
    w->btnStart->click();
    FlushDeletes();
    // The 20 digits get ES91 in front, making 24 characters, the BIC comes from the row of bank
    // 2100, and the mandate reference is filled with zeros to eight digits.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroCuenta, Swift, SEPA_ReferenciaMandato FROM PruebaCuentasCobro")),
              QStringList{QStringLiteral("ES9121000418450200051332|CAIXESBBXXX|00000001")});
    EXPECT_EQ(asked, QStringList{kConversionSinIncidencias});
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

} // namespace
