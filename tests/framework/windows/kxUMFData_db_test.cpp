// The record window over a real table, once per backend: a window without a
// stored design opens by class name with the standard design of its fields
// and edits, posts and deletes through it; the designer moves a control and
// the reopened window shows it moved; the standard design is the text the
// window's fields give; a broken stored design falls back to the default
// one; the read-only variant closes without asking.
#include "framework/windows/kxUMFData.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxStdCtrls.h"
#include "framework/windows/kxUMFDataRO.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// ---------------------------------------------------------------------------

const TkxTableDecl& FichaTable()
{
    // Built once and kept for the whole run, so the address the components hand out in GetParams
    // stays valid. The types and lengths decide the edit widths the standard design test expects:
    // 100 for the integer, 80 for the string of 10, 150 for the date-time and 300 for the string
    // of 50.
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaFicha"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 10), SchemaColumn("Alta", T::DateTime),
                                               SchemaColumn("Nota", T::String, 50)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

// Gives no captions on purpose: the standard design then labels the fields with their column names
// and takes its title from the window.
class TdcPruebaFicha : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &FichaTable(); }
};

// The editable record window most tests use. Its component's query is the main dataset, and dc is
// public so that a test can put the query back after lending the window another dataset.
class TqzTSTREC : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    TdcPruebaFicha* dc = nullptr;
    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaFicha>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        SetTitle(QStringLiteral("Fichas"));
        DockCaller = this;
    }
    // Ordered by Codigo, so the window opens on record 1, the one the tests expect to see first.
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
    void ReloadData() override
    {
        // The base's reload runs first and the rows are selected again after it.
        TkxMFData::ReloadData();
        OpenData();
    }
    // The file dialogs of import and export answer with this file.
    QString designFile;

protected:
    // The flag is ignored: one name answers both dialogs, so a test can export to a file and
    // import the same file back.
    bool AskDesignFileName(bool, QString& fileName) override
    {
        fileName = designFile;
        // An empty name answers as if the user had cancelled the dialog.
        return !designFile.isEmpty();
    }
};

// The same table as a program's component gives it: a caption and a
// caption per field.
class TdcPruebaFichaRotulada : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &FichaTable(); }
    void DefineFields() override
    {
        SetCaption(QStringLiteral("Fichas de Clientes"));
        Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
        Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre Completo"));
        Decorate(QStringLiteral("Alta"), QStringLiteral("Fecha de Alta"));
        Decorate(QStringLiteral("Nota"), QStringLiteral("Observaciones"));
    }
};

// Its title, "Mantenimiento", differs from the component's caption, "Fichas de Clientes", so a
// test can tell which of the two the standard design shows.
class TqzTSTCAP : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    TdcPruebaFichaRotulada* dc = nullptr;
    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaFichaRotulada>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        SetTitle(QStringLiteral("Mantenimiento"));
    }
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
};

// A data window docked in the record window: it counts refreshes and saves.
class TqzTSTDOCK : public TkxModuleDBForm {
public:
    using TkxModuleDBForm::TkxModuleDBForm;
    int reloads = 0, posts = 0;
    // Only counts; the base's reload is not run.
    void ReloadData() override { ++reloads; }
    void PostPendingChanges() override
    {
        // Counts the call and then lets the base post as usual.
        ++posts;
        TkxModuleDBForm::PostPendingChanges();
    }
};

// The read-only counterpart over the same table, used to check that it opens in read-only mode and
// closes without a question.
class TqzTSTRO : public TkxMFDataRO {
public:
    using TkxMFDataRO::TkxMFDataRO;
    TdcPruebaFicha* dc = nullptr;
    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaFicha>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        // The base's own creation step runs last, once the main dataset is set.
        TkxMFDataRO::mfOnCreate();
    }
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
};

