// The page-report window over a page report of the sales lines, once per
// backend: views stored in _Modules (Type 4) with their design, filters and
// order; views chosen, saved under another name and deleted; the default
// views imported from the program's design file when a class has none; each
// user's filter texts (by position) and options (by name) per view; the
// PDF document name; closing refused while the report runs; the design
// dialog's lists; and a screenshot of the window.
#include "framework/reports/ui/kxModulPageReport.h"

#include "PageWindowTestData.h"

#include "framework/data/kxModulesXML.h"
#include "framework/reports/ui/kxModulPageReportDesign.h"
#include "framework/windows/kxModInputUtils.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>

namespace {

using namespace pagewindowtest;

// SetUp registers the same window class under all three ids, so the tests that use them differ in
// the views found under the id, not in the window's code.
const QString kClass = QStringLiteral("TqzPAGEVENTAS");
// A class whose default views the program's design file holds, and one it has none of.
const QString kImportClass = QStringLiteral("TqzPAGEIMPORT");
const QString kNoDefaultsClass = QStringLiteral("TqzPAGENODEF");
const QString kTable = QStringLiteral("LineasVenta");

// The window under test. It builds its own report with a title, a layout and two options, each
// with a value the tests can tell apart from one read from a stored view.
class TqzPageVentas : public TkxModulePageReport {
public:
    using TkxModulePageReport::TkxModulePageReport;
    // Null until mfOnCreate has run. It points to the same report that SetReport receives, typed
    // so that tests can reach it without a cast.
    TqrVentasPage* report = nullptr;
    void mfOnCreate() override
    {
        // Later expectations contain this title: the design dialog's caption, the PDF document
        // names and the message that refuses closing. Change them together.
        SetTitle(QStringLiteral("Albaranes de venta"));
        report = new TqrVentasPage(this, MainConnection());
        // The design the report has before any view is read.
        // WithoutDefaultViewsTheReportKeepsItsDesign expects exactly this text, so no seeded view
        // may use it.
        report->Layout = QStringLiteral("propio");
        // The first argument is the caption, the second the name that FindByName and FindNode look
        // up. The value starts as false, so a true found after reopening can only be a restored
        // one.
        TkxInputField* logo = report->Options.Add(QStringLiteral("Con logotipo"), QStringLiteral("Logotipo"), ifBoolean);
        logo->SetValue(Variant(false));
        TkxInputField* once = report->Options.Add(QStringLiteral("Observaciones"), QStringLiteral("Notas"), ifText);
        // Marks the option whose value must not survive closing.
        // UserValuesComeBackByPositionAndByName types a text into it and expects it empty in the
        // next window, while "Logotipo" comes back.
        once->StoredInView = false;
        SetReport(report);
    }
};

// The program's design file beside the test program holds two type-4
// views of kImportClass ("B Copia" and "A Original", in that order) and
// nothing of the other classes. Both backends' runs write the same bytes,
// atomically, and never remove it.
void WriteDefaultDesignFile(TkxConnection* conn)
{
    // The views go through _Modules first, because the export reads them from the database. The
    // calling tests need both results of this helper: the file written and the table empty.
    TkxDCFormStore store(conn);
    TkxQueryPageReport source;
    source.Layout = QStringLiteral("diseño importado");
    source.Filters.Add(kTable, QStringLiteral("Zona"));
    TkxQueryPageReportStore view;
    // Binding the store to a bare report lets DesignText turn its layout and single filter into a
    // view's text with no window open.
    view.Bind(&source, false);
    // "B Copia" is written before "A Original" on purpose: the import test expects "A Original" to
    // become active, which shows that the name decides and not the stored order.
    ASSERT_TRUE(store.WriteDesign(kImportClass, QStringLiteral("B Copia"), view.DesignText(), kPageReportViewType));
    ASSERT_TRUE(store.WriteDesign(kImportClass, QStringLiteral("A Original"), view.DesignText(), kPageReportViewType));
    QTemporaryDir tmp;
    const QString exported = tmp.filePath(QStringLiteral("views.xml"));
    TkxModulesXML().ExportModule(exported, kPageReportViewType, conn, QStringLiteral("Vistas"), QString(), kImportClass);
    // Must follow the export, which needs the rows. With the table empty, a window opened on
    // kImportClass finds no view and has to take them from the design file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    QFile in(exported);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QSaveFile out(TkxModulesXML::DefaultFileName());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll());
    // QSaveFile replaces the target only on commit; without it the written bytes are dropped and
    // the former file stays. A failing ASSERT leaves just this helper, and the calling test goes
    // on to its own checks.
    ASSERT_TRUE(out.commit());
}

// Opens windows by class id and replaces their dialogs with hooks that answer from nextName and
// record the captions. The recorded lists grow over the whole test, across windows, which is why
// tests look at last() or compare the full list.
class ModulePageReportDbTest : public PageWindowDbTest {
protected:
    void SetUp() override
    {
        PageWindowDbTest::SetUp();
        for (const QString& c : {kClass, kImportClass, kNoDefaultsClass}) RegisterModuleClass<TqzPageVentas>(c);
    }
    // Returns null if the module is not a TqzPageVentas or has no sub window, so callers assert
    // the result first. The hooks are set after OpenModule returns: they cover the commands a test
    // gives, not the opening itself, and every reopened window gets them anew.
    TqzPageVentas* Open(const QString& classId = kClass)
    {
        auto* w = dynamic_cast<TqzPageVentas*>(OpenModule(classId));
        if (!w || !w->SubWindow()) return nullptr;
        // Accepts every time, so a test cannot cancel through this hook; a blank nextName is how
        // it asks for nothing to happen.
        w->AskViewName = [this](const QString& caption, QString& name) {
            askedCaptions << caption;
            name = nextName;
            return true;
        };
        // Records the caption and leaves the report alone, so a design that differs afterwards was
        // changed by the window or by the test. Tests that need an edit in the dialog put their
        // own hook here.
        w->RunDesignDialog = [this](TkxQueryPageReport*, const QString& caption) { designCaptions << caption; };
        return w;
    }
    // Closing also stores the user's values and reads the sheet back, so it is a step of many
    // tests and not just cleanup. Callers do not use the pointer afterwards; they call Open again.
    void Close(TqzPageVentas* w)
    {
        w->SubWindow()->close();
        Flush();
    }
    // Stores a view with a design text and filters on Zona and Cliente.
    void SeedView(const QString& name, const QString& layout)
    {
        TqzPageVentas* w = Open();
        ASSERT_NE(w, nullptr);
        // Sets the name SaveActiveView stores under, so it must come before the save. The name
        // also stays active for the next Open: after seeding "Estandard" and then "Otra", the
        // window opens on "Otra". Seed the view a test wants to start with last.
        w->SetActiveView(name);
        w->report->Layout = layout;
        // On a second SeedView the window opens with the view seeded before, whose filters are
        // already in the report. Without this they would stay next to the ones added below. The
        // order is cleared for the same reason.
        w->report->Filters.Clear();
        w->report->Filters.Add(kTable, QStringLiteral("Zona"));
        w->report->Filters.Add(kTable, QStringLiteral("Cliente"));
        w->report->GetOrder().Clear();
        // The third argument asks for descending order, which the first test reads back as
        // Descendent.
        w->report->GetOrder().Add(kTable, QStringLiteral("Importe"), true);
        w->RebuildSheet(); // the sheet's filter rows stand for the report's filters
        w->SaveActiveView();
        Close(w);
    }
    // Searches the whole sheet, child rows before later siblings, and returns null if no row
    // matches. It compares the field name only, case included, and not the table. If several rows
    // match, the last one visited wins, because found is overwritten.
    static TkxDataSheetNode* FilterRow(TqzPageVentas* w, const QString& field)
    {
        TkxDataSheetNode* found = nullptr;
        // A std::function and not auto, because the lambda calls itself by name; it captures by
        // reference so that the inner calls write to the same found.
        std::function<void(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                // Rows such as the view, the options or the group headings stand for no filter and
                // give null here, so the pointer is checked before its field name is read.
                const TkxQueryFilter* f = FilterOfRow(n->Child(i));
                if (f && f->FieldName == field) found = n->Child(i);
                walk(n->Child(i));
            }
        };
        walk(w->OptionSheet->Root());
        return found;
    }

