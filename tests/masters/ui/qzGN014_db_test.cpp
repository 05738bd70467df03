// The warehouse windows: the record window (opened by a code or on the
// warehouse shown last, "NO ACTIVO" for an inactive one, typed codes that
// move to another warehouse and never rename, "Nuevo", navigation, the
// inspections action), the search window (the quick text bound as a value,
// words in order, the code for digits, only active warehouses unless
// "Todos", the "LOOKUP" answer), the multi-select picker of active
// warehouses, the inspections of a warehouse and the analyses of an
// inspection written one per analysis code the first time.
#include "masters/ui/qzGN014.h"
#include "masters/ui/qzGN014A.h"
#include "masters/ui/qzGN014B.h"
#include "masters/ui/qzGN014I.h"
#include "masters/ui/qzGN015.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmAlmacenes.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace masters;

namespace {

// Runs the warehouse windows against a small set of warehouses of two companies and checks what
// they show, answer and store. The fixture seeds the rows and replaces the message box by a
// recorder, and its helpers open a record window, run a search and read the current code or the
// info bar. Keys go in through a window's link before it is shown, and answers come back through
// the same link. Windows opened by another window's action are handled by timers queued before
// that action.
QStringList Listed(TDataSet* ds, const QString& field)
{
    QStringList l;
    // A missing or closed dataset gives an empty list, so a query that did not open shows up as a
    // failed comparison instead of a crash.
    if (!ds || !ds->Active()) return l;
    for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(field)->AsString();
    return l;
}

// Returns the first subwindow whose widget is a W, or null. Timer callbacks test for null and
// return, which leaves their result variables empty for the checks that follow.
template <class W>
W* FindWindow(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* w = dynamic_cast<W*>(sub->widget())) return w;
    return nullptr;
}

class WarehouseWindows : public MastersWindows {
protected:
    // Set in the constructor because SetUp of the base fixture runs after it and the size has to
    // be known by then.
    WarehouseWindows() { MainWindowSize = kProgramWindowSize; }
    void SetUp() override
    {
        MastersWindows::SetUp();
        // Messages are kept in asked and answered with mrNo, so no box waits for a user and the
        // tests can compare the exact texts.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrNo;
        });
        // The rows differ in what a search can trip over: 01 has the words in order, 02 reversed,
        // 03 in its group, 04 is inactive, 99 has digits and a quote in its description, and 05
        // belongs to company 2.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo, Grupo, Poblacion) VALUES "
            "(1, '01', 'Almacen Central Norte', 1, NULL, 'Lugo'), "
            "(1, '02', 'Norte y Central', 1, NULL, 'Lugo'), "
            "(1, '03', 'Sur', 1, 'Central del Norte', 'Cádiz'), "
            "(1, '04', 'central al norte', 0, NULL, 'Soria'), "
            "(1, '12', 'Muelle', 1, NULL, 'Vigo'), "
            "(1, '99', 'Nave 12 de O''Donnell', 1, NULL, 'Vigo'), "
            "(2, '05', 'Central Norte de otra empresa', 1, NULL, 'Jaén')"));
    }
    QString Current(TqzGN014* w) { return w->dcAlmacenes->FieldByName(QStringLiteral("Codigo"))->AsString(); }
    // Gives the bar's text, or an empty string when the bar is hidden or one of the two widgets is
    // not found.
    QString InfoBar(QWidget* w)
    {
        auto* bar = w->findChild<QWidget*>(QStringLiteral("InfoBar"));
        auto* label = w->findChild<QLabel*>(QStringLiteral("InfoLabel"));
        return bar && !bar->isHidden() && label ? label->text().trimmed() : QString();
    }
    // An empty key leaves the link's input unset, which is how the window is asked for the
    // warehouse shown last. Returns null if the module is not a TqzGN014, so callers check it
    // first.
    TqzGN014* OpenRecord(const QString& key)
    {
        auto* w = dynamic_cast<TqzGN014*>(CreateModule(QStringLiteral("TqzGN014")));
        if (!w) return nullptr;
        if (!key.isEmpty()) w->Link().InputValue = key;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Sets the quick text, runs the window's search and reads the codes from the query it leaves.
    // The list is in result order, so the callers check the order too.
    QStringList Search(TqzGN014B* w, const QString& text)
    {
        w->edtTexto->setText(text);
        w->Search();
        return Listed(w->QueryMaker()->GetQuery(), QStringLiteral("Codigo"));
    }
};