// Gives each test a logged-in session, a table with two records, a shown main window with an MDI
// area and a message presenter that answers from a queue. Windows, message hooks and the main
// connection are global to the program, so TearDown has to undo each of them.
class RecordWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Designs name their controls by class, so the classes are registered before any test
        // loads one. Once is enough for the whole suite.
        RegisterDataControlClasses();
        RegisterControlDesignProperties();
        RegisterDesignClasses();
    }

    void SetUp() override
    {
        // A copy of the whole session, put back in TearDown, so rights changed by one test do not
        // reach the next.
        saved = Session();
        // The same company as the Empresa value of the rows inserted below.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        Session().UserCanDesign = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, {FichaTable()});
        // Two records: the first with a note, the second without one, and both with no date in
        // Alta. Tests that read "Ana" or count the rows rely on exactly these.
        conn->ExecuteDirect(
            QStringLiteral("INSERT INTO PruebaFicha (Empresa, Codigo, Nombre, Nota) VALUES (1, 1, 'Ana', 'Primera')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaFicha (Empresa, Codigo, Nombre) VALUES (1, 2, 'Luis')"));
        // Passed as a plain pointer while conn stays the owner, so TearDown clears it before the
        // connection is freed.
        SetMainConnection(conn.get());
        // OpenModule finds a window by these names, and a stored design may name one as its docked
        // module.
        RegisterModuleClass<TqzTSTREC>(QStringLiteral("TqzTSTREC"));
        RegisterModuleClass<TqzTSTRO>(QStringLiteral("TqzTSTRO"));
        RegisterModuleClass<TqzTSTCAP>(QStringLiteral("TqzTSTCAP"));
        RegisterModuleClass<TqzTSTDOCK>(QStringLiteral("TqzTSTDOCK"));
        main = std::make_unique<QMainWindow>();
        // Owned by the main window through Qt's parent, so resetting main frees it too.
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        SetModuleMdiArea(area);
        TkxDesignForm::SetMainWindowSource([this] { return main.get(); });
        // Stands in for the message boxes. Each message is kept in asked, in order, and the next
        // queued answer is taken; with an empty queue the answer is mrOk. A test that expects
        // questions must queue its answers in the order they come.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answers.isEmpty() ? mrOk : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // Replaces whatever the test left in the queue, so a window that asks something while
        // closing gets No instead of a leftover Yes or the default OK.
        answers = QList<int>(50, mrNo);
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        // Closed windows are deleted later, not at once. They are flushed here while the
        // presenter, the area and the connection they may use still exist.
        FlushDeletes();
        // The presenter and the main window source both capture this fixture, so neither may
        // outlive it.
        SetMessagePresenter({});
        SetModuleMdiArea(nullptr);
        TkxDesignForm::SetMainWindowSource([] { return nullptr; });
        main.reset();
        FlushDeletes();
        SetMainConnection(nullptr);
        // The connection goes only after the windows that worked through it are gone.
        conn.reset();
        Session() = saved;
    }
    static void FlushDeletes()
    {
        // Deferred deletes are sent by name, as processEvents called outside a running event loop
        // does not deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The cast is unchecked; it holds because SetUp registers this very class under the name.
    TqzTSTREC* Open() { return static_cast<TqzTSTREC*>(OpenModule(QStringLiteral("TqzTSTREC"))); }
    // Returns the first column of every row as text, read with a query of its own. The tests use
    // it to see what reached the database and not just what a window's dataset holds. No rows give
    // an empty list.
    QStringList Column(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.Fields()[0]->AsString();
        return out;
    }
    // Searches at every depth, since the edits lie inside pages and frames. Returns null when no
    // edit shows the field, which is how the tests notice that a design did not load.
    static TkxDBEdit* Edit(QWidget* w, const char* field)
    {
        for (TkxDBEdit* e : w->findChildren<TkxDBEdit*>())
            if (e->DataField() == QString::fromLatin1(field)) return e;
        return nullptr;
    }
    // Types over an edit's text, as the user does.
    static void TypeInto(TkxDBEdit* edit, const QString& text)
    {
        QLineEdit* line = edit->LineEditor();
        ASSERT_TRUE(line);
        line->setFocus();
        // With everything selected the first key replaces the old text; otherwise the new text
        // would be added to it.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    static QImage Save(QWidget* w, const QString& name)
    {
        // Pending layouts and paints are dealt with first, so the picture shows the window in its
        // settled state.
        QCoreApplication::processEvents();
        const QImage shot = KxCheckedShot(w);
        EXPECT_TRUE(shot.save(KxTestFilePath(name), "PNG"));
        return shot;
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db, so it is also destroyed before it.
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    // The messages shown so far, in order, including those that only inform.
    QStringList asked;
    // Answers still to be given, first one first.
    QList<int> answers;
};

// Ends every line with CR LF, the last one included, as the standard design's text does. The
// comparison is exact, so a missing final line end would make it fail.
QString Lines(std::initializer_list<QString> lines)
{
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    return text;
}

// The standard design of the fields Empresa (left out, index 0),
// Codigo (integer), Nombre (string of 10), Alta (date-time, shown with its
// time) and Nota (string of 50): five fields, height 5 x 17 + 160.
TEST_F(RecordWindowTest, TheStandardDesignIsTheTextOfTheFields)
{
    // The expected text is put together piece by piece and compared whole, so a change in the
    // order, indentation or number of any line makes the test fail.
    TqzTSTREC* w = Open();
    // The edit takes the field's index as its number, while the label's number and the TabOrder
    // are one higher, and the label sits 2 lower than the edit. For Nombre, index 2 at 62:
    // kxLabel3 with Top 64, kxDBEdit2 with Top 62 and TabOrder 3.
    auto field = [](int i, int y, int width, const char* name) {
        return Lines({QStringLiteral("          object kxLabel%1: TkxLabel").arg(i + 1),
                      QStringLiteral("            Left = 120"), QStringLiteral("            Top = %1").arg(y + 2),
                      QStringLiteral("            Alignment = taRightJustify"),
                      QStringLiteral("            Caption = '%1:'").arg(QString::fromLatin1(name)),
                      QStringLiteral("            Font.Color = clNavy"), QStringLiteral("            Font.Height = -11"),
                      QStringLiteral("            Font.Name = 'Verdana'"), QStringLiteral("            Font.Style = []"),
                      QStringLiteral("          end"), QStringLiteral("          object kxDBEdit%1: TkxDBEdit").arg(i),
                      QStringLiteral("            Left = 130"), QStringLiteral("            Top = %1").arg(y),
                      QStringLiteral("            Width = %1").arg(width), QStringLiteral("            Height = 17"),
                      QStringLiteral("            DataSource = DSdcPruebaFicha"),
                      QStringLiteral("            DataField = '%1'").arg(QString::fromLatin1(name)),
                      QStringLiteral("            TabOrder = %1").arg(i + 1), QStringLiteral("          end")});
    };
    // The root's name here is not made from the window's class, unlike a design saved from the
    // designer, which starts with TqzTSTREC_Form.
    QString expected = Lines({
        QStringLiteral("object TM011002_Form: TkxDesignDBForm"), QStringLiteral("  Left = 16"), QStringLiteral("  Top = 99"),
        QStringLiteral("  Width = 800"), QStringLiteral("  Height = 245"), QStringLiteral("  PixelsPerInch = 96"),
        QStringLiteral("  TextHeight = 13"), QStringLiteral("  object DesignerArea: TPanel"),
        QStringLiteral("    Align = alClient"), QStringLiteral("    BevelOuter = bvNone"),
        QStringLiteral("    Color = 15921906"), QStringLiteral("    TabOrder = 0"),
        QStringLiteral("    object PageControl: TkxPageControl"), QStringLiteral("      ActivePage = TabSheet1"),
        QStringLiteral("      Align = alClient"), QStringLiteral("      HotTrack = True"),
        QStringLiteral("      TabOrder = 0"),
    });
    // One page only, the one that holds the fields; titled with the
    // window's title, as the component has no caption of its own.
    expected += Lines({QStringLiteral("      object TabSheet1: TTabSheet"), QStringLiteral("        Caption = 'Generales'"),
                       QStringLiteral("        object kxFrame1: TkxFrame"), QStringLiteral("          Align = alClient"),
                       QStringLiteral("          Color = 15921906"), QStringLiteral("          InnerEdges = []"),
                       QStringLiteral("          OuterEdges = []"), QStringLiteral("          TabOrder = 0")});
    expected += Lines({QStringLiteral("          object kxLabelTitle: TkxLabel"), QStringLiteral("            Left = 150"),
                       QStringLiteral("            Top = 7"), QStringLiteral("            Alignment = taRightJustify"),
                       QStringLiteral("            Anchors = [akTop, akRight]"), QStringLiteral("            Caption = 'Fichas'"),
                       QStringLiteral("            Font.Charset = ANSI_CHARSET"),
                       QStringLiteral("            Font.Color = 14540253"), QStringLiteral("            Font.Height = -21"),
                       QStringLiteral("            Font.Name = 'Verdana'"),
                       QStringLiteral("            Font.Style = [fsBold, fsItalic]"),
                       QStringLiteral("            ParentFont = False"), QStringLiteral("          end")});
    // Rows are 16 apart from 46 down: 46, 62, 78, 94. Empresa keeps index 0 but takes no row, so
    // Codigo, index 1, stands on the first one.
    expected += field(1, 46, 100, "Codigo");
    expected += field(2, 62, 80, "Nombre");
    expected += field(3, 78, 150, "Alta");
    expected += field(4, 94, 300, "Nota");
    expected += Lines({QStringLiteral("        end"), QStringLiteral("      end")});
    expected += Lines({QStringLiteral("    end"), QStringLiteral("  end"), QStringLiteral("end")});
    EXPECT_EQ(w->BuildStandardDesign(), expected);
}

// 120 fields: three label columns (indexes 0-48, 49-98, 99 on).
TEST_F(RecordWindowTest, ManyFieldsMakeThreeColumns)
{
    // The window only lends its BuildStandardDesign; the fields come from a dataset in memory.
    TqzTSTREC* w = Open();
    TkxMemoryDataComponent mem(nullptr, QStringLiteral("dcMuchos"));
    mem.Initialize();
    // None of these is named Empresa, so index 0 gets an edit too, unlike in the real table.
    for (int i = 0; i < 120; ++i) mem.AddIntegerField(QStringLiteral("C%1").arg(i));
    w->SetDataSet(mem.DataSet());
    const QString text = w->BuildStandardDesign();
    // 120 x 17 + 160 = 2200: the height grows with the number of fields, though they are spread
    // over three columns.
    EXPECT_TRUE(text.contains(QStringLiteral("  Height = %1\r\n").arg(120 * 17 + 160)));
    struct Case {
        int index, left, top;
    };
    // The first and last edit of each column. The first column holds 49 rows and ends at 46 + 48 x
    // 16 = 814, the second holds 50 and ends at 46 + 49 x 16 = 830, and the third starts again at
    // 46 and reaches 46 + 20 x 16 = 366 with index 119.
    for (const Case& c : {Case{0, 130, 46}, Case{48, 130, 46 + 48 * 16}, Case{49, 600, 46}, Case{98, 600, 46 + 49 * 16},
                          Case{99, 1040, 46}, Case{119, 1040, 46 + 20 * 16}}) {
        // Name, Left and Top are searched for as one block of neighbouring lines, so a position
        // belonging to another edit cannot satisfy the check.
        const QString block = QStringLiteral("object kxDBEdit%1: TkxDBEdit\r\n            Left = %2\r\n            Top = %3\r\n")
                                  .arg(c.index)
                                  .arg(c.left)
                                  .arg(c.top);
        EXPECT_TRUE(text.contains(block)) << block.toStdString();
    }
    // The memory dataset ends with this test while the window lives on until TearDown, so the
    // window gets its own query back first.
    w->SetDataSet(w->dc->Query());
}

// The fault mended: a quote in a label is doubled, so the design still reads.
TEST_F(RecordWindowTest, AQuoteInALabelKeepsTheStandardDesignReadable)
{
    // This test turns the text into controls as well as comparing it, so the standard classes must
    // be known.
    RegisterStandardControlClasses();
    TqzTSTREC* w = Open();
    TkxMemoryDataComponent mem(nullptr, QStringLiteral("dcOrden"));
    mem.Initialize();
    // The only field, at index 0, so its label is kxLabel1.
    mem.AddIntegerField(QStringLiteral("Orden"))->SetDisplayLabel(QStringLiteral("Nº d'orden"));
    w->SetDataSet(mem.DataSet());
    const QString text = w->BuildStandardDesign();
    // Put back before the first check that can leave the test early, so the window never keeps a
    // dataset that is about to go.
    w->SetDataSet(w->dc->Query());
    EXPECT_TRUE(text.contains(QStringLiteral("            Caption = 'Nº d''orden:'\r\n"))) << text.toStdString();
    // Reading the text back is the real proof: d''orden in the design has to become d'orden in the
    // label.
    TkxDesignDBForm host;
    host.DesignText = text;
    EXPECT_NO_THROW(host.LoadDesign());
    auto* label = host.findChild<QLabel*>(QStringLiteral("kxLabel1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Nº d'orden:"));
}

// The standard record window of a component with captions: the title is
// the component's caption, each field's label its caption, never the
// internal names (the component's "DCPRUEBAFICHA", the columns' names),
// and the only tab is the one that holds the fields.
TEST_F(RecordWindowTest, TheStandardWindowShowsCaptionsAndNoEmptyTab)
{
    RegisterStandardControlClasses();
    auto* w = static_cast<TqzTSTCAP*>(OpenModule(QStringLiteral("TqzTSTCAP")));
    ASSERT_TRUE(w);
    // Takes every label of the panel, so an extra one, such as a label for Empresa, would fail
    // too. Both lists are in sorted order because findChildren returns the labels in the order of
    // the widget tree.
    QStringList labels;
    for (QLabel* label : w->DesignPanel()->findChildren<QLabel*>()) labels << label->text();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Código:", "Fecha de Alta:", "Fichas de Clientes", "Nombre Completo:", "Observaciones:"}));
    auto* pages = w->DesignPanel()->findChild<QTabWidget*>();
    ASSERT_TRUE(pages);
    // Asserted, not just expected, because the next line reads page 0.
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Generales"));
    const QImage shot = Save(w->SubWindow(), QStringLiteral("record_window_captions_screenshot.png"));
    QWidget* title = w->DesignPanel()->findChild<QWidget*>(QStringLiteral("kxLabelTitle"));
    ASSERT_TRUE(title);
    // The helper answers with a text that is empty when nothing is wrong. Comparing it with ""
    // makes a failure print what was found.
    EXPECT_EQ(KxControlsShownProblems(shot, w->SubWindow(), {title}, false).toStdString(), "");
}

// One window taken through its whole life: open, resize, edit, insert, delete. Each step starts
// from the state the one before it left, so the order matters.
TEST_F(RecordWindowTest, OpensByClassNameAndEditsPostsAndDeletes)
{
    RegisterStandardControlClasses();
    TqzTSTREC* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SubWindow()->mdiArea(), area);
    // No stored design: an empty "Form" row is kept, the standard design shows.
    EXPECT_EQ(Column(QStringLiteral("SELECT Type FROM _Modules WHERE ID = 'TqzTSTREC' AND Name = 'Form'")),
              QStringList{QStringLiteral("1")});
    // Null here means the edits never came into being, so the rest of the test would have nothing
    // to work on.
    TkxDBEdit* nombre = Edit(w, "Nombre");
    ASSERT_TRUE(nombre) << "the standard design did not load";
    EXPECT_EQ(nombre->Text(), QStringLiteral("Ana"));
    EXPECT_EQ(Edit(w, "Codigo")->Text(), QStringLiteral("1"));
    EXPECT_TRUE(w->actDesign->isEnabled());
    // Without a stored position the window takes the design's size.
    EXPECT_EQ(w->DesignPanel()->width(), 800);
    EXPECT_EQ(w->DesignHost()->GetDesignArea()->size(), w->DesignPanel()->size());
    // One page, the one that holds the fields (no empty tab); making every
    // page leaves it in front.
    auto* pages = w->DesignPanel()->findChild<QTabWidget*>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->count(), 1);
    w->ExpandAllPages();
    EXPECT_EQ(pages->currentIndex(), 0);
    // The title is anchored to the right: it keeps the distance to its
    // page's right edge that the design gives, also when the window grows.
    TkxDesignDBForm designed;
    // The same text loaded into a bare form gives the distance the design itself asks for, to be
    // compared with the one in the real window.
    designed.DesignText = w->BuildStandardDesign();
    designed.LoadDesign();
    // Measured to QRect::right(), which is x + width - 1: a title at 50, 100 wide, in a page 200
    // wide gives 200 - 149 = 51. A missing title gives -1, which the check for a value above 0
    // catches.
    auto distance = [](QWidget* root) {
        auto* title = root->findChild<QWidget*>(QStringLiteral("kxLabelTitle"));
        return title ? title->parentWidget()->width() - title->geometry().right() : -1;
    };
    const int designedDistance = distance(&designed);
    ASSERT_GT(designedDistance, 0);
    EXPECT_EQ(distance(w), designedDistance);
    // and it shows whole.
    EXPECT_GE(w->DesignPanel()->findChild<QWidget*>(QStringLiteral("kxLabelTitle"))->x(), 0);
    // Made 120 wider and then narrowed again, so the screenshot below is taken at the size the
    // window opened with. Events are processed after each change to let the layouts pass the new
    // width on to the page.
    w->SubWindow()->resize(w->SubWindow()->size() + QSize(120, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(distance(w), designedDistance);
    w->SubWindow()->resize(w->SubWindow()->size() - QSize(120, 0));
    QCoreApplication::processEvents();
    const QImage shot = Save(w->SubWindow(), QStringLiteral("record_window_screenshot.png"));
    // The title and the fields of the record show whole; the name and the
    // note with their text, the code's "1" selected in its field.
    EXPECT_EQ(KxControlsShownProblems(shot, w->SubWindow(), {nombre, Edit(w, "Nota")}).toStdString(), "");
    QWidget* title = w->DesignPanel()->findChild<QWidget*>(QStringLiteral("kxLabelTitle"));
    EXPECT_EQ(KxControlsShownProblems(shot, w->SubWindow(), {title, Edit(w, "Codigo")}, false).toStdString(), "");
    // A selected "1" is small, so a few inked pixels inside its field are enough to show that it
    // was drawn.
    EXPECT_GT(KxInkPixels(shot, KxRectIn(Edit(w, "Codigo"), w->SubWindow())), 5);

    // Edit and post.
    TypeInto(nombre, QStringLiteral("Ana Maria"));
    // The test never calls Edit itself: typing alone must have put the dataset into edit state.
    ASSERT_EQ(w->MainDataSet()->State(), TDataSetState::Edit);
    // Compared as images, since QPixmap has no comparison by content.
    EXPECT_EQ(w->BottomBar()->findChild<QLabel*>(QStringLiteral("StateImage"))->pixmap().toImage(),
              TkxMFData::EditImage().toImage());
    w->actSave->trigger();
    // Read back from the table, so it proves the post and not only the text on screen.
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaFicha WHERE Codigo = 1")),
              QStringList{QStringLiteral("Ana Maria")});
    EXPECT_TRUE(w->BottomBar()->findChild<QLabel*>(QStringLiteral("StateImage"))->pixmap().isNull());

    // New record: the insert picture, the first control has the focus.
    w->actNew->trigger();
    ASSERT_EQ(w->MainDataSet()->State(), TDataSetState::Insert);
    const QImage insertImage = w->BottomBar()->findChild<QLabel*>(QStringLiteral("StateImage"))->pixmap().toImage();
    EXPECT_EQ(insertImage, TkxMFData::InsertImage().toImage());
    // The focus lies in the line editor inside the edit, so its parent is what is compared with
    // the edit. When nothing has the focus the result is null and the check fails cleanly.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr, Edit(w, "Codigo"))
        << "the first control has the focus";
    TypeInto(Edit(w, "Codigo"), QStringLiteral("3"));
    TypeInto(Edit(w, "Nombre"), QStringLiteral("Eva"));
    w->actSave->trigger();
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaFicha WHERE Codigo = 3")), QStringList{QStringLiteral("Eva")});

    // Delete it (the question answered Yes).
    answers = {mrYes};
    w->actDelete->trigger();
    EXPECT_TRUE(Column(QStringLiteral("SELECT Nombre FROM PruebaFicha WHERE Codigo = 3")).isEmpty());
    // The two records of SetUp remain, so only the new one was deleted.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaFicha")), QStringList{QStringLiteral("2")});
}

// A record edited and posted again within one turn of the event loop (as a
// document window posts its header before every line): the state picture
// comes and goes, drawn once, and the bottom bar is not laid out again for
// it; the picture shows the state as before.
TEST_F(RecordWindowTest, TheStatePictureComesAndGoesWithoutLayingTheBarOut)
{
    RegisterStandardControlClasses();
    TqzTSTREC* w = Open();
    ASSERT_TRUE(w);
    QWidget* bar = w->BottomBar();
    auto* image = bar->findChild<QLabel*>(QStringLiteral("StateImage"));
    ASSERT_TRUE(image);
    // Layout requests still waiting from the opening are delivered now, before counting starts.
    QCoreApplication::processEvents();
    struct TLayouts : QObject {
        int Requests = 0;
        // Returns false so the bar still receives every event; the filter counts and changes
        // nothing.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::LayoutRequest) ++Requests;
            return false;
        }
    } layouts;
    bar->installEventFilter(&layouts);
    TDataSet* ds = w->MainDataSet();
    qint64 editPicture = 0;
    // No events are processed inside the loop, so all three rounds belong to one turn, as in a
    // document window.
    for (int i = 0; i < 3; ++i) {
        ds->Edit();
        ASSERT_EQ(ds->State(), TDataSetState::Edit);
        EXPECT_EQ(image->pixmap().toImage(), TkxMFData::EditImage().toImage());
        // The cache key of the first round. The same key later means the same pixmap data is shown
        // again, while a picture drawn anew would have another key even with equal pixels.
        if (i == 0) editPicture = image->pixmap().cacheKey();
        EXPECT_EQ(image->pixmap().cacheKey(), editPicture) << "the picture is drawn once";
        ds->Post();
        // Gone as soon as the post returns, without waiting for the event loop.
        EXPECT_TRUE(image->pixmap().isNull());
    }
    // Layout requests are posted, not sent, so they would arrive only here. Without this call the
    // count would be 0 whatever had happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(layouts.Requests, 0);
    bar->removeEventFilter(&layouts);
}

