// The promotion windows as a user meets them from "Ventas > Promociones":
// the record window numbers a new promotion, follows its kind and shows a
// finished one as such (its screenshot looked at), and shows the
// promotion's products docked beside its fields, following the promotion
// shown (the window widened when the fields leave too little room); the
// customers and products grids add many at once; the search returns a code;
// the listings list the promotion, for a user limited to his own sales
// agent's customers only with those; with promotions off every window says
// so.
#include "sales/ui/qzVE080.h"
#include "sales/ui/qzVE081.h"
#include "sales/ui/qzVE082.h"
#include "sales/ui/qzVE083.h"
#include "sales/ui/qzVE084.h"
#include "sales/ui/qzVE085.h"
#include "sales/ui/qzVE086.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmPromociones.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestShots.h"

#include "framework/data/kxFields.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxModulsForm.h"

#include <QDateTime>
#include <QImage>

using namespace sales;

namespace {

const QString kInactive = QStringLiteral("ATENCION: Las Promociones de ventas no estan activas en esta empresa. "
                                         "Si desea activarlas, vaya a Sistema, Empresas, Modificar, Ventas");

class PromotionWindows : public MastersWindows {
protected:
    PromotionWindows() { MainWindowSize = kProgramWindowSize; }
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" PromotionWindows"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        savedOptions = SalesOptions();
        SalesOptions().PromocionesVentasActivas = true;
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrYes;
        });
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Vendedor) VALUES "
                            "(1, 10, 'Diez', 'V1'), (1, 11, 'Once', 'V2'), (1, 12, 'Doce', 'V1')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno'), (1, 'P2', 'Dos'), (1, 'P3', 'Tres')"));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        SalesOptions() = savedOptions;
    }
    // A promotion for every customer, price 5, from June to August 2026.
    void InsertPromotion(const QString& code)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO Promociones (Empresa, Codigo, Descripcion, FechaInicio, FechaFin, TipoPromocion, "
                                 "Precio, Clientes, Estado) VALUES (1, :C, 'Verano', :I, :F, 0, 5, 0, 0)")});
        q.ParamByName(QStringLiteral("C")).SetAsString(code);
        q.ParamByName(QStringLiteral("I")).SetValue(Variant(QDateTime(QDate(2026, 6, 1), QTime(0, 0))));
        q.ParamByName(QStringLiteral("F")).SetValue(Variant(QDateTime(QDate(2026, 8, 31), QTime(0, 0))));
        q.ExecSQL();
    }
    // The values of the report's first column, sorted, each once.
    static QStringList Run(TqrPromociones& report, const QString& table, const QString& field, const QDate& vigentes = QDate())
    {
        report.DesignColumns.Clear();
        report.DesignColumns.Add(field, table);
        report.Options.FindByName(QStringLiteral("Periodo"))->SetValue(vigentes.isValid() ? Variant(QDateTime(vigentes, QTime(0, 0))) : Variant());
        report.Output = TkxLineReportOutput::lroOwner;
        report.Execute();
        QStringList values;
        TDataSet* d = report.QueryMaker()->GetQuery();
        for (d->First(); !d->Eof(); d->Next()) values << d->Fields()[0]->AsString();
        values.removeDuplicates();
        values.sort();
        return values;
    }
    TSalesOptions savedOptions;
};

