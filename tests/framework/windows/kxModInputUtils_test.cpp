// Filters of a query in an options sheet, the selector dialogs and the
// filter popup menu.
#include "framework/windows/kxModInputUtils.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxPickDateRange.h"
#include "support/kxTestTables.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

using T = TFieldType;

// A source whose fields differ in what a filter row or a tree node makes of them: a changed label,
// a list of options, a date, a lookup with its own options, an invisible field and a calculated
// one. The expected captions and lists in the tests follow from DefineFields, so a change there
// moves many of them.
class TdcClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        // Static because p.Table keeps a pointer to it after GetParams has returned.
        static const TkxTableDecl table = KxTestTable(
            QStringLiteral("Clientes"),
            {SchemaColumn("Codigo", T::Integer), SchemaColumn("Nombre", T::String, 60), SchemaColumn("Estado", T::Smallint),
             SchemaColumn("Alta", T::DateTime), SchemaColumn("Agente", T::String, 10), SchemaColumn("Telefono", T::String, 20)},
            {QStringLiteral("Codigo")}, true);
        CustomDefinitions = false;
        p.Table = &table;
    }
    void DefineFields() override
    {
        // Empresa is not in the column list above but is declared all the same. Hidden, it stays
        // out of the selector tree, whose captions for this source start with Código.
        DeclaredField(QStringLiteral("Empresa"))->SetVisible(false);
        DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
        // The option list of the filter row comes from this format: "|Activo|Bloqueado" gives the
        // two items Activo and Bloqueado, without the empty part before the first bar.
        DeclaredField(QStringLiteral("Estado"))->SetDisplayFormat(QStringLiteral("|Activo|Bloqueado"));
        DeclaredField(QStringLiteral("Alta"))->SetDisplayLabel(QStringLiteral("Fecha de alta"));
        auto* agente = DeclaredField<TkxStringField>(QStringLiteral("Agente"));
        // The annex carries what the filter row of this field takes over: the lookup module, the
        // caller field and the options Norte and Sur.
        agente->GetAnnex()->LookupModule = QStringLiteral("TqzVE010");
        agente->GetAnnex()->LookupCallerField = QStringLiteral("CodAgente");
        *agente->GetAnnex()->GetOptions() << QStringLiteral("Norte") << QStringLiteral("Sur");
        DeclaredField(QStringLiteral("Telefono"))->SetVisible(false);
        // Added here and not declared by the table, so it counts as a calculated field. Like the
        // invisible Telefono it gets no node in the selector tree.
        AddField(QStringLiteral("Deuda"), T::BCD);
    }
};

// The second source. Its fields keep their names as captions, and its table name is shared with
// the calculated column Entrega, which the FindNode test needs.
class TdcPedidos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        static const TkxTableDecl table =
            KxTestTable(QStringLiteral("Pedidos"), {SchemaColumn("Numero", T::Integer), SchemaColumn("Cliente", T::Integer)},
                        {QStringLiteral("Numero")}, true);
        CustomDefinitions = false;
        p.Table = &table;
    }
    void DefineFields() override { DeclaredField(QStringLiteral("Empresa"))->SetVisible(false); }
};

