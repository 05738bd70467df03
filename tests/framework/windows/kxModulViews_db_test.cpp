// The view handling the find window, the query window and the selection
// wizard share (kxModulViews.h), held the same on the three, once per
// backend: a caller's preset filter values never replace the values a user
// typed for a view, and a stored view that cannot be read is reported while
// the window opens all the same; the query window and the selection wizard
// keep their own ways with new, deleted and filtered views; the row commands
// move through a result.
#include "framework/windows/kxModulViews.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxSchema.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulQry.h"
#include "framework/windows/kxModulQryWizard.h"
#include "support/kxTestTables.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDualList.h"
#include "support/ui/kxTestMainWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

const QString kTable = QStringLiteral("PruebaVistas");

const TkxTableDecl& VistasTable()
{
    static const TkxTableDecl t =
        KxTestTable(kTable, {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 40),
                             SchemaColumn("Ciudad", T::String, 30)},
                    {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaVistas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcPruebaVistas"; }

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &VistasTable(); }
};

// The design every window starts from: the three columns, filters on
// Nombre and Ciudad.
void DefaultView(TkxQueryMaker& design)
{
    for (const char* f : {"Codigo", "Nombre", "Ciudad"}) design.Columns.Add(kTable, QString::fromLatin1(f));
    design.Filters.Add(kTable, QStringLiteral("Nombre"));
    design.Filters.Add(kTable, QStringLiteral("Ciudad"));
}

// The sources of a window and its query: the design's filters and columns.
template <class Base>
class TViewsWindow : public Base {
public:
    using Base::Base;
    TdcPruebaVistas* dc = nullptr;

    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaVistas>(this, MainConnection());
        this->DesignQueryMaker()->Sources.Add(dc);
        if (this->DesignQueryMaker()->Filters.Count() == 0) DefaultView(*this->DesignQueryMaker());
    }
    // The name dialog answered with nameToGive; its caption kept.
    QString nameToGive, askedCaption;
    bool AskViewName(const QString& caption, QString& name) override
    {
        askedCaption = caption;
        name = nameToGive;
        return !name.isEmpty();
    }
    // The design dialog changes nothing.
    void RunQueryDesign(bool&, bool&) override {}
    void BuildQuery() override
    {
        this->CopyDesign();
        TkxQueryMaker& q = *this->QueryMaker();
        q.ResultFields.Clear();
        q.ResultFields.Add(kTable, QStringLiteral("Codigo"));
        q.Prepare();
        q.Open();
    }
};

class TqzTSTVFIND : public TViewsWindow<TkxModuleFind> {
public:
    explicit TqzTSTVFIND(QObject* caller = nullptr, bool embedded = false) : TViewsWindow(caller, embedded)
    {
        SimpleSearchAllowed = false; // the filter sheet from the start
    }
    void DefineDefaultView() override { DefaultView(*DesignQueryMaker()); }
};
using TqzTSTVQRY = TViewsWindow<TkxModuleQuery>;
using TqzTSTVSEL = TViewsWindow<TkxModuleQueryWizard>;

const char* const kWindowClasses[] = {"TqzTSTVFIND", "TqzTSTVQRY", "TqzTSTVSEL"};

class ViewsWindowDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {VistasTable()}; }
    void RegisterWindows() override
    {
        RegisterModuleClass<TqzTSTVFIND>(QStringLiteral("TqzTSTVFIND"));
        RegisterModuleClass<TqzTSTVQRY>(QStringLiteral("TqzTSTVQRY"));
        RegisterModuleClass<TqzTSTVSEL>(QStringLiteral("TqzTSTVSEL"));
    }
    // A window of the class shown, with the preset filter on Nombre when given.
    TkxModuleViewsForm* Show(const char* windowClass, const QString& presetNombre = QString())
    {
        auto* w = dynamic_cast<TkxModuleViewsForm*>(CreateModule(QString::fromLatin1(windowClass)));
        if (!w) return nullptr;
        if (!presetNombre.isEmpty()) w->GetFieldFilters().Add(kTable, QStringLiteral("Nombre"), presetNombre);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    void Close(TkxModuleViewsForm* w)
    {
        w->close();
        FlushDeletes();
    }
    // The filter row of Nombre.
    static TkxDataSheetNode* NombreRow(TkxModuleViewsForm* w)
    {
        TkxDataSheetNode* group = w->Sheet->FindNode(QStringLiteral("Filtros"));
        return group && group->ChildCount() > 0 ? group->Child(0) : nullptr;
    }
};

