// The formats window on a real database, once per backend: deleting a
// format removes its designs, a design the designer cannot read is reported
// and kept, kinds beyond the nine cannot be designed, the designs travel to
// and from ".fmt" files, and the window's picture is saved.
#include "framework/reports/ui/qzGN097.h"
#include "framework/reports/ui/qzGN097C.h"
#include "framework/reports/ui/qzGN097M.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Seeds two formats before each test and supplies three helpers. Open shows the window on one
// format, GoToKind places its design lines, and Stored reads the table itself, so a test can tell
// an edit still pending in the window from one that was saved.
class FormatsStoreDbTest : public TkxMainWindowTest {
protected:
    // gtest constructs the fixture before it calls SetUp, so the size is already in place when the
    // base class sets up.
    FormatsStoreDbTest() { MainWindowSize = QSize(1000, 600); }
    QList<TkxTableDecl> TestTables() const override { return FrameworkReportsTables(); }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &FrameworkReportsUiLibrary()}; }
    void SetUp() override
    {
        // The base class goes first, before anything here touches the session or uses the
        // connection for the inserts.
        TkxMainWindowTest::SetUp();
        Session().CurrentUserNumber = 3;
        Session().UserCanDesign = false;
        conn->ExecuteDirect(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES "
                                           "('Estandard', 'Formato estándar'), ('Propio', 'Formato propio')"));
        // "Propio" gets one row for each situation: kind 0 holds text that is no design, kind 3
        // plain text for the file and copy tests, and kind 9 lies past the nine that can be
        // designed. "Estandard" has kind 0 only, so copying from it finds a match for kind 0 and
        // none for kind 3.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES "
                                           "('Propio', 0, 'no es un diseño'), ('Propio', 3, 'factura'), "
                                           "('Propio', 9, 'otro'), ('Estandard', 0, 'estandar 0')"));
    }
    // Gives null when the module cannot be created as this class, so every test checks the result
    // before using it. A message raised while opening fails the test, and the list is then emptied
    // so that later checks on asked see only the messages of the test's own steps.
    TqzGN097* Open(const QString& code)
    {
        auto* w = dynamic_cast<TqzGN097*>(CreateModule(QStringLiteral("TqzGN097")));
        if (!w) return nullptr;
        // The code goes into the link before the window is shown, because that is how the window
        // knows which format to open on.
        w->Link().InputValue = code;
        w->ShowModule();
        QApplication::processEvents();
        // Answers for the user's selection in the lines, so operations that need a selected design
        // go ahead. A test of the opposite case replaces it.
        w->LinesSelected = [] { return true; };
        for (const QString& m : asked) ADD_FAILURE() << m.toStdString();
        asked.clear();
        return w;
    }
    // Moves the designs to the line of the kind.
    static bool GoToKind(TqzGN097* w, int kind)
    {
        TDataSet* ds = w->dcLin->Query();
        // Leaves the dataset on the matching row, which is the row the design, import, export and
        // copy calls then work on. Without a match it runs to the end and the result is false.
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("TipoDoc"))->AsInteger() == kind) return true;
        return false;
    }
    QString Stored(const QString& format, int kind)
    {
        const QStringList rows = KxQueryRows(
            *conn, QStringLiteral("SELECT Objeto FROM FormatosDocumentosLin WHERE Formato = '%1' AND TipoDoc = %2")
                       .arg(format)
                       .arg(kind));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.constFirst();
    }

    // Each test has its own fixture object and so its own folder, which is removed with its files
    // when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(FormatsStoreDbTest, ShowsTheFormatWithItsDesignsByKindAndSavesThePicture)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diseño Documentos"));
    EXPECT_EQ(w->dcCab->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Propio"));
    QStringList kinds;
    TDataSet* ds = w->dcLin->Query();
    // The kinds are collected in dataset order, so the comparison checks their sorting as well as
    // their presence.
    for (ds->First(); !ds->Eof(); ds->Next()) kinds << ds->FieldByName(QStringLiteral("TipoDoc"))->AsString();
    EXPECT_EQ(kinds, QStringList({"0", "3", "9"}));
    ds->First();
    // The cell shows this caption in place of the design, while AsString on the same field still
    // gives the stored text.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Objeto"))->DisplayText(), QStringLiteral("Diseñar..."));
    w->Navigate(0); // first by code
    EXPECT_EQ(w->dcCab->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Estandard"));
    // The lines follow the header: one design for "Estandard" where "Propio" had three.
    EXPECT_EQ(w->dcLin->Query()->RecordCount(), 1);
    // Returns to the format with three lines, so the picture shows more than one design.
    w->ShowFormat(QStringLiteral("Propio"));
    QApplication::processEvents();
    const QString path = KxTestFilePath(QStringLiteral("qzGN097.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w->SubWindow(), path));
}

TEST_F(FormatsStoreDbTest, DeletingAFormatAsksByItsLinesAndRemovesThemAll)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    QString question;
    w->GetDeleteQuestion(w->dcCab->Query(), question);
    QString expected;
    // The expected text is built for 3 lines, the number seeded under "Propio", so the test checks
    // the count passed on and does not repeat the wording.
    GetDeleteHeaderMessage(3, expected);
    EXPECT_EQ(question, expected);
    w->GetDeleteQuestion(w->dcLin->Query(), question);
    EXPECT_EQ(question, QStringLiteral("¿Borrar Línea?"));
    // Only the header is deleted here. The second query below shows that its three lines went with
    // it and that the line of "Estandard" stayed.
    w->dcCab->Query()->Delete();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM FormatosDocumentosCab")),
              QStringList({"Estandard"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Formato FROM FormatosDocumentosLin")),
              QStringList({"Estandard"}));
}

TEST_F(FormatsStoreDbTest, ADesignThatCannotBeReadIsReportedAndKept)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GoToKind(w, 0));
    bool ran = false;
    // This replacement only records that the designer was reached. Loading the text fails before
    // that point, so the flag has to stay false.
    w->RunDesigner = [&ran](TkxDesignReport*) { ran = true; };
    w->DesignFormat();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(asked.isEmpty()); // the error box
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 0), QStringLiteral("no es un diseño"));
    // Browse state means the failed load left no edit open that a later post could write over the
    // stored text.
    EXPECT_EQ(w->dcLin->Query()->State(), TDataSetState::Browse);
}

