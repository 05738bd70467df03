// The framed grid panel: its grid, caption bar and menus, the column and
// font commands, the search shared by every panel, and a screenshot.
#include "framework/windows/kxGrids.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxVieBar.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Separators become "-", so one list comparison checks the entries, their order and their
// grouping.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The text must match exactly, accents and dots included. The result is null when no entry has it,
// and the first match wins.
QAction* ActionOf(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// A panel over an in-memory dataset of four fields and four records. The grid shows three of the
// fields; Saldo stays out so that tests can bring it in or check that it is not offered.
struct GridPanelTest : ::testing::Test {
    void SetUp() override
    {
        // Pairs of field name and label. Only the code's label differs from its name, which lets a
        // test tell which of the two is shown.
        const char* names[][2] = {{"Codigo", "Código"}, {"Nombre", "Nombre"}, {"Ciudad", "Ciudad"}, {"Saldo", "Saldo"}};
        for (const auto& n : names) {
            auto* f = new TStringField(&ds);
            f->SetFieldName(QString::fromUtf8(n[0]));
            f->SetDisplayLabel(QString::fromUtf8(n[1]));
            f->SetDisplayWidth(12);
            f->SetSize(12);
            f->SetDataSet(&ds);
        }
        ds.Open();
        // The records are out of order by both code and name, so an ascending or a descending sort
        // visibly moves them.
        const char* rows[][4] = {{"C3", "Carmen", "Madrid", "30"},
                                 {"A1", "Ana", "Sevilla", "10"},
                                 {"D4", "Dora", "Lugo", "40"},
                                 {"B2", "Bea", "Madrid", "20"}};
        for (const auto& row : rows) {
            ds.Append();
            for (int i = 0; i < 4; ++i) ds.Fields().at(i)->SetAsString(QString::fromUtf8(row[i]));
            ds.Post();
        }
        // The appends leave the cursor on the last record; the tests count on starting at the
        // first.
        ds.First();
        source.SetDataSet(&ds);
        panel = std::make_unique<TkxGridPanel>();
        panel->setObjectName(QStringLiteral("GridClientes"));
        panel->resize(520, 240);
        panel->SetDataSource(&source);
        panel->CreateGrid();
        // The columns are chosen after CreateGrid, since the panel has no grid before it.
        SetGridColumns(QStringLiteral("Codigo;Nombre;Ciudad"), panel->Grid());
        panel->show();
        QApplication::processEvents();
        // Messages are collected and answered with OK, so none waits for a user. The lambda
        // captures the fixture, so the old presenter has to be put back before the fixture goes.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages.append(r.message);
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(saved);
        // The panel goes while the source and dataset it points at still exist.
        panel.reset();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < panel->Grid()->Columns().Count(); ++i)
            names << panel->Grid()->Columns()[i]->FieldName();
        return names;
    }
    // Reads the texts the model gives for display, from top to bottom, and not the dataset's
    // fields.
    QStringList Column(int c) const
    {
        QStringList values;
        for (int r = 0; r < panel->Grid()->model()->rowCount(); ++r)
            values << panel->Grid()->model()->index(r, c).data().toString();
        return values;
    }
    // A right click on a data column's title (the title menu opens).
    void RightClickTitle(int dataColumn)
    {
        QHeaderView* h = panel->Grid()->horizontalHeader();
        // The middle of the title: the left edge of the section plus half its width, and half the
        // header's height.
        const QPoint p(h->sectionViewportPosition(dataColumn) + h->sectionSize(dataColumn) / 2, h->height() / 2);
        // The close is queued before the click, so it runs as soon as events are processed with
        // the menu open. Queued afterwards, it would come too late for a menu that holds the click
        // until it closes.
        QTimer::singleShot(0, panel->TitleMenu(), [this] { panel->TitleMenu()->close(); });
        QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }

    TDataSet ds;
    TDataSource source;
    // Declared after the dataset and the source, so even without the reset in TearDown it would be
    // destroyed before them.
    std::unique_ptr<TkxGridPanel> panel;
    TkxMessagePresenter saved;
    QStringList messages;
};