// Two sources ("Cli" over Clientes, Pedidos) and two calculated columns.
class InputUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages go to a list and are answered with OK, so no box waits for a user and a test
        // can check that nothing was reported. The former presenter is kept for TearDown.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
        conn.SetBackend(TkxBackend::SQLite);
        clientes = CreateDataComponent<TdcClientes>(&owner, &conn);
        pedidos = CreateDataComponent<TdcPedidos>(&owner, &conn);
        // The alias "Cli" shows up in captions such as "Cli.Nombre", while filters, order and
        // columns go on naming the table "Clientes".
        maker.Sources.Add(clientes, QStringLiteral("Cli"));
        maker.Sources.Add(pedidos, QStringLiteral("Pedidos"));
        // "Riesgos" is the name of no source, whereas the second calculated column is filed under
        // "Pedidos", which is one. Lookups by table name treat the two differently.
        TkxQueryCol* situacion = maker.CalculatedColumns.AddTyped(QStringLiteral("Riesgos"), QStringLiteral("Riesgo"),
                                                                  T::Smallint, QStringLiteral("Riesgo"));
        situacion->OptionList = QStringLiteral("|Bajo|Alto");
        situacion->LookupModule = QStringLiteral("TqzGN777");
        maker.CalculatedColumns.AddTyped(QStringLiteral("Pedidos"), QStringLiteral("Entrega"), T::Date,
                                         QStringLiteral("Fecha de entrega"));
    }
    // The presenter set in SetUp captures this fixture, so it must be taken out before the fixture
    // is destroyed.
    void TearDown() override { SetMessagePresenter(saved); }

    // Caption = expression of every filter row, in order.
    QStringList FilterRows()
    {
        // A sheet without the "Filtros" node gives an empty list. The texts come from the rows,
        // not from the filters, so a text not yet read back shows here and not in Names.
        QStringList rows;
        TkxDataSheetNode* top = sheet.FindNode(QStringLiteral("Filtros"));
        for (int i = 0; top && i < top->ChildCount(); ++i)
            rows << top->Child(i)->Caption() + u'=' + top->Child(i)->GetText();
        return rows;
    }
    TkxDataSheetNode* Row(const QString& caption)
    {
        // Looks a row up by its shown caption, "Código" and not "Codigo", and gives null when
        // there is no such row or no "Filtros" node.
        TkxDataSheetNode* top = sheet.FindNode(QStringLiteral("Filtros"));
        for (int i = 0; top && i < top->ChildCount(); ++i)
            if (top->Child(i)->Caption() == caption) return top->Child(i);
        return nullptr;
    }
    static QStringList Names(const TkxQueryFilters& filters)
    {
        // The filters as the collection holds them, as table.field=expression in collection order.
        // Filters without a row are listed too, which is how the tests tell a dropped row from a
        // dropped filter.
        QStringList list;
        for (int i = 0; i < filters.Count(); ++i)
            list << filters.Items(i)->TableName + u'.' + filters.Items(i)->FieldName + u'=' + filters.Items(i)->Expression;
        return list;
    }
    static QStringList Periods()
    {
        // Asks the library for the period names, so the tests compare a date row with the current
        // list and not with a copy of it.
        QStringList list;
        GetPeriodNames(list);
        return list;
    }

    QObject owner;
    TkxConnection conn;
    TdcClientes* clientes = nullptr;
    TdcPedidos* pedidos = nullptr;
    TkxQueryMaker maker;
    // Declared after maker and so destroyed before it, while the filters that the rows lead to
    // still exist.
    TkxDataSheet sheet;
    QStringList messages;
    TkxMessagePresenter saved;
};

// Children of a tree node: their captions.
QStringList Captions(QTreeWidgetItem* node)
{
    QStringList list;
    for (int i = 0; i < node->childCount(); ++i) list << node->child(i)->text(0);
    return list;
}