// The designer binds a design to the sample document that its kind's
// library registered; a kind nobody registered offers none.
TEST_F(FormatsStoreDbTest, TheDesignerOffersTheSampleDocumentItsKindRegistered)
{
    // The dataset's name carries the kind the factory was called with, "Cabecera3" here, so the
    // check below proves both that the factory ran and that it got the right kind.
    RegisterFormatSampleDataSets(3, [](int kind, QObject* owner) {
        auto* header = new TkxMemoryDataSet(owner);
        header->SetName(QStringLiteral("Cabecera%1").arg(kind));
        return QList<TDataSet*>{header};
    });
    struct Unregister {
        // Registrations outlive a test. The destructor puts null in place of the factory even when
        // an ASSERT returns early, so the lambda is not left behind for later tests.
        ~Unregister() { RegisterFormatSampleDataSets(3, nullptr); }
    } unregister;
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    QStringList offered;
    w->RunDesigner = [&offered](TkxDesignReport* host) {
        for (int i = 0; i < host->DataSets().Count(); ++i)
            if (auto* ds = dynamic_cast<TDataSet*>(host->DataSets().GetItem(i)->Component())) offered << ds->Name();
    };
    // The seeded text of kind 0 cannot be loaded, and the designer would never be reached with it;
    // an empty design starts a new report instead. The update bypasses the window's dataset, hence
    // the refresh.
    conn->ExecuteDirect(QStringLiteral("UPDATE FormatosDocumentosLin SET Objeto = '' WHERE Formato = 'Propio'"));
    w->dcLin->Query()->Refresh();
    const struct {
        int kind;
        QStringList offered;
    } cases[] = {{3, {"Cabecera3"}}, {0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this, the case of kind 0 would still hold "Cabecera3" from the case before it.
        offered.clear();
        ASSERT_TRUE(GoToKind(w, c.kind));
        w->DesignFormat();
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(FormatsStoreDbTest, AnEmptyDesignStartsANewReportThatIsStored)
{
    // Done before the window opens, so the window loads the emptied design and needs no refresh.
    conn->ExecuteDirect(QStringLiteral("UPDATE FormatosDocumentosLin SET Objeto = '' WHERE Formato = 'Propio' AND TipoDoc = 3"));
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GoToKind(w, 3));
    bool hadReport = false;
    // Plays the user: notes that a report exists although the stored text was empty, then saves
    // it. The test posts nothing itself, so the text found in the table afterwards got there
    // through Save.
    w->RunDesigner = [&hadReport](TkxDesignReport* host) {
        hadReport = host->Report() != nullptr;
        host->Save();
    };
    w->DesignFormat();
    EXPECT_TRUE(hadReport);
    const QString stored = Stored(QStringLiteral("Propio"), 3);
    EXPECT_FALSE(stored.isEmpty());
    // What was stored reads back into a designer.
    TkxDesignReport again;
    again.DesignText = stored;
    EXPECT_NO_THROW(again.LoadDesign());
    EXPECT_NE(again.Report(), nullptr);
}

TEST_F(FormatsStoreDbTest, KindsBeyondTheNineCannotBeDesigned)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    // Counted from 0, the nine kinds end at 8, so 9 is the first one refused.
    ASSERT_TRUE(GoToKind(w, 9));
    bool ran = false;
    w->RunDesigner = [&ran](TkxDesignReport*) { ran = true; };
    w->DesignFormat();
    EXPECT_FALSE(ran);
    EXPECT_EQ(w->DesignHost(), nullptr);
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 9), QStringLiteral("otro"));
}