    // Captions in the order the hooks were called: name prompts in the first list, design dialogs
    // in the second.
    QStringList askedCaptions, designCaptions;
    // The answer of the next name prompt. Set it before each NewView or SaveViewAs; it keeps its
    // value between calls.
    QString nextName;
};

// The view is written by one window and read by another, so what is checked has been through the
// database and is not left over in memory.
TEST_F(ModulePageReportDbTest, AViewKeepsItsDesignFiltersAndOrder)
{
    SeedView(QStringLiteral("Valorado"), QStringLiteral("diseño valorado"));
    EXPECT_NE(ViewObject(kClass, QStringLiteral("Valorado")), QStringLiteral("<none>"));

    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Valorado"));
    EXPECT_EQ(w->report->Layout, QStringLiteral("diseño valorado"));
    ASSERT_EQ(w->report->Filters.Count(), 2);
    EXPECT_EQ(w->report->Filters.Items(1)->FieldName, QStringLiteral("Cliente"));
    ASSERT_EQ(w->report->GetOrder().Count(), 1);
    EXPECT_EQ(w->report->GetOrder().Items(0)->FieldName, QStringLiteral("Importe"));
    EXPECT_TRUE(w->report->GetOrder().Items(0)->Descendent);
    // The sheet: "Vista" with the view, the two filter rows, "[Más Filtros...]" and the options.
    ASSERT_NE(w->OptionSheet->FindNode(QStringLiteral("Vista")), nullptr);
    EXPECT_EQ(w->OptionSheet->FindNode(QStringLiteral("Vista"))->GetValue().ToString(), QStringLiteral("Valorado"));
    EXPECT_NE(FilterRow(w, QStringLiteral("Zona")), nullptr);
    EXPECT_NE(FilterRow(w, QStringLiteral("Cliente")), nullptr);
    TkxDataSheetNode* more = w->OptionSheet->FindNode(QStringLiteral("AGREGARMASFILTROS"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->Caption(), QStringLiteral("[Más Filtros...]"));
    EXPECT_EQ(more->Parent(), w->OptionSheet->FindNode(kxModInputUtils::FiltersRow));
    EXPECT_NE(w->OptionSheet->FindNode(QStringLiteral("Logotipo")), nullptr);
}

TEST_F(ModulePageReportDbTest, SelectingAViewThatIsNotStoredKeepsTheActiveOne)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    SeedView(QStringLiteral("Otra"), QStringLiteral("dos"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ActiveView(), QStringLiteral("Otra")); // the last one made was active
    // SelectView and SwitchView are both tried: an unknown name must leave the active view alone,
    // a stored one must load its design and be remembered as the user's "ActiveModel".
    w->SelectView(QStringLiteral("No existe"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Otra"));
    w->SwitchView(QStringLiteral("Estandard"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Estandard"));
    EXPECT_EQ(w->report->Layout, QStringLiteral("uno"));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ActiveModel"), QString()), QStringLiteral("Estandard"));
}

TEST_F(ModulePageReportDbTest, SwitchingToAViewThatIsNotStoredKeepsTheActiveOneAndTheUsersRow)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    SeedView(QStringLiteral("Otra"), QStringLiteral("dos"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ActiveView(), QStringLiteral("Otra"));
    w->OptionSheet->SetSelectedIndex(2);
    // Read back instead of assuming 2, so the last check compares with the row the sheet really
    // selected.
    const int row = w->OptionSheet->SelectedIndex();
    // Must come before the switch: loading the view again takes the row from the stored state.
    w->SaveUserState();
    w->SwitchView(QStringLiteral("No existe"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Otra"));
    EXPECT_EQ(w->report->Layout, QStringLiteral("dos"));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ActiveModel"), QString()), QStringLiteral("Otra"));
    // The view loaded again selects the row the user had.
    EXPECT_EQ(w->OptionSheet->SelectedIndex(), row);
}

TEST_F(ModulePageReportDbTest, NewSaveAsAndDeleteViews)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);

    // An empty name does nothing.
    nextName = QStringLiteral("   ");
    // The prompt hook accepts, so it is the name of three spaces that stops the command: no view
    // is stored and no design dialog opens.
    w->NewView();
    EXPECT_EQ(w->ViewNames(), QStringList{QStringLiteral("Estandard")});
    EXPECT_TRUE(designCaptions.isEmpty());

    nextName = QStringLiteral("Nueva");
    w->NewView();
    EXPECT_EQ(askedCaptions.last(), QStringLiteral("Nueva Vista"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Nueva"));
    EXPECT_EQ(designCaptions, QStringList{QStringLiteral("Albaranes de venta - Diseñar")});
    EXPECT_EQ(w->report->Layout, QStringLiteral("uno")); // a copy of the design it came from

    // Changes the design in memory so the views can be told apart. "Copia" is saved with "tres",
    // so once it is deleted the report must be back at "uno", read from "Estandard".
    w->report->Layout = QStringLiteral("tres");
    nextName = QStringLiteral("Copia");
    w->SaveViewAs();
    EXPECT_EQ(askedCaptions.last(), QStringLiteral("Guardar Vista Como"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Copia"));
    // The names come sorted and not in order of creation, which was Estandard, Nueva, Copia.
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("Copia"), QStringLiteral("Estandard"), QStringLiteral("Nueva")}));

    // The reply to the confirmation. With mrNo all three views stay; the same command with mrYes
    // removes the active one.
    answer = mrNo;
    w->DeleteView();
    EXPECT_EQ(messages.last(), QStringLiteral("¿Esta seguro que desea borrar la Vista: Copia?"));
    EXPECT_EQ(w->ViewNames().size(), 3);
    answer = mrYes;
    w->DeleteView();
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("Estandard"), QStringLiteral("Nueva")}));
    // Of the two views left, the first by name becomes active and its design is loaded.
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Estandard"));
    EXPECT_EQ(w->report->Layout, QStringLiteral("uno"));
}

TEST_F(ModulePageReportDbTest, MoreFiltersAndTheDesignDialogAreStoredInTheView)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // "[Más Filtros...]": a cancelled selector changes nothing.
    w->RunFiltersSelector = [](TkxQueryPageReport*) { return false; };
    w->OptionSheet->FindNode(QStringLiteral("AGREGARMASFILTROS"))->DoButtonClick();
    // Looks at the stored text of the view and not at the report, so it would also catch a save
    // after a cancelled selector.
    EXPECT_FALSE(ViewObject(kClass, QStringLiteral("Estandard")).contains(QStringLiteral("Fecha")));
    // Returning true means the choice was accepted. The window then stores the view and rebuilds
    // the sheet by itself; the test never calls SaveActiveView.
    w->RunFiltersSelector = [](TkxQueryPageReport* r) {
        r->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Fecha"));
        return true;
    };
    w->OptionSheet->FindNode(QStringLiteral("AGREGARMASFILTROS"))->DoButtonClick();
    EXPECT_TRUE(ViewObject(kClass, QStringLiteral("Estandard")).contains(QStringLiteral("Fecha")));
    EXPECT_NE(FilterRow(w, QStringLiteral("Fecha")), nullptr); // the sheet was rebuilt
    // "Diseñar...": what the dialog changed is stored as the view.
    w->RunDesignDialog = [](TkxQueryPageReport* r, const QString&) { r->Layout = QStringLiteral("rediseñado"); };
    w->Design();
    Close(w);
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->report->Layout, QStringLiteral("rediseñado"));
    // Zona and Cliente from SeedView plus the Fecha added through the selector, so saving the new
    // design did not drop the filters.
    EXPECT_EQ(w->report->Filters.Count(), 3);
}

TEST_F(ModulePageReportDbTest, TheCaptionWidthIsKeptOnlyWhenChanged)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OptionSheet->CaptionWidth(), 200);
    Close(w);
    w = Open();
    ASSERT_NE(w, nullptr);
    // The first window was closed with its width still at 200, so nothing may have been written;
    // -1 is the default handed in and comes back when there is no stored value.
    EXPECT_EQ(w->ReadUserInteger(QStringLiteral("DataSheetWidth"), -1), -1);
    w->OptionSheet->SetCaptionWidth(150);
    Close(w);
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OptionSheet->CaptionWidth(), 150);
}