TEST_F(RecordWindowTest, TheDesignerMovesAControlAndTheReopenedWindowShowsIt)
{
    RegisterStandardControlClasses();
    TqzTSTREC* w = Open();
    TkxDBEdit* nombre = Edit(w, "Nombre");
    ASSERT_TRUE(nombre);
    // Taken from the window as first opened; the reopened one must show the edit exactly 40 to the
    // right and 5 down from here.
    const QPoint before = nombre->pos();
    // No stored text: the standard form (Yes), then save the changes (Yes),
    // then the information that the window must be reopened.
    answers = {mrYes, mrYes, mrOk};
    // Turns null when the window is deleted. After DesignWindow returns, w itself must not be used
    // any more.
    QPointer<TqzTSTREC> guard(w);
    // DesignWindow comes back only when the designer has closed, so this work is queued beforehand
    // and runs from the event loop inside that call.
    QTimer::singleShot(0, [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TkxDesignDBForm*>(top);
            // Other top-level windows are passed over; only the form being designed counts.
            if (!form || !form->Designing()) continue;
            // While the designer is open the main window has to be out of reach.
            EXPECT_FALSE(main->isEnabled());
            TkxLiteDesigner* d = form->Designer();
            TkxDBEdit* edit = Edit(form, "Nombre");
            ASSERT_TRUE(edit);
            // MoveSelection acts on the selected controls, so the edit is selected first.
            d->Select(edit);
            d->MoveSelection(40, 5);
            QApplication::processEvents();
            const QPixmap f = QPixmap::fromImage(KxCheckedShot(form));
            const QPixmap tools = QPixmap::fromImage(KxCheckedShot(d->ToolWindow()));
            // Wide enough for both windows side by side and as high as the taller one: the form on
            // the left, the tool window to its right.
            QPixmap shot(f.width() + tools.width(), std::max(f.height(), tools.height()));
            shot.fill(Qt::white);
            QPainter p(&shot);
            p.drawPixmap(0, 0, f);
            p.drawPixmap(f.width(), 0, tools);
            // The painter must let go of the pixmap before it is saved.
            p.end();
            EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("record_designer_screenshot.png")), "PNG"));
            // Closing with a moved control brings up the question about saving, which takes the
            // second queued Yes, and lets DesignWindow return.
            d->RequestClose();
        }
    });
    w->DesignWindow();
    // Completes the deletion of the closed window, so that guard can tell whether it is gone.
    FlushDeletes();
    EXPECT_TRUE(main->isEnabled());
    // Asserted before the three messages are read by index.
    ASSERT_GE(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("¿Desea crear un formulario estandard?"));
    EXPECT_EQ(asked[1], QStringLiteral("¿Desea Guardar los Cambios?"));
    EXPECT_EQ(asked[2], QStringLiteral("Para ver los cambios es necesario cerrar el formulario y volverlo a abrir."));
    EXPECT_TRUE(guard.isNull()) << "the window closes after the design was saved";
    const QStringList stored = Column(QStringLiteral("SELECT Object FROM _Modules WHERE ID = 'TqzTSTREC' AND Name = 'Form'"));
    ASSERT_EQ(stored.size(), 1);
    // The saved root takes its name from the window's class, which shows that the design was
    // stored for this window and not just copied from the standard text.
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("object TqzTSTREC_Form: TkxDesignDBForm\r\n")));

    // A new window, built from the stored text, so the position checked below has gone through the
    // database.
    TqzTSTREC* again = Open();
    TkxDBEdit* moved = Edit(again, "Nombre");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->pos(), before + QPoint(40, 5));
    EXPECT_EQ(moved->Text(), QStringLiteral("Ana"));
}

