// The windows of the logistics masters and the foreign-trade codes, once
// per backend: each opened by its class name shows its title and columns
// and the rows of its company (or of every company), and takes, changes and
// deletes a row; the carriers' "&Tarifas" menu, the tariffs of one carrier,
// the tariff picker of a destination; the standard rows written when the
// transport modes, transaction natures and Incoterms open empty.
#include "masters/dmIntrastat.h"
#include "masters/dmTransporte.h"
#include "masters/ui/qzGN002.h"
#include "masters/ui/qzGN002S.h"
#include "masters/ui/qzGN002T.h"
#include "masters/ui/qzTablasEstandar.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

using namespace masters;

namespace {

// Shared ground of the tests below: message boxes are replaced by a presenter that records each
// request and replies from a queue, so a test lines up its answers first, triggers the window,
// then checks what was asked.
class TransportWindows : public MastersWindows {
protected:
    // The base set-up runs first because the presenter is installed over the one it leaves; the
    // other way round, the base could replace this one.
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The base restores the presenter it replaced.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            // With no answer queued the reply is No, so an unexpected question does not block the
            // run and still leaves its text in the list of asked messages.
            return answers.isEmpty() ? mrNo : answers.takeFirst();
        });
    }
    // Looks only among the sub-windows already open and returns the first of class W, or null. It
    // creates nothing, so it can prove that a window was not opened.
    template <class W>
    W* Find()
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = dynamic_cast<W*>(sub->widget())) return w;
        return nullptr;
    }
    // Reads one field of each row in the dataset's own order. The walk moves the cursor and leaves
    // it at the end, so a test that needs a current row afterwards has to position it again.
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }
    // The sub-window list is a copy, so closing windows inside the loop does not disturb it. The
    // deletions are flushed afterwards so that the next case starts without the closed windows.
    void CloseAll()
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) sub->close();
        FlushDeletes();
    }

    // Filled together with the list of asked messages, so the same index in both belongs to the
    // same question.
    QList<int> defaults;
    // Taken from the front: the first value queued answers the first question.
    QList<int> answers;
};

