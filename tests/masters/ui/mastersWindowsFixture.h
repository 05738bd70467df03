// A main window over a database with the masters' tables, the masters'
// windows registered and an administrator logged in to company 1: the
// stage of the masters' window tests.
#pragma once

#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestMainWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

// The field names of a grid's columns, in order.
template <class Grid>
QStringList GridColumns(Grid* grid)
{
    QStringList l;
    for (int i = 0; i < grid->Columns().Count(); ++i) l << grid->Columns()[i]->FieldName();
    return l;
}

class MastersWindows : public TkxMainWindowTest {
protected:
    MastersWindows()
    {
        MainWindowSize = QSize(1100, 600);
        answer = mrNo;
    }
    QList<TkxTableDecl> TestTables() const override { return masters::MastersTables() + products::ProductsTables(); }
    TkxLibraryList Libraries() const override
    {
        return {&FrameworkWindowsLibrary(), &masters::Library(), &products::Library(), &masters::UiLibrary()};
    }
    void SetUp() override
    {
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        TkxMainWindowTest::SetUp();
        Session().UserCanDesign = false;
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    // The main window's data command (actDataSetInsert, actDataSetPost,
    // actDataSetDelete ...) on the active window.
    void Command(const char* action)
    {
        QAction* a = main->Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // Fills the fields of the current row as typed: "Field=text;...".
    static void Fill(TDataSet* ds, const char* values)
    {
        for (const QString& pair : QString::fromUtf8(values).split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            ds->FieldByName(pair.left(eq))->SetText(pair.mid(eq + 1));
        }
    }
    // A grid window opened by class name, with its title and columns, that
    // adds a row (typed as `fill`, read back by `select` as `added`), edits
    // it (`edit`, `edited`) and deletes it after "¿Borrar?" (answered as the
    // test's presenter answers), all through the main window's commands.
    struct TGridWindowCase {
        const char* window;
        const char* title;
        const char* columns;
        const char* fill;
        const char* select;
        const char* added;
        const char* edit;
        const char* edited;
    };
    void CheckGridWindow(const TGridWindowCase& c)
    {
        SCOPED_TRACE(c.window);
        auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()), QString::fromLatin1(c.columns).split(u';'));
        TDataSet* ds = w->GetGridDataSet();
        ASSERT_NE(ds, nullptr);
        const QString select = QString::fromLatin1(c.select);

        w->Grid()->setFocus();
        Command("actDataSetInsert");
        ASSERT_EQ(ds->State(), TDataSetState::Insert);
        Fill(ds, c.fill);
        Command("actDataSetPost");
        EXPECT_EQ(Rows(select), QStringList{QString::fromUtf8(c.added)});

        ds->Edit();
        Fill(ds, c.edit);
        Command("actDataSetPost");
        EXPECT_EQ(Rows(select), QStringList{QString::fromUtf8(c.edited)});

        asked.clear();
        w->Grid()->setFocus();
        w->DeleteRecord();
        EXPECT_EQ(asked, QStringList{QStringLiteral("¿Borrar?")});
        EXPECT_TRUE(Rows(select).isEmpty());
        w->close();
        FlushDeletes();
    }
    // A field's values in every row, in order.
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }

    QTemporaryDir dir;
    masters::TqzRegistroEmpresaActiva savedRegistro;
};
