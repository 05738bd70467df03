// The windows of countries, postcodes, languages and translations, opened
// by class name on a real database: the imports run from "Acciones" after
// the file dialog and the confirmation, the postcode finder lists what the
// typed text matches and hands back the chosen row, and the translation
// window shows a column per language and offers a missing text. Pictures of
// the postcode and translation windows are saved.
#include "masters/ui/mastersUiLibrary.h"
#include "masters/ui/qzGN001.h"
#include "masters/ui/qzGN028.h"
#include "masters/ui/qzGN029.h"
#include "masters/ui/qzGN039.h"
#include "masters/ui/qzGN039B.h"
#include "masters/ui/qzImportarZEV.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/qzTextos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// Drives the windows of countries, languages, postcodes and translations on a real test database,
// with the file dialog and the message boxes replaced by functions that answer at once. SetUp
// exchanges shared state, such as the session, the main connection and the message presenter, and
// TearDown gives it back or clears it. A test puts its replies in answers and a path in chosen,
// triggers an action, and then reads asked, presets and the stored rows. Windows are noted in
// opened, so that they are freed while the connection still exists.
class GeoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Code that finds its configuration directory through this variable gets the temporary
        // one, so settings of the account running the tests stay out of them.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        // The session is shared by the whole program. Its copy is kept for TearDown, and the test
        // begins with a new one, so values set by an earlier test do not reach it.
        saved = Session();
        Session() = TkxSession();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        Session().AuditDataChanges = false;
        RegisterLibraries({&FrameworkWindowsLibrary(), &Library(), &UiLibrary()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        SetMainConnection(conn.get());
        SetModuleMdiArea(&area);
        area.resize(900, 600);
        area.show();
        // The former presenter is returned and kept for TearDown. Replies are used up in order,
        // and a question without a reply gets No: with answers at {mrYes}, the first question gets
        // Yes and a second one No.
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            return answers.isEmpty() ? mrNo : answers.takeFirst();
        });
        savedDialog = ImportFileDialog();
        // Stands in for the file dialog: it notes the path proposed by the window and returns
        // chosen, where an empty string means that the user cancelled.
        ImportFileDialog() = [this](const QString& preset) {
            presets << preset;
            return chosen;
        };
    }
    void TearDown() override
    {
        // The windows go first, since their data sets use the connection released further down.
        for (TkxModuleForm* w : opened) FreeModule(w);
        // Objects waiting for a deferred delete are destroyed now; otherwise they could outlive
        // the connection.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImportFileDialog() = savedDialog;
        SetMessagePresenter(presenter);
        SetModuleMdiArea(nullptr);
        // The shared pointer is cleared before the connection is destroyed, so it never points to
        // a released object.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Creates a window by class name, shows it and handles the pending events. A failed creation
    // or another class gives null from the cast; EXPECT_NE reports that without stopping the test,
    // so callers assert the result again. Windows that need their Link() filled before being shown
    // are created by hand instead.
    template <class W>
    W* Open(const char* className)
    {
        auto* w = dynamic_cast<W*>(CreateModule(QString::fromLatin1(className)));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        opened << w;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    QString File(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Lines are written in Latin-1 with a carriage return and line feed, so the ñ of España
        // takes one byte. Test data must keep to characters that Latin-1 has.
        for (const QString& line : lines) f.write(line.toLatin1() + "\r\n");
        return path;
    }
    QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList out;
        // Rows are read in the data set's own order, so comparing the list also checks the
        // sorting. The cursor ends after the last row; a test that needs a current row afterwards
        // calls First() again.
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }
    static QStringList Layout(TkxDBGrid* grid)
    {
        QStringList l;
        for (int i = 0; i < grid->Columns().Count(); ++i) l << grid->Columns()[i]->FieldName();
        return l;
    }
    void Shot(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        // A failed ASSERT leaves only this helper, so the test that called it goes on after
        // reporting the failure.
        ASSERT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(name)));
    }

    QTemporaryDir dir;
    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QMdiArea area;
    QStringList asked;
    QList<int> defaults; // 2: No, the second button
    QList<int> answers;
    QStringList presets;
    QString chosen;
    TkxMessagePresenter presenter;
    TImportFileDialog savedDialog;
    // TearDown frees whatever is listed here, so a test must add a window it creates without Open
    // and must not free it itself.
    QList<TkxModuleForm*> opened;
};