TEST_F(ModulePageReportDbTest, AViewThatDoesNotReadLeavesNoRowOfTheOldFilters)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(FilterRow(w, QStringLiteral("Zona")), nullptr);
    TkxDCFormStore store(conn.get());
    // Stored directly, since a window would not write such a text. It names the store's class, but
    // reading it fails on its content, so the error arises in the middle of changing views.
    ASSERT_TRUE(store.WriteDesign(kClass, QStringLiteral("Rota"),
                                  QStringLiteral("object X: TkxQueryPageReportStore\r\n  Nada = 1\r\nend\r\n"),
                                  kPageReportViewType));
    bool failed = false;
    try {
        // The error must reach the caller, and the sheet must be left without rows of the former
        // view. The Close at the end is part of the test, because it works on that sheet.
        w->SwitchView(QStringLiteral("Rota"));
    } catch (const EkxBase&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // Closing reads the sheet back: no row may stand for a filter the view dropped.
    EXPECT_EQ(FilterRow(w, QStringLiteral("Zona")), nullptr);
    Close(w);
}

TEST_F(ModulePageReportDbTest, ViewCommandsNeedTheDesignRight)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // Taken away after opening, so the window starts normally and the commands themselves have to
    // check the right.
    Session().UserCanDesign = false;
    w->ViewsMenu->popup(QPoint(0, 0)); // aboutToShow: "Diseñar..." follows the right
    EXPECT_FALSE(w->ViewsMenu->findChild<QAction*>(QStringLiteral("actDesign"))->isEnabled());
    w->ViewsMenu->hide();
    // A valid name, so that a command that skipped the check would really store "X" and the last
    // expectation would find it.
    nextName = QStringLiteral("X");
    // Braces deduce a single element type, so a command added here must have the same signature as
    // the others.
    for (auto op : {&TkxModulePageBase::Design, &TkxModulePageBase::NewView, &TkxModulePageBase::SaveViewAs,
                    &TkxModulePageBase::DeleteView}) {
        EXPECT_THROW((w->*op)(), EkxException);
    }
    EXPECT_EQ(ViewObject(kClass, QStringLiteral("X")), QStringLiteral("<none>"));
}