TEST_F(PromotionWindows, RecordWindowNumbersFollowsTheKindAndShowsFinished)
{
    auto* w = Open<TqzVE081>(QStringLiteral("TqzVE081"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(asked.isEmpty());
    TDataSet* ds = w->dcPromociones->Query();
    w->actNueva->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("000001"));
    Fill(ds, "Descripcion=Verano;FechaInicio=01/06/2026;FechaFin=31/08/2026;Dto1=10");
    // Kind 0: the free units are read-only; kind 1 clears the price fields.
    const auto readOnly = [ds](const char* name) { return GetFieldAnnex(ds->FieldByName(QString::fromLatin1(name)))->InputKind == 1; };
    EXPECT_TRUE(readOnly("UnidadesSinCargo"));
    EXPECT_FALSE(readOnly("Precio"));
    ds->FieldByName(QStringLiteral("TipoPromocion"))->SetAsInteger(kPromocionUnidades);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Dto1"))->AsCurrency(), Money());
    EXPECT_TRUE(readOnly("Precio"));
    EXPECT_FALSE(readOnly("UnidadesSinCargo"));
    Fill(ds, "UnidadesCalculoSinCargo=10;UnidadesSinCargo=1;Estado=Finalizada");
    w->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, TipoPromocion, Estado FROM Promociones")),
              QStringList{QStringLiteral("000001|Verano|1|1")});
    QApplication::processEvents();
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("FINALIZADA"));

    Screenshot(QStringLiteral("VE081"));
    const QImage shot = KxCheckedShot(main.get());
    ASSERT_NE(w->InfoBar(), nullptr);
    EXPECT_TRUE(w->InfoBar()->isVisible());
    // The bar's text is drawn.
    EXPECT_GT(KxInkPixels(shot, KxRectIn(w->InfoBar(), main.get())), 20);
}

TEST_F(PromotionWindows, TheProductsShowDockedBesideTheFieldsAndFollowThePromotion)
{
    InsertPromotion(QStringLiteral("000001"));
    InsertPromotion(QStringLiteral("000002"));
    Exec(QStringLiteral("INSERT INTO PromocionesProductos (Empresa, Codigo, Producto, NombreProducto) VALUES "
                        "(1, '000001', 'P1', 'Uno'), (1, '000002', 'P2', 'Dos'), (1, '000002', 'P3', 'Tres')"));
    auto* w = Open<TqzVE081>(QStringLiteral("TqzVE081"));
    ASSERT_NE(w, nullptr);
    w->ShowPromocion(QStringLiteral("000001"));
    QApplication::processEvents();
    auto* productos = dynamic_cast<TqzVE083*>(w->DockedModules().value(0));
    ASSERT_NE(productos, nullptr) << "no products' grid docked";
    // One promotion, the window's own.
    EXPECT_EQ(productos->dcPromociones, w->dcPromociones);
    const auto shown = [productos] {
        QStringList codes;
        TDataSet* ds = productos->dcProductos->Query();
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Producto"))->AsString();
        return codes;
    };
    EXPECT_EQ(shown(), QStringList{QStringLiteral("P1")});
    w->ShowPromocion(QStringLiteral("000002"));
    QApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("P2"), QStringLiteral("P3")}));
    // Beside the fields, to the right of every edit, whole inside the window.
    const QRect grid = KxRectIn(productos, w);
    EXPECT_TRUE(w->rect().contains(grid));
    for (TkxMaskDBEdit* edit : w->findChildren<TkxMaskDBEdit*>()) {
        if (productos->isAncestorOf(edit) || !edit->isVisibleTo(w)) continue;
        SCOPED_TRACE(edit->DataField().toStdString());
        EXPECT_LT(KxRectIn(edit, w).right(), grid.left());
    }
}

TEST_F(PromotionWindows, TheProductsPanelGoesRightOfTheFieldsWideningANarrowWindow)
{
    // A design of one edit Left + Width wide in a window 800 wide: the
    // panel 24 to the right of it, 24 from the window's edge, at least 300
    // wide (the window widened for it), as high as the edits.
    const auto design = [](int left, int width) {
        return QStringLiteral("object F: TkxDesignDBForm\r\n  Width = 800\r\n  object Area: TPanel\r\n"
                              "    object kxDBEdit0: TkxDBEdit\r\n      Left = %1\r\n      Top = 46\r\n      Width = %2\r\n"
                              "      Height = 17\r\n      TabOrder = 1\r\n    end\r\n"
                              "    object kxDBEdit1: TkxDBEdit\r\n      Left = %1\r\n      Top = 62\r\n      Width = 50\r\n"
                              "      Height = 17\r\n      TabOrder = 2\r\n    end\r\n  end\r\nend\r\n")
            .arg(left)
            .arg(width);
    };
    struct Case {
        int left, width;
        const char* expected;
    };
    for (const Case& c : {Case{130, 300, "Width = 800|Left = 454|Top = 46|Width = 322|Height = 33|TabOrder = 3"},
                          Case{130, 500, "Width = 978|Left = 654|Top = 46|Width = 300|Height = 33|TabOrder = 3"}}) {
        SCOPED_TRACE(c.width);
        const QStringList lines = DisenoConProductos(design(c.left, c.width)).split(QStringLiteral("\r\n"));
        const int panel = static_cast<int>(lines.indexOf(QStringLiteral("    object panProductos: TkxDockPanel")));
        ASSERT_GT(panel, 0);
        // Inside the area, after the edits.
        EXPECT_EQ(lines.value(panel - 1), QStringLiteral("    end"));
        EXPECT_EQ(lines.value(panel + 6), QStringLiteral("      Module = 'TqzVE083'"));
        QStringList values{lines.value(1).trimmed()};
        for (int i = panel + 1; i <= panel + 5; ++i) values << lines.value(i).trimmed();
        EXPECT_EQ(values.join(u'|'), QString::fromLatin1(c.expected));
    }
}

