// The help window over a calling window: what it reads of the caller and
// of the help tables, the permission to edit, what each edit stores and
// under which caption, and the window without a caller.
#include "app/ui/kxHelp.h"

#include "app/appSchema.h"
#include "app/pcSesiones.h"
#include "framework/windows/kxGrids.h"
#include "app/ui/backupWindowsFixture.h"
#include "app/ui/qzGN907.h"
#include "framework/windows/kxDBZoom.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "framework/data/kxLibrary.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace app;

namespace {

// Opens the help window directly over the server sessions window, a zoom window or no caller at
// all, and compares its pages and edits with the help tables. Caller() opens the sessions window
// and OpenFor() creates the help over it, with an editor that records what it is given and answers
// at once. Tests therefore write their rows and set the session's rights before OpenFor(), then
// read the pages, the recorded captions or the stored rows.
class HelpWindow : public WindowsOnDatabase {
protected:
    void SetUp() override
    {
        WindowsOnDatabase::SetUp();
        CreateTables(*conn, AdministrationTables());
        RegisterModuleClass<TqzGN907>(QStringLiteral("TqzGN907"));
        RegisterModuleClass<TkxHelpForm>(QStringLiteral("TkxHelpForm"));
        // Editing is allowed by default; the permission test takes this away again.
        Session().UserRestrictedAreaAccess = true;
    }
    TkxHelpForm* OpenFor(TkxModuleForm* caller)
    {
        auto* help = qobject_cast<TkxHelpForm*>(CreateModule(QStringLiteral("TkxHelpForm"), caller));
        if (!help) return nullptr;
        // Takes the editor's place, so no edit waits for input. The new text goes back through the
        // reference, and true lets the edit be stored.
        help->EditText = [this](const QString& caption, QString& text) {
            captions << caption;
            given << text;
            text = QStringLiteral("nuevo texto");
            return true;
        };
        help->ShowModule();
        return help;
    }
    // Null when the window does not open, which OpenFor() would take as a help window without a
    // caller. Tests that use the caller itself assert on it first.
    TqzGN907* Caller() { return qobject_cast<TqzGN907*>(OpenModule(QStringLiteral("TqzGN907"))); }
    // Gives one string per row with the columns joined by "|". An empty text shows as nothing and
    // a NULL as "<null>", so the expectations can tell them apart.
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromLatin1(sql), true); }

    // Both lists grow together, one entry per edit: `captions` has the editor's title and `given`
    // the text before the change.
    QStringList captions, given;
};

} // namespace

TEST_F(HelpWindow, ShowsTheCallersTexts)
{
    // The ENG row of the same module shows that the language is part of the lookup: the page must
    // hold "Texto del módulo" and not "Module".
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto, Notas) VALUES "
                                       "('TqzGN907', 'ESP', 'Texto del módulo', 'Mis notas'), ('TqzGN907', 'ENG', 'Module', 'Notes')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('SesionesSQLServer', 'ESP', 'Las sesiones')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpTablaCampos (Tabla, Idioma, Campo, Texto) VALUES "
                                       "('SesionesSQLServer', 'ESP', 'ID', 'El número'), ('SesionesSQLServer', 'ESP', 'Login', 'El usuario')"));
    // Tema holds the menu's object name, mnuAcciones, while the topic list shows its caption,
    // "Acciones".
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpModuloTemas (Modulo, Idioma, Tema, Texto) VALUES "
                                       "('TqzGN907', 'ESP', 'mnuAcciones', 'Las acciones')"));
    TqzGN907* caller = Caller();
    ASSERT_TRUE(caller);
    TkxHelpForm* help = OpenFor(caller);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->Title(), QStringLiteral("Ayuda de Sesiones Activas del Servidor"));
    EXPECT_EQ(help->lblModulo->text(), QStringLiteral("Sesiones Activas del Servidor"));
    EXPECT_EQ(help->lblId->text(), QStringLiteral("Id: TqzGN907  "));
    EXPECT_EQ(help->lblTabla->text(), QStringLiteral("SesionesSQLServer"));
    EXPECT_EQ(help->memTabla->toPlainText(), QStringLiteral("Las sesiones"));
    EXPECT_EQ(help->memModulo->toPlainText(), QStringLiteral("Texto del módulo"));
    EXPECT_EQ(help->memNotas->toPlainText(), QStringLiteral("Mis notas"));
    // One row per field, by its label; the first one's text shown.
    ASSERT_EQ(help->lstCampos->count(), 11);
    EXPECT_EQ(help->lstCampos->item(0)->text(), QStringLiteral("Id. Sesión"));
    EXPECT_EQ(help->lblCampo->text(), QStringLiteral("ID"));
    EXPECT_EQ(help->memCampo->toPlainText(), QStringLiteral("El número"));
    // Changing the row is enough to refresh the label and the text. Row 2 is the third field, as
    // the list counts from 0.
    help->lstCampos->setCurrentRow(2);
    EXPECT_EQ(help->lblCampo->text(), QStringLiteral("Login"));
    EXPECT_EQ(help->memCampo->toPlainText(), QStringLiteral("El usuario"));
    // The caller's own menu entries, without the standard "Módulo".
    QStringList topics;
    for (int i = 0; i < help->lstTemas->count(); ++i) topics << help->lstTemas->item(i)->text();
    EXPECT_TRUE(topics.contains(QStringLiteral("Acciones"))) << topics.join(u',').toStdString();
    EXPECT_FALSE(topics.contains(QStringLiteral("Módulo")));
    // Looked up by caption, so the test does not depend on the order of the menus.
    help->lstTemas->setCurrentRow(int(topics.indexOf(QStringLiteral("Acciones"))));
    EXPECT_EQ(help->memTema->toPlainText(), QStringLiteral("Las acciones"));
    EXPECT_EQ(help->Pages->indexOf(help->tabTabla), 0);
}

