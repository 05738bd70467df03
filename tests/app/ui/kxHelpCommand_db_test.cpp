// The main window's help command: F1 in a window (and "Ayuda" on the main
// window's toolbar) opens the help window on that window's texts; a window
// without a text of its own shows what the help holds of its table and
// fields.
#include "app/ui/kxHelp.h"

#include "app/appSchema.h"
#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxModulsDB.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

using namespace app;

namespace {

// Builds a small table, a data component and a data window over it, and asks the main window's
// help command about them. The fixture adds the table to the administration ones, registers both
// windows and installs the command. Each test writes its help texts first, then calls PressF1(),
// which opens the data window, sends the key and returns the help window that became active, or
// null.
const TkxTableDecl& AyudaTable()
{
    // Static, because GetParams() hands out its address: the declaration has to outlive the
    // component that points to it.
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("PruebaAyuda"),
                    {NotNull(SchemaColumn("Codigo", TFieldType::Integer)), SchemaColumn("Nombre", TFieldType::String, 30),
                     SchemaColumn("Telefono", TFieldType::String, 15)},
                    {QStringLiteral("Codigo")});
    return t;
}

class TdcPruebaAyuda : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &AyudaTable(); }
    void DefineFields() override
    {
        SetCaption(QStringLiteral("Contactos"));
        // The help window lists fields by these labels, while HelpTablaCampos is keyed by the
        // field names: the text stored for "Nombre" appears under "Nombre Completo".
        Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
        Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre Completo"));
        Decorate(QStringLiteral("Telefono"), QStringLiteral("Teléfono"));
    }
};

// A data window over the table, with an edit to type in.
class TqzTSTAYUDA : public TkxModuleDBForm {
public:
    using TkxModuleDBForm::TkxModuleDBForm;
    TdcPruebaAyuda* dc = nullptr;
    QLineEdit* edit = nullptr;
    void mfOnCreate() override
    {
        // The component comes first, since its query is then given both to the window's data sets
        // and to the window as its current one. Until this runs, `dc` and `edit` are null.
        dc = CreateDataComponent<TdcPruebaAyuda>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        // Ends up in the help window's own title, "Ayuda de Contactos".
        SetTitle(QStringLiteral("Contactos"));
        edit = new QLineEdit(ClientArea());
        resize(420, 200);
    }
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
};

class HelpCommand : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        QList<TkxTableDecl> tables = AdministrationTables();
        tables << AyudaTable();
        return tables;
    }
    void RegisterWindows() override
    {
        RegisterModuleClass<TkxHelpForm>(QStringLiteral("TkxHelpForm"));
        // The registered name is also the module id: Open() finds the window by it and the
        // HelpModulo row carries it in Modulo.
        RegisterModuleClass<TqzTSTAYUDA>(QStringLiteral("TqzTSTAYUDA"));
    }
    void SetUp() override
    {
        // Must run first, because `main` is used right after it.
        TkxMainWindowTest::SetUp();
        command = InstallHelpCommand(*main);
        // A widget gets the keyboard focus only in an active window, so PressF1() depends on this
        // wait. A failed assertion here skips the test's body.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // Opens the test window and presses F1 in its edit, as the user does.
    TkxHelpForm* PressF1()
    {
        auto* w = Open<TqzTSTAYUDA>(QStringLiteral("TqzTSTAYUDA"));
        if (!w) return nullptr;
        w->edit->setFocus();
        QTest::keyClick(w->edit, Qt::Key_F1);
        QApplication::processEvents();
        // If F1 opened nothing, the data window is still the active one and the cast gives null,
        // which the tests assert on before they touch the help window.
        QMdiSubWindow* active = main->MdiArea()->activeSubWindow();
        return active ? qobject_cast<TkxHelpForm*>(active->widget()) : nullptr;
    }

    QAction* command = nullptr;
};

} // namespace

TEST_F(HelpCommand, F1InAWindowOpensTheHelpOnItsText)
{
    // Written before PressF1(), so that the text is there when the help window opens. With a text
    // of its own, the window's page is the one in front.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto) VALUES ('TqzTSTAYUDA', 'ESP', 'Cómo usar los contactos')"));
    // The command sits on the main window's toolbar.
    EXPECT_TRUE(main->CoolBar()->actions().contains(command));
    EXPECT_EQ(command->text(), QStringLiteral("Ayuda"));
    TkxHelpForm* help = PressF1();
    ASSERT_TRUE(help) << "F1 opened no help window";
    EXPECT_EQ(help->ModuleId(), QStringLiteral("TqzTSTAYUDA"));
    EXPECT_EQ(help->Title(), QStringLiteral("Ayuda de Contactos"));
    EXPECT_EQ(help->Pages->currentWidget(), help->tabModulo);
    EXPECT_EQ(help->memModulo->toPlainText(), QStringLiteral("Cómo usar los contactos"));
    // F1 in the help window asks for nothing more.
    const int open = main->MdiArea()->subWindowList().size();
    QTest::keyClick(help->memModulo, Qt::Key_F1);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), open);
}

TEST_F(HelpCommand, AWindowWithoutATextShowsItsTablesAndFieldsTexts)
{
    Exec(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('PruebaAyuda', 'ESP', 'Personas de contacto')"));
    // Codigo gets no text. It is still listed among the fields, but the gathered text below leaves
    // it out instead of showing an empty entry.
    Exec(QStringLiteral("INSERT INTO HelpTablaCampos (Tabla, Idioma, Campo, Texto) VALUES "
                        "('PruebaAyuda', 'ESP', 'Nombre', 'Nombre y apellidos'), "
                        "('PruebaAyuda', 'ESP', 'Telefono', 'Con el prefijo')"));
    TkxHelpForm* help = PressF1();
    ASSERT_TRUE(help) << "F1 opened no help window";
    // With no HelpModulo row for the window, the table's page comes to the front.
    EXPECT_EQ(help->Pages->currentWidget(), help->tabTabla);
    EXPECT_EQ(help->lblTabla->text(), QStringLiteral("PruebaAyuda"));
    EXPECT_EQ(help->memTabla->toPlainText(), QStringLiteral("Personas de contacto"));
    QStringList fields;
    for (int i = 0; i < help->lstCampos->count(); ++i) fields << help->lstCampos->item(i)->text();
    EXPECT_EQ(fields, (QStringList{"Código", "Nombre Completo", "Teléfono"}));
    // The window's page is not empty: it gathers the table's and fields' texts.
    EXPECT_EQ(help->memModulo->toPlainText(),
              QStringLiteral("Personas de contacto\n\nNombre Completo: Nombre y apellidos\n\nTeléfono: Con el prefijo"));
    // Row 1 is "Nombre Completo", which has a text to show in the picture. The events are
    // processed after the resize, so that the new layout is in place before the shot.
    help->lstCampos->setCurrentRow(1);
    if (QMdiSubWindow* sub = help->SubWindow()) sub->resize(640, 420);
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(help->SubWindow(), KxTestFilePath(QStringLiteral("help_window_screenshot.png"))));
}