// A stored design with a docked window and a grid panel: the docked window
// opens inside, is found by class, refreshes and saves with the record
// window; the grid shows the main dataset, follows the read-only mode and
// its layout is kept per user.
TEST_F(RecordWindowTest, DockedWindowsAndTheDesignedGrid)
{
    TkxDCFormStore store(conn.get());
    // Written before the window opens, because the design is loaded on opening. The design names
    // the docked window's class in Module, and the edit and the grid panel both name the same data
    // source.
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzTSTREC"), QStringLiteral("Form"), Lines({
        QStringLiteral("object TqzTSTREC_Form: TkxDesignDBForm"),
        QStringLiteral("  Width = 600"),
        QStringLiteral("  Height = 400"),
        QStringLiteral("  object DesignerArea: TPanel"),
        QStringLiteral("    Align = alClient"),
        QStringLiteral("    object Nombre: TkxDBEdit"),
        QStringLiteral("      Left = 10"),
        QStringLiteral("      Top = 10"),
        QStringLiteral("      Width = 100"),
        QStringLiteral("      Height = 17"),
        QStringLiteral("      TabOrder = 0"),
        QStringLiteral("      DataSource = DSdcPruebaFicha"),
        QStringLiteral("      DataField = 'Nombre'"),
        QStringLiteral("    end"),
        QStringLiteral("    object GridPanel: TkxGridPanel"),
        QStringLiteral("      Left = 0"),
        QStringLiteral("      Top = 40"),
        QStringLiteral("      Width = 600"),
        QStringLiteral("      Height = 150"),
        QStringLiteral("      DataSource = DSdcPruebaFicha"),
        QStringLiteral("    end"),
        QStringLiteral("    object Lineas: TkxDockPanel"),
        QStringLiteral("      Left = 0"),
        QStringLiteral("      Top = 200"),
        QStringLiteral("      Width = 600"),
        QStringLiteral("      Height = 150"),
        QStringLiteral("      Module = 'TqzTSTDOCK'"),
        QStringLiteral("    end"),
        QStringLiteral("  end"),
        QStringLiteral("end"),
    }), 1));
    TqzTSTREC* w = Open();
    // Asserted because the next line takes the first element; the cast relies on the class that
    // the design names.
    ASSERT_EQ(w->DockedModules().size(), 1);
    auto* docked = static_cast<TqzTSTDOCK*>(w->DockedModules()[0]);
    EXPECT_EQ(docked->HostWindow, w);
    // The docked window must sit inside the dock panel itself, not just somewhere in the record
    // window.
    EXPECT_TRUE(w->findChild<TkxDockPanel*>(QStringLiteral("Lineas"))->isAncestorOf(docked));
    EXPECT_EQ(w->FindDockedModule(QStringLiteral("TqzTSTDOCK")), docked);
    // A class that is not docked gives null and also shows a message, so callers that only probe
    // for a window will be heard by the user.
    EXPECT_EQ(w->FindDockedModule(QStringLiteral("TqzNADA")), nullptr);
    EXPECT_TRUE(asked.contains(QStringLiteral("TqzNADA: DockModule no encontrado")));

    w->RefreshData();
    // Exactly one: a refresh reaches the docked window once, and so does a save further down.
    EXPECT_EQ(docked->reloads, 1);
    w->SaveData();
    EXPECT_EQ(docked->posts, 1);

    ASSERT_NE(w->GridPanel(), nullptr);
    ASSERT_NE(w->GridPanel()->Grid(), nullptr);
    EXPECT_TRUE(w->GridPanel()->SeparatorLine()->isHidden());
    ASSERT_NE(w->GridPanel()->DataSource(), nullptr);
    EXPECT_EQ(w->GridPanel()->DataSource()->DataSet(), w->MainDataSet());
    // Switched on and off again, to see that the grid follows in both directions.
    w->SetReadOnly(1);
    EXPECT_TRUE(w->GridPanel()->Grid()->ReadOnly());
    w->SetReadOnly(0);
    EXPECT_FALSE(w->GridPanel()->Grid()->ReadOnly());
    w->SaveGridLayout();
    // The layout goes to _ModulesUser, apart from the design in _Modules, so saving it leaves the
    // design alone.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM _ModulesUser WHERE ID = 'TqzTSTREC' AND VarName = 'Grid'")),
              QStringList{QStringLiteral("1")});
}