// Runs one script over a table of windows: seed rows, open for both companies, then insert, edit
// and delete through the main window's actions, with SQL checking each step.
TEST_F(TransportWindows, EachWindowShowsItsRowsAndTakesChangesAndDeletesARow)
{
    const struct {
        const char* window;
        const char* title;
        const char* columns;
        const char* table;
        // Tells whether the table has an Empresa column. It decides the seed statement, the rows
        // expected for company 2, the filter of the later queries and the final row count.
        bool perCompany;
        bool code; // the code is trimmed and starts with a capital
    } cases[] = {
        {"TqzGN002", "Transportistas", "Codigo;Descripcion;Telefono1;Telefono2;Responsable", "Transportistas", true, true},
        {"TqzGN003", "Unidades Medida", "Codigo;Descripcion", "UnidadesMedida", true, true},
        {"TqzGN016", "Zonas", "Codigo;Descripcion", "Zonas", true, true},
        {"TqzGN034", "Rutas", "Codigo;Descripcion", "Rutas", true, true},
        {"TqzGN037", "Portes", "Codigo;Descripcion", "Portes", true, true},
        {"TqzGN051", "Tabla Palets", "Codigo;Descripcion;CodigoBarras", "Palets", false, false},
        {"TqzGN042", "Codigos NC Intrastat", "Codigo;Descripcion", "IntraestatCodigosNC", false, false},
        {"TqzGN043", "Tabla Incoterms", "Codigo;Descripcion;DescripcionIngles", "Incoterms", false, true},
        {"TqzGN048", "Modos Transporte Intrastat", "Codigo;Descripcion", "IntrastatModoTransporte", false, false},
        {"TqzGN049", "Naturaleza Transacción Intrastat", "Codigo;Descripcion", "IntrastatNaturalezaTransaccion", false, false},
        {"TqzGN050", "Puertos Intrastat", "Codigo;Descripcion", "IntrastatPuerto", false, false},
    };
    // The seed rows go in before the window first opens. The windows that fill an empty table,
    // such as TqzGN043, TqzGN048 and TqzGN049, therefore find rows and add none, and the lists
    // stay at exactly C and M.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        // Rows of this company and, for a per-company table, of another one.
        if (c.perCompany)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (Empresa, Codigo, Descripcion) VALUES "
                                               "(1, 'M', 'eme'), (2, 'Otra', 'x'), (1, 'C', 'ce')")
                                    .arg(table));
        else
            conn->ExecuteDirect(
                QStringLiteral("INSERT INTO %1 (Codigo, Descripcion) VALUES ('M', 'eme'), ('C', 'ce')").arg(table));
        // The order matters: company 2 is checked first and its window closed, while the window of
        // company 1 stays open and serves the rest of the case.
        for (int company : {2, 1}) {
            Session().CurrentCompany = company;
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            // For a per-company table company 2 sees just 'Otra'; a shared table gives C, M to
            // both. M was inserted before C, so the order comes from the sort by code.
            const QStringList expected =
                c.perCompany && company == 2 ? QStringList{"Otra"} : QStringList{"C", "M"};
            EXPECT_EQ(Column(w->GetGridDataSet(), "Codigo"), expected) << company;
            if (company == 2) {
                w->close();
                FlushDeletes();
            }
        }
        // Picks up the window the company loop left open for company 1.
        auto* w = dynamic_cast<TkxModuleFormGrid*>(main->MdiArea()->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()).join(u';'), QString::fromLatin1(c.columns));
        TDataSet* ds = w->GetGridDataSet();

        main->Action(QStringLiteral("actDataSetInsert"))->trigger();
        ASSERT_EQ(ds->State(), TDataSetState::Insert);
        // The leading space and small letter test the code rule: where the case has it set, '
        // nuevo' is stored as 'Nuevo'; elsewhere it stays ' nuevo', space included.
        ds->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral(" nuevo"));
        ds->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Uno"));
        main->Action(QStringLiteral("actDataSetPost"))->trigger();
        ASSERT_EQ(ds->State(), TDataSetState::Browse);
        const QString code = c.code ? QStringLiteral("Nuevo") : QStringLiteral(" nuevo");
        // The company condition also proves that the new row was stored under the company shown,
        // which the test never sets itself.
        const QString where = QStringLiteral(" WHERE Codigo = '%1'").arg(code) +
                              (c.perCompany ? QStringLiteral(" AND Empresa = 1") : QString());
        EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM %1").arg(table) + where), QStringList{"Uno"});

        // No repositioning is needed: after the post the dataset still stands on the new row, and
        // the delete below relies on the same thing.
        ds->Edit();
        ds->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Dos"));
        main->Action(QStringLiteral("actDataSetPost"))->trigger();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM %1").arg(table) + where), QStringList{"Dos"});

        // A Yes stands ready for the deletion's question, since an empty queue would reply No.
        answers << mrYes;
        main->Action(QStringLiteral("actDataSetDelete"))->trigger();
        EXPECT_TRUE(Rows(QStringLiteral("SELECT Descripcion FROM %1").arg(table) + where).isEmpty());
        // Only the new row may go. A per-company table returns to its three seed rows, the one of
        // company 2 included, and a shared table to its two.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringList{c.perCompany ? "3" : "2"});
        CloseAll();
        // Drops an answer that was not used, so it cannot reply to a question of the next window.
        answers.clear();
    }
}

