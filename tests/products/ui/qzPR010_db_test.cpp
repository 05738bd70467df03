// The product finder over its tables, once per backend: the quick text over
// code, name, alias, barcode and reference with its blanks and "*" any text
// and its "%" and "_" only text, "Solo Activos" and "Todos", restricted
// products hidden from a user without the right, the stock columns of one
// warehouse or of all, the VAT-inclusive price shown, and the codes a
// LOOKUP returns for one row ("PK") and for several ("MS"), as when it is
// opened to pick several.
#include "products/ui/qzPR010.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/data/kxRegist.h"
#include "products/ui/qzPR010E.h"
#include "productsWindowsFixture.h"
#include "support/ui/kxTestShots.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace products;

namespace {

class ProductFinder : public ProductsWindowsTest {
protected:
    ProductFinder() { MainWindowSize = QSize(1400, 600); }
    void MoreTables(TkxConnection& c) const override
    {
        ProductsWindowsTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ProductsWindowsTest::MoreTablesName() + QStringLiteral(" ProductFinder"); }
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        masters::RegistroEmpresaActiva().FmtStocks = QStringLiteral("#,##0.##;; ");
        Producto(QStringLiteral("TOR-1"), QStringLiteral("Tornillo rojo"), QStringLiteral("8412345000011"), QStringLiteral("10"));
        Producto(QStringLiteral("TOR-2"), QStringLiteral("Tornillo azul"), QString(), QStringLiteral("2.5"));
        Producto(QStringLiteral("P50"), QStringLiteral("Descuento 50% rojo"));
        Producto(QStringLiteral("P500"), QStringLiteral("Caja 500 tuercas"));
        Producto(QStringLiteral("A_B"), QStringLiteral("Arandela"));
        Producto(QStringLiteral("AXB"), QStringLiteral("Arandela grande"));
        Producto(QStringLiteral("SECRETO"), QStringLiteral("Tornillo secreto"), QString(), QStringLiteral("0"), 1);
        Exec(QStringLiteral("UPDATE Productos SET Alias = 'rosca', Referencia = 'REF-9' WHERE Codigo = 'AXB'"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Estatus, TipoIVA, GrupoContable) "
                            "VALUES (1, 'VIEJO', 'Tornillo viejo', 1, 'General', 'Mercaderias')"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Uno'), (1, 'A2', 'Dos')"));
        // TOR-1: 10 in, 3 out in A1, 5 in A2; TOR-2: 4 in A2 only.
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Origen) VALUES "
                            "(1, 'TOR-1', 'A1', 0, 10, 0), (1, 'TOR-1', 'A1', 1, 3, 5), (1, 'TOR-1', 'A2', 0, 5, 4), "
                            "(1, 'TOR-2', 'A2', 0, 4, 4)"));
        savedSession = Session();
    }
    void TearDown() override
    {
        Session() = savedSession;
        ProductsWindowsTest::TearDown();
    }
    // The rows found for the text, each row's columns joined by "|".
    QStringList Search(TqzPR010Base* w, const QString& text, const char* columns = "Codigo")
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        return Shown(w, columns);
    }
    QStringList Shown(TqzPR010Base* w, const char* columns)
    {
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (const QString& f : QString::fromLatin1(columns).split(u';')) values << ds->FieldByName(f)->DisplayText();
            rows << values.join(u'|');
        }
        return rows;
    }
    void Option(TqzPR010Base* w, const char* name, const Variant& value)
    {
        w->Options().FindByName(QString::fromLatin1(name))->SetValue(value);
        w->RebuildSheet();
    }
    TkxSession savedSession;
};

TEST_F(ProductFinder, TheQuickTextMatchesEveryFieldWithItsWildcardsOnlyAsText)
{
    auto* w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Productos"));
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {
        // Each blank is any text: tor, then anything, then roj.
        {"tor roj", {"TOR-1"}},
        {"TOR", {"TOR-1", "TOR-2"}},
        {"tornillo", {"TOR-1", "TOR-2"}},
        // "*" is any text; the barcode, alias and reference count.
        {"tor*azul", {"TOR-2"}},
        {"0000", {"TOR-1"}},
        {"rosca", {"AXB"}},
        {"ref-9", {"AXB"}},
        // "%" and "_" are only text: "50%" is not "500", "A_B" is not "AXB".
        {"50%", {"P50"}},
        {"50", {"P50", "P500", "TOR-1"}},
        {"A_B", {"A_B"}},
        {"o'b", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Search(w, QString::fromUtf8(c.text)), c.codes);
    }
}

