// The rows sales hands to the company editor: the installation chooses
// which VAT-included row is shown, switching a sales warning off asks
// first, and what the editor saves is what sales reads when the company
// opens (the margin kind and the VAT-included switches are options of
// products, shown among the sales rows).
#include "masters/ui/companyEditorFixture.h"

#include "framework/data/kxRegist.h"
#include "portfolio/portfolioLibrary.h"
#include "products/productsOptions.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"

using namespace sales;

namespace {

// The tests change rows of the company editor as a user would and then look at the row, at the
// stored parameter or at the options sales reads. SetUp leaves company 1 with a small parameter
// text, Editor(1) opens the editor on it, and Type edits a row by its parameter name. Stored
// values are compared after PressOk, while the warning test stays within the open editor and looks
// at the rows alone.
class SalesCompanyEditor : public CompanyEditorFixture {
protected:
    void SetUp() override
    {
        Prepare({&portfolio::Library(), &sales::Library()});
        // The parameter text has one name=value pair to a line. AvisaLimiteCredito starts on so
        // that a test can switch it off, and Otra is there to show that a save keeps a parameter
        // the test does not touch.
        Insert(1, QStringLiteral("Primera"), QStringLiteral("AvisaLimiteCredito=True\r\nOtra=1\r\n"));
    }
};

TEST_F(SalesCompanyEditor, TheInstallationChoosesWhichVatIncludedRowIsShown)
{
    struct Case {
        int setting;
        const char* shown;
        const char* hidden;
    } cases[] = {{0, "VentasConIVAIncluido", "PrecioVentaIVAIncluido"}, {1, "PrecioVentaIVAIncluido", "VentasConIVAIncluido"}};
    for (const Case& c : cases) {
        // The setting is written before the editor is created, and a new editor is created in each
        // pass, so the rows are chosen under the value of that case.
        TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
            .WriteInteger(QStringLiteral("PrecioVentaIVAIncluido"), c.setting);
        auto w = Editor(1);
        EXPECT_NE(w->Sheet()->FindNode(QString::fromLatin1(c.shown)), nullptr) << c.setting;
        EXPECT_EQ(w->Sheet()->FindNode(QString::fromLatin1(c.hidden)), nullptr) << c.setting;
        Type(*w, c.shown, QStringLiteral("Si"));
        w->PressOk();
        EXPECT_EQ(Stored(1, c.shown), QStringLiteral("True"));
        EXPECT_EQ(Stored(1, c.hidden), QString());
        // The next pass expects this same parameter to be empty, because the row shown in the
        // first case is the hidden one in the second.
        masters::SetParametroEmpresa(conn.get(), 1, QString::fromLatin1(c.shown), QString());
    }
}

TEST_F(SalesCompanyEditor, SwitchingOffASalesWarningAsksFirst)
{
    auto w = Editor(1);
    const struct {
        const char* key;
        const char* question; // how it starts
    } cases[] = {
        {"AvisaLimiteCredito", "Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara de los excesos del límite"},
        {"OrdenCronologicoFacturasVentas", "Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara al facturar"},
    };
    // The stored text holds no OrdenCronologicoFacturasVentas, so that warning has to be on by
    // default for the refused change to leave it true.
    for (const auto& c : cases) {
        // A pass asks twice, once for each answer, so without clearing the list the count of one
        // would fail in the second case.
        asked.clear();
        answers = {mrNo};
        Type(*w, c.key, QStringLiteral("No"));
        EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), Variant(true)) << c.key;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(c.question))) << c.key;
        // The refusal left the row on, so the same edit can be typed again and this time goes
        // through.
        answers = {mrYes};
        Type(*w, c.key, QStringLiteral("No"));
        EXPECT_EQ(w->Row(QString::fromLatin1(c.key))->GetValue(), Variant(false)) << c.key;
    }
}

TEST_F(SalesCompanyEditor, WhatTheEditorSavesSalesReads)
{
    auto w = Editor(1);
    // Nothing is stored for this parameter yet, so the 1 is its default.
    EXPECT_EQ(w->Row(QStringLiteral("CopiasFacturasVentas"))->GetValue(), Variant(1));
    EXPECT_EQ(w->Row(QStringLiteral("FormaPagoContado"))->Parent()->Caption(), QStringLiteral("Ventas"));
    Type(*w, "SerieAbonos", QStringLiteral("R"));
    Type(*w, "MargenMinimo", QStringLiteral("12,5"));
    Type(*w, "CopiasFacturasVentas", QStringLiteral("2"));
    Type(*w, "FormaPagoContado", QStringLiteral("Giro1x30"));
    Type(*w, "TipoCalculoMArgen", QStringLiteral("Margen Sobre Venta"));
    w->PressOk();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    // The series is typed as a letter and stored as its place in the alphabet: R is the 18th
    // letter, hence 18.
    EXPECT_EQ(Stored(1, "SerieAbonos"), QStringLiteral("18"));
    EXPECT_EQ(Stored(1, "MargenMinimo"), QStringLiteral("12,5"));
    EXPECT_EQ(Stored(1, "Otra"), QStringLiteral("1"));
    Settings(1);
    EXPECT_EQ(SalesOptions().SerieAbonos, 18);
    // The text is stored with a decimal comma, as typed, and has to come back as the amount 12.5.
    EXPECT_EQ(SalesOptions().MargenMinimo, *Money::FromSqlText(QStringLiteral("12.5")));
    EXPECT_EQ(SalesOptions().CopiasFacturasVentas, 2);
    EXPECT_EQ(SalesOptions().FormaPagoContado, QStringLiteral("Giro1x30"));
    EXPECT_TRUE(SalesOptions().AvisaLimiteCredito);
    // The choice is typed by its caption but stored by its number, and the products options read
    // the same 2.
    EXPECT_EQ(Stored(1, "TipoCalculoMArgen"), QStringLiteral("2"));
    EXPECT_EQ(products::ProductsOptions().TipoCalculoMArgen, 2);
}

} // namespace