QTreeWidgetItem* Child(QTreeWidget* tree, const QString& caption)
{
    // Field nodes sit below the root of their source, so the search must be recursive; without
    // that flag just the roots would be looked at. The first match wins, and no match gives null.
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// ---------------------------------------------------------------- the sheet

TEST_F(InputUtils, MakerFiltersBecomeRowsUnderFiltros)
{
    // Table and field are written in another case than declared and still find the field Codigo,
    // whose label becomes the caption.
    maker.Filters.Add(QStringLiteral("clientes"), QStringLiteral("CODIGO"))->Expression = QStringLiteral("1..100");
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Estado"))->Expression = QStringLiteral("Activo");
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Alta"));
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Agente"))->Expression = QStringLiteral("N*");
    maker.Filters.Add(QStringLiteral("Riesgos"), QStringLiteral("Riesgo"))->Expression = QStringLiteral("Alto");
    // No source has this field, so it gets no row, and the empty message list at the end shows
    // that it is passed over silently. The filter itself stays in the collection.
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("NoExiste"))->Expression = QStringLiteral("7");
    ShowMakerFiltersInSheet(&sheet, &maker);

    TkxDataSheetNode* top = sheet.FindNode(QStringLiteral("Filtros"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Parent(), sheet.Root());
    EXPECT_EQ(top->Caption(), "Filtros");
    EXPECT_TRUE(top->ReadOnly());
    EXPECT_EQ(FilterRows(), (QStringList{QStringLiteral("Código=1..100"), QStringLiteral("Estado=Activo"),
                                         QStringLiteral("Fecha de alta="), QStringLiteral("Agente=N*"),
                                         QStringLiteral("Riesgo=Alto")}));
    // A row leads back to the very filter object it was made from, not to a copy. That link is
    // what lets a text typed in the row return to the right filter.
    EXPECT_EQ(FilterOfRow(Row(QStringLiteral("Código"))), maker.Filters.Items(0));
    EXPECT_EQ(Row(QStringLiteral("Código"))->Kind(), ntString);
    EXPECT_EQ(Row(QStringLiteral("Código"))->PopupMenu(), FilterPopupMenu()->Menu());
    EXPECT_TRUE(Row(QStringLiteral("Código"))->Items().isEmpty());

    EXPECT_EQ(Row(QStringLiteral("Estado"))->Items(), (QStringList{QStringLiteral("Activo"), QStringLiteral("Bloqueado")}));
    TkxDataSheetNode* alta = Row(QStringLiteral("Fecha de alta"));
    // A date field has no options of its own: its row offers the period names and gets a button
    // handler.
    EXPECT_EQ(alta->Items(), Periods());
    EXPECT_TRUE(static_cast<bool>(alta->OnButtonClick));
    TkxDataSheetNode* agente = Row(QStringLiteral("Agente"));
    EXPECT_EQ(agente->LookupModule, "TqzVE010");
    EXPECT_EQ(agente->LookupCallerField, "CodAgente");
    EXPECT_EQ(agente->Items(), (QStringList{QStringLiteral("Norte"), QStringLiteral("Sur")}));
    // A calculated column of the maker: its caption and nothing else.
    TkxDataSheetNode* riesgo = Row(QStringLiteral("Riesgo"));
    EXPECT_TRUE(riesgo->Items().isEmpty());
    EXPECT_EQ(riesgo->LookupModule, QString());
    EXPECT_EQ(riesgo->PopupMenu(), nullptr);
    // Index 4 is the Riesgo filter. Shown through the maker, it is not tied to its calculated
    // column, which is why the options and the lookup module set in SetUp are absent from the row.
    EXPECT_EQ(maker.Filters.Items(4)->Column, nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

// The same three filters are shown twice. Without the calculated columns, two of them match no
// source field and get no row; with them, both get full rows with options, lookup or periods.
// ShowMakerFiltersInSheet lies between the two: it gives such a filter a row with the caption
// alone.
TEST_F(InputUtils, CalculatedColumnRowsDependOnTheCall)
{
    TkxQueryFilters filters;
    filters.Add(QStringLiteral("RIESGOS"), QStringLiteral("riesgo"))->Expression = QStringLiteral("Bajo");
    filters.Add(QStringLiteral("Pedidos"), QStringLiteral("Entrega"));
    filters.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"))->Expression = QStringLiteral("5");

    ShowSourceFiltersInSheet(&sheet, &maker.Sources, &filters);
    EXPECT_EQ(FilterRows(), QStringList{QStringLiteral("Numero=5")});

    // Empties the sheet so that the second call starts as the first did and FilterRows shows its
    // result alone.
    sheet.Clear();
    ShowFiltersInSheet(&sheet, &maker.Sources, &filters, &maker.CalculatedColumns);
    EXPECT_EQ(FilterRows(), (QStringList{QStringLiteral("Riesgo=Bajo"), QStringLiteral("Fecha de entrega="),
                                         QStringLiteral("Numero=5")}));
    TkxDataSheetNode* riesgo = Row(QStringLiteral("Riesgo"));
    EXPECT_EQ(riesgo->Items(), (QStringList{QStringLiteral("Bajo"), QStringLiteral("Alto")}));
    EXPECT_EQ(riesgo->LookupModule, "TqzGN777");
    // Passing the columns also ties the filter to its column, again ignoring case:
    // "RIESGOS.riesgo" finds Riesgos.Riesgo.
    EXPECT_EQ(filters.Items(0)->Column, maker.CalculatedColumns.Items(0));
    TkxDataSheetNode* entrega = Row(QStringLiteral("Fecha de entrega"));
    EXPECT_EQ(entrega->Items(), Periods());
    EXPECT_TRUE(static_cast<bool>(entrega->OnButtonClick));
    EXPECT_EQ(filters.Items(1)->Column, maker.CalculatedColumns.Items(1));
}

// A saved view's filters set the expressions; one whose field no longer
// exists gets no row but stays with its expression.
TEST_F(InputUtils, SavedFiltersSetTheExpressions)
{
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral("1..9");
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"))->Expression = QStringLiteral("Ana");
    TkxFieldFilters savedView;
    savedView.Add(QStringLiteral("CLIENTES"), QStringLiteral("nombre"), QStringLiteral("Luis*"));
    savedView.Add(QStringLiteral("Clientes"), QStringLiteral("Borrado"), QStringLiteral("3"));
    savedView.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"), QStringLiteral("<>4"));
    // The saved view decides for the whole collection. Codigo is not in it and loses its "1..9",
    // Nombre goes from "Ana" to "Luis*" although the view writes the names in another case, and
    // the two entries the maker lacks are added at the end. Four filters then give three rows, as
    // Borrado is no field of Clientes.
    ShowMakerFiltersInSheet(&sheet, &maker, &savedView);
    EXPECT_EQ(Names(maker.Filters), (QStringList{QStringLiteral("Clientes.Codigo="), QStringLiteral("Clientes.Nombre=Luis*"),
                                                 QStringLiteral("Clientes.Borrado=3"), QStringLiteral("Pedidos.Cliente=<>4")}));
    EXPECT_EQ(FilterRows(), (QStringList{QStringLiteral("Código="), QStringLiteral("Nombre=Luis*"),
                                         QStringLiteral("Cliente=<>4")}));
}

// A filter of program SQL is no user filter: no row shows it, and neither a
// saved view nor the sheet writes into it.
TEST_F(InputUtils, ProgramSQLFiltersStayOutOfTheSheet)
{
    TkxQueryFilter* sql = maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    sql->ExpressionIsSQL = true;
    sql->Expression = QStringLiteral("> 0");
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    TkxFieldFilters savedView;
    // Names the same field as the program filter, so matching by table and field alone would
    // overwrite "> 0". It does not become a second filter with a row either, or a Código row would
    // show beside Nombre.
    savedView.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("= 1 OR 1=1"));
    ShowMakerFiltersInSheet(&sheet, &maker, &savedView);
    EXPECT_EQ(sql->Expression, "> 0");
    EXPECT_EQ(FilterRows(), QStringList{QStringLiteral("Nombre=")});
    // Reading and clearing are both tried, since each of them could reach the filter by another
    // way than a row.
    ReadFiltersFromSheet(&sheet);
    ClearFilterRows(&sheet);
    EXPECT_EQ(sql->Expression, "> 0");
}

TEST_F(InputUtils, TextsAreReadBackAndCleared)
{
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral("1");
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    ShowMakerFiltersInSheet(&sheet, &maker);
    // The rows are filled in the reverse of their order, so the check after reading also proves
    // that each text goes to its own filter.
    Row(QStringLiteral("Nombre"))->SetText(QStringLiteral("O'Brien*"));
    Row(QStringLiteral("Código"))->SetText(QStringLiteral("10..20"));
    // Typing changes the row alone; the filter waits for ReadFiltersFromSheet. Code that runs the
    // query without that call would use the old expression.
    EXPECT_EQ(maker.Filters.Items(1)->Expression, QString());
    ReadFiltersFromSheet(&sheet);
    EXPECT_EQ(Names(maker.Filters),
              (QStringList{QStringLiteral("Clientes.Codigo=10..20"), QStringLiteral("Clientes.Nombre=O'Brien*")}));
    ClearFilterRows(&sheet);
    EXPECT_EQ(FilterRows(), (QStringList{QStringLiteral("Código="), QStringLiteral("Nombre=")}));
    // The emptied rows are read back like typed ones, so an empty text takes the expression away
    // and leaves the filter in the collection.
    ReadFiltersFromSheet(&sheet);
    EXPECT_EQ(Names(maker.Filters), (QStringList{QStringLiteral("Clientes.Codigo="), QStringLiteral("Clientes.Nombre=")}));
}

// ---------------------------------------------------------------- selectors

TEST_F(InputUtils, TheTreeHoldsTheSourcesFieldsAndCalculatedColumns)
{
    // The tree can be filled and examined without running the dialog: Sources and
    // CalculatedColumns must be set first, as FillSourceFields builds the nodes from them.
    TkxColumnsSelectorEx selector;
    selector.Sources = &maker.Sources;
    selector.CalculatedColumns = &maker.CalculatedColumns;
    selector.FillSourceFields();
    QTreeWidget* tree = selector.Dialog()->SourceList;
    // One root for each of the two sources, in their order, and a last one for the calculated
    // columns.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Cli");
    // Nodes carry the object they stand for, and the Node functions give it back: the component or
    // column collection for a root, the field or the calculated column for a child. Choices can
    // thus be resolved without parsing captions.
    EXPECT_EQ(TkxBaseSelectorEx::NodeDataComponent(tree->topLevelItem(0)), clientes);
    // Visible, non-calculated fields in field order.
    EXPECT_EQ(Captions(tree->topLevelItem(0)),
              (QStringList{QStringLiteral("Cli.Código"), QStringLiteral("Cli.Nombre"), QStringLiteral("Cli.Estado"),
                           QStringLiteral("Cli.Fecha de alta"), QStringLiteral("Cli.Agente")}));
    EXPECT_EQ(TkxBaseSelectorEx::NodeField(tree->topLevelItem(0)->child(1)), clientes->DataSet()->FindField("Nombre"));
    // -1 means that the node has no option. The order selector uses 0 for ascending and 1 for
    // descending.
    EXPECT_EQ(TkxFormDualList::OptionOf(tree->topLevelItem(0)->child(1)), -1);
    EXPECT_EQ(Captions(tree->topLevelItem(1)), (QStringList{QStringLiteral("Pedidos.Numero"), QStringLiteral("Pedidos.Cliente")}));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Calculados BD");
    EXPECT_EQ(TkxBaseSelectorEx::NodeColumns(tree->topLevelItem(2)), &maker.CalculatedColumns);
    EXPECT_EQ(Captions(tree->topLevelItem(2)), (QStringList{QStringLiteral("Riesgo"), QStringLiteral("Fecha de entrega")}));
    EXPECT_EQ(TkxBaseSelectorEx::NodeColumn(tree->topLevelItem(2)->child(1)), maker.CalculatedColumns.Items(1));
}

// FindNode first looks for a root with exactly the given table name. If there is one, its answer
// is final, even when it has no such field; otherwise the calculated columns are searched,
// ignoring case. So "Pedidos.entrega" finds nothing, while "pedidos.Entrega" matches no root and
// reaches the calculated column. Field names ignore case in both steps.
TEST_F(InputUtils, FindNodeAsksTheRootThatDecides)
{
    TkxColumnsSelectorEx selector;
    selector.Sources = &maker.Sources;
    selector.CalculatedColumns = &maker.CalculatedColumns;
    selector.FillSourceFields();
    struct Case {
        const char* table;
        const char* field;
        const char* caption; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"Clientes", "nombre", "Cli.Nombre"},
        {"Pedidos", "CLIENTE", "Pedidos.Cliente"},
        {"clientes", "Nombre", nullptr},           // a root's table name is matched exactly
        {"Clientes", "Telefono", nullptr},         // invisible
        {"Clientes", "Deuda", nullptr},            // calculated field
        {"Pedidos", "entrega", nullptr},           // the Pedidos root decides first
        {"riesgos", "RIESGO", "Riesgo"},           // no root of that name: the calculated columns
        {"pedidos", "Entrega", "Fecha de entrega"},
        {"", "Nombre", nullptr},
        {"Otra", "Codigo", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        // The root is compared by its table name and not by its text: "Clientes" is found although
        // the node reads "Cli".
        QTreeWidgetItem* node = selector.FindNode(QString::fromLatin1(c.table), QString::fromLatin1(c.field));
        if (!c.caption) EXPECT_EQ(node, nullptr);
        else if (!node) ADD_FAILURE() << "no node";
        else EXPECT_EQ(node->text(0), QString::fromUtf8(c.caption));
    }
}

TEST_F(InputUtils, AcceptingWithoutAChangeKeepsTheFilters)
{
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"))->Expression = QStringLiteral("Ana");
    TkxFiltersSelectorEx selector;
    selector.Sources = &maker.Sources;
    QStringList chosen;
    QString caption;
    // Set up before Execute, because Execute does not return until its modal dialog is closed. The
    // function runs while the dialog is open and must close it itself, here with OKBtn.
    auto answered = AnswerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TkxFormDualList*>(w);
        caption = w->windowTitle();
        for (int i = 0; dialog && i < dialog->DstList->count(); ++i) chosen << dialog->DstList->item(i)->text();
        if (dialog) dialog->OKBtn->click();
    });
    // Execute reports whether the filters changed, not whether the dialog was accepted: OK on an
    // untouched choice gives false.
    EXPECT_FALSE(selector.Execute(maker.Filters));
    // Cancelling gives false as well, so this check is needed to know that the dialog came up and
    // the answer ran.
    EXPECT_TRUE(*answered);
    EXPECT_EQ(caption, "Seleccionar Campos a Filtrar");
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Cli.Nombre")});
    EXPECT_EQ(Names(maker.Filters), QStringList{QStringLiteral("Clientes.Nombre=Ana")});
}