TEST_F(PromotionWindows, PickedManyAtOnceAndListed)
{
    InsertPromotion(QStringLiteral("000001"));
    auto* clientes = Open<TqzVE082>(QStringLiteral("TqzVE082"));
    ASSERT_NE(clientes, nullptr);
    EXPECT_EQ(clientes->GetDefaultColumns(), QStringLiteral("Cliente;ClienteNombre"));
    clientes->close();
    FlushDeletes();
    // What the two grids add from the customers and products picked.
    std::unique_ptr<TdcPromocionesClientes> dc(CreateDataComponent<TdcPromocionesClientes>(nullptr, conn.get()));
    EXPECT_EQ(dc->AgregarClientes(QStringLiteral("000001"), {10, 11}), 2);
    std::unique_ptr<TdcPromocionesProductos> dp(CreateDataComponent<TdcPromocionesProductos>(nullptr, conn.get()));
    EXPECT_EQ(dp->AgregarProductos(QStringLiteral("000001"), {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}), 3);
    Exec(QStringLiteral("INSERT INTO PromocionesClientes (Empresa, Codigo, Cliente) VALUES (1, '000001', 12)"));

    qzVE084::TqrReport promociones(nullptr, conn.get());
    EXPECT_EQ(Run(promociones, QStringLiteral("PromocionesProductos"), QStringLiteral("Producto")),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    // In force on a date: bound, inclusive.
    EXPECT_EQ(Run(promociones, QStringLiteral("Promociones"), QStringLiteral("Codigo"), QDate(2026, 8, 31)),
              QStringList{QStringLiteral("000001")});
    EXPECT_EQ(Run(promociones, QStringLiteral("Promociones"), QStringLiteral("Codigo"), QDate(2026, 9, 1)), QStringList());
    qzVE085::TqrReport productos(nullptr, conn.get());
    EXPECT_EQ(Run(productos, QStringLiteral("Productos"), QStringLiteral("Nombre")),
              (QStringList{QStringLiteral("Dos"), QStringLiteral("Tres"), QStringLiteral("Uno")}));
    // Customers with promotions; a user limited to his sales agent's
    // customers sees only his, the agent's code bound (a quote in it is
    // only a character).
    Exec(QStringLiteral("UPDATE Clientes SET Vendedor = 'V''1' WHERE Codigo IN (10, 12)"));
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited user" : "any user");
        Session().CRMOwnCustomersOnly = limited;
        Session().UserSalesAgent = QStringLiteral("V'1");
        qzVE086::TqrReport report(nullptr, conn.get());
        const QStringList expected = limited ? QStringList{QStringLiteral("10"), QStringLiteral("12")}
                                             : QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
        EXPECT_EQ(Run(report, QStringLiteral("Clientes"), QStringLiteral("Codigo")), expected);
    }
}

TEST_F(PromotionWindows, EveryWindowWarnsWhenPromotionsAreOff)
{
    SalesOptions().PromocionesVentasActivas = false;
    for (const char* name : {"TqzVE080", "TqzVE081", "TqzVE084", "TqzVE085", "TqzVE086"}) {
        SCOPED_TRACE(name);
        asked.clear();
        auto* w = Open<TkxModuleForm>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(asked, QStringList{kInactive});
        w->close();
        FlushDeletes();
    }
}

} // namespace