TEST(GridPanel, BuiltWithHiddenCaptionBarMenusAndNoGridUntilCreated)
{
    TkxGridPanel panel;
    EXPECT_EQ(panel.Grid(), nullptr);
    EXPECT_TRUE(panel.AllowColumnSelection);
    // Asks whether the bar would show if the panel did. The panel itself is never shown here, so
    // isVisible would be false in either case.
    EXPECT_FALSE(panel.ViewBar()->isVisibleTo(&panel));
    EXPECT_EQ(panel.ViewBar()->Caption(), QStringLiteral("Lista"));
    EXPECT_EQ(panel.ViewBar()->ViewBarPopUpMenu(), panel.GridMenu());
    EXPECT_EQ(MenuTexts(panel.TitleMenu()),
              (QStringList{"Orden Ascendente", "Orden Descendente", "-", "Ocultar", "-", "Mostrar Columna..."}));
    EXPECT_EQ(MenuTexts(panel.GridMenu()), (QStringList{"Diseñar", "-", "Seleccionar Todo", "-", "Mostrar Columna...",
                                                        "-", "Imprimir...", "-", "Buscar..."}));
    // The first entry, Diseñar, holds a submenu, whose entries are read in the same way.
    EXPECT_EQ(MenuTexts(panel.GridMenu()->actions().first()->menu()),
              (QStringList{"Tipo Letra Titulos", "Tipo Letra Filas", "-", "Columnas"}));
}

TEST_F(GridPanelTest, CreateGridSetsItsOptionsMenusAndStorage)
{
    TkxDBGrid* grid = panel->Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("GridClientes"));
    // The whole set is compared, so an option too many fails as surely as a missing one.
    EXPECT_EQ(grid->Options(), TDBGridOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator |
                                              dgColumnResize | dgColLines | dgRowLines | dgTabs | dgMultiSelect));
    EXPECT_EQ(grid->TitlePopupMenu, panel->TitleMenu());
    EXPECT_EQ(grid->CornerPopupMenu, panel->GridMenu());
    EXPECT_EQ(grid->DataSource(), &source);
    ASSERT_NE(panel->Storage(), nullptr);
    EXPECT_EQ(panel->Storage()->Grid(), grid);

    // A fresh panel's grid has one empty column, not the dataset's fields.
    TkxGridPanel fresh;
    fresh.SetDataSource(&source);
    fresh.CreateGrid();
    // The data source alone must not fill the grid: the single column has no field until columns
    // are set.
    ASSERT_EQ(fresh.Grid()->Columns().Count(), 1);
    EXPECT_TRUE(fresh.Grid()->Columns()[0]->FieldName().isEmpty());
}

TEST_F(GridPanelTest, HidingTheThirdColumnFromItsTitleMenu)
{
    int events = 0;
    panel->Grid()->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++events; };
    // Column 2 counted from 0 is Ciudad. The click also records which column the menu commands act
    // on.
    RightClickTitle(2);
    EXPECT_EQ(panel->Grid()->PopupColumn, 3);  // the indicator is column 0
    ActionOf(panel->TitleMenu(), QStringLiteral("Ocultar"))->trigger();
    EXPECT_EQ(Names(), (QStringList{"Codigo", "Nombre"}));
    EXPECT_EQ(panel->Grid()->model()->columnCount(), 2);
    // Hiding one column has to report one layout change, not several.
    EXPECT_EQ(events, 1);
}

TEST_F(GridPanelTest, SortEntriesSortTheClickedColumnOfAnEditableGrid)
{
    // The point of the test is that sorting from the menu works on a grid that can be edited, so
    // this is checked first.
    ASSERT_FALSE(panel->Grid()->ReadOnly());
    RightClickTitle(1);  // Nombre
    EXPECT_TRUE(panel->SortAscendingItem()->isEnabled());
    panel->SortAscendingItem()->trigger();
    EXPECT_EQ(Column(1), (QStringList{"Ana", "Bea", "Carmen", "Dora"}));
    // No second right click is needed: the column clicked before is still the one being sorted.
    panel->SortDescendingItem()->trigger();
    EXPECT_EQ(Column(1), (QStringList{"Dora", "Carmen", "Bea", "Ana"}));
}