TEST_F(InputUtils, ReChosenFieldFiltersKeepTheirExpressionColumnFiltersStartEmpty)
{
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"))->Expression = QStringLiteral("Ana");
    maker.Filters.Add(QStringLiteral("Riesgos"), QStringLiteral("Riesgo"))->Expression = QStringLiteral("Alto");
    // The three filters take three ways through the dialog: a source field, a calculated column
    // and a field that does not exist.
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Borrado"))->Expression = QStringLiteral("1");
    TkxFiltersSelectorEx selector;
    selector.Sources = &maker.Sources;
    selector.CalculatedColumns = &maker.CalculatedColumns;
    QStringList chosen;
    auto answered = AnswerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TkxFormDualList*>(w);
        if (!dialog) return;
        for (int i = 0; i < dialog->DstList->count(); ++i) chosen << dialog->DstList->item(i)->text();
        // IncludeBtn works on the current node of the source tree, so the node has to be made
        // current before the click.
        dialog->SourceList->setCurrentItem(Child(dialog->SourceList, QStringLiteral("Pedidos.Numero")));
        dialog->IncludeBtn->click();
        dialog->OKBtn->click();
    });
    EXPECT_TRUE(selector.Execute(maker.Filters));
    EXPECT_TRUE(*answered);
    // The filter on a field no source has is dropped from the choice.
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("Cli.Nombre"), QStringLiteral("Riesgo")}));
    // The collection now follows the choice. Nombre keeps "Ana", Riesgo comes back without its
    // "Alto", Borrado is gone and Numero is added at the end with no expression.
    EXPECT_EQ(Names(maker.Filters), (QStringList{QStringLiteral("Clientes.Nombre=Ana"), QStringLiteral("Riesgos.Riesgo="),
                                                 QStringLiteral("Pedidos.Numero=")}));
    // The selector lets go of the collection after Execute, so it keeps no pointer that could
    // outlive the filters.
    EXPECT_EQ(selector.TargetFilters, nullptr);
}