TEST_F(WarehouseWindows, RecordWindowOpensByCodeAndThenOnTheLastShown)
{
    TqzGN014* w = OpenRecord(QStringLiteral("04"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Current(w), QStringLiteral("04"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Almacenes"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("central al norte"))) << w->windowTitle().toStdString();
    EXPECT_EQ(InfoBar(w), QStringLiteral("NO ACTIVO"));
    Screenshot(QStringLiteral("qzGN014"));
    // Next warehouse by code: active, the bar goes.
    w->Navigate(2);
    // From 04 the next code of company 1 is 12; 05 lies between them but is company 2's.
    EXPECT_EQ(Current(w), QStringLiteral("12"));
    EXPECT_EQ(InfoBar(w), QString());
    w->Navigate(3);
    EXPECT_EQ(Current(w), QStringLiteral("99"));
    w->Navigate(2); // no further warehouse: it stays
    EXPECT_EQ(Current(w), QStringLiteral("99"));
    w->close();
    // The closed window has to be really gone before another one is opened, so pending deletions
    // are carried out here.
    FlushDeletes();

    TqzGN014* again = OpenRecord(QString());
    ASSERT_NE(again, nullptr);
    // No key was given: 99 is where the first window stood when it closed.
    EXPECT_EQ(Current(again), QStringLiteral("99"));
}

TEST_F(WarehouseWindows, TypedCodesMoveToWarehousesAndNeverRename)
{
    TqzGN014* w = OpenRecord(QStringLiteral("01"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->dcAlmacenes->DataSet();
    TField* codigo = ds->FieldByName(QStringLiteral("Codigo"));

    // The code of another warehouse: the window moves there.
    ds->Edit();
    // Typing into the code field is a request to move, not an edit. Events are processed before
    // the checks so that a move queued by the change has taken place.
    codigo->SetAsString(QStringLiteral("03"));
    QApplication::processEvents();
    EXPECT_EQ(Current(w), QStringLiteral("03"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    // Both rows are still there, so the edit of 01 was dropped and not saved as 03.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Almacenes WHERE Empresa = 1 AND Codigo IN ('01', '03') ORDER BY Codigo")),
              (QStringList{"01", "03"}));

    // A code that does not exist: warned, nothing renamed.
    ds->Edit();
    codigo->SetAsString(QStringLiteral("77"));
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{"Codigo Inexistente: 77"});
    // After the warning the window is back on 03 and browsing, with the typed code discarded.
    EXPECT_EQ(Current(w), QStringLiteral("03"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes WHERE Codigo = '77'")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM Almacenes WHERE Empresa = 1 AND Codigo = '03'")), QStringList{"Sur"});

    // A new warehouse with an existing code: the window moves to it.
    ASSERT_EQ(w->actNuevo->shortcut(), QKeySequence(QStringLiteral("F6")));
    w->actNuevo->trigger();
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    // Code 12 is taken, so the insert is given up and the existing warehouse is shown.
    codigo->SetAsString(QStringLiteral("12"));
    QApplication::processEvents();
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Current(w), QStringLiteral("12"));

    // A new warehouse with a new code is added, edited and deleted.
    w->actNuevo->trigger();
    codigo->SetAsString(QStringLiteral("20"));
    QApplication::processEvents();
    // Code 20 is free, so this time the insert goes on and the remaining fields can be filled.
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Nuevo"));
    w->SaveData();
    // The company and the active flag were not typed; the new record brought them as 1 and 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Descripcion, Activo FROM Almacenes WHERE Codigo = '20'")),
              QStringList{"1|Nuevo|1"});
    ds->Edit();
    ds->FieldByName(QStringLiteral("Activo"))->SetAsInteger(0);
    w->SaveData();
    // The bar follows the saved record without reopening the window.
    EXPECT_EQ(InfoBar(w), QStringLiteral("NO ACTIVO"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Activo FROM Almacenes WHERE Codigo = '20'")), QStringList{"0"});
    ds->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes WHERE Codigo = '20'")), QStringList{"0"});
    // Still the one warning from code 77: moving, saving and deleting asked nothing.
    EXPECT_EQ(asked, QStringList{"Codigo Inexistente: 77"});
}

TEST_F(WarehouseWindows, SearchWindowBindsTheQuickText)
{
    auto* w = Open<TqzGN014B>(QStringLiteral("TqzGN014B"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Almacenes"));
    // Shown at once: the active warehouses of the company.
    EXPECT_EQ(Listed(w->QueryMaker()->GetQuery(), QStringLiteral("Codigo")),
              (QStringList{"01", "02", "03", "12", "99"}));
    struct Case {
        const char* text;
        QStringList found;
    };
    // Each text is paired with the codes it must find among the active warehouses of company 1.
    // "central norte" becomes %central%norte%, which fits the description of 01 and the group of
    // 03 but not "Norte y Central". The text "12" must find code 12 and leave out 99, whose
    // description also contains 12.
    const Case cases[] = {
        {"central norte", {"01", "03"}},     // description or group, words in this order
        {"  CENTRAL   NORTE ", {"01", "03"}}, // letter case and spaces do not count
        {"norte central", {"02"}},
        {"O'Donnell", {"99"}},               // a quote is a letter like any other
        {"x' OR '1'='1", {}},                // and cannot change the statement
        {"%' OR Codigo LIKE '%", {}},
        {"12", {"12"}},                      // digits: the code
        {"", {"01", "02", "03", "12", "99"}},
    };
    for (const Case& c : cases) {
        // A failure inside the loop names the text that caused it.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Search(w, QString::fromUtf8(c.text)), c.found);
    }
    EXPECT_EQ(AlmacenesSearchPattern(QStringLiteral(" central norte ")), QStringLiteral("%central%norte%"));
    // "Todos" lists the inactive warehouses too.
    TkxInputField* estatus = w->Options().FindByName(QStringLiteral("Estatus"));
    ASSERT_NE(estatus, nullptr);
    EXPECT_EQ(estatus->GetItems(), (QStringList{"Solo Activos", "Todos"}));
    estatus->SetValue(1);
    EXPECT_EQ(Search(w, QStringLiteral("central norte")), (QStringList{"01", "03", "04"}));
}

TEST_F(WarehouseWindows, SearchWindowFiltersInAdvancedMode)
{
    auto* w = Open<TqzGN014B>(QStringLiteral("TqzGN014B"));
    ASSERT_NE(w, nullptr);
    // False leaves the quick text and brings the filter sheet into play.
    w->SetSearchMode(false);
    TkxDataSheetNode* group = w->Sheet->FindNode(QStringLiteral("Filtros"));
    ASSERT_NE(group, nullptr);
    // The third child is used below, so fewer filters must stop the test here.
    ASSERT_GE(group->ChildCount(), 3);
    // The filters of the view: code, description, town.
    EXPECT_EQ(group->Child(2)->GetCaption(), QString::fromUtf8("Poblaci\xC3\xB3n"));
    // Two of the company's warehouses are in Vigo, 12 and 99, and both are active.
    group->Child(2)->SetValue(QStringLiteral("Vigo"));
    w->Search();
    EXPECT_EQ(Listed(w->QueryMaker()->GetQuery(), QStringLiteral("Codigo")), (QStringList{"12", "99"}));
}

TEST_F(WarehouseWindows, SearchWindowLooksForTheKeyHandedIn)
{
    auto* lookup = dynamic_cast<TqzGN014B*>(CreateModule(QStringLiteral("TqzGN014B")));
    ASSERT_NE(lookup, nullptr);
    // Mode and key are both set before ShowModule. The list is then checked without calling
    // Search, so the window itself has looked for 03 on opening.
    lookup->Link().SetMode(QStringLiteral("LOOKUP"));
    lookup->Link().InputValue = QStringLiteral("03");
    lookup->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(Listed(lookup->QueryMaker()->GetQuery(), QStringLiteral("Codigo")), QStringList{"03"});
}

TEST_F(WarehouseWindows, SearchWindowInLookupModeAnswersTheKey)
{
    // The guarded pointer turns null if the window is destroyed, so the check after SelectRecord
    // can tell whether the answer may still be read.
    QPointer<TqzGN014B> w = dynamic_cast<TqzGN014B*>(CreateModule(QStringLiteral("TqzGN014B")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->ShowModule();
    QApplication::processEvents();
    // One row is found, so SelectRecord has a definite warehouse to answer with.
    ASSERT_EQ(Search(w, QStringLiteral("sur")), QStringList{"03"});
    w->SelectRecord();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("03"));
    // The result is marked as a primary key, next to the value 03 itself.
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
}

TEST_F(WarehouseWindows, SearchWindowOpensTheRecordWindowOnTheChosenWarehouse)
{
    auto* w = Open<TqzGN014B>(QStringLiteral("TqzGN014B"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Search(w, QStringLiteral("muelle")), QStringList{"12"});
    // Unlike the lookup, this opens a second window beside the search, on the code of its current
    // row.
    w->actFicha->trigger();
    QApplication::processEvents();
    auto* record = FindWindow<TqzGN014>(main->MdiArea());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Current(record), QStringLiteral("12"));
}

TEST_F(WarehouseWindows, RecordWindowFindsThroughTheSearchWindow)
{
    TqzGN014* w = OpenRecord(QStringLiteral("01"));
    ASSERT_NE(w, nullptr);
    QString mode;
    // Runs while the button's handler waits for the search window: it notes the mode, searches for
    // "sur" and selects the row found. If the window is missing, mode stays empty and the check
    // below fails.
    QTimer::singleShot(0, [&] {
        auto* find = FindWindow<TqzGN014B>(main->MdiArea());
        if (!find) return;
        mode = find->Link().Mode();
        Search(find, QStringLiteral("sur"));
        find->SelectRecord();
    });
    // The code field's button runs the window's Find.
    TkxFieldAnnex* annex = dynamic_cast<TkxStringField*>(w->dcAlmacenes->FieldByName(QStringLiteral("Codigo")))->GetAnnex();
    // No lookup module is set on the field; the button works through the handler that the window
    // attached, checked before it is run.
    EXPECT_TRUE(annex->LookupModule.isEmpty());
    ASSERT_TRUE(static_cast<bool>(annex->OnEditButton));
    annex->DoEditButton();
    EXPECT_EQ(mode, QStringLiteral("LOOKUP"));
    // The answer 03 moved the record window there from 01.
    EXPECT_EQ(Current(w), QStringLiteral("03"));
}

TEST_F(WarehouseWindows, PickerMarksThePreselectedActiveWarehouses)
{
    auto* w = dynamic_cast<TqzGN015*>(CreateModule(QStringLiteral("TqzGN015")));
    ASSERT_NE(w, nullptr);
    // 04 is inactive and not in the list, so of three preselected codes two end up marked.
    w->Link().InputValue = QStringLiteral("03|01|04");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Almacenes"));
    TDataSet* ds = w->dcAlmacenes->DataSet();
    // Only active warehouses, by code; positioned on the first preselected.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("03"));
    EXPECT_EQ(Listed(ds, QStringLiteral("Codigo")), (QStringList{"01", "02", "03", "12", "99"}));
    EXPECT_EQ(w->Selection().Count(), 2);
    // Accepting walks the marks in the order they were made.
    ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("02")));
    // The marks start as 03, 01. Toggling 02 adds it at the end, and toggling 03 takes it out,
    // which leaves 01, 02.
    w->ToggleCurrentRow();
    ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("03")));
    w->ToggleCurrentRow();
    QPointer<TqzGN015> alive(w);
    w->OpenRecord();
    // OpenRecord accepts the picker; the window must outlive it for its result to be read.
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("01|02"));
}

TEST_F(WarehouseWindows, PickerReturnsThePreselectionUnchanged)
{
    auto* w = dynamic_cast<TqzGN015*>(CreateModule(QStringLiteral("TqzGN015")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = QStringLiteral("01|03");
    w->ShowModule();
    QApplication::processEvents();
    // The first grid column is skipped, and the data columns after it are compared.
    EXPECT_EQ(GridColumns(w->Grid()).mid(1), (QStringList{"Codigo", "Descripcion"}));
    EXPECT_EQ(w->dcAlmacenes->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("01"));
    w->OpenRecord();
    // Nothing was toggled, so the marks made from the input come back as they went in.
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("01|03"));
}

TEST_F(WarehouseWindows, InspectionsAndTheirAnalyses)
{
    // The order numbers give Proteina, Humedad, Acidez, which is not the alphabetical order. The
    // code of company 2 has order 0 and would come first if the company were not filtered.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES "
                                       "(1, 'Humedad', 2), (1, 'Acidez', 3), (1, 'Proteina', 1), (2, 'Ajeno', 0)"));
    // The later date is inserted first to show that the window sorts by date, and the inspection
    // of 02 must not appear under 01.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha, PorcHumedad) VALUES "
                                       "(1, '01', '2026-05-02 00:00:00.000', 12), (1, '01', '2026-01-15 00:00:00.000', 11), "
                                       "(1, '02', '2026-03-01 00:00:00.000', 9)"));
    TqzGN014* record = OpenRecord(QStringLiteral("01"));
    ASSERT_NE(record, nullptr);

    QStringList dates, analyses, again;
    QString title, analysisTitle;
    bool shared = false;
    // This callback runs inside the inspections window opened further down, and its own timers run
    // inside the analyses window. Each timer is queued before the trigger that opens the window it
    // handles, because the trigger comes back after that window is answered.
    QTimer::singleShot(0, [&] {
        auto* ins = FindWindow<TqzGN014I>(main->MdiArea());
        if (!ins) return;
        title = ins->windowTitle();
        // Compares pointers: the inspections window uses the record window's own warehouse
        // component and not a second one.
        shared = ins->dcAlmacenes == record->dcAlmacenes;
        TDataSet* ds = ins->dcInspecciones->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            dates << ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(Qt::ISODate);
        // A new inspection of this warehouse.
        ds->Append();
        // The date is part of the inspection's key, so it is filled in before the analyses are
        // opened.
        ds->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
        ds->FieldByName(QStringLiteral("PorcAcidez"))->SetAsFloat(0.5);
        // "&Analisis" posts it and shows its analyses, written the first time.
        QTimer::singleShot(0, [&] {
            auto* an = FindWindow<TqzGN014A>(main->MdiArea());
            if (!an) return;
            analysisTitle = an->windowTitle();
            analyses = Listed(an->dcAnalisis->DataSet(), QStringLiteral("Analisis"));
            an->SetModalResult(mrCancel);
        });
        // The new inspection is still unsaved here; its analyses need a stored inspection to
        // belong to.
        ins->actAnalisis->trigger();
        QTimer::singleShot(0, [&] {
            auto* an = FindWindow<TqzGN014A>(main->MdiArea());
            if (!an) return;
            again = Listed(an->dcAnalisis->DataSet(), QStringLiteral("Analisis"));
            an->SetModalResult(mrCancel);
        });
        // The second opening finds the analyses already stored, so it reads them and writes none.
        ins->actAnalisis->trigger();
        // Closes the inspections window last, which lets the outer trigger return.
        ins->SetModalResult(mrCancel);
    });
    ASSERT_EQ(record->actInspecciones->text(), QStringLiteral("Inpecciones"));
    record->actInspecciones->trigger();

    EXPECT_TRUE(title.startsWith(QStringLiteral("Inspecciones Almacen"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("Almacen Central Norte"))) << title.toStdString();
    EXPECT_TRUE(shared);
    EXPECT_EQ(dates, (QStringList{"2026-01-15", "2026-05-02"}));
    EXPECT_TRUE(analysisTitle.startsWith(QStringLiteral("Analisis Almacen"))) << analysisTitle.toStdString();
    // Written the first time in the order of the codes; read again by code.
    EXPECT_EQ(analyses, (QStringList{"Proteina", "Humedad", "Acidez"}));
    EXPECT_EQ(again, (QStringList{"Acidez", "Humedad", "Proteina"}));
    // Company and warehouse were not set by the test; they came from the warehouse shown.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Almacen, PorcAcidez FROM AlmacenesInspecciones WHERE Fecha > '2026-05-31'")),
              QStringList{"1|01|0.5"});
    // Written once.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Analisis FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"Acidez", "Humedad", "Proteina"}));
}