TEST_F(HelpWindow, EditingNeedsTheRestrictedAreaPermission)
{
    // Withdrawn before the window opens, so the result does not depend on when the window reads
    // it.
    Session().UserRestrictedAreaAccess = false;
    TkxHelpForm* help = OpenFor(Caller());
    ASSERT_TRUE(help);
    help->EditModuleText();
    help->btnNota->click();
    EXPECT_EQ(messages, (QStringList{kHelpNoPermissionText, kHelpNoPermissionText}));
    // The editor notes each caption, so an empty list shows that both edits were refused before it
    // was opened.
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_TRUE(Rows("SELECT Modulo FROM HelpModulo").isEmpty());
}

TEST_F(HelpWindow, EachEditStoresByKeyUnderItsCaption)
{
    TkxHelpForm* help = OpenFor(Caller());
    ASSERT_TRUE(help);
    // A field's text makes its table's row first.
    help->lstCampos->setCurrentRow(0);
    help->EditFieldText();
    // The table's row is made with an empty text. Editing the table afterwards fills this same
    // row, and no second one appears.
    EXPECT_EQ(Rows("SELECT Tabla, Idioma, Texto FROM HelpTabla"), QStringList{"SesionesSQLServer|ESP|"});
    EXPECT_EQ(Rows("SELECT Tabla, Idioma, Campo, Texto FROM HelpTablaCampos"),
              QStringList{"SesionesSQLServer|ESP|ID|nuevo texto"});
    EXPECT_EQ(help->memCampo->toPlainText(), QStringLiteral("nuevo texto"));
    help->EditTableText();
    EXPECT_EQ(Rows("SELECT Tabla, Idioma, Texto FROM HelpTabla"), QStringList{"SesionesSQLServer|ESP|nuevo texto"});

    // A topic without text starts from its menu's entries and makes the module's row.
    const QList<QListWidgetItem*> acciones = help->lstTemas->findItems(QStringLiteral("Acciones"), Qt::MatchExactly);
    // Stops the test here if the topic is missing, because first() needs a non-empty list.
    ASSERT_EQ(acciones.size(), 1);
    help->lstTemas->setCurrentItem(acciones.first());
    help->EditTopicText();
    // Each menu entry stands in brackets followed by three line breaks, leaving two empty lines to
    // write in.
    EXPECT_EQ(given.last(), QStringLiteral("[Mostrar Comando SQL..]\n\n\n[Cerrar Sesión (Kill)...]\n\n\n"));
    // Made only to go with the topic: Texto is empty and Notas still NULL. The two edits below
    // fill these columns in the same row.
    EXPECT_EQ(Rows("SELECT Modulo, Idioma, Texto, Notas FROM HelpModulo"), QStringList{"TqzGN907|ESP||<null>"});
    EXPECT_EQ(Rows("SELECT Modulo, Idioma, Tema, Texto FROM HelpModuloTemas"),
              QStringList{"TqzGN907|ESP|mnuAcciones|nuevo texto"});

    help->EditModuleText();
    help->btnNota->click();
    EXPECT_EQ(Rows("SELECT Modulo, Idioma, Texto, Notas FROM HelpModulo"), QStringList{"TqzGN907|ESP|nuevo texto|nuevo texto"});
    EXPECT_EQ(help->memNotas->toPlainText(), QStringLiteral("nuevo texto"));
    // The captions follow the order of the edits. Each is the table or module name, with the
    // field, topic or "Notas" after " - " when the edit is about a part of it.
    EXPECT_EQ(captions, (QStringList{"SesionesSQLServer - ID", "SesionesSQLServer", "TqzGN907 - mnuAcciones", "TqzGN907",
                                     "TqzGN907 - Notas"}));
}