// "Exportar Diseño ..." writes the window's design to the file the user
// names; "Importar Diseño ..." stores it back and closes the window.
TEST_F(RecordWindowTest, DesignsAreExportedAndImported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TqzTSTREC.xml"));
    TkxDCFormStore store(conn.get());
    // The smallest design that still has its DesignerArea; the trip through the file is tested
    // here, not the controls.
    const QString design = Lines({QStringLiteral("object TqzTSTREC_Form: TkxDesignDBForm"),
                                  QStringLiteral("  object DesignerArea: TPanel"), QStringLiteral("  end"),
                                  QStringLiteral("end")});
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzTSTREC"), QStringLiteral("Form"), design, 1));
    TqzTSTREC* w = Open();
    // Answers both dialogs below: the export writes this file and the import reads it.
    w->designFile = file;
    w->actExportDesign->trigger();
    ASSERT_TRUE(QFile::exists(file));

    // With the stored design wiped, the row read further down can only come from the import.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    QPointer<TqzTSTREC> guard(w);
    w->actImportDesign->trigger();
    // The import closes the window, and its deletion has to be carried out before guard is looked
    // at.
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
    // The exchange file keeps the lines, not their CR LF ends nor the last one.
    const QStringList imported =
        Column(QStringLiteral("SELECT Object FROM _Modules WHERE ID = 'TqzTSTREC' AND Name = 'Form'"));
    ASSERT_EQ(imported.size(), 1);
    // CR and the blanks at both ends are taken out of both texts, so only the lines themselves are
    // compared. They go in as std::string so that a failure prints them legibly.
    EXPECT_EQ(QString(imported[0]).remove(u'\r').trimmed().toStdString(), QString(design).remove(u'\r').trimmed().toStdString());
    TqzTSTREC* again = Open();
    EXPECT_NE(again->DesignHost()->GetDesignArea(), nullptr);
    // A design that came back damaged would still open, with a message, so the absence of that
    // message is checked too.
    EXPECT_TRUE(asked.filter(QStringLiteral("Error cargando")).isEmpty());
}