TEST_F(WarehouseWindows, InspectionsWindowOpenedByCodeAddsEditsAndDeletes)
{
    auto* w = dynamic_cast<TqzGN014I*>(CreateModule(QStringLiteral("TqzGN014I")));
    ASSERT_NE(w, nullptr);
    // Opened by itself, the window has no record window to take the warehouse from and gets it
    // from the link.
    w->Link().InputValue = QStringLiteral("02");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(GridColumns(w->Grid()),
              (QStringList{"Fecha", "PorcImpurezas", "PorcHumedad", "PorcAcidez", "CALAnalisis", "Comentario"}));
    TDataSet* ds = w->GetGridDataSet();
    // No inspections are seeded in this test, so the counts below concern the one added here.
    EXPECT_TRUE(ds->IsEmpty());
    ds->Append();
    // The new row carries the warehouse as soon as it is appended, before anything is saved.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Almacen"))->AsString(), QStringLiteral("02"));
    ds->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
    w->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Almacen FROM AlmacenesInspecciones")), QStringList{"02"});
    ds->Edit();
    ds->FieldByName(QStringLiteral("Comentario"))->SetAsString(QStringLiteral("Revisado"));
    w->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Comentario FROM AlmacenesInspecciones")), QStringList{"Revisado"});
    ds->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlmacenesInspecciones")), QStringList{"0"});
}