TEST_F(FormatsStoreDbTest, WithoutADesignSelectedTheOperationsOnlyInform)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    w->LinesSelected = [] { return false; };
    int dialogs = 0;
    // An empty path is what a cancelled dialog would give. The counter has to stay at 0, because
    // the selection is checked before a file is asked for.
    w->FileDialog = [&dialogs](const TkxFormatFileRequest&) {
        ++dialogs;
        return QString();
    };
    w->ImportFormatFile();
    w->ExportFormatFile();
    w->DesignFormat();
    EXPECT_EQ(dialogs, 0);
    // Three calls, three equal messages: each operation informs once and stops.
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("Primero seleccione el documento que desea utilizar")));
}

TEST_F(FormatsStoreDbTest, DesignsTravelToAndFromFmtFiles)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GoToKind(w, 3));
    const QString file = dir.filePath(QStringLiteral("factura.fmt"));
    TkxFormatFileRequest seen;
    w->FileDialog = [&](const TkxFormatFileRequest& r) {
        // Keeps the latest request, so Save is true after the export and false after the import
        // that follows.
        seen = r;
        return file;
    };
    w->ExportFormatFile();
    EXPECT_TRUE(seen.Save);
    EXPECT_EQ(seen.DefaultExt, QStringLiteral("FMT"));
    EXPECT_EQ(seen.Filter, QStringLiteral("Ficheros Formatos (*.fmt)|*.FMT"));
    EXPECT_EQ(seen.Folder, QCoreApplication::applicationDirPath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the bare design text in UTF-8, with nothing around it.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("factura"));
    f.close();

    // Truncating removes the exported text first. The "ñ" takes two bytes in UTF-8, so a wrong
    // decoding on import would show in the comparison.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("diseño nuevo").toUtf8());
    f.close();
    w->ImportFormatFile();
    EXPECT_FALSE(seen.Save);
    // Left in edit mode, the user saves.
    EXPECT_EQ(w->dcLin->Query()->State(), TDataSetState::Edit);
    EXPECT_EQ(w->dcLin->FieldByName(QStringLiteral("Objeto"))->AsString(), QStringLiteral("diseño nuevo"));
    // The import reached only the edit buffer; the table changes with the Post below.
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 3), QStringLiteral("factura"));
    w->dcLin->Query()->Post();
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 3), QStringLiteral("diseño nuevo"));
}