TEST_F(ProductFinder, OnlyActiveProductsUnlessAllAndNeverRestrictedOnesWithoutTheRight)
{
    auto* w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
    ASSERT_NE(w, nullptr);
    // A user with the right sees the restricted product; the withdrawn one only with "Todos".
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = true;
    EXPECT_EQ(Search(w, QStringLiteral("tornillo")), (QStringList{"SECRETO", "TOR-1", "TOR-2"}));
    Option(w, "Estatus", 1);
    EXPECT_EQ(Search(w, QStringLiteral("tornillo")), (QStringList{"SECRETO", "TOR-1", "TOR-2", "VIEJO"}));
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(Search(w, QStringLiteral("tornillo")), (QStringList{"TOR-1", "TOR-2", "VIEJO"}));
    // Whatever the filter rows say.
    w->DesignQueryMaker()->Filters.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"))->Expression = QStringLiteral("SECRETO");
    w->SetSearchMode(false);
    w->Search();
    EXPECT_EQ(w->gridQuery->DataSet()->RecordCount(), 0);
}

TEST_F(ProductFinder, StockColumnsOfOneWarehouseOrAllAndTheVatInclusivePrice)
{
    auto* w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
    ASSERT_NE(w, nullptr);
    TkxQueryMaker& design = *w->DesignQueryMaker();
    design.Columns.Add(QStringLiteral("STOCKS"), QStringLiteral("StockActual"));
    design.Columns.Add(QStringLiteral("STOCKS_PdtServir"), QStringLiteral("UnidadesPdtServir"));
    design.Columns.Add(QStringLiteral("STOCKS_PdtRecibir"), QStringLiteral("UnidadesPdtRecibir"));
    const char* columns = "Codigo;StockActual;UnidadesPdtServir;TVTarifaVenta;IVA;TarifaVentaConIVA";
    // All warehouses: 10 - 3 + 5 and 4; nothing pending; 10.00 at 21 % is 12.10.
    EXPECT_EQ(Search(w, QStringLiteral("tor-"), columns),
              (QStringList{"TOR-1|12||10,00|21,0|12,10", "TOR-2|4||2,50|21,0|3,03"}));
    // One warehouse: a product without movements there shows no stock.
    Option(w, "StockAlmacen", QStringLiteral("A1"));
    EXPECT_EQ(Search(w, QStringLiteral("tor-"), "Codigo;StockActual"), (QStringList{"TOR-1|7", "TOR-2|"}));
    Option(w, "StockAlmacen", QStringLiteral("A2"));
    EXPECT_EQ(Search(w, QStringLiteral("tor-"), "Codigo;StockActual"), (QStringList{"TOR-1|5", "TOR-2|4"}));
    Search(w, QStringLiteral("tor-"), columns);
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("qzPR010_stocks.png"))));
    Screenshot(QStringLiteral("qzPR010"));
}

// A code prefix in the filter row also bounds the codes on the key: every
// letter case of the prefix inside the bounds, no other filter bounded.
TEST_F(ProductFinder, ACodePrefixInTheFilterRowFindsEveryLetterCase)
{
    EXPECT_EQ(PrefijoCodigo(QStringLiteral("tor-*")), (std::pair{QStringLiteral("TOR-"), QStringLiteral("tor.")}));
    for (const char* other : {"tor", "*tor", "t*r*", "a..b*", "a|b*", "50%*", "a_b*", ">a*", "ñu*", "a b*"})
        EXPECT_FALSE(PrefijoCodigo(QString::fromUtf8(other)).has_value()) << other;
    Producto(QStringLiteral("tor-3"), QStringLiteral("Tuerca"));
    Producto(QStringLiteral("Tor-4"), QStringLiteral("Tuerca"));
    Producto(QStringLiteral("TORA"), QStringLiteral("Tuerca"));
    auto* w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
    ASSERT_NE(w, nullptr);
    w->SetSearchMode(false);
    for (const char* filter : {"tor-*", "TOR-*", "Tor-*"}) {
        SCOPED_TRACE(filter);
        w->DesignQueryMaker()->Filters.Items(0)->Expression = QString::fromLatin1(filter);
        w->RebuildSheet();
        w->Search();
        EXPECT_EQ(Shown(w, "Codigo"), (QStringList{"TOR-1", "TOR-2", "Tor-4", "tor-3"}));
    }
}

