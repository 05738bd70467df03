// The supplier lookups on a real database, once per backend: a supplier's
// name, and the print format, e-mail addresses and language of a document
// sent to him, always within the open company; the default format of a
// series when the supplier has none of his own; the name reader the library
// hands to masters.
#include "purchases/qmProveedores.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/data/kxLibrary.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace purchases;

namespace {

class Proveedores : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedSettings = DBSettings();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            // The lists the purchase documents name.
            CreateTables(c, products::ProductsTables());
            CreateTables(c, {portfolio::Table(QStringLiteral("FormasPago"))});
            CreateTables(c, PurchasesTables());
        });
        Session().CurrentCompany = 1;
        ClearCompanyUtilSettings();
        SetSeriesDocumentFormatSetting(1, QStringLiteral("FmtA"));
        SetSeriesDocumentFormatSetting(3, QStringLiteral("FmtC"));
        // The languages the suppliers name, as the list holds them.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo) VALUES (' EN '), (''), ('FR')"));
        Insert(1, "101", "Papeles del Norte", "Propio", " compras@norte.es ", " pedidos@norte.es", " EN ");
        Insert(1, "102", "Tintas Sur", nullptr, nullptr, nullptr, nullptr);
        Insert(1, "103", "Cartón Este", "", "", "", "");
        Insert(2, "909", "Solo en la empresa 2", "Otro", "x@otro.es", "", "FR");
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        conn.reset();
        ClearCompanyUtilSettings();
        DBSettings() = savedSettings;
        Session() = saved;
    }
    void Insert(int company, const char* code, const char* name, const char* format, const char* email1,
                const char* email2, const char* language)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormatoDocumentos, Email1, "
                                          "Email2, Idioma) VALUES (:PARAM_E, :PARAM_C, :PARAM_N, :PARAM_F, :PARAM_M1, "
                                          ":PARAM_M2, :PARAM_I)"));
        auto text = [](const char* v) { return v ? Variant(QString::fromUtf8(v)) : Variant(); };
        cmd.ParamByName(QStringLiteral("PARAM_E")).SetAsInteger(company);
        cmd.ParamByName(QStringLiteral("PARAM_C")).SetValue(text(code));
        cmd.ParamByName(QStringLiteral("PARAM_N")).SetValue(text(name));
        cmd.ParamByName(QStringLiteral("PARAM_F")).SetValue(text(format));
        cmd.ParamByName(QStringLiteral("PARAM_M1")).SetValue(text(email1));
        cmd.ParamByName(QStringLiteral("PARAM_M2")).SetValue(text(email2));
        cmd.ParamByName(QStringLiteral("PARAM_I")).SetValue(text(language));
        cmd.Execute();
    }

    TkxSession saved;
    TkxConnectionSettings savedSettings;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Proveedores, TheNameOfASupplierOfTheOpenCompany)
{
    TqzGetNombreProveedor q(nullptr, conn.get());
    const struct {
        int company;
        const char* supplier;
        bool found;
        const char* name;
    } cases[] = {
        {1, "101", true, "Papeles del Norte"},
        {1, "103", true, "Cartón Este"},
        {1, "NOHAY", false, ""},
        {1, "909", false, ""}, // a supplier of another company
        {2, "909", true, "Solo en la empresa 2"},
        {2, "101", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.supplier) + " in company " + std::to_string(c.company));
        Session().CurrentCompany = c.company;
        EXPECT_EQ(q.Execute(QString::fromUtf8(c.supplier)), c.found);
        EXPECT_EQ(q.Nombre(), QString::fromUtf8(c.name));
    }
}

TEST_F(Proveedores, TheLibraryHandsMastersTheReaderOfASuppliersName)
{
    RegisterLibraries({&purchases::Library()});
    QObject owner;
    const masters::TLectorNombreProveedor nombre = masters::SupplierNameReader(&owner, conn.get());
    ASSERT_TRUE(bool(nombre));
    EXPECT_EQ(nombre(101), QStringLiteral("Papeles del Norte"));
    EXPECT_EQ(nombre(909), QString()); // another company's
}

TEST_F(Proveedores, TheDocumentFormatOfASupplierOrOfTheSeries)
{
    TqzGetFormatoDocumento q(nullptr, conn.get());
    const struct {
        int series;
        const char* supplier;
        bool found;
        const char* format, *email1, *email2, *language;
    } cases[] = {
        // His own format wins; addresses and language come trimmed.
        {3, "101", true, "Propio", "compras@norte.es", "pedidos@norte.es", "EN"},
        // Without a format of his own: the series' format...
        {3, "102", true, "FmtC", "", "", ""},
        {3, "103", true, "FmtC", "", "", ""},
        // ...or series A's when the series has none or is no series.
        {2, "102", true, "FmtA", "", "", ""},
        {0, "103", true, "FmtA", "", "", ""},
        {27, "102", true, "FmtA", "", "", ""},
        {-1, "102", true, "FmtA", "", "", ""},
        {26, "101", true, "Propio", "compras@norte.es", "pedidos@norte.es", "EN"},
        // Not found (absent, or of another company): the series' format,
        // the other results as the last execution left them.
        {3, "909", false, "FmtC", "compras@norte.es", "pedidos@norte.es", "EN"},
        {5, "NOHAY", false, "FmtA", "compras@norte.es", "pedidos@norte.es", "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.supplier) + " series " + std::to_string(c.series));
        EXPECT_EQ(q.Execute(c.series, QString::fromUtf8(c.supplier)), c.found);
        EXPECT_EQ(q.Formato(), QString::fromUtf8(c.format));
        EXPECT_EQ(q.Email1(), QString::fromUtf8(c.email1));
        EXPECT_EQ(q.Email2(), QString::fromUtf8(c.email2));
        EXPECT_EQ(q.Idioma(), QString::fromUtf8(c.language));
    }
}

TEST_F(Proveedores, WithoutAnyFormatOfTheSeriesTheFormatIsEstandard)
{
    ClearCompanyUtilSettings();
    TqzGetFormatoDocumento q(nullptr, conn.get());
    for (int series : {0, 1, 2, 26, 27}) {
        EXPECT_TRUE(q.Execute(series, QStringLiteral("102")));
        EXPECT_EQ(q.Formato(), QStringLiteral("Estandard")) << series;
    }
    EXPECT_TRUE(q.Execute(1, QStringLiteral("101")));
    EXPECT_EQ(q.Formato(), QStringLiteral("Propio"));
}

TEST_F(Proveedores, WithoutAConnectionTheFormatUsesTheSharedOneAndTheNameItsOwn)
{
    SetMainConnection(conn.get());
    TqzGetFormatoDocumento format;
    EXPECT_EQ(format.Query()->Connection(), conn.get());
    EXPECT_TRUE(format.Execute(1, QStringLiteral("101")));
    EXPECT_EQ(format.Formato(), QStringLiteral("Propio"));

    // The name's own connection is made from the profile's settings.
    KxPointSettingsAtTestDatabase(db);
    SetMainConnection(nullptr);
    TqzGetNombreProveedor name;
    EXPECT_TRUE(name.Execute(QStringLiteral("102")));
    EXPECT_EQ(name.Nombre(), QStringLiteral("Tintas Sur"));
    EXPECT_NE(name.Query()->Connection(), conn.get());
    // Executed again, the open query runs once more with the new supplier.
    EXPECT_TRUE(name.Execute(QStringLiteral("101")));
    EXPECT_EQ(name.Nombre(), QStringLiteral("Papeles del Norte"));
}

} // namespace