TEST_F(GeoWindows, CountriesImportAsksForTheFileAndConfirmation)
{
    auto* w = Open<TqzGN001>("TqzGN001");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Paises"));
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Codigo", "Descripcion", "CodigoFiscal"}));
    QAction* importar = w->findChild<QAction*>(QStringLiteral("actImportar"));
    ASSERT_NE(importar, nullptr);

    // Cancelled dialog: no question, nothing stored.
    chosen.clear();
    importar->trigger();
    ASSERT_EQ(presets.size(), 1);
    // Only the end of the proposed path is compared, because the directory before it depends on
    // where the program runs.
    EXPECT_TRUE(presets[0].endsWith(QStringLiteral("/ZEV/Paises.txt")));
    EXPECT_TRUE(asked.isEmpty());

    // Declined confirmation: nothing stored.
    chosen = File("paises.txt", {"ES\tEspaña", "AD\tAndorra"});
    answers = {mrNo};
    importar->trigger();
    EXPECT_EQ(asked, QStringList{"¿Confirma la Importación?"});
    EXPECT_EQ(defaults, QList<int>{2});
    EXPECT_TRUE(Column(w->Paises()->DataSet(), "Codigo").isEmpty());

    answers = {mrYes};
    importar->trigger();
    // The file has ES before AD, so this order comes from the window's data and not from the file.
    EXPECT_EQ(Column(w->Paises()->DataSet(), "Codigo"), (QStringList{"AD", "ES"}));

    // A bad line is shown with its number and changes nothing.
    chosen = File("mal.txt", {"FR\tFrancia", "I|T\tItalia"});
    answers = {mrYes};
    asked.clear();
    importar->trigger();
    // The confirmation and then the error. The assertion keeps asked[1] from being read when the
    // error did not come.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Línea 2:"))) << asked[1].toStdString();
    // FR stood on a valid line before the bad one and is still missing, so an import is stored
    // whole or not at all.
    EXPECT_EQ(Column(w->Paises()->DataSet(), "Codigo"), (QStringList{"AD", "ES"}));
}

TEST_F(GeoWindows, LanguagesWindowListsTheLanguagesByCode)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('IT', 'Italiano')"));
    // EN goes in after IT, so a list in order of insertion would fail the check below.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('EN', 'Inglés')"));
    auto* w = Open<TqzGN028>("TqzGN028");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Idiomas"));
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Codigo", "Descripcion"}));
    EXPECT_EQ(Column(w->Idiomas()->DataSet(), "Codigo"), (QStringList{"EN", "IT"}));
}

TEST_F(GeoWindows, PostcodesImportFillsTheGridInCountryAndCodeOrder)
{
    // The countries of the postcodes.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES'), ('PT')"));
    auto* w = Open<TqzGN039>("TqzGN039");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Codigos Postales"));
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Pais", "Codigo", "Poblacion", "Estado"}));
    chosen = File("cp.txt", {"PT\t1000-001\tLisboa\tLisboa", "ES\t28001\tMadrid\tMadrid", "ES\t15001\tA Coruña\tA Coruña",
                             "ES\t08001\tBarcelona\tBarcelona"});
    answers = {mrYes};
    w->findChild<QAction*>(QStringLiteral("actImportar"))->trigger();
    EXPECT_TRUE(presets.value(0).endsWith(QStringLiteral("/ZEV/CodigosPostales.txt")));
    EXPECT_EQ(asked, QStringList{"¿Confirma la Importación?"});
    // Country comes before code. By code alone, as text, 1000-001 would stand between 08001 and
    // 15001; it comes last because PT follows ES.
    EXPECT_EQ(Column(w->CodigosPostales()->DataSet(), "Codigo"), (QStringList{"08001", "15001", "28001", "1000-001"}));
    // Column left the cursor past the last row, so it goes back to the first for the picture.
    w->CodigosPostales()->First();
    Shot(w, "qzGN039.png");
}