TEST_F(ModulePageReportDbTest, DefaultViewsAreImportedWhenAClassHasNone)
{
    // Must run before Open, as the window looks for default views while it loads.
    WriteDefaultDesignFile(conn.get());
    TqzPageVentas* w = Open(kImportClass);
    ASSERT_NE(w, nullptr);
    // The first by name becomes active and its design is read.
    EXPECT_EQ(w->ActiveView(), QStringLiteral("A Original"));
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("A Original"), QStringLiteral("B Copia")}));
    EXPECT_EQ(w->report->Layout, QStringLiteral("diseño importado"));
    ASSERT_EQ(w->report->Filters.Count(), 1);

    // Deleting every view imports them again at once.
    w->DeleteView();
    // One call for each view. After the first "B Copia" is left; after the second the class has
    // none, so the import runs again and both names are back.
    w->DeleteView();
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("A Original"), QStringLiteral("B Copia")}));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("A Original"));
}

TEST_F(ModulePageReportDbTest, WithoutDefaultViewsTheReportKeepsItsDesign)
{
    WriteDefaultDesignFile(conn.get());
    TqzPageVentas* w = Open(kNoDefaultsClass);
    ASSERT_NE(w, nullptr);
    // A view name is active although none is stored: "Estandard" is the fallback, and ViewNames
    // stays empty because nothing was saved.
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Estandard"));
    EXPECT_TRUE(w->ViewNames().isEmpty());
    EXPECT_EQ(w->report->Layout, QStringLiteral("propio"));
}