// A window opened for the first time takes its design from the program's
// design file. (The file is written whole under its name and left in place:
// both backends' runs may read it at once, and it holds only this class.)
TEST_F(RecordWindowTest, AFirstOpenTakesTheDesignFromTheDefaultFile)
{
    // The same window class under a second name, so this test has a design entry of its own and
    // does not touch that of TqzTSTREC.
    RegisterModuleClass<TqzTSTREC>(QStringLiteral("TqzTSTIMP"));
    const QString design = Lines({QStringLiteral("object TqzTSTIMP_Form: TkxDesignDBForm"),
                                  QStringLiteral("  object DesignerArea: TPanel"),
                                  QStringLiteral("    object Importado: TkxDBEdit"),
                                  QStringLiteral("      DataSource = DSdcPruebaFicha"),
                                  QStringLiteral("      DataField = 'Nombre'"), QStringLiteral("    end"),
                                  QStringLiteral("  end"), QStringLiteral("end")});
    TkxDCFormStore store(conn.get());
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzTSTIMP"), QStringLiteral("Form"), design, 1));
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("design.xml"));
    // The design file is made by the program's own export from the design stored just above, so
    // the test needs no hand-written copy of the format.
    TkxModulesXML().ExportModule(exported, 1, conn.get(), QStringLiteral("Importada"), QStringLiteral("Form"),
                                 QStringLiteral("TqzTSTIMP"));
    QFile in(exported);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // QSaveFile writes to a temporary file and renames it on commit, so another run reading at the
    // same time finds either the old file or the whole new one.
    QSaveFile out(TkxModulesXML::DefaultFileName());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll());
    ASSERT_TRUE(out.commit());
    // Without this the window would find its design in the table and never need the file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));

    auto* w = static_cast<TqzTSTREC*>(OpenModule(QStringLiteral("TqzTSTIMP")));
    // Only the design in the file has a control of this name, so finding it shows where the design
    // came from.
    auto* edit = w->findChild<TkxDBEdit*>(QStringLiteral("Importado"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    // The first open also stores the design it took, once.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM _Modules WHERE ID = 'TqzTSTIMP' AND Name = 'Form'")),
              QStringList{QStringLiteral("1")});
}

