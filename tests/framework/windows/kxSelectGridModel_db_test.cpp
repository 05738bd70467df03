// The grid-layout picker and the utilities window on a real database, once
// per backend.
#include "framework/windows/kxSelectGridModel.h"
#include "framework/windows/qzGN101.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxStdCtrls.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kxtest;

namespace {

// A new database is made for each test, with the framework tables plus two small ones that turn
// user and company numbers into names. The main connection is cleared in TearDown for all tests,
// as the utilities test points it at a connection that dies here.
class GridModelsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // The users' and companies' tables as the program has them (only
        // the columns the picker reads).
        CreateTables(*conn, {KxTestTable(u"Usuarios"_s, {NotNull(SchemaColumn("ID", TFieldType::Smallint)),
                                                          SchemaColumn("Nombre", TFieldType::String, 100)},
                                         {u"ID"_s}),
                             KxTestTable(u"Empresa"_s, {NotNull(SchemaColumn("ID", TFieldType::Smallint)),
                                                         SchemaColumn("Nombre", TFieldType::String, 100)},
                                         {u"ID"_s})});
        conn->ExecuteDirect(u"INSERT INTO Usuarios (ID, Nombre) VALUES (3, 'Ana'), (4, 'Luis')"_s);
        conn->ExecuteDirect(u"INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Primera'), (2, 'Segunda')"_s);
        RegisterStandardControlClasses();
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Stores one variable of a user in a company, the way a window keeps its layout. The values go
    // in as parameters, so quotes inside a class name or a layout text need no escaping.
    void AddVariable(int company, const QString& id, int user, const QString& name, const QString& object)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(u"INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_Object) VALUES (:E, :I, :U, :N, :O)"_s);
        q.ParamByName(u"E"_s).SetValue(company);
        q.ParamByName(u"I"_s).SetValue(id);
        q.ParamByName(u"U"_s).SetValue(user);
        q.ParamByName(u"N"_s).SetValue(name);
        q.ParamByName(u"O"_s).SetValue(object);
        q.ExecSQL();
    }
    // A grid layout as text: a label standing for the stored component.
    static QString Layout(const QString& caption)
    {
        // The caption is pasted between quotes as it is, so callers must not pass one with an
        // apostrophe.
        return u"object Layout: TkxLabel\r\n  Caption = '"_s + caption + u"'\r\nend\r\n"_s;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
};

TEST_F(GridModelsDb, ListsTheClassesGridLayoutsAndLoadsTheChosenOne)
{
    // The rows go in out of order, so the sorted list checked below cannot come from the order of
    // insertion. Of the five, three share the class and the name "Grid"; the others differ in one
    // of the two and must stay out.
    AddVariable(2, u"TqzVE302"_s, 3, u"Grid"_s, Layout(u"Ana en Segunda"_s));
    AddVariable(1, u"TqzVE302"_s, 4, u"Grid"_s, Layout(u"Luis en Primera"_s));
    AddVariable(1, u"TqzVE302"_s, 3, u"Grid"_s, Layout(u"Ana en Primera"_s));
    AddVariable(1, u"TqzVE302"_s, 3, u"Position"_s, u"0 0 10 10"_s); // not a grid
    AddVariable(1, u"TqzVE303"_s, 3, u"Grid"_s, Layout(u"otra clase"_s));

    TfrmSelectGridModel dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Modelos Disponibles"_s);
    QStringList listed;
    // The answer is set up first because SelectGridModel blocks while its dialog is open, and the
    // lambda runs inside that wait.
    AnswerNextModal([&](QWidget*) {
        TkxQuery* q = dialog.Query();
        // Walking the query moves its current record and leaves it past the end. The record
        // current at the time of accepting is the one chosen, so the cursor is put back on the
        // second row before the click.
        for (q->First(); !q->Eof(); q->Next())
            listed << q->FieldByName(u"NombreEmpresa"_s)->AsString() + u'/' + q->FieldByName(u"NombreUsuario"_s)->AsString();
        // The second row is chosen.
        q->First();
        q->Next();
        dialog.BtnAceptar()->click();
    });
    // The label receives the stored component: after accepting, its caption is the one kept in the
    // chosen row, "Luis en Primera".
    TkxLabel layout;
    EXPECT_TRUE(dialog.SelectGridModel(conn.get(), u"TqzVE302"_s, &layout));
    EXPECT_EQ(listed, (QStringList{u"Primera/Ana"_s, u"Primera/Luis"_s, u"Segunda/Ana"_s}));
    EXPECT_EQ(layout.Caption(), u"Luis en Primera"_s);
}