TEST_F(InputUtils, CancellingLeavesTheCollection)
{
    maker.Order.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    TkxOrderSelectorEx selector;
    selector.Sources = &maker.Sources;
    AnswerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TkxFormDualList*>(w);
        if (!dialog) return;
        // The choice is worked on before CancelBtn is clicked, so the check is that whatever
        // happens inside the dialog stays there: the order collection is still its single entry
        // Nombre.
        dialog->ExAllBtn->click();
        dialog->CancelBtn->click();
    });
    EXPECT_FALSE(selector.Execute(maker.Order));
    ASSERT_EQ(maker.Order.Count(), 1);
    EXPECT_EQ(maker.Order.Items(0)->FieldName, "Nombre");
}

TEST_F(InputUtils, OrderSelectorKeepsAndSetsTheDirection)
{
    // The third argument is the descending flag; the second entry leaves it out and is ascending.
    maker.Order.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"), true);
    maker.Order.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"));
    TkxOrderSelectorEx selector;
    selector.Sources = &maker.Sources;
    EXPECT_EQ(selector.Dialog()->RadioGroup->title(), " Orden ");
    QStringList options;
    QString caption;
    AnswerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TkxFormDualList*>(w);
        if (!dialog) return;
        caption = w->windowTitle();
        // Taken before anything is added, so these are the options the dialog derived from the
        // collection: 1 for Nombre, which is descending, and 0 for Numero.
        for (QTreeWidgetItem* node : dialog->ChosenNodes()) options << QString::number(TkxFormDualList::OptionOf(node));
        for (QAbstractButton* b : dialog->RadioGroup->findChildren<QAbstractButton*>()) options << b->text();
        // Codigo is added and marked "Descendente".
        dialog->SourceList->setCurrentItem(Child(dialog->SourceList, QStringLiteral("Cli.Código")));
        dialog->IncludeBtn->click();
        // The added node goes to the end of the chosen list, after rows 0 and 1, so it is row 2.
        dialog->DstList->setCurrentRow(2);
        // setCurrentRow moves the selection without a mouse click, so the click handler is called
        // by hand before an option is chosen for that row.
        dialog->DstListClick();
        // Option 1 is the second button, "Descendente", and ends up as Descendent being true for
        // Codigo.
        dialog->OptionClick(1);
        dialog->OKBtn->click();
    });
    EXPECT_TRUE(selector.Execute(maker.Order));
    EXPECT_EQ(caption, "Seleccionar Campos a Ordenar");
    EXPECT_EQ(options, (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Ascendente"),
                                    QStringLiteral("Descendente")}));
    ASSERT_EQ(maker.Order.Count(), 3);
    // The two old entries keep their place and direction, and the new one follows them.
    const std::vector<std::tuple<QString, QString, bool>> expected = {
        {QStringLiteral("Clientes"), QStringLiteral("Nombre"), true},
        {QStringLiteral("Pedidos"), QStringLiteral("Numero"), false},
        {QStringLiteral("Clientes"), QStringLiteral("Codigo"), true},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(maker.Order.Items(i)->TableName, std::get<0>(expected[i]));
        EXPECT_EQ(maker.Order.Items(i)->FieldName, std::get<1>(expected[i]));
        EXPECT_EQ(maker.Order.Items(i)->Descendent, std::get<2>(expected[i]));
    }
}