TEST_F(GridPanelTest, SortEntriesGreyedWithoutTitleSortingOrAnOpenDataSet)
{
    struct Case {
        bool sortByTitle;
        bool open;
        bool enabled;
    };
    // The order matters: the closed case comes last because the dataset is not opened again inside
    // the loop.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        panel->Grid()->SortByTitle = c.sortByTitle;
        if (!c.open) ds.Close();
        // Changing the flag or closing the dataset is followed by an explicit update, and the
        // entries are read after it.
        panel->UpdateSortItems();
        EXPECT_EQ(panel->SortAscendingItem()->isEnabled(), c.enabled) << c.sortByTitle << c.open;
        EXPECT_EQ(panel->SortDescendingItem()->isEnabled(), c.enabled) << c.sortByTitle << c.open;
    }
}

TEST_F(GridPanelTest, ShowColumnsHandlerAndPermission)
{
    int handled = 0;
    bool dialogShown = false;
    // Stands in for the column dialog and notes whether it was asked for; returning false means
    // cancelled.
    panel->RunDualList = [&](TDlgDualList&) {
        dialogShown = true;
        return false;
    };
    // With a handler set, the handler takes the place of the dialog, so dialogShown has to stay
    // false.
    panel->OnShowColumns = [&](TkxGridPanel* p) {
        EXPECT_EQ(p, panel.get());
        ++handled;
    };
    panel->ShowColumnSelection();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(dialogShown);

    // The permission is checked before the handler: the call below throws and the count stays at
    // 1.
    panel->AllowColumnSelection = false;
    try {
        panel->ShowColumnSelection();
        // Reached only if the call did not throw.
        ADD_FAILURE() << "no permission error";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No tiene permisos para esta acción"));
    }
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Names(), (QStringList{"Codigo", "Nombre", "Ciudad"}));
}

TEST_F(GridPanelTest, ShowColumnsRestoresTheDefaultColumns)
{
    // Saldo is not among the columns shown at the start, so restoring has to add a column as well
    // as remove two.
    panel->DefaultColumns = QStringLiteral("Nombre;Saldo");
    int events = 0;
    panel->Grid()->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++events; };
    // Plays the user: presses the restore button, which must be offered when there are default
    // columns, and accepts.
    panel->RunDualList = [&](TDlgDualList& dual) {
        EXPECT_TRUE(dual.btnRestore->isVisibleTo(&dual));
        dual.btnRestore->click();
        return true;
    };
    ActionOf(panel->GridMenu(), QStringLiteral("Mostrar Columna..."))->trigger();
    EXPECT_EQ(Names(), (QStringList{"Nombre", "Saldo"}));
    // Column 1 is now Saldo, its values in the order in which the records were appended.
    EXPECT_EQ(Column(1), (QStringList{"30", "10", "40", "20"}));
    EXPECT_GT(events, 0);
}

TEST_F(GridPanelTest, FontCommandsChangeTheGridAndTellTheOwner)
{
    int events = 0;
    panel->Grid()->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++events; };
    const QFont chosen(QStringLiteral("Courier"), 14);
    bool accept = false;
    // The font is changed even when the answer is false. A panel that used the font without
    // looking at the answer would fail the cancelled case.
    panel->RunFontDialog = [&](QFont& font) {
        font = chosen;
        return accept;
    };
    panel->ChooseTitleFont();  // cancelled: nothing changes
    EXPECT_NE(panel->Grid()->horizontalHeader()->font().family(), chosen.family());
    EXPECT_EQ(events, 0);
    accept = true;
    panel->ChooseTitleFont();
    EXPECT_EQ(panel->Grid()->horizontalHeader()->font(), chosen);
    // The storage has to know the new title font as well as the header.
    EXPECT_EQ(panel->Storage()->TitleFont(), chosen);
    panel->ChooseRowFont();
    EXPECT_EQ(panel->Grid()->font(), chosen);
    // One event for each accepted font, title and rows; the cancelled dialog added none.
    EXPECT_EQ(events, 2);
}