TEST_F(ModulePageReportDbTest, UserValuesComeBackByPositionAndByName)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* zona = FilterRow(w, QStringLiteral("Zona"));
    TkxDataSheetNode* cliente = FilterRow(w, QStringLiteral("Cliente"));
    ASSERT_NE(zona, nullptr);
    ASSERT_NE(cliente, nullptr);
    // Filter texts are typed into the rows and not into the report, to cover the way from the
    // sheet to the stored values and back.
    zona->SetText(QStringLiteral("Norte"));
    cliente->SetText(QStringLiteral("Ana"));
    w->OptionSheet->FindNode(QStringLiteral("Logotipo"))->SetValue(Variant(true));
    w->OptionSheet->FindNode(QStringLiteral("Notas"))->SetText(QStringLiteral("urgente"));
    Close(w); // closing saves the user's values of the view

    w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->report->Filters.Count(), 2);
    EXPECT_EQ(w->report->Filters.Items(0)->Expression, QStringLiteral("Norte"));
    EXPECT_EQ(w->report->Filters.Items(1)->Expression, QStringLiteral("Ana"));
    EXPECT_TRUE(w->report->Options.FindByName(QStringLiteral("Logotipo"))->GetValue().ToBool());
    // An option that does not keep its value between runs is not restored.
    EXPECT_TRUE(w->report->Options.FindByName(QStringLiteral("Notas"))->GetAsString().isEmpty());

    // A filter added in the middle of the view: the ones before it keep their texts.
    w->report->Filters.Clear();
    w->report->Filters.Add(kTable, QStringLiteral("Zona"));
    w->report->Filters.Add(kTable, QStringLiteral("Estado"));
    w->report->Filters.Add(kTable, QStringLiteral("Cliente"));
    w->RebuildSheet();
    w->SaveActiveView();
    Close(w);
    // (closing stored the values again: write the old ones back)
    {
        // Stands for the values saved before the view had its third filter: two entries, Zona and
        // Cliente, for a view that now holds Zona, Estado and Cliente.
        TkxModulePageReportUserStore store;
        store.Filters = {{kTable, QStringLiteral("Zona"), QStringLiteral("Norte")},
                         {kTable, QStringLiteral("Cliente"), QStringLiteral("Ana")}};
        store.SetOutput(int(TkxPageReportOutput::proPDF));
        store.SetCurrentNode(2);
        w = Open();
        ASSERT_NE(w, nullptr);
        // The key is "UserData." plus the view's name. This window has already loaded the values
        // stored at the last closing, so RestoreUserState is needed to read the ones just written.
        w->WriteUserObject(QStringLiteral("UserData.Estandard"), &store);
        w->RestoreUserState();
    }
    ASSERT_EQ(w->report->Filters.Count(), 3);
    // Entries are matched by position and must name the same field. Entry 0 is Zona, as is filter
    // 0, so "Norte" returns. Entry 1 is Cliente but filter 1 is now Estado, so it stays empty.
    // Filter 2 is Cliente, but there is no entry 2, so "Ana" is not moved there.
    EXPECT_EQ(w->report->Filters.Items(0)->Expression, QStringLiteral("Norte"));
    EXPECT_TRUE(w->report->Filters.Items(1)->Expression.isEmpty());
    EXPECT_TRUE(w->report->Filters.Items(2)->Expression.isEmpty());
    EXPECT_EQ(w->report->Output, TkxPageReportOutput::proPDF);
    EXPECT_EQ(w->CurrentRow(), 2);

    // Another user sees none of them.
    Close(w);
    // Changed while no window is open: the last closing still saved for the former user, and the
    // next Open reads for user 5.
    Session().CurrentUserNumber = 5;
    w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->report->Filters.Count(), 1);
    EXPECT_TRUE(w->report->Filters.Items(0)->Expression.isEmpty());
}