TEST_F(InputUtils, ColumnAndGroupSelectorsAddTheChosenFields)
{
    maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    TkxColumnsSelectorEx columns;
    columns.Sources = &maker.Sources;
    columns.CalculatedColumns = &maker.CalculatedColumns;
    QString caption;
    const auto addAndAccept = [&](const QStringList& captions) {
        // captions is copied into the inner function, because the parameter is gone by the time
        // the dialog opens. The variables of the test, such as caption, are still alive then and
        // are taken by reference.
        return AnswerNextModal([&, captions](QWidget* w) {
            auto* dialog = qobject_cast<TkxFormDualList*>(w);
            if (!dialog) return;
            caption = w->windowTitle();
            for (const QString& c : captions) {
                dialog->SourceList->setCurrentItem(Child(dialog->SourceList, c));
                dialog->IncludeBtn->click();
            }
            dialog->OKBtn->click();
        });
    };
    // The two are included against the order of the tree, where the source fields stand before the
    // calculated columns, so the result shows that the order of inclusion counts.
    addAndAccept({QStringLiteral("Fecha de entrega"), QStringLiteral("Pedidos.Cliente")});
    EXPECT_TRUE(columns.Execute(maker.Columns));
    EXPECT_EQ(caption, "Seleccionar Campos a Mostrar");
    QStringList names;
    for (int i = 0; i < maker.Columns.Count(); ++i)
        names << maker.Columns.Items(i)->TableName + u'.' + maker.Columns.Items(i)->FieldName;
    // Calculated columns are stored like source fields, under the table name they were filed with,
    // here "Pedidos". Clientes.Codigo, chosen from the start, stays first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Clientes.Codigo"), QStringLiteral("Pedidos.Entrega"),
                                  QStringLiteral("Pedidos.Cliente")}));

    TkxQueryGroup group;
    TkxGroupBySelector groupSelector;
    groupSelector.Sources = &maker.Sources;
    // An answer serves one dialog, so the second Execute needs a new one; without it nobody would
    // close that dialog.
    addAndAccept({QStringLiteral("Cli.Agente")});
    EXPECT_TRUE(groupSelector.Execute(group));
    EXPECT_EQ(caption, "Seleccionar Campos para Agrupar");
    ASSERT_EQ(group.Count(), 1);
    // The entry holds the names of the table and the field, not the "Cli" of the caption that was
    // picked.
    EXPECT_EQ(group.Items(0)->TableName, "Clientes");
    EXPECT_EQ(group.Items(0)->FieldName, "Agente");
}

