// The minor product masters and the product listings, on both backends:
// the product types a company starts with (written once, per company),
// the multi-selection of types (found without regard to case, returned in
// code order), the attribute masters, the product and EAN listings with
// their joined columns, restricted products left out for a user without
// that right, and a user who may not change products changing nothing.
#include "productsWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductosDescriptivos.h"
#include "products/ui/qzPR014.h"
#include "products/ui/qzPR020.h"
#include "products/ui/qzPR021.h"
#include "products/ui/qzPR024.h"
#include "products/ui/qzPR025.h"
#include "products/ui/qzPR026.h"

using namespace products;

namespace {

// No rows are common to these tests: each one inserts the types, masters or products it needs,
// often with a row of company 2 to show that the windows keep to company 1.
class ProductosMaestrosWindows : public ProductsWindowsTest {
protected:
    static QStringList Values(TDataSet* ds, const QString& field)
    {
        QStringList values;
        // Moves the data set's own cursor and leaves it past the last row.
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(field)->AsString();
        return values;
    }
    // Every row of the report's query: the design's columns joined by "|".
    static QStringList Run(TkxQueryLineReport& report, const QList<QPair<QString, QString>>& columns)
    {
        // The report's own design is dropped first, so that only the requested columns count. The
        // pairs hold table and field, while Add takes the field first. With lroOwner the rows are
        // read here from the query after Execute.
        report.DesignColumns.Clear();
        for (const auto& [table, field] : columns) report.DesignColumns.Add(field, table);
        report.Output = TkxLineReportOutput::lroOwner;
        report.Execute();
        QStringList rows;
        TDataSet* d = report.QueryMaker()->GetQuery();
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList values;
            // The value is looked up by field name alone, without its table, so the columns
            // requested in one run need different field names.
            for (const auto& [table, field] : columns) values << d->FieldByName(field)->AsString();
            rows << values.join(u'|');
        }
        // Sorting makes the comparison independent of the order in which the query returns its
        // rows. Expected lists must therefore be written in sorted order.
        rows.sort();
        return rows;
    }
    // Not limited to a company, so that it also shows whether rows of another company were
    // touched.
    const QString tipos = QStringLiteral("SELECT Empresa, Codigo, Descripcion, EsRecurso FROM ProductosTipos ORDER BY Empresa, Codigo");
};