// The carrier is still an unsaved insert when the menu is used. The menu has to post it first,
// because the tariffs window works on that same record and its tariffs take their carrier code
// from it.
TEST_F(TransportWindows, TariffsMenuPostsTheNewCarrierAndOpensItsTariffs)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo) VALUES (1, 'Otro')"));
    // This tariff belongs to another carrier of the same company, so the new carrier's list is
    // empty only if the window filters by carrier. Its code '08' is reused below, which shows that
    // two carriers may share a tariff code.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES "
                                       "(1, 'Otro', '08', 99)"));
    auto* w = Open<TqzGN002>(QStringLiteral("TqzGN002"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->mnuTarifas->title().trimmed(), QStringLiteral("&Tarifas"));
    TDataSet* carriers = w->MainDataSet();
    carriers->Append();
    carriers->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("seur"));
    carriers->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Seur Envíos"));
    // The menu is used like a button: its own action is triggered, not an entry inside it.
    w->mnuTarifas->menuAction()->trigger();
    QApplication::processEvents();
    // Both the post and the code rule show here: 'seur' was typed and 'Seur' is stored under
    // company 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM Transportistas ORDER BY Codigo")), (QStringList{"1|Otro", "1|Seur"}));

    auto* t = Find<TqzGN002T>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dcTransportistas->Query(), carriers); // the window works on the carriers window's record
    EXPECT_TRUE(t->windowTitle().startsWith(QStringLiteral("Tarifa Transportista"))) << t->windowTitle().toStdString();
    EXPECT_TRUE(t->windowTitle().contains(QStringLiteral("Seur Envíos"))) << t->windowTitle().toStdString();
    EXPECT_EQ(GridColumns(t->Grid()), (QStringList{"Codigo", "Descripcion", "Precio"}));
    TDataSet* tariffs = t->GetGridDataSet();
    EXPECT_TRUE(tariffs->IsEmpty());

    // A new tariff carries the carrier's code, which cannot change once stored.
    tariffs->Append();
    TField* carrier = tariffs->FieldByName(QStringLiteral("Transportista"));
    // The value is there right after Append, before a field is filled, so it comes from the
    // carrier's record and in its stored form.
    EXPECT_EQ(carrier->AsString(), QStringLiteral("Seur"));
    tariffs->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("08"));
    tariffs->FieldByName(QStringLiteral("Precio"))->SetText(QStringLiteral("12.5"));
    tariffs->Post();
    // The state is passed as an argument, so both answers can be checked while the dataset itself
    // is in neither state.
    EXPECT_TRUE(CanEditNow(GetFieldAnnex(carrier), TDataSetState::Insert));
    EXPECT_FALSE(CanEditNow(GetFieldAnnex(carrier), TDataSetState::Edit));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Transportista, Codigo, Precio FROM TransportistasTarifas "
                                  "WHERE Transportista = 'Seur'")),
              QStringList{"1|Seur|08|12.5"});
    tariffs->First();
    QApplication::processEvents();
    ASSERT_TRUE(KxSaveCheckedShot(main.get(), KxTestFilePath(QStringLiteral("qzGN002T.png"))));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

// The new carrier repeats the code of a stored one, so the post is refused. The menu must then
// stop: one message, no tariffs window and no second row.
TEST_F(TransportWindows, TariffsMenuOpensNothingWhenTheCarrierIsRefused)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo) VALUES (1, 'Seur')"));
    auto* w = Open<TqzGN002>(QStringLiteral("TqzGN002"));
    ASSERT_NE(w, nullptr);
    TDataSet* carriers = w->MainDataSet();
    carriers->Append();
    carriers->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("Seur"));
    w->mnuTarifas->menuAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Find<TqzGN002T>(), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Transportistas")), QStringList{"1"});
    // The refused insert is dropped here rather than left pending when the fixture closes the
    // windows.
    carriers->Cancel();
}

// The window is created and shown in separate steps, because the link value naming the carrier has
// to be set before the window opens its data.
TEST_F(TransportWindows, TariffsWindowOpenedByCodeShowsThatCarrierTariffs)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, 'Seur', 'S1'), (1, 'Mrw', 'M1'), (2, 'Seur', 'S2')"));
    // The tariffs of Mrw and of company 2 must stay out of the list. '28' goes in before '08', so
    // the expected 08, 28 also proves the order by code.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES "
                                       "(1, 'Seur', '28', 9), (1, 'Seur', '08', 12), (1, 'Mrw', '01', 5), "
                                       "(2, 'Seur', '15', 40)"));
    auto* t = dynamic_cast<TqzGN002T*>(CreateModule(QStringLiteral("TqzGN002T")));
    ASSERT_NE(t, nullptr);
    t->Link().InputValue = QStringLiteral("Seur");
    t->ShowModule();
    QApplication::processEvents();
    // Both companies have a carrier 'Seur'; the title must carry S1, the description in company 1,
    // and not S2.
    EXPECT_TRUE(t->windowTitle().contains(QStringLiteral("S1"))) << t->windowTitle().toStdString();
    EXPECT_EQ(Column(t->GetGridDataSet(), "Codigo"), (QStringList{"08", "28"}));
}

// Opened directly, neither window knows a carrier. A tariff exists in the table, so the empty grid
// shows that a missing link value selects nothing instead of lifting the filter.
TEST_F(TransportWindows, TariffWindowsOpenedWithoutALinkValueShowNoTariffs)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo) VALUES (1, 'Seur')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES "
                                       "(1, 'Seur', '08', 12)"));
    for (const char* name : {"TqzGN002T", "TqzGN002S"}) {
        SCOPED_TRACE(name);
        auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->GetGridDataSet()->IsEmpty());
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        CloseAll();
    }
}