TEST_F(GeoWindows, PostcodeFinderListsMatchesAndReturnsTheChosenRow)
{
    // The countries of the postcodes.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES'), ('PT')"));
    // The rows are loaded by calling the import directly, since this test is about the finder and
    // needs neither the dialog nor the confirmation.
    ImportCodigosPostales(*conn, File("cp.txt", {"ES\t28001\tMadrid\tMadrid", "ES\t28280\tEl Escorial\tMadrid",
                                                 "ES\t08001\tBarcelona\tBarcelona"}));
    // Opened with the current postcode: the first search runs with it.
    auto* w = dynamic_cast<TqzGN039B*>(CreateModule(QStringLiteral("TqzGN039B")));
    ASSERT_NE(w, nullptr);
    opened << w;
    // Mode and value must be in the link before ShowModule, which runs the first search. Here 28*
    // finds 28001 and 28280, hence the two rows.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(QStringLiteral("28*"));
    w->ShowModule();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Buscar Codigo Postal"));
    EXPECT_EQ(w->Grid()->rowCount(), 2);
    EXPECT_EQ(w->Grid()->item(1, 1)->text(), QStringLiteral("El Escorial"));

    // Typing narrows the list; what is typed never reaches the SQL text.
    w->SearchEdit()->setText(QStringLiteral("bar"));
    w->RunSearch(QStringLiteral("bar"));
    // The lower-case text finds Barcelona, so the search covers more than the code and ignores
    // case.
    EXPECT_EQ(w->Grid()->rowCount(), 1);
    w->RunSearch(QStringLiteral("' OR ''='"));
    EXPECT_EQ(w->Grid()->rowCount(), 0);
    w->RunSearch(QStringLiteral("  "));
    // Blank text lists nothing, rather than all three postcodes.
    EXPECT_EQ(w->Grid()->rowCount(), 0);

    w->RunSearch(QStringLiteral("28"));
    // Rows count from 0, so this selects the second match, 28280 El Escorial.
    w->Grid()->selectRow(1);
    w->AcceptRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("28280"));
    // Accepting replaces the search text in InputValue with four values in the order code, town,
    // province and country, while ResultValue carries the code alone.
    const VariantList values = w->Link().InputValue.ToArray();
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ((QStringList{values[0].ToString(), values[1].ToString(), values[2].ToString(), values[3].ToString()}),
              (QStringList{"28280", "El Escorial", "Madrid", "ES"}));

    // A customer's address: the country only when it was empty.
    TDireccionPostal empty, withCountry{QString(), QString(), QString(), QStringLiteral("AD")};
    // The same link value is applied to both addresses: the first takes ES, the second keeps its
    // AD although the other three fields are overwritten.
    ApplyCodigoPostal(w->Link().InputValue, empty);
    ApplyCodigoPostal(w->Link().InputValue, withCountry);
    EXPECT_EQ((QStringList{empty.CodigoPostal, empty.Poblacion, empty.Provincia, empty.Pais}),
              (QStringList{"28280", "El Escorial", "Madrid", "ES"}));
    EXPECT_EQ((QStringList{withCountry.CodigoPostal, withCountry.Poblacion, withCountry.Provincia, withCountry.Pais}),
              (QStringList{"28280", "El Escorial", "Madrid", "AD"}));
}

TEST_F(GeoWindows, TranslationWindowShowsALanguageColumnEachAndOffersAMissingText)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('EN', 'Inglés')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('FR', 'Francés')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Textos (TextoBase) VALUES ('Importe')"));
    auto* w = dynamic_cast<TqzGN029*>(CreateModule(QStringLiteral("TqzGN029")));
    ASSERT_NE(w, nullptr);
    opened << w;
    // The text is given with a colon, but the question and the new row have Total without it, so
    // the colon is dropped before the lookup.
    w->Link().InputValue = Variant(QStringLiteral("Total:"));
    // The reply is queued before the window is shown, because the question about the missing text
    // comes up during that step.
    answers = {mrYes};
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Traducción Textos"));
    // One fixed column for the text, then one per row of Idiomas, so the layout depends on the
    // languages inserted above.
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Texto", "EN", "FR"}));
    EXPECT_EQ(w->Grid()->Columns()[1]->ButtonStyle, TColumnButtonStyle::cbsEllipsis);
    EXPECT_NE(w->Grid()->Columns()[0]->ButtonStyle, TColumnButtonStyle::cbsEllipsis);
    EXPECT_EQ(asked, QStringList{"El Texto \"Total\" no existe en la tabla de traducciones. ¿Desea Añadirlo?"});
    TDataSet* table = w->Textos()->GetTable();
    // After the Yes the new row is only being edited: its text is filled in, and the translations
    // can still be entered before Post stores it.
    ASSERT_EQ(table->State(), TDataSetState::Insert);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("Total"));
    table->FieldByName(QStringLiteral("EN"))->SetAsString(QStringLiteral("Total"));
    table->FieldByName(QStringLiteral("FR"))->SetAsString(QStringLiteral("Total général"));
    table->Post();
    // A separate query reads the database itself and not the rows that the window's table holds in
    // memory.
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM TextosIdiomas"));
    q.Open();
    // The single row posted in the grid becomes two rows here, one for EN and one for FR; Importe
    // has no translation and adds none.
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 2);
    table->First();
    Shot(w, "qzGN029.png");
}

} // namespace