TEST_F(ProductosMaestrosWindows, ACompanyWithoutTypesGetsTheFiveOnce)
{
    // A type of company 2 must not count as one of company 1, which still has none and gets its
    // five. EsRecurso is not given here, yet the row reads back as 1, so the table supplies that
    // value.
    Exec(QStringLiteral("INSERT INTO ProductosTipos (Empresa, Codigo, Descripcion) VALUES (2, 'Otro', 'De otra empresa')"));
    auto* w = Open<TqzPR025>(QStringLiteral("TqzPR025"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Tipos Productos"));
    const QStringList expected{
        QStringLiteral("1|Acabado|Acabado|1"),           QStringLiteral("1|Envase|Envase|1"),
        QStringLiteral("1|Intermedio|Intermedio|1"),     QStringLiteral("1|MateriaPrima|MateriaPrima|1"),
        QStringLiteral("1|Recurso|Recurso|1"),           QStringLiteral("2|Otro|De otra empresa|1"),
    };
    EXPECT_EQ(Rows(tipos), expected);
    // The table holds six rows by now, but the window lists just the five of its own company.
    EXPECT_EQ(Values(w->dcTipos->Query(), QStringLiteral("Codigo")),
              (QStringList{QStringLiteral("Acabado"), QStringLiteral("Envase"), QStringLiteral("Intermedio"),
                           QStringLiteral("MateriaPrima"), QStringLiteral("Recurso")}));
    w->close();
    FlushDeletes();
    // Once some are deleted, opening again writes nothing.
    Exec(QStringLiteral("DELETE FROM ProductosTipos WHERE Empresa = 1 AND Codigo <> 'Recurso'"));
    // One remaining type is enough: the five are written for a company that has none, and deleted
    // ones are not filled in again.
    ASSERT_NE(Open<TqzPR025>(QStringLiteral("TqzPR025")), nullptr);
    EXPECT_EQ(Rows(tipos), (QStringList{QStringLiteral("1|Recurso|Recurso|1"), QStringLiteral("2|Otro|De otra empresa|1")}));
}

TEST_F(ProductosMaestrosWindows, TypesTickedWithoutCaseAndReturnedInCodeOrder)
{
    Exec(QStringLiteral("INSERT INTO ProductosTipos (Empresa, Codigo, Descripcion) VALUES (1, 'Acabado', 'A'), "
                        "(1, 'Envase', 'E'), (1, 'Intermedio', 'I'), (1, 'MateriaPrima', 'M'), (1, 'Recurso', 'R')"));
    // Created by hand and not through Open, because the preselected codes must be in the link
    // before ShowModule runs.
    auto* w = dynamic_cast<TqzPR026*>(CreateModule(QStringLiteral("TqzPR026")));
    ASSERT_NE(w, nullptr);
    // The codes are separated by "|", in another case than the table's and out of code order. The
    // cursor goes to Envase, the first one named here, although Acabado sorts before it.
    w->Link().InputValue = Variant(QStringLiteral("envase|ACABADO"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Productos Tipos"));
    TDataSet* ds = w->dcTipos->Query();
    // On the first preselected code.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Envase"));
    EXPECT_EQ(w->Marcados(), (QStringList{QStringLiteral("Acabado"), QStringLiteral("Envase")}));
    ASSERT_TRUE(ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("Recurso"))));
    w->ToggleCurrentRow();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("Intermedio"))));
    // Toggled twice, Intermedio ends up unticked again, while Recurso, toggled once, stays ticked.
    // With the two preselected codes that leaves three in the result.
    w->ToggleCurrentRow();
    w->ToggleCurrentRow();
    w->OpenRecord();
    // The result uses the table's spelling and code order, not the text that was passed in.
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("Acabado|Envase|Recurso"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

TEST_F(ProductosMaestrosWindows, AttributeMastersAndManufacturersByCode)
{
    struct Case {
        const char* window;
        const char* table;
        const char* title;
    };
    const Case cases[] = {
        {"TqzPR014", "ProductosAtributos1", "Atributos Productos (1)"},
        {"TqzPR015", "ProductosAtributos2", "Atributos Productos (2)"},
        {"TqzPR016", "ProductosAtributos3", "Atributos Productos (3)"},
        {"TqzPR017", "ProductosAtributos4", "Atributos Productos (4)"},
        {"TqzPR024", "ProductosFabricantes", "Tabla Fabricantes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        // The manufacturers' table calls its second column Nombre, where the attribute tables have
        // Descripcion. The same name is used for the insert and for the expected default columns.
        const QString second = table == QStringLiteral("ProductosFabricantes") ? QStringLiteral("Nombre") : QStringLiteral("Descripcion");
        // B goes in before A so that the order by code is visible, and C belongs to company 2 and
        // must not be listed.
        Exec(QStringLiteral("INSERT INTO %1 (Empresa, Codigo, %2) VALUES (1, 'B', 'Be'), (1, 'A', 'A'), (2, 'C', 'Otra')")
                 .arg(table, second));
        auto* w = Open<TqzProductosMaestroGrid>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->GetDefaultColumns(), QStringLiteral("Codigo;") + second);
        EXPECT_EQ(Values(w->dcMaestro->Query(), QStringLiteral("Codigo")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        w->close();
        FlushDeletes();
    }
}

TEST_F(ProductosMaestrosWindows, ListingsJoinTheirTablesAndHideRestrictedProducts)
{
    Producto(QStringLiteral("P1"), QStringLiteral("Uno"), QStringLiteral("8412345000018"));
    Producto(QStringLiteral("P2"), QStringLiteral("Dos"));
    // The final 1 marks PR as restricted, the one product whose presence depends on the user's
    // right.
    Producto(QStringLiteral("PR"), QStringLiteral("Reservado"), QString(), QStringLiteral("0"), 1);
    // Company 2 has a category with the same code. A join on the code alone would list P1 twice,
    // once with the wrong description.
    Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'C1', 'Ferretería'), "
                        "(2, 'C1', 'Otra empresa')"));
    Exec(QStringLiteral("UPDATE Productos SET Categoria = 'C1' WHERE Codigo IN ('P1', 'PR')"));
    // P1 has two units, one of them without EAN, and P2 has no unit at all. The EAN listing must
    // give P1 two rows and still keep P2, with empty columns.
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad, EAN) VALUES "
                        "(1, 'P1', 'CAJA', 12, '8412345000025'), (1, 'P1', 'UD', 1, NULL), (1, 'PR', 'UD', 1, '8412345000032')"));
    const QString P = QStringLiteral("Productos");
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "with the right" : "without the right");
        // Set before the windows are opened, and both are closed at the end of each round, so the
        // second round starts with fresh windows under the other right.
        Session().UserRestrictedAreaAccess = allowed;
        auto* listado = Open<TqzPR020>(QStringLiteral("TqzPR020"));
        ASSERT_NE(listado, nullptr);
        EXPECT_EQ(listado->Title(), QStringLiteral("Listado de Productos"));
        QStringList expected{QStringLiteral("P1|C1|Ferretería"), QStringLiteral("P2||")};
        if (allowed) expected << QStringLiteral("PR|C1|Ferretería");
        EXPECT_EQ(Run(*listado->report, {{P, QStringLiteral("Codigo")}, {P, QStringLiteral("Categoria")},
                                         {QStringLiteral("ProductosCategorias"), QStringLiteral("Descripcion")}}),
                  expected);
        auto* ean = Open<TqzPR021>(QStringLiteral("TqzPR021"));
        ASSERT_NE(ean, nullptr);
        EXPECT_EQ(ean->Title(), QStringLiteral("Listado de EAN's"));
        expected = QStringList{QStringLiteral("P1|8412345000018|CAJA|8412345000025"), QStringLiteral("P1|8412345000018|UD|"),
                               QStringLiteral("P2|||")};
        // PR was created without a bar code, so its second column is empty while its unit still
        // shows an EAN.
        if (allowed) expected << QStringLiteral("PR||UD|8412345000032");
        EXPECT_EQ(Run(*ean->report, {{P, QStringLiteral("Codigo")}, {P, QStringLiteral("CodBarras")},
                                     {QStringLiteral("ProductosUnidadesMed"), QStringLiteral("UnidadMedida")},
                                     {QStringLiteral("ProductosUnidadesMed"), QStringLiteral("EAN")}}),
                  expected);
        listado->close();
        ean->close();
        FlushDeletes();
    }
}

TEST_F(ProductosMaestrosWindows, AUserWhoMayNotChangeProductsWritesNoTypes)
{
    Session().UserProductsRight = 1;
    // TqzPR025 is the window that writes the five types when a company has none, and here the
    // table is empty.
    for (const char* name : {"TqzPR025", "TqzPR024", "TqzPR015"}) {
        SCOPED_TRACE(name);
        auto* w = Open<TqzProductosMaestroGrid>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ReadOnlyMode(), 1);
        EXPECT_ANY_THROW(w->dcMaestro->Query()->Append());
    }
    // Neither opening the windows nor the failed appends left a type behind, for this company or
    // another.
    EXPECT_EQ(Rows(tipos), QStringList());
}

} // namespace