TEST_F(FormatsStoreDbTest, CopyingFromAModelTakesItsDesignOfTheSameKindOnly)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    // "Copiar Modelo" answered with "Estandard", which has a design of kind
    // 0 only.
    // Opening the dialog may process events before it is in the MDI area:
    // the answer is retried until the dialog is there.
    auto copy = [this, w] {
        // Local to the lambda, yet it outlives the dialog, because CopyFormatFrom returns only
        // after the dialog has been answered. That also makes the capture by reference valid.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, main.get(), [this, &answer] {
            for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
                if (auto* m = dynamic_cast<TqzGN097M*>(sub->widget())) {
                    // Stopped before the click, so a further timeout while the dialog closes
                    // cannot answer it twice.
                    answer.stop();
                    m->OptionSheet->NodeByName(QStringLiteral("FormatosDocumentoModelo"))
                        ->SetValue(Variant(QStringLiteral("Estandard")));
                    m->btnOk->click();
                    return;
                }
        });
        answer.start();
        w->CopyFormatFrom();
    };
    ASSERT_TRUE(GoToKind(w, 3));
    copy();
    // The line enters edit state even though the model has no design of kind 3, but its text stays
    // as it was.
    EXPECT_EQ(w->dcLin->Query()->State(), TDataSetState::Edit);
    EXPECT_EQ(w->dcLin->FieldByName(QStringLiteral("Objeto"))->AsString(), QStringLiteral("factura"));
    // Drops the open edit, so the move to kind 0 starts from a dataset in browse state.
    w->dcLin->Query()->Cancel();

    ASSERT_TRUE(GoToKind(w, 0));
    copy();
    EXPECT_EQ(w->dcLin->Query()->State(), TDataSetState::Edit);
    EXPECT_EQ(w->dcLin->FieldByName(QStringLiteral("Objeto"))->AsString(), QStringLiteral("estandar 0"));
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 0), QStringLiteral("no es un diseño")); // until saved
}

TEST_F(FormatsStoreDbTest, ImportingAllFormatsAsksAndKeepsFormatsNotInTheFile)
{
    TqzGN097* w = Open(QStringLiteral("Propio"));
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("reports.xml"));
    w->FileDialog = [&](const TkxFormatFileRequest&) { return file; };
    // Exported before the changes below, so the file holds "factura" for kind 3 and knows nothing
    // of "Nuevo".
    w->ExportAllFormats();
    ASSERT_TRUE(QFile::exists(file));
    conn->ExecuteDirect(QStringLiteral("UPDATE FormatosDocumentosLin SET Objeto = 'cambiado' WHERE Formato = 'Propio' AND TipoDoc = 3"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ('Nuevo', 'N')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES ('Nuevo', 1, 'n1')"));
    answer = mrNo;
    // Answered with No, the import stops at the question, and the changed design proves that
    // nothing was replaced.
    w->ImportAllFormats();
    EXPECT_EQ(asked, QStringList({"ATENCION: Todos los Reports actuales seran sustituidos. ¿Esta Seguro?"}));
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 3), QStringLiteral("cambiado"));
    answer = mrYes;
    w->ImportAllFormats();
    EXPECT_EQ(Stored(QStringLiteral("Propio"), 3), QStringLiteral("factura"));
    // The import overwrites what the file contains and does not clear the tables first, so a
    // format added after the export survives.
    EXPECT_EQ(Stored(QStringLiteral("Nuevo"), 1), QStringLiteral("n1"));
}

} // namespace