TEST_F(HelpWindow, WithoutACallerTheTablePageGoes)
{
    TkxHelpForm* help = OpenFor(nullptr);
    ASSERT_TRUE(help);
    // indexOf() gives -1 for a widget that is not among the tabs, so the page is taken out and not
    // just left empty.
    EXPECT_EQ(help->Pages->indexOf(help->tabTabla), -1);
    EXPECT_EQ(help->Pages->currentWidget(), help->tabModulo);
    // The label is "Id: ", the module's id and two blanks. With an empty id, three blanks are left
    // after the colon.
    EXPECT_EQ(help->lblId->text(), QStringLiteral("Id:   "));
}

TEST_F(HelpWindow, AZoomWindowsHelpStartsOnTheZoomedFieldInTheTablePage)
{
    RegisterLibraries({&FrameworkWindowsLibrary()});
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpTablaCampos (Tabla, Idioma, Campo, Texto) VALUES "
                                       "('SesionesSQLServer', 'ESP', 'Login', 'El usuario')"));
    TqzGN907* caller = Caller();
    ASSERT_TRUE(caller);
    // One row to zoom (SQLite lists none).
    TDataSet* ds = caller->Sessions()->DataSet();
    // Lifted so that a row can be appended. A server that lists sessions already has one to zoom,
    // and then nothing is added.
    ds->SetReadOnly(false);
    if (ds->IsEmpty()) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        ds->Post();
    }
    caller->Grid()->setFocus();
    // Enabled by hand, because trigger() does nothing on a disabled action.
    caller->actZoom->setEnabled(true);
    caller->actZoom->trigger();
    auto* zoom = dynamic_cast<TkxDBZoomForm*>(area->activeSubWindow()->widget());
    ASSERT_NE(zoom, nullptr);
    // The zoom works on the caller's own data set, which is how its help can find the table and
    // fields.
    ASSERT_EQ(zoom->ZoomedDataSet(), ds);
    // The sheet's rows follow the fields (row 0 is its heading): Login is the third.
    TkxDataSheet* sheet = zoom->Sheet();
    // Stays -1 when no row shows the field, and the assertion then stops the test before Select()
    // is given a node. Rows without a node or a field are passed over.
    int loginRow = -1;
    for (int r = 0; r < sheet->RowCount(); ++r)
        if (sheet->VisibleNode(r) && sheet->VisibleNode(r)->Field() &&
            sheet->VisibleNode(r)->Field()->FieldName() == QStringLiteral("Login"))
            loginRow = r;
    ASSERT_GE(loginRow, 0);
    // Selected before the help window is created, since the help starts on the field that is
    // current in the zoom at that moment.
    sheet->Select(sheet->VisibleNode(loginRow));
    // The caller is the zoom window, yet the table and field expected are those of the sessions
    // data set it shows.
    TkxHelpForm* help = OpenFor(zoom);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->lblTabla->text(), QStringLiteral("SesionesSQLServer"));
    EXPECT_EQ(help->lblCampo->text(), QStringLiteral("Login"));
    EXPECT_EQ(help->memCampo->toPlainText(), QStringLiteral("El usuario"));
    EXPECT_EQ(help->Pages->currentWidget(), help->tabTabla);
}