TEST_F(GridPanelTest, FormatColumnsRunsTheColumnDialogOnTheGrid)
{
    int events = 0;
    panel->Grid()->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++events; };
    // The dialog is filled in by code and never waits for a user. StoreColumn writes the edited
    // caption to the column the dialog starts on, which is the first.
    panel->RunFormatDialog = [&](TDlgCustomGridCols& dialog) {
        dialog.show();
        ASSERT_EQ(dialog.lbColumnas->count(), 3);
        dialog.edtEtiquetaTitulo->setText(QStringLiteral("Cód."));
        dialog.StoreColumn();
        dialog.close();
    };
    panel->FormatColumns();
    EXPECT_EQ(panel->Grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cód."));
    EXPECT_GT(events, 0);
}

TEST_F(GridPanelTest, FocusGoesToTheGridAndARemovedSourceIsForgotten)
{
    // A widget gets the keyboard focus only in an active window, so the panel is activated before
    // it is given the focus.
    panel->activateWindow();
    panel->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(panel->Grid()->hasFocus());

    TkxGridPanel other;
    other.CreateGrid();
    {
        // The source lives only inside this block. Once it is destroyed, both the panel and its
        // grid must hold null and not the old address.
        TDataSource gone;
        gone.SetDataSet(&ds);
        other.SetDataSource(&gone);
        EXPECT_EQ(other.Grid()->DataSource(), &gone);
    }
    EXPECT_EQ(other.DataSource(), nullptr);
    EXPECT_EQ(other.Grid()->DataSource(), nullptr);
}

TEST_F(GridPanelTest, InsertingOpensTheCellEditor)
{
    EXPECT_FALSE(panel->Grid()->EditorMode());
    // The editor must open during the append itself: no events are processed before the check.
    ds.Append();
    EXPECT_TRUE(panel->Grid()->EditorMode());
    // Drops the blank record, so the dataset is not left inserting when the test ends.
    ds.Cancel();
}