TEST_F(ViewsWindowDbTest, PresetFilterValuesNeverReplaceTheValuesTheUserTyped)
{
    for (const char* windowClass : kWindowClasses) {
        SCOPED_TRACE(windowClass);
        TkxModuleViewsForm* w = Show(windowClass);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(NombreRow(w), nullptr);
        NombreRow(w)->SetValue(QStringLiteral("Ana*"));
        Close(w);

        // A caller presets Nombre: the sheet shows its value, and closing
        // keeps the user's own.
        w = Show(windowClass, QStringLiteral("Blas"));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(NombreRow(w), nullptr);
        EXPECT_EQ(NombreRow(w)->GetValue().ToString().toStdString(), "Blas");
        Close(w);

        w = Show(windowClass);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(NombreRow(w), nullptr);
        EXPECT_EQ(NombreRow(w)->GetValue().ToString().toStdString(), "Ana*");
        Close(w);
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

TEST_F(ViewsWindowDbTest, AViewThatCannotBeReadIsReportedAndTheWindowOpens)
{
    for (const char* windowClass : kWindowClasses) {
        SCOPED_TRACE(windowClass);
        asked.clear();
        // The class's only view names a column its sources do not have.
        TdcPruebaVistas* dc = CreateDataComponent<TdcPruebaVistas>(nullptr, conn.get());
        TkxQueryMaker design;
        design.Sources.Add(dc);
        design.Filters.Add(kTable, QStringLiteral("Ciudad"));
        TkxDCFormStore store(conn.get());
        TkxQueryViews(&store, QString::fromLatin1(windowClass), &design).SaveView(QStringLiteral("Rota"));
        delete dc;
        Exec(QStringLiteral("UPDATE _Modules SET Object = REPLACE(Object, 'Ciudad', 'Provincia') WHERE ID = '%1'")
                 .arg(QString::fromLatin1(windowClass)));

        TkxModuleViewsForm* w = Show(windowClass);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->ActiveView().toStdString(), "Rota");
        // One message, naming what the view names.
        ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
        EXPECT_TRUE(asked[0].endsWith(QStringLiteral("La vista nombra un campo que no existe en la consulta: PruebaVistas.Provincia")))
            << asked[0].toStdString();
        Close(w);
    }
}

// The query window and the selection wizard differ in three things: the
// caption of a new view's name dialog, whether the filters a user adds may
// name the design's calculated columns, and which view a delete opens (the
// wizard imports no default views and, with none left, keeps the deleted
// one shown).
TEST_F(ViewsWindowDbTest, TheQueryWindowAndTheWizardKeepTheirOwnWaysWithViews)
{
    struct Case {
        const char* windowClass;
        const char* newViewCaption;
        bool offersCalculatedColumns;
        const char* afterLastDelete; // the view shown once the last one is deleted
        int imports;
    };
    const Case cases[] = {
        {"TqzTSTVQRY", "Nueva Vista", true, "Importada", 1},
        {"TqzTSTVSEL", "Nuevo Vista", false, "Alfa", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowClass);
        TkxModuleViewsForm* w = Show(c.windowClass);
        ASSERT_NE(w, nullptr);
        w->DesignQueryMaker()->CalculatedColumns.AddTyped(kTable, QStringLiteral("Total"), T::Integer,
                                                           QStringLiteral("Total"));

        // The filter selector's tree: one root per source, and the
        // calculated columns' root where they are offered.
        QStringList roots;
        auto answered = kxtest::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TkxFormDualList*>(modal);
            if (!dialog) return;
            for (int i = 0; i < dialog->SourceList->topLevelItemCount(); ++i)
                roots << dialog->SourceList->topLevelItem(i)->text(0);
            dialog->CancelBtn->click();
        });
        w->MoreFilters();
        EXPECT_TRUE(*answered);
        EXPECT_EQ(roots.contains(QStringLiteral("Calculados BD")), c.offersCalculatedColumns) << roots.join(u',').toStdString();

        auto setName = [&](const QString& name) {
            if (auto* t = dynamic_cast<TqzTSTVQRY*>(w)) t->nameToGive = name;
            if (auto* t = dynamic_cast<TqzTSTVSEL*>(w)) t->nameToGive = name;
        };
        auto askedCaption = [&] {
            if (auto* t = dynamic_cast<TqzTSTVQRY*>(w)) return t->askedCaption;
            if (auto* t = dynamic_cast<TqzTSTVSEL*>(w)) return t->askedCaption;
            return QString();
        };
        setName(QStringLiteral("Mia"));
        w->NewView();
        EXPECT_EQ(askedCaption().toStdString(), c.newViewCaption);
        EXPECT_EQ(w->ActiveView().toStdString(), "Mia");
        w->Views().SaveView(QStringLiteral("Alfa"));

        // The default views, as the design file beside the program would give them.
        int imports = 0;
        w->Views().ImportDefaultViews = [&] {
            ++imports;
            w->Views().SaveView(QStringLiteral("Importada"));
            return true;
        };
        answer = mrYes;
        w->DeleteView(); // "Mia": "Alfa" is left
        EXPECT_EQ(w->ActiveView().toStdString(), "Alfa");
        EXPECT_EQ(imports, 0);
        w->DeleteView(); // "Alfa", the last one
        EXPECT_EQ(w->ActiveView().toStdString(), c.afterLastDelete);
        EXPECT_EQ(imports, c.imports);
        w->Views().ImportDefaultViews = nullptr;
        Close(w);
        Exec(QStringLiteral("DELETE FROM _Modules"));
    }
}

// Commands 7 to 10 move to the first, prior, next and last row of the
// query window's result; without a result they do nothing.
TEST_F(ViewsWindowDbTest, RowCommandsMoveThroughTheQueryWindowsResult)
{
    for (int c = 1; c <= 4; ++c)
        Exec(QStringLiteral("INSERT INTO PruebaVistas (Empresa, Codigo, Nombre) VALUES (1, %1, 'Fila %1')").arg(c));
    auto* w = dynamic_cast<TkxModuleQuery*>(Show("TqzTSTVQRY"));
    ASSERT_NE(w, nullptr);
    for (uint8_t kind : {7, 8, 9, 10}) w->ExecuteCommand(kind);
    w->ExecuteQuery();
    TDataSet* ds = w->ResultSource()->DataSet();
    ASSERT_TRUE(ds && ds->Active());
    ASSERT_EQ(ds->RecNo(), 1);
    struct Step {
        uint8_t kind;
        int recNo;
    };
    const Step steps[] = {{10, 4}, {8, 3}, {8, 2}, {9, 3}, {7, 1}, {8, 1}, {9, 2}, {10, 4}, {9, 4}, {7, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.kind);
        w->ExecuteCommand(step.kind);
        EXPECT_EQ(ds->RecNo(), step.recNo);
    }
    Close(w);
}

} // namespace