// The picker is modal, so each case schedules a callback that notes what the window shows and
// triggers its OK, then checks the result and the price handed back through the link. The tariff
// is found by the first two digits of the postcode: 08025 leads to '08', which costs 12.25 for
// Seur and 30 for Mrw.
TEST_F(TransportWindows, TariffPickerReturnsThePriceOfTheDestinationTariff)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, 'Seur', 'S1'), (1, 'Mrw', 'M1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES "
                                       "(1, 'Seur', '28', 9.5), (1, 'Seur', '08', 12.25), (1, 'Seur', '01', 7), "
                                       "(1, 'Mrw', '08', 30)"));
    const struct {
        const char* carrier;
        const char* postcode;
        // For 46001 the window stands on '01', the first by code although it was inserted last,
        // and so returns 7.
        const char* current; // the tariff the window stands on; "" none
        bool ok;
        double price;
    } cases[] = {
        {"Seur", "08025", "08", true, 12.25},
        {"Mrw", "08025", "08", true, 30},
        {"Seur", "46001", "01", true, 7}, // no tariff 46: the first one
        {"Nadie", "08025", "", false, 0},  // no tariffs: nothing returned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.carrier) + " " + c.postcode);
        auto* s = dynamic_cast<TqzGN002S*>(CreateModule(QStringLiteral("TqzGN002S")));
        ASSERT_NE(s, nullptr);
        // The picker takes two link values in one array, in this order: carrier, then postcode.
        s->Link().InputValue = VarArrayOf({Variant(QString::fromLatin1(c.carrier)), Variant(QString::fromLatin1(c.postcode))});
        QString current, title;
        // The values start at -1 so that the checks for 1 fail if the callback never ran.
        int readOnly = -1, gridMode = -1;
        // Answers once the window has opened its data (showing it may
        // process events before that); a carrier without tariffs never does.
        int tries = 0;
        // The callback names itself in order to be scheduled again, which a plain auto lambda
        // could not do. Capturing by reference holds because the modal call below returns before
        // these variables leave scope.
        std::function<void()> answer = [&] {
            TDataSet* ds = s->GetGridDataSet();
            // Each retry lets the event loop run once more. For 'Nadie' the dataset stays closed:
            // the first 19 runs reschedule, and the 20th goes on with an empty current code.
            if (!ds->Active() && ++tries < 20) {
                QTimer::singleShot(0, s, answer);
                return;
            }
            // Active is tested first, so a closed dataset is not asked for rows or fields.
            current = ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
            title = s->windowTitle();
            readOnly = s->ReadOnlyMode();
            gridMode = s->GridMode();
            auto* ok = s->findChild<QMenu*>(QStringLiteral("OkMenuItem"));
            ASSERT_NE(ok, nullptr);
            ok->menuAction()->trigger();
        };
        // Scheduled before the modal call, since that call does not return until the window is
        // closed.
        QTimer::singleShot(0, s, answer);
        const int result = s->ShowModuleModal();
        EXPECT_EQ(current, QString::fromLatin1(c.current));
        EXPECT_TRUE(title.startsWith(QStringLiteral("Tarifa Transportista"))) << title.toStdString();
        EXPECT_EQ(readOnly, 1);
        EXPECT_EQ(gridMode, 1);
        // OK is triggered in each case, but for 'Nadie' the window must not end with mrOk, and its
        // result value stays empty.
        EXPECT_EQ(result == mrOk, c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(s->Link().ResultValue.ToDouble(), c.price);
        } else {
            EXPECT_TRUE(s->Link().ResultValue.IsEmpty());
        }
        // The window is freed only after the checks above, because the result value is read from
        // its link.
        FreeModule(s);
        FlushDeletes();
    }
}