TEST_F(WarehouseWindows, AnalysesWindowOpenedByTheInspectionKey)
{
    // The order numbers run against the alphabet, so B before A below proves that the list follows
    // them.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (1, 'B', 1), (1, 'A', 2)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha) VALUES "
                                       "(1, '02', '2026-03-01 00:00:00.000')"));
    auto* w = dynamic_cast<TqzGN014A*>(CreateModule(QStringLiteral("TqzGN014A")));
    ASSERT_NE(w, nullptr);
    // The key is the warehouse code and then the inspection's date, which must equal the stored
    // one, midnight included.
    w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("02")), Variant(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))});
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Analisis", "Valor"}));
    TDataSet* ds = w->GetGridDataSet();
    // The two rows were not in the database before: opening the window wrote one per analysis
    // code.
    EXPECT_EQ(Listed(ds, QStringLiteral("Analisis")), (QStringList{"B", "A"}));
    // A value typed in the grid is stored.
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Valor"))->SetAsFloat(13.5);
    w->SaveData();
    // Sorted by code here, so A comes first. Its value was not set and reads as an empty text,
    // while B holds 13.5.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Almacen, Analisis, Valor FROM AlmacenesInspeccionesAnalisis ORDER BY Analisis")),
              (QStringList{"02|A|", "02|B|13.5"}));
}

} // namespace