TEST_F(GridModelsDb, CancelLeavesTheLayoutAlone)
{
    AddVariable(1, u"TqzVE302"_s, 3, u"Grid"_s, Layout(u"Ana"_s));
    TfrmSelectGridModel dialog;
    AnswerNextModal([&](QWidget*) { dialog.BtnCancelar()->click(); });
    TkxLabel layout;
    // A caption of its own makes any loading visible, as a cancelled dialog must not write to the
    // target.
    layout.SetCaption(u"mía"_s);
    EXPECT_FALSE(dialog.SelectGridModel(conn.get(), u"TqzVE302"_s, &layout));
    EXPECT_EQ(layout.Caption(), u"mía"_s);
}

TEST_F(GridModelsDb, ADoubleClickAcceptsAndAQuoteInTheClassNameIsAValue)
{
    // Pasted into the SQL text, the apostrophe would end the string early; passed as a value it
    // finds the row.
    const QString odd = u"Tqz'X"_s;
    AddVariable(1, odd, 3, u"Grid"_s, Layout(u"rara"_s));
    TfrmSelectGridModel dialog;
    // The grid's event is called directly in place of a simulated mouse, and the one row listed is
    // already the current one.
    AnswerNextModal([&](QWidget*) { dialog.Grid()->OnDblClick(dialog.Grid()); });
    TkxLabel layout;
    EXPECT_TRUE(dialog.SelectGridModel(conn.get(), odd, &layout));
    EXPECT_EQ(layout.Caption(), u"rara"_s);
}

// The utilities window with its question answered.
class TqzGN101Answered : public TqzGN101 {
public:
    using TqzGN101::TqzGN101;
    QString answer;
    bool accept = true;
    QString offered;

protected:
    // Stands in for the question to the user. The proposed name is recorded before it can be
    // overwritten, and a refusal leaves it unchanged, as a cancelled question would.
    bool AskClassName(QString& name) override
    {
        offered = name;
        if (accept) name = answer;
        return accept;
    }
};

TEST_F(GridModelsDb, UtilitiesWindowResetsTheNamedClass)
{
    // The window is given no connection when created, so it has to find this one as the main
    // connection.
    SetMainConnection(conn.get());
    Session().CurrentUserGroup = u"Admin"_s;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"VavazModules.xml"_s);
    TkxDCFormStore store(conn.get());
    // The order of these three steps matters. The first design is exported to the file and then
    // overwritten in the database, so "enviado" can come back only from the file. Exporting after
    // the second write would leave the same text in both places.
    store.WriteDesign(u"TqzVE302"_s, u"Form"_s, u"enviado"_s, 1);
    TkxModulesXML().ExportAll(file, conn.get());
    store.WriteDesign(u"TqzVE302"_s, u"Form"_s, u"cambiado"_s, 1);
    AddVariable(1, u"TqzVE302"_s, 3, u"Grid"_s, Layout(u"Ana"_s));

    TqzGN101Answered window;
    window.AfterConstruction();
    EXPECT_EQ(window.Title(), u"Utilidaddes"_s);
    // Stops the test here when there is no menu, since front() on an empty list is undefined.
    ASSERT_FALSE(window.ModuleMenu().isEmpty());
    EXPECT_EQ(window.ModuleMenu().front()->title().trimmed(), u"Acciones"_s);
    EXPECT_EQ(window.ModuleMenu().front()->actions().front()->text(), u"Resetear Modulo"_s);

    // Cancelled: nothing happens.
    window.accept = false;
    window.ResetModuleAction();
    // The window proposes a name even when the question is refused, and the count below shows that
    // the user's layout row is still there.
    EXPECT_EQ(window.offered, u"TqzZEV568L"_s);

    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(u"SELECT COUNT(*) AS N FROM _ModulesUser"_s);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s)->AsInteger(), 1);
    // Closing lets the same query be opened again after the reset and count the rows anew.
    q.Close();

    // Points the reset at the file exported above.
    window.DesignFileName = file;
    window.accept = true;
    window.answer = u"TqzVE302"_s;
    window.ResetModuleAction();
    TkxDCFormStore::Design design;
    ASSERT_TRUE(store.ReadDesign(u"TqzVE302"_s, u"Form"_s, 1, design));
    // A reset does two things: it brings the design back from the file and deletes the users' own
    // variables of that class, so the count falls from 1 to 0.
    EXPECT_EQ(design.Object, u"enviado"_s);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s)->AsInteger(), 0);
    q.Close();

    // Another user's group may not.
    Session().CurrentUserGroup = u"Ventas"_s;
    // The group is looked up when the action runs, so the window opened under the allowed group
    // refuses as soon as the session changes.
    EXPECT_THROW(window.ResetModuleAction(), EkxException);
}

} // namespace