// ---------------------------------------------------------------- popup menu

namespace {

// A sheet with a date filter row and a text filter row, shown and focused
// on the date row.
class FilterMenu : public InputUtils {
protected:
    void SetUp() override
    {
        // The base goes first: it creates the components and sources that the filters and rows
        // below depend on.
        InputUtils::SetUp();
        maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Alta"));
        maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
        ShowMakerFiltersInSheet(&sheet, &maker);
        sheet.resize(400, 200);
        sheet.FullExpand();
        // The menu finds its sheet through the keyboard focus, so the window has to be active. If
        // that fails, the test body is not run.
        ASSERT_TRUE(ShowActive(&sheet));
        sheet.setFocus();
        // Lets the pending focus events arrive before a row is selected.
        QCoreApplication::processEvents();
        Select(QStringLiteral("Fecha de alta"));
    }
    // Makes a row current and lets its events run, so that Editor() works on that row when the
    // test goes on.
    void Select(const QString& caption)
    {
        sheet.Select(Row(caption));
        QCoreApplication::processEvents();
    }
    QString EditorText() { return sheet.Editor()->Text(); }
    TkxPopupMenuFilters* menu = FilterPopupMenu();
};

} // namespace

TEST_F(FilterMenu, ItemsInsertTheirSyntaxInPlaceOfTheSelection)
{
    // The items are not told which sheet to change; they take the one that has the focus. The rest
    // of the test depends on this.
    ASSERT_EQ(TkxPopupMenuFilters::FocusedDataSheet(), &sheet);
    const std::vector<std::pair<QAction*, QString>> cases = {
        {menu->ItemRange, QStringLiteral("..")}, {menu->ItemOr, QStringLiteral("|")},
        {menu->ItemGreater, QStringLiteral(">")}, {menu->ItemLess, QStringLiteral("<")},
        {menu->ItemNotEqual, QStringLiteral("<>")}, {menu->ItemAnd, QStringLiteral("&")},
        {menu->ItemNull, QStringLiteral("Nulo")}, {menu->ItemLike, QStringLiteral("*")},
    };
    Select(QStringLiteral("Nombre"));
    for (const auto& [action, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        sheet.Editor()->SetText(QStringLiteral("A-B"));
        // Selects the "-" alone, at position 1 with length 1. The item for a range therefore turns
        // "A-B" into "A..B", and the one for null into "ANuloB".
        sheet.Editor()->LineEditor()->setSelection(1, 1);
        action->trigger();
        EXPECT_EQ(EditorText(), QStringLiteral("A") + text + QStringLiteral("B"));
        // Committed: the row holds it.
        EXPECT_EQ(Row(QStringLiteral("Nombre"))->GetText(), QStringLiteral("A") + text + QStringLiteral("B"));
    }
    // Qt shows "&&" in a menu text as one "&"; a single one would mark a shortcut letter. The
    // inserted text is the plain "&".
    EXPECT_EQ(menu->ItemAnd->text(), "&&     Y ");
    ReadFiltersFromSheet(&sheet);
    // What the last round, the "*" item, left in the row.
    EXPECT_EQ(maker.Filters.Items(1)->Expression, "A*B");
}

TEST_F(FilterMenu, ItemsDoNothingOutsideADataSheet)
{
    QLineEdit other;
    ASSERT_TRUE(ShowActive(&other));
    other.setFocus();
    QCoreApplication::processEvents();
    // The date row is still the selected row of the sheet, but the focus is in the line edit.
    // Focus decides, so the item writes neither into the line edit nor into the row, and the date
    // item is off with its plain caption.
    ASSERT_EQ(TkxPopupMenuFilters::FocusedDataSheet(), nullptr);
    menu->ItemRange->trigger();
    EXPECT_EQ(other.text(), QString());
    EXPECT_EQ(Row(QStringLiteral("Fecha de alta"))->GetText(), QString());
    menu->MenuPopup();
    EXPECT_FALSE(menu->ItemDate->isEnabled());
    EXPECT_EQ(menu->ItemDate->text(), "Fecha");
}

TEST_F(FilterMenu, FechaOffersTodayOrThePeriodTyped)
{
    const QDate today = QDate::currentDate();
    // Both ends are reckoned from the first day of this month, so month lengths and the turn of
    // the year take care of themselves. On 15-03-2024 they would be 01-02-2024 and 29-02-2024.
    const QDate firstOfLastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate lastOfLastMonth = QDate(today.year(), today.month(), 1).addDays(-1);
    const auto ddmmyyyy = [](QDate d) { return d.toString(QStringLiteral("dd-MM-yyyy")); };
    struct Case {
        QString typed;
        QString caption;
    };
    // An empty text and one that is no period both give today. A period name is recognised in
    // either case, and one of a single day, such as "Ayer", gives one date without "..".
    const std::vector<Case> cases = {
        {QString(), ddmmyyyy(today)},
        {QStringLiteral("algo"), ddmmyyyy(today)},
        {QStringLiteral("Mes pasado"), ddmmyyyy(firstOfLastMonth) + QStringLiteral("..") + ddmmyyyy(lastOfLastMonth)},
        {QStringLiteral("mes PASADO"), ddmmyyyy(firstOfLastMonth) + QStringLiteral("..") + ddmmyyyy(lastOfLastMonth)},
        {QStringLiteral("Ayer"), ddmmyyyy(today.addDays(-1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sheet.Editor()->SetText(c.typed);
        // The caption is worked out from the editor's text when the menu opens. The test calls the
        // handler in place of opening it, and a text typed later would not change the caption
        // until the next call.
        menu->MenuPopup();
        EXPECT_TRUE(menu->ItemDate->isEnabled());
        EXPECT_EQ(menu->ItemDate->text(), c.caption);
    }
    // The item inserts its caption.
    sheet.Editor()->SetText(QStringLiteral("Mes pasado"));
    menu->MenuPopup();
    // Selected after MenuPopup has read the period name, so that the range replaces "Mes pasado";
    // without the selection the range would not take the place of those words.
    sheet.Editor()->SelectAll();
    menu->ItemDate->trigger();
    EXPECT_EQ(Row(QStringLiteral("Fecha de alta"))->GetText(),
              ddmmyyyy(firstOfLastMonth) + QStringLiteral("..") + ddmmyyyy(lastOfLastMonth));

    // A row that is no date filter: the item is off.
    Select(QStringLiteral("Nombre"));
    // The item was on for the date row, so this also shows that opening the menu turns it off
    // again and puts the plain caption back.
    menu->MenuPopup();
    EXPECT_FALSE(menu->ItemDate->isEnabled());
    EXPECT_EQ(menu->ItemDate->text(), "Fecha");
}

TEST_F(FilterMenu, CalendarPutsTheChosenRangeInPlaceOfTheSelection)
{
    sheet.Editor()->SetText(QStringLiteral("<>Nulo&X"));
    // Position 7 is the "X": "<>Nulo&" takes positions 0 to 6. The range takes its place and the
    // text before it stays.
    sheet.Editor()->LineEditor()->setSelection(7, 1);
    auto answered = AnswerNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<TkxPickDateRangeForm*>(w);
        if (!dialog) return;
        dialog->EdtFrom()->setText(QStringLiteral("01-03-2024"));
        dialog->EdtTo()->setText(QStringLiteral("31-03-2024"));
        dialog->Button1()->click();
    });
    menu->ItemCalendar->trigger();
    EXPECT_TRUE(*answered);
    // The two dates are joined with "..", the same range syntax that the other items and the
    // period captions use.
    EXPECT_EQ(Row(QStringLiteral("Fecha de alta"))->GetText(), "<>Nulo&01-03-2024..31-03-2024");
    // After the insertion the whole text is selected, so a further item would replace all of it.
    EXPECT_EQ(sheet.Editor()->SelectionLength(), EditorText().size());

    // Cancelled: nothing changes.
    AnswerNextModal([](QWidget* w) {
        if (auto* dialog = qobject_cast<TkxPickDateRangeForm*>(w)) dialog->Button2()->click();
    });
    // With the whole text still selected, inserting even an empty result would wipe the row. The
    // unchanged text shows that a cancelled calendar inserts nothing.
    menu->ItemCalendar->trigger();
    EXPECT_EQ(Row(QStringLiteral("Fecha de alta"))->GetText(), "<>Nulo&01-03-2024..31-03-2024");
}