TEST_F(ProductFinder, ALookupReturnsOneCodeOrSeveralJoined)
{
    auto* w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    Search(w, QStringLiteral("tor"));
    TDataSet* ds = w->gridQuery->DataSet();
    ds->First();
    ds->Next();
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("TOR-2"));
    // Three rows selected: their codes joined by "|", the same when the
    // search is opened to pick several (mode "MS").
    for (const char* mode : {"LOOKUP", "MS"}) {
        SCOPED_TRACE(mode);
        w = Open<TqzPR010>(QStringLiteral("TqzPR010"));
        ASSERT_NE(w, nullptr);
        w->Link().SetMode(QString::fromLatin1(mode));
        Option(w, "Estatus", 1);
        Search(w, QStringLiteral("tornillo"));
        ds = w->gridQuery->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
        ASSERT_EQ(w->gridQuery->SelectedRows().Count(), 3);
        w->SelectRecord();
        EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("MS"));
        EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("TOR-1|TOR-2|VIEJO"));
    }
}

// The installation's measure search: F3 on the name's filter row opens the
// measures dialog, whose text (12.5, 0, 3 give ">=  12.50") becomes that
// row's filter; on another row, or without the setting, F3 opens nothing.
TEST_F(ProductFinder, F3OnTheNameFilterRowEntersTheMeasuresWhenTheInstallationSaysSo)
{
    TkxApplicationRegistry installation(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    int opened = 0;
    // The dialog, answered once it shows: the three measures and "Aceptar".
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TqzPR010E* dialog = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* d = dynamic_cast<TqzPR010E*>(widget); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        ++opened;
        dialog->OptionSheet->NodeByName(QStringLiteral("Medida1"))->SetValue(Variant(*Money::FromSqlText(QStringLiteral("12.5"))));
        dialog->OptionSheet->NodeByName(QStringLiteral("Medida2"))->SetValue(Variant(Money()));
        dialog->OptionSheet->NodeByName(QStringLiteral("Medida3"))->SetValue(Variant(Money::FromInt(3)));
        dialog->btnOk->click();
    });
    poll.start(10);
    const auto row = [](TkxModuleViewsForm* w, const char* field) -> TkxDataSheetNode* {
        for (int i = 1; i < w->Sheet->ItemCount(); ++i) {
            TkxDataSheetNode* n = w->Sheet->Items(i);
            const TkxQueryFilter* f = FilterOfRow(n);
            if (f && f->FieldName == QString::fromLatin1(field)) return n;
        }
        return nullptr;
    };
    const auto f3 = [](TkxModuleViewsForm* w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(w->Sheet, &key);
        QApplication::processEvents();
    };
    // The finder and the products-and-stocks query alike.
    const struct {
        const char* window;
        int setting;
        const char* field;
        int opened;
        const char* filter;
    } cases[] = {{"TqzPR010", 0, "Nombre", 0, ""},  {"TqzPR010", 1, "Codigo", 0, ""},
                 {"TqzPR010", 1, "Nombre", 1, ">=  12.50"}, {"TqzPR010M", 0, "Nombre", 0, ""},
                 {"TqzPR010M", 1, "Codigo", 0, ""}, {"TqzPR010M", 1, "Nombre", 1, ">=  12.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + c.field + QString::number(c.setting).toStdString());
        installation.WriteInteger(QStringLiteral("NombrePorMedidas"), c.setting);
        opened = 0;
        auto* w = Open<TkxModuleViewsForm>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        if (auto* finder = dynamic_cast<TqzPR010Base*>(w)) finder->SetSearchMode(false);
        TkxDataSheetNode* target = row(w, c.field);
        ASSERT_NE(target, nullptr);
        w->Sheet->Select(target);
        f3(w);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(target->GetText(), QString::fromLatin1(c.filter));
        FreeModule(w);
    }
    installation.WriteInteger(QStringLiteral("NombrePorMedidas"), 0);
}

} // namespace