TEST_F(ModulePageReportDbTest, PdfDocumentNameIsCaptionAndCompanyWithoutOneFullStop)
{
    // Just one final full stop goes: "S.L.." becomes "S.L.". Slash and colon each turn into a
    // space, so "S/A: Norte." gives "S A  Norte", with two spaces because the colon already had
    // one after it.
    const struct {
        const char* company;
        const char* expected;
    } cases[] = {
        {"Frutas S.L.", "Albaranes de venta - Frutas S.L"},
        {"Frutas S.L..", "Albaranes de venta - Frutas S.L."},
        {"Frutas SL", "Albaranes de venta - Frutas SL"},
        // No folder separators or other characters a file name cannot hold.
        {"Frutas S/A: Norte.", "Albaranes de venta - Frutas S A  Norte"},
    };
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    for (const auto& c : cases) {
        Session().CurrentCompanyName = QString::fromUtf8(c.company);
        // Run 2 goes to PDF, as run 0 goes to the printer in the next test. The company name is
        // read at each run, so one window serves all cases.
        w->StartRun(2);
        EXPECT_EQ(w->report->Seen.Output, TkxPageReportOutput::proPDF) << c.company;
        EXPECT_EQ(w->report->Seen.DocumentName, QString::fromUtf8(c.expected)) << c.company;
    }
}