TEST_F(GridPanelTest, FindSearchesTheGridsColumnsAndIsSharedUntilAPanelGoes)
{
    ActionOf(panel->GridMenu(), QStringLiteral("Buscar..."))->trigger();
    TkxDBSearch* search = TkxGridPanel::SharedSearch();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->DataSet, &ds);
    EXPECT_EQ(search->OwnerForm(), panel.get());
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    QStringList offered;
    for (int i = 0; i < form->cmbFields->count(); ++i) offered << form->cmbFields->itemText(i);
    // The entry for all columns comes first, then the labels in alphabetical order and not in the
    // grid's: Ciudad is the third column but is listed before Código.
    EXPECT_EQ(offered, (QStringList{" (Todas las columnas) ", "Ciudad", "Código", "Nombre"}));  // not Saldo
    form->edtText->setText(QStringLiteral("Lugo"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    // Lugo is in the third record. RecNo counts from 1 and the grid's rows from 0, hence 3 here
    // and 2 below.
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(panel->Grid()->currentIndex().row(), 2);

    // A second panel finds the same search; destroying either frees it.
    {
        TkxGridPanel other;
        other.CreateGrid();
        other.Find();
        EXPECT_EQ(TkxGridPanel::SharedSearch(), search);
    }
    // The first panel is still alive, yet the search is gone: the end of the second panel was
    // enough to free it.
    EXPECT_EQ(TkxGridPanel::SharedSearch(), nullptr);
    // The form is read after the search was freed, so this check counts on the form being hidden
    // and not deleted.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(GridPanelTest, PrintReportIsWhatTheGridShows)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Clientes"));
    // The report's title is taken from the window the panel sits in, so the panel needs a parent
    // with a caption.
    panel->setParent(&form);
    // The session is shared by the whole program. It is copied here and put back once the reports
    // are built.
    const TkxSession before = Session();
    Session().CurrentCompany = 7;
    Session().CurrentCompanyName = QStringLiteral("Demo, S.L.");
    panel->TitleLines = {QStringLiteral("Solo Madrid")};
    // The const access gives the column's settings, which are copied, changed and handed back
    // through SetColumn.
    TkxGridColumnSettings nombre = std::as_const(*panel->Grid()).Columns()[1];
    nombre.Width = 150;
    nombre.Alignment = Qt::AlignRight;
    nombre.TitleCaption = QStringLiteral("Cliente");
    nombre.Color = QColor(0xFF, 0xFF, 0x00);
    panel->Grid()->SetColumn(1, nombre);

    panel->PrepareReport();
    TLineReport* first = panel->Report();
    ASSERT_NE(first, nullptr);
    // A QPointer turns null when its object is deleted, which shows that the second call freed the
    // first report.
    QPointer<TLineReport> firstAlive(first);
    panel->PrepareReport();  // a fresh report each time
    EXPECT_TRUE(firstAlive.isNull());
    TLineReport* report = panel->Report();
    Session() = before;
    // The form is a local and would delete its children when it goes. The panel belongs to the
    // fixture's unique_ptr, so it has to leave the form first or it would be deleted twice.
    panel->setParent(nullptr);

    EXPECT_EQ(report->Output(), TLineReportOutput::roPrinter);
    // The dataset belongs to the grid and is still in use after printing, so the report must not
    // close it.
    EXPECT_FALSE(report->CloseDataSetAtEnd);
    EXPECT_EQ(report->DataSource(), &ds);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(report->ReportTitle, QStringLiteral("Clientes"));
    ASSERT_EQ(report->Titles().size(), 2u);
    // The first title line is built from the company's number and name; the panel's own title
    // lines follow it.
    EXPECT_EQ(report->Titles()[0]->Caption, QStringLiteral("7 - Demo, S.L."));
    EXPECT_TRUE(report->Titles()[0]->ShowDate);
    EXPECT_TRUE(report->Titles()[0]->ShowPageNumber);
    EXPECT_EQ(report->Titles()[1]->Caption, QStringLiteral("Solo Madrid"));
    ASSERT_EQ(report->Columns().size(), 3u);
    QStringList fields;
    for (const auto& c : report->Columns()) fields << c->FieldName();
    EXPECT_EQ(fields, (QStringList{"Codigo", "Nombre", "Ciudad"}));
    const TLineReportCol& col = *report->Columns()[1];
    EXPECT_EQ(col.Width(), 150);
    EXPECT_EQ(col.Alignment(), TReportAlignment::Right);
    EXPECT_EQ(col.Title().Caption(), QStringLiteral("Cliente"));
    // The report keeps the colour as a plain number with red in the high byte: FF, FF, 00 gives
    // 0xFFFF00.
    EXPECT_EQ(col.Color(), 0xFFFF00u);
    EXPECT_EQ(report->Columns()[0]->Color(), clReportWhite);  // no colour of its own
    // A column whose settings were not changed gets its title from the field's label.
    EXPECT_EQ(report->Columns()[0]->Title().Caption(), QStringLiteral("Código"));
    EXPECT_EQ(report->Font.Name, panel->Grid()->font().family());
}

TEST_F(GridPanelTest, PrintingAsksThePrinterWithTheTitlesAndKeepsTheDataSetOpen)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Clientes"));
    panel->setParent(&form);
    // An old line that must be gone at the end: each print starts the titles again from the
    // window's caption.
    panel->TitleLines = {QStringLiteral("antigua")};
    QStringList seenTitles;
    int asked = 0;
    TLineReportUiHooks hooks;
    // The hook runs once the report has its titles, so it can collect them. Returning false
    // cancels, and no printer is needed.
    hooks.PrinterSetup = [&](TCustomLineReport& report) {
        ++asked;
        for (const auto& t : report.Titles()) seenTitles << t->Caption;
        return false;  // the user cancels: nothing is printed
    };
    SetLineReportUiHooks(hooks);
    // Runs after the titles were reset, so the line it adds is kept and reaches the report.
    panel->OnBeforePrint = [](TkxGridPanel* p) { p->TitleLines << QStringLiteral("Solo Madrid"); };
    ActionOf(panel->GridMenu(), QStringLiteral("Imprimir..."))->trigger();
    QPointer<TLineReport> first(panel->Report());
    panel->Print();
    // The hooks are global and capture this test's locals, so they are cleared before the locals
    // go.
    SetLineReportUiHooks({});
    panel->setParent(nullptr);
    EXPECT_TRUE(first.isNull());  // each print builds a fresh report
    EXPECT_EQ(asked, 2);
    // Two prints and still only one "Solo Madrid": without the reset at each print the line would
    // appear twice.
    EXPECT_EQ(panel->TitleLines, (QStringList{"Clientes", "Solo Madrid"}));
    EXPECT_TRUE(seenTitles.contains(QStringLiteral("Solo Madrid")));
    EXPECT_TRUE(ds.Active());
}