TEST_F(RecordWindowTest, DesigningNeedsTheDesignRight)
{
    // Withdrawn before the window opens; SetUp had granted it.
    Session().UserCanDesign = false;
    TqzTSTREC* w = Open();
    EXPECT_FALSE(w->actDesign->isEnabled());
    EXPECT_FALSE(w->actImportDesign->isEnabled());
    EXPECT_FALSE(w->actExportDesign->isEnabled());
    // Refresh stays enabled, so it is the design right that matters and not a window disabled as a
    // whole.
    EXPECT_TRUE(w->actRefresh->isEnabled());
    // The right is checked in the method as well, so calling it without the action is refused too.
    EXPECT_THROW(w->DesignWindow(), EkxException);
}

TEST_F(RecordWindowTest, ABrokenStoredDesignFallsBackToTheDefault)
{
    TkxDCFormStore store(conn.get());
    // The text reads as proper objects, but its panel is called Otro and there is no DesignerArea,
    // which the window needs.
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzTSTREC"), QStringLiteral("Form"),
                                  QStringLiteral("object X: TkxDesignDBForm\r\n  object Otro: TPanel\r\n  end\r\nend\r\n"), 1));
    TqzTSTREC* w = Open();
    // Exactly one message: the user hears of the failure once and the window still opens.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("TqzTSTREC: Error cargando form.")));
    ASSERT_NE(w->DesignHost()->GetDesignArea(), nullptr);
    // The default area has to be placed in the window's own panel, where a loaded one would go.
    EXPECT_EQ(w->DesignHost()->GetDesignArea()->parentWidget(), w->DesignPanel());
    // The fallback is an empty area, not the standard design with an edit per field.
    EXPECT_TRUE(w->findChildren<TkxDBEdit*>().isEmpty());
}

TEST_F(RecordWindowTest, TheReadOnlyVariantClosesWithoutAsking)
{
    auto* w = static_cast<TqzTSTRO*>(OpenModule(QStringLiteral("TqzTSTRO")));
    EXPECT_EQ(w->ReadOnlyMode(), 1);
    // Even with a change pending, it closes without a question.
    w->SetReadOnly(0);
    w->dc->Query()->Edit();
    w->dc->Query()->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cambio"));
    // Watches the MDI subwindow, whose deletion shows that the close went through.
    QPointer<QMdiSubWindow> sub = w->SubWindow();
    sub->close();
    FlushDeletes();
    EXPECT_TRUE(sub.isNull());
    // An empty list proves there was no question at all; the presenter would have recorded even
    // one it answered with the default OK.
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace

#include "kxUMFData_db_test.moc"