TEST_F(ModulePageReportDbTest, PrinterRunsAskThePrinterUnlessCancelled)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    w->report->SetCopies(3);
    int dialogCopies = 0;
    bool accept = false;
    // Stands in for the print dialog. It notes the copies it was offered and sets another number,
    // so both directions can be checked: 3 from the report to the printer, 2 back after accepting.
    w->RunPrintDialog = [&](QPrinter& printer) {
        dialogCopies = printer.copyCount();
        printer.setCopyCount(2);
        return accept;
    };
    w->StartRun(0);
    EXPECT_EQ(dialogCopies, 3);
    // A cancelled dialog means no run at all. Runs adds up over the test, so the later checks
    // expect 1 and then 2.
    EXPECT_EQ(w->report->Seen.Runs, 0);
    accept = true;
    w->StartRun(0);
    EXPECT_EQ(w->report->Seen.Runs, 1);
    EXPECT_EQ(w->report->Seen.Output, TkxPageReportOutput::proPrinter);
    EXPECT_EQ(w->report->GetCopies(), 2);
    // A window that does not ask goes straight to the printer.
    w->AskPrinter = false;
    // The hook would now cancel, so a second run can only be counted if the dialog was not asked.
    accept = false;
    w->StartRun(0);
    EXPECT_EQ(w->report->Seen.Runs, 2);
    // "&Visualizar" runs to the screen.
    w->btnStart->click();
    EXPECT_EQ(w->report->Seen.Output, TkxPageReportOutput::proScreen);
}

TEST_F(ModulePageReportDbTest, EnterInTheSheetPopsThePrintMenu)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its accepted flag can be read right after.
    QCoreApplication::sendEvent(w->OptionSheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(w->PrintMenu->isVisible());
    EXPECT_EQ(w->report->Seen.Runs, 0);
    // The popup would otherwise still be open when the test ends.
    w->PrintMenu->hide();
}

TEST_F(ModulePageReportDbTest, ClosingWhileRunningIsRefused)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // Starts as true so that the test also fails if OnRun is never called.
    bool closedDuringRun = true;
    // Called from inside the run, the one moment when CloseQuery has to refuse. After StartRun
    // returns, the same call must be allowed again.
    w->report->OnRun = [&] { closedDuringRun = w->CloseQuery(); };
    w->StartRun(1);
    EXPECT_FALSE(closedDuringRun);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Espere a que Albaranes de venta termine."));
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(w->CloseQuery());
}