TEST_F(GridPanelTest, ScreenshotOfAPanelWithItsCaptionBarAndASearch)
{
    panel->ViewBar()->show();
    panel->Find();
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    form->edtText->setText(QStringLiteral("Madrid"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    QApplication::processEvents();
    // Madrid is in records 1 and 4. The search includes the first record, so the cursor stays on
    // it.
    EXPECT_EQ(ds.RecNo(), 1);
    const QPixmap left = QPixmap::fromImage(KxCheckedShot(panel.get()));
    const QPixmap right = QPixmap::fromImage(KxCheckedShot(form));
    // Both pictures side by side with a gap of 10 pixels, as high as the taller one.
    QPixmap shot(left.width() + right.width() + 10, std::max(left.height(), right.height()));
    shot.fill(Qt::darkGray);
    {
        // The inner block ends the painter before the picture is saved; a pixmap should not be
        // used elsewhere while it is being painted on.
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, left);
        painter.drawPixmap(left.width() + 10, 0, right);
    }
    const QString file = KxScreenshotPath(QStringLiteral("kxGridPanel_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace

namespace {

// A numeric option column prints its option texts; another numeric column
// the field's display format.
TEST(GridPanelPrint, NumericOptionColumnsPrintTheirTexts)
{
    TDataSet ds;
    auto* estado = new TIntegerField(&ds);
    estado->SetFieldName(QStringLiteral("Estado"));
    // The leading bar marks a list of option texts, not a number pattern. The report has to split
    // it into an enum list: 0 is Pendiente, 1 is Cobrado, 2 is Devuelto.
    estado->SetDisplayFormat(QStringLiteral("|Pendiente|Cobrado|Devuelto"));
    estado->SetDataSet(&ds);
    auto* importe = new TFloatField(&ds);
    importe->SetFieldName(QStringLiteral("Importe"));
    importe->SetDisplayFormat(QStringLiteral("#,##0.00"));
    importe->SetDataSet(&ds);
    // Open but without records: the report's columns are built from the fields and the grid, so no
    // data is needed.
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TkxGridPanel panel;
    panel.SetDataSource(&source);
    panel.CreateGrid();
    SetGridColumns(QStringLiteral("Estado;Importe"), panel.Grid());
    panel.PrepareReport();
    TLineReport* report = panel.Report();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->Columns().size(), 2u);
    TLineReportCol& option = *report->Columns()[0];
    ASSERT_TRUE(option.HasEnumList());
    EXPECT_EQ(option.EnumList(), (QStringList{"Pendiente", "Cobrado", "Devuelto"}));
    const TLineReportCol& number = *report->Columns()[1];
    // A number pattern without a leading bar gives no enum list and is passed on unchanged as the
    // column's format.
    EXPECT_FALSE(number.HasEnumList());
    EXPECT_EQ(number.DisplayFormat(), QStringLiteral("#,##0.00"));
}

} // namespace