// Each window is opened twice: the first opening fills the table, the second must find it filled
// and leave the count as it was.
TEST_F(TransportWindows, TransportModesAndNaturesFillAnEmptyTableWithoutAsking)
{
    const struct {
        const char* window;
        const char* table;
        int rows;
        const char* first;
        const char* last;
    } cases[] = {{"TqzGN048", "IntrastatModoTransporte", 8, "1", "9"},
                 {"TqzGN049", "IntrastatNaturalezaTransaccion", 29, "11", "99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table));
        for (int opening = 0; opening < 2; ++opening) {
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(Rows(count), QStringList{QString::number(c.rows)});
            // The rows show in the window's grid, by code.
            const QStringList codes = Column(w->GetGridDataSet(), "Codigo");
            ASSERT_EQ(codes.size(), c.rows);
            // Codes are ordered as text, not as numbers: the natures include '7', yet the first
            // one listed is '11'.
            EXPECT_EQ(codes.first(), QString::fromLatin1(c.first));
            EXPECT_EQ(codes.last(), QString::fromLatin1(c.last));
            // The fill must leave nothing behind: the dataset's controls are enabled again and no
            // override cursor remains on the application.
            EXPECT_FALSE(w->GetGridDataSet()->ControlsDisabled());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            w->close();
            FlushDeletes();
        }
        EXPECT_TRUE(asked.isEmpty());
    }
    // Modes run from 1 to 9 without a 6, which gives the 8 rows expected above. For the natures,
    // '7' and '70' are separate codes and both must be stored.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM IntrastatModoTransporte WHERE Codigo = '6'")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM IntrastatNaturalezaTransaccion WHERE Codigo IN ('7', '70')")),
              QStringList{"2"});
}

// Opens the window four times: two refusals, one acceptance and one opening of the filled table.
// The recorded questions are never cleared in between, so their number tells which openings asked.
TEST_F(TransportWindows, IncotermsAskBeforeFillingAnEmptyTable)
{
    const QString question =
        QStringLiteral("La tabla \"Incoterms\" esta vacia. ¿Desea cargarla con datos de ejemplo?");
    // No: the table stays empty, and the question comes again next time.
    for (int opening = 0; opening < 2; ++opening) {
        answers << mrNo;
        auto* w = Open<TkxModuleFormGrid>(QStringLiteral("TqzGN043"));
        ASSERT_NE(w, nullptr);
        // The list holds one copy of the question after the first opening and two after the
        // second.
        EXPECT_EQ(asked, QStringList(opening + 1, question));
        EXPECT_EQ(defaults.value(opening), 1); // Yes by default
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Incoterms")), QStringList{"0"});
        w->close();
        FlushDeletes();
    }
    answers << mrYes;
    auto* w = Open<TkxModuleFormGrid>(QStringLiteral("TqzGN043"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(Column(w->GetGridDataSet(), "Codigo"),
              (QStringList{"CFR", "CIF", "CIP", "CPT", "DAP", "DAT", "DDP", "EXW", "FAS", "FCA", "FOB"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM Incoterms WHERE Codigo = 'FOB'")),
              QStringList{"Franco a bordo (puerto de carga convenido)"});
    // Reading the column left the cursor at the end, so it goes back to the first row for the
    // picture.
    w->GetGridDataSet()->First();
    QApplication::processEvents();
    ASSERT_TRUE(KxSaveCheckedShot(main.get(), KxTestFilePath(QStringLiteral("qzGN043.png"))));
    w->close();
    FlushDeletes();
    // Filled: no question any more.
    Open<TkxModuleFormGrid>(QStringLiteral("TqzGN043"));
    // Still three: this opening found rows, so it added no question.
    EXPECT_EQ(asked.size(), 3);
}

// Calls the fill directly on a data component, without a window, and makes it fail halfway to
// check that the exception path also cleans up. Code '13' is already stored, so '11' and '12' go
// in and the next standard row is refused.
TEST_F(TransportWindows, ARefusedStandardRowRestoresCursorAndControls)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO IntrastatNaturalezaTransaccion (Codigo, Descripcion) VALUES ('13', 'x')"));
    // Created with no owner, so the smart pointer is what frees it.
    std::unique_ptr<TdcIntrastatNaturalezaTransaccion> dc(
        CreateDataComponent<TdcIntrastatNaturalezaTransaccion>(nullptr, conn.get()));
    // No row has the code 'none', so the component's dataset is empty although the table holds
    // '13'. The fill therefore goes ahead and meets the duplicate.
    dc->SelectWhere({QStringLiteral("Codigo")}, 0, QStringLiteral("Codigo"), Variant(QStringLiteral("none")),
                    Variant(QStringLiteral("=")));
    // No question is asked in this mode, and the error must reach the caller instead of being
    // swallowed.
    EXPECT_THROW(FillEmptyTable(*dc, TdcIntrastatNaturalezaTransaccion::StandardRows(), TFillQuestion::None), EkxBase);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dc->Query()->ControlsDisabled());
    // The rows written before the failure stay in the table: the fill does not undo them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM IntrastatNaturalezaTransaccion ORDER BY Codigo")),
              (QStringList{"11", "12", "13"}));
}

} // namespace