TEST_F(ModulePageReportDbTest, SetLanguageActivatesTheViewOfTheLanguage)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    SeedView(QStringLiteral("EN"), QStringLiteral("inglés"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // "EN" was seeded last and is therefore active on opening. Moving to "Estandard" first makes
    // the change caused by SetLanguage visible.
    w->SwitchView(QStringLiteral("Estandard"));
    w->SetLanguage(QStringLiteral("EN"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("EN"));
    EXPECT_TRUE(w->report->TranslateTexts());
    ASSERT_NE(w->report->LanguageOption(), nullptr);
    EXPECT_EQ(w->report->LanguageOption()->GetAsString(), QStringLiteral("EN"));
    // A language without a view of its own keeps the view.
    w->SetLanguage(QStringLiteral("FR"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("EN"));
    // The language itself changes even when no view bears its name; just the view stays.
    EXPECT_EQ(w->Language(), QStringLiteral("FR"));
}

TEST_F(ModulePageReportDbTest, DesignDialogListsTheFieldsOfFiltersAndOrder)
{
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    TkxModulePageReportDesign dialog;
    EXPECT_THROW(dialog.Load(), EkxException); // "QueryReport is nil"
    w->report->Filters.Clear();
    // Written in lower case here and as "FECHA" below: the dialog finds fields without regard to
    // case. It lists the field's display text and not its name, so the order entry reads "Fecha de
    // venta".
    w->report->Filters.Add(kTable, QStringLiteral("zona"));
    w->report->Filters.Add(QStringLiteral("OtraTabla"), QStringLiteral("Zona")); // not listed
    w->report->GetOrder().Clear();
    w->report->GetOrder().Add(kTable, QStringLiteral("FECHA"));
    dialog.SetReport(w->report);
    dialog.Load();
    ASSERT_EQ(dialog.FiltersListBox->count(), 1);
    EXPECT_EQ(dialog.FiltersListBox->item(0)->text(), QStringLiteral("LineasVenta.Zona"));
    ASSERT_EQ(dialog.OrderByListBox->count(), 1);
    EXPECT_EQ(dialog.OrderByListBox->item(0)->text(), QStringLiteral("LineasVenta.Fecha de venta"));
    EXPECT_TRUE(dialog.btnDesignReport->isEnabled());
    // The selectors refill the lists.
    dialog.RunFiltersSelector = [](TkxQueryPageReport* r) {
        r->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Cliente"));
        return true;
    };
    dialog.SelectFilters();
    // The report now holds three filters, but the one on "OtraTabla" is still left out of the
    // list.
    ASSERT_EQ(dialog.FiltersListBox->count(), 2);
    EXPECT_EQ(dialog.FiltersListBox->item(1)->text(), QStringLiteral("LineasVenta.Nombre del cliente"));
    int designed = 0;
    dialog.RunLayoutDesigner = [&](TkxQueryPageReport*) { ++designed; };
    dialog.btnDesignReport->click();
    EXPECT_EQ(designed, 1);
    // The button follows this flag when the lists are loaded, so Load has to be called again
    // before checking it.
    w->report->DesignAllowed = false;
    dialog.Load();
    EXPECT_FALSE(dialog.btnDesignReport->isEnabled());
    // The filters were changed behind the sheet's back. Its rows are rebuilt here because closing
    // reads them back into the report's filters.
    w->RebuildSheet();
}

TEST_F(ModulePageReportDbTest, Screenshot)
{
    SeedView(QStringLiteral("Estandard"), QStringLiteral("uno"));
    TqzPageVentas* w = Open();
    ASSERT_NE(w, nullptr);
    if (TkxDataSheetNode* zona = FilterRow(w, QStringLiteral("Zona"))) zona->SetText(QStringLiteral("Norte"));
    w->SubWindow()->resize(460, 330);
    // Lets Qt handle the resize and the repainting before the picture is taken.
    QCoreApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("kxModulPageReport_screenshot.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w->SubWindow(), file));
    // Reads the file again from disk; QImage is null if it cannot be loaded as a picture.
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
