// Document print formats: the two tables' components, the formats list,
// stepping through formats by code, and the design a document print gets
// for its series and kind, with its copies and language.
#include "framework/reports/kxFormatosDocumentos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that gives each test its own database with the framework and report tables. Session()
// and the company settings outlive a single test, so SetUp and TearDown bracket them: what a test
// changes there must not reach the next one.
class PrintFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be taken before the session is changed below, because TearDown writes it
        // back whole.
        saved = Session();
        ClearCompanyUtilSettings();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, FrameworkReportsTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        conn.reset();
        ClearCompanyUtilSettings();
        Session() = saved;
    }

    void AddFormat(const QString& code, const QString& description)
    {
        // The component lives only for this call and borrows the connection, which stays owned by
        // the fixture. SelectByPK's result is ignored: for a new code there is no row to find.
        TdcFormatosDocumentosCab cab(nullptr, conn.get());
        cab.SelectByPK(Variant(code));
        cab.Append();
        cab.FieldByName("Codigo")->SetAsString(code);
        cab.FieldByName("Descripcion")->SetAsString(description);
        cab.Post();
    }
    void AddDesign(const QString& format, int kind, const QString& design)
    {
        TdcFormatosDocumentosLin lin(nullptr, conn.get());
        // The key has two parts, format first and kind second, so one format can hold one design
        // per kind.
        lin.SelectByPK(Variant(VariantList{Variant(format), Variant(kind)}));
        lin.Append();
        lin.FieldByName("Formato")->SetAsString(format);
        lin.FieldByName("TipoDoc")->SetAsInteger(kind);
        lin.FieldByName("Objeto")->SetAsString(design);
        lin.Post();
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db so that it is destroyed first; the connection must not outlive its
    // database.
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(PrintFormats, KindOptionShowsTheCaptionOfTheStoredValue)
{
    AddFormat("Estandard", "Formato estándar");
    // The position in this array is the stored value, so the order matters: captions[6] is
    // "Ticket" and captions[8] is "Factura Simplificada".
    const char* captions[] = {"Presupuesto Ventas", "Pedido Ventas",  "Albaran Ventas",
                              "Factura Ventas",     "Recibo Cobros",  "Pedido Compras",
                              "Ticket",             "Presupuesto Compras", "Factura Simplificada"};
    for (int kind = 0; kind < 9; ++kind) AddDesign("Estandard", kind, QStringLiteral("diseño %1").arg(kind));
    TdcFormatosDocumentosLin lin(nullptr, conn.get());
    for (int kind = 0; kind < 9; ++kind) {
        // ASSERT rather than EXPECT, since the field checks below mean nothing if the row was not
        // found.
        ASSERT_TRUE(lin.SelectByPK(Variant(VariantList{Variant(QStringLiteral("Estandard")), Variant(kind)})));
        TField* tipo = lin.FieldByName("TipoDoc");
        EXPECT_EQ(tipo->DisplayText(), QString::fromUtf8(captions[kind])) << kind;
        EXPECT_EQ(tipo->AsInteger(), kind);
    }
    EXPECT_EQ(lin.FieldByName("TipoDoc")->DisplayLabel(), "Tipo Documento");
    // The value is an integer but is shown as caption text, hence left alignment.
    EXPECT_EQ(lin.FieldByName("TipoDoc")->Alignment(), Qt::AlignLeft);
    EXPECT_EQ(lin.FieldByName("Objeto")->DisplayLabel(), "Formato Documento");
    EXPECT_EQ(lin.FieldByName("Formato")->DisplayLabel(), "Codigo Formato");
    TdcFormatosDocumentosCab cab(nullptr, conn.get());
    EXPECT_EQ(cab.FieldByName("Descripcion")->DisplayLabel(), QString::fromUtf8("Descripción"));
    // Formats and their designs are shared between companies, not kept per company.
    EXPECT_FALSE(cab.PerCompany());
    EXPECT_FALSE(lin.PerCompany());
}

TEST_F(PrintFormats, NavigationStepsByCode)
{
    // Inserted out of order on purpose: with A, B, C, D, stepping by insertion would pass as
    // stepping by code.
    for (const char* code : {"B", "A", "D", "C"}) AddFormat(code, code);
    TdcFormatosDocumentosCab cab(nullptr, conn.get());
    auto code = [&] { return cab.FieldByName("Codigo")->AsString(); };
    // The argument picks the move: 0 first, 1 previous, 2 next, 3 last. The calls here go A, B, D,
    // a failed step that stays on D, then back to C.
    ASSERT_TRUE(cab.Navigate(0));
    EXPECT_EQ(code(), "A");
    ASSERT_TRUE(cab.Navigate(2));
    EXPECT_EQ(code(), "B");
    ASSERT_TRUE(cab.Navigate(3));
    EXPECT_EQ(code(), "D");
    // Next from the last finds nothing and the record stays.
    EXPECT_FALSE(cab.Navigate(2));
    EXPECT_EQ(code(), "D");
    ASSERT_TRUE(cab.Navigate(1));
    EXPECT_EQ(code(), "C");
}

TEST_F(PrintFormats, ListShowsCodeAndDescriptionOrderedByCode)
{
    // The later code goes in first, so the expected order can only come from sorting.
    AddFormat("Zeta", "Último");
    AddFormat("Alfa", "Primero");
    TluFormatosDocumentosCab list;
    list.SetConnection(conn.get());
    list.PrepareDropDown();
    EXPECT_EQ(list.KeyFieldName(), "Codigo");
    EXPECT_EQ(list.ListFieldNames(), "Codigo;Descripcion");
    EXPECT_TRUE(list.ModuleName().isEmpty());
    TkxDataComponent* dc = list.DataComponent();
    ASSERT_NE(dc, nullptr);
    QStringList rows;
    for (dc->First(); !dc->Eof(); dc->Next())
        rows << dc->FieldByName("Codigo")->AsString() + u'=' + dc->FieldByName("Descripcion")->AsString();
    // Comparing the whole list checks the number of rows, their order and the accented text at
    // once.
    EXPECT_EQ(rows, QStringList({"Alfa=Primero", QString::fromUtf8("Zeta=Último")}));
}

TEST_F(PrintFormats, ChoosesTheDesignOfTheSeriesFormatAndKind)
{
    AddFormat("Estandard", "Estándar");
    AddFormat("Propio", "Propio");
    // Kind 2 exists in both formats with different texts, so the design found tells which format
    // was used.
    AddDesign("Estandard", 2, "albaran estandard");
    AddDesign("Estandard", 6, "ticket estandard");
    AddDesign("Propio", 2, "albaran propio");
    // Only series 2 gets a format; series 1 and 0 have none and show the fallback.
    SetSeriesDocumentFormatSetting(2, "Propio"); // series B

    struct Case {
        int series;
        TDocumentKind kind;
        QString format;
        const char* format_used;
        const char* design;
    };
    const Case cases[] = {
        {2, TDocumentKind::AlbaranVentas, {}, "Propio", "albaran propio"},
        // No format for series A: "Estandard".
        {1, TDocumentKind::AlbaranVentas, {}, "Estandard", "albaran estandard"},
        {0, TDocumentKind::Ticket, {}, "Estandard", "ticket estandard"},
        // The print window's option wins over the series.
        {2, TDocumentKind::AlbaranVentas, "Estandard", "Estandard", "albaran estandard"},
    };
    for (const Case& c : cases) {
        // The format is settled first and the design is then looked up by kind: series 2 with no
        // explicit format gives "Propio", whose kind 2 line is "albaran propio". Copies and
        // language come back as passed.
        const TkxDocumentPrint p = ChooseDocumentPrint(conn.get(), c.series, c.kind, 3, 2, c.format);
        EXPECT_EQ(p.Format, QString::fromUtf8(c.format_used)) << c.series;
        EXPECT_EQ(p.Design, QString::fromUtf8(c.design)) << c.series;
        EXPECT_EQ(p.Copies, 3);
        EXPECT_EQ(p.Language, 2);
    }
}

TEST_F(PrintFormats, StopsWithoutDesignOrWithWrongCopiesOrLanguage)
{
    // Only kind 3 has a usable design, so the FacturaVentas cases can stop only because of their
    // copies or language.
    AddFormat("Estandard", "Estándar");
    AddDesign("Estandard", 3, "factura");
    AddDesign("Estandard", 4, "   ");
    struct Case {
        TDocumentKind kind;
        int copies;
        int language;
        const char* message;
    };
    const Case cases[] = {
        // A format without a line for kind 8 cannot print simplified invoices.
        {TDocumentKind::FacturaSimplificada, 1, 1, kNoDocumentFormat},
        // A blank design is no design.
        {TDocumentKind::ReciboCobros, 1, 1, kNoDocumentFormat},
        {TDocumentKind::FacturaVentas, 0, 1, "Número de copias no válido: 0"},
        {TDocumentKind::FacturaVentas, 1, 3, "Idioma de impresión no válido: 3"},
        {TDocumentKind::FacturaVentas, 1, 0, "Idioma de impresión no válido: 0"},
    };
    for (const Case& c : cases) {
        try {
            ChooseDocumentPrint(conn.get(), 1, c.kind, c.copies, c.language);
            // Reached only when the call returns normally. It names the missing message and lets
            // the remaining cases run.
            ADD_FAILURE() << c.message;
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
    // The same series and kind succeed with default copies and language, which shows that the
    // stops above came from the arguments.
    EXPECT_EQ(ChooseDocumentPrint(conn.get(), 1, TDocumentKind::FacturaVentas).Design, "factura");
    // Another format's code does not reach this one's lines.
    EXPECT_THROW(ReadDocumentFormatDesign(conn.get(), "Otro", 3), EStop);
}

} // namespace
