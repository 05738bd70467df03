// The data-aware base grid over a dataset: columns, field map, keys,
// multi-selection, deletion and cell editing.
#include "framework/windows/kxDBGrids.h"

#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDataEditTestKit.h"
#include "framework/windows/kxGridEditor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace kxtest;

namespace {

// Ten records: Codigo 1..10, Nombre "N1".."N10", Importe 1.5 * Codigo.
struct GridFixture : ::testing::Test {
    void SetUp() override
    {
        codigo = new TIntegerField(&ds);
        codigo->SetFieldName(QStringLiteral("Codigo"));
        codigo->SetDataSet(&ds);
        nombre = new TStringField(&ds);
        nombre->SetFieldName(QStringLiteral("Nombre"));
        nombre->SetSize(80);
        nombre->SetDataSet(&ds);
        importe = new TBCDField(&ds);
        importe->SetFieldName(QStringLiteral("Importe"));
        importe->SetDataSet(&ds);
        ds.Open();
        for (int i = 1; i <= 10; ++i) {
            ds.Append();
            codigo->SetValue(i);
            nombre->SetAsString(QStringLiteral("N%1").arg(i));
            importe->SetAsCurrency(Money::FromDouble(1.5 * i));
            ds.Post();
        }
        ds.First();
        source.SetDataSet(&ds);
        grid = std::make_unique<TkxBaseDBGrid>();
        grid->resize(400, 200);
        grid->SetDataSource(&source);
        grid->show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(grid.get(), static_cast<Qt::Key>(key), mods);
    }
    QPoint CellCentre(int row, int col)
    {
        return grid->visualRect(grid->model()->index(row, col)).center();
    }
    void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, CellCentre(row, 0));
    }

    TDataSet ds;
    TDataSource source;
    TField* codigo = nullptr;
    TField* nombre = nullptr;
    TField* importe = nullptr;
    std::unique_ptr<TkxBaseDBGrid> grid;
};

TEST_F(GridFixture, ShowsTheRowsAndFollowsTheDataSet)
{
    ASSERT_EQ(grid->model()->rowCount(), 10);
    ASSERT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
    // A row other than the current one is read without moving the cursor.
    EXPECT_EQ(grid->model()->index(6, 1).data().toString(), "N7");
    EXPECT_EQ(grid->model()->index(6, 0).data().toString(), "7");
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    ds.Append();
    codigo->SetValue(11);
    ds.Post();
    EXPECT_EQ(grid->model()->rowCount(), 11);
    EXPECT_EQ(grid->currentIndex().row(), ds.RecNo() - 1);
}

TEST_F(GridFixture, DefaultWidthsCountCharactersOfTheColumnFont)
{
    const int zero = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0'));
    importe->SetDisplayWidth(18);
    nombre->SetDisplayWidth(80);
    codigo->SetDisplayWidth(6);
    TColumn* c = grid->Columns().Add();
    c->SetFieldName(QStringLiteral("Importe"));
    c->Title().SetCaption(QStringLiteral("Un título mucho más largo que la columna"));
    TColumn* n = grid->Columns().Add();
    n->SetFieldName(QStringLiteral("Nombre"));
    TColumn* k = grid->Columns().Add();
    k->SetFieldName(QStringLiteral("Codigo"));
    TColumn* none = grid->Columns().Add();
    none->SetFieldName(QStringLiteral("NoExiste"));
    EXPECT_EQ(c->Width(), 12 * zero + 14);   // a BCD field takes at most 12
    EXPECT_EQ(n->Width(), 50 * zero + 14);   // any other at most 50
    EXPECT_EQ(k->Width(), 6 * zero + 14);
    EXPECT_EQ(none->Width(), 64);            // the grid's default column width
    TColumn loose(nullptr);
    EXPECT_EQ(loose.ComputeDefaultWidth(), 64);
    EXPECT_EQ(grid->columnWidth(0), 12 * zero + 14);
}

TEST_F(GridFixture, ColumnMaskReplacesTheFieldMask)
{
    nombre->SetEditMask(QStringLiteral("LLL"));
    TColumn* a = grid->Columns().Add();
    a->SetFieldName(QStringLiteral("Nombre"));
    a->EditMask = QStringLiteral("000 000 000");
    TColumn* b = grid->Columns().Add();
    b->SetFieldName(QStringLiteral("Nombre"));
    EXPECT_EQ(grid->CellEditMask(0), "000 000 000");
    EXPECT_EQ(grid->CellEditMask(1), "LLL");
    // Neither travels with Assign.
    TColumn copy(grid.get());
    copy.Assign(*a);
    EXPECT_TRUE(copy.EditMask.isEmpty());
    EXPECT_EQ(copy.FieldName(), "Nombre");
}

TEST_F(GridFixture, ColumnFieldComesFromTheFieldMap)
{
    grid->Columns().Add()->SetFieldName(QStringLiteral("Importe"));
    grid->Columns().Add()->SetFieldName(QStringLiteral("NoExiste"));
    EXPECT_EQ(grid->DataLink().FieldMap(), (std::vector<int>{2, -1}));
    EXPECT_EQ(grid->GetColumnField(0), importe);
    EXPECT_EQ(grid->GetColumnField(1), nullptr);
    EXPECT_EQ(grid->GetColumnField(2), nullptr); // index equal to the count
    EXPECT_EQ(grid->GetColumnField(-1), nullptr);
    grid->SetSelectedField(importe);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(grid->GetSelectedField(), importe);
}

// A number column shows its field's display format, with the Spanish
// separators, on the current row and on the others; a field without a
// format keeps its own text.
TEST(GridCellTexts, NumbersShowTheirFieldsDisplayFormat)
{
    TDataSet ds;
    const struct {
        TField* field;
        const char* format;
        double current; // the first row's value
        double other;   // the second row's
        const char* currentText;
        const char* otherText;
    } cases[] = {
        {new TBCDField(&ds), "#,##0.00", 2, 1234.56, "2,00", "1.234,56"},
        {new TFloatField(&ds), "#,##0.00", 20, 1234.56, "20,00", "1.234,56"},
        {new TkxFloatField(&ds), "#,##0.00", 12.5, 10.8, "12,50", "10,80"},
        {new TkxBCDField(&ds), "#,##0.000", 2, 0.5, "2,000", "0,500"},
        {new TFloatField(&ds), "", 12.5, 50, "12,5", "50"},
    };
    int n = 0;
    for (const auto& c : cases) {
        c.field->SetFieldName(QStringLiteral("F%1").arg(++n));
        c.field->SetDisplayFormat(QString::fromLatin1(c.format));
        c.field->SetDataSet(&ds);
    }
    ds.Open();
    for (bool first : {true, false}) {
        ds.Append();
        for (const auto& c : cases) c.field->SetAsFloat(first ? c.current : c.other);
        ds.Post();
    }
    ds.Append(); // a third row left empty
    ds.Post();
    ds.First();
    TDataSource source;
    source.SetDataSet(&ds);
    TkxBaseDBGrid grid;
    grid.SetDataSource(&source);
    grid.show();
    QApplication::processEvents();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(grid.model()->index(0, i).data().toString(), QString::fromLatin1(cases[i].currentText)) << cases[i].format;
        EXPECT_EQ(grid.model()->index(1, i).data().toString(), QString::fromLatin1(cases[i].otherText)) << cases[i].format;
        EXPECT_EQ(grid.model()->index(2, i).data().toString(), QString()) << cases[i].format;
    }
}

TEST(GridDataLinkRules, RefusesMoreThan256Columns)
{
    TkxBaseDBGrid grid;
    for (int i = 0; i < TGridDataLink::MaxMappedFields; ++i) grid.DataLink().AddMapping(i);
    try {
        grid.DataLink().AddMapping(0);
        FAIL() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), "Se ha pedido a la rejilla que despliegue mas de 256 columnas");
    }
}

TEST_F(GridFixture, SelectedRowsNeedAnOpenDataSet)
{
    ds.Close();
    try {
        grid->SetCurrentRowSelected(true);
        FAIL() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), "No es posible realizar ésta operación en un Dataset cerrado");
    }
}

struct KeyMove {
    int key;
    Qt::KeyboardModifiers mods;
    int startRec, startCol; // 1-based record, data column
    int rec, col;
};

TEST_F(GridFixture, KeysMoveAsTheStandardGrid)
{
    grid->SetReadOnly(true); // nothing is appended
    const int page = grid->VisibleRowCount();
    const KeyMove cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 1, 2, 1},
        {Qt::Key_Up, Qt::NoModifier, 3, 1, 2, 1},
        {Qt::Key_Up, Qt::NoModifier, 1, 1, 1, 1},
        {Qt::Key_Down, Qt::NoModifier, 10, 1, 10, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 1, 0, std::min(10, 1 + page), 0},
        {Qt::Key_PageUp, Qt::NoModifier, 10, 0, std::max(1, 10 - page), 0},
        {Qt::Key_Home, Qt::ControlModifier, 7, 2, 1, 2},
        {Qt::Key_End, Qt::ControlModifier, 2, 2, 10, 2},
        {Qt::Key_Home, Qt::NoModifier, 4, 2, 4, 0},
        {Qt::Key_End, Qt::NoModifier, 4, 0, 4, 2},
        {Qt::Key_Right, Qt::NoModifier, 4, 0, 4, 1},
        {Qt::Key_Left, Qt::NoModifier, 4, 1, 4, 0},
        {Qt::Key_Tab, Qt::NoModifier, 4, 1, 4, 2},
        {Qt::Key_Tab, Qt::NoModifier, 4, 2, 5, 0},     // across rows
        {Qt::Key_Backtab, Qt::ShiftModifier, 5, 0, 4, 2},
    };
    for (const KeyMove& c : cases) {
        ds.SetRecNo(c.startRec);
        grid->SetSelectedIndex(c.startCol);
        Press(c.key, c.mods);
        EXPECT_EQ(ds.RecNo(), c.rec) << "key " << c.key << " from " << c.startRec;
        EXPECT_EQ(grid->SelectedIndex(), c.col) << "key " << c.key << " from " << c.startRec;
        EXPECT_EQ(grid->currentIndex().row(), c.rec - 1);
        EXPECT_EQ(ds.RecordCount(), 10);
    }
}

TEST_F(GridFixture, DownOnTheLastRecordAppendsInTheFirstColumn)
{
    ds.Last();
    grid->SetSelectedIndex(2);
    Press(Qt::Key_Down);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 11);
    // Moving away from the untouched new record cancels it.
    Press(Qt::Key_Up);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_EQ(grid->model()->rowCount(), 10);
}

TEST_F(GridFixture, NoAppendWhenTheGridCannotModify)
{
    struct Case {
        bool gridReadOnly, dataSetReadOnly, editing;
    };
    const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        grid->SetReadOnly(c.gridReadOnly);
        ds.SetReadOnly(c.dataSetReadOnly);
        grid->SetOptions(c.editing ? DefaultDBGridOptions : DefaultDBGridOptions & ~dgEditing);
        ds.Last();
        Press(Qt::Key_Down);
        EXPECT_EQ(ds.State(), TDataSetState::Browse);
        EXPECT_EQ(ds.RecordCount(), 10);
    }
}

TEST_F(GridFixture, PlainClickClearsCtrlClickAddsToggleFlagToggles)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    Click(2);
    EXPECT_EQ(grid->SelectedRows().Count(), 0); // the clicked row is not added
    EXPECT_EQ(ds.RecNo(), 3);
    Click(4, Qt::ControlModifier);
    Click(6, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows().Count(), 2);
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    Click(1);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
    grid->ClickTogglesSelection = true;
    Click(5);
    Click(7);
    EXPECT_EQ(grid->SelectedRows().Count(), 2);
    Click(5); // a plain click on a selected row deselects it
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    EXPECT_FALSE(grid->CurrentRowSelected());
    // Leaving multi-select clears the rows.
    grid->SetOptions(DefaultDBGridOptions);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
}

TEST_F(GridFixture, RowMovesClearTheSelectionUnlessKept)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    grid->SetReadOnly(true);
    const int keys[] = {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Escape};
    for (int key : keys) {
        for (bool keep : {false, true}) {
            grid->KeepSelection = keep;
            ds.SetRecNo(5);
            grid->SetCurrentRowSelected(true);
            ASSERT_EQ(grid->SelectedRows().Count(), 1);
            Press(key);
            EXPECT_EQ(grid->SelectedRows().Count(), keep ? 1 : 0) << "key " << key << " keep " << keep;
            grid->SelectedRows().Clear();
        }
    }
    // Shift+Down extends the selection.
    grid->KeepSelection = false;
    ds.SetRecNo(2);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows().Count(), 3);
}

TEST_F(GridFixture, CtrlDeleteAsksAndDeletes)
{
    QStringList asked;
    int answer = mrCancel;
    const TkxMessagePresenter saved = SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return answer;
    });
    ds.SetRecNo(3);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Desea eliminar el registro?")});
    EXPECT_EQ(ds.RecordCount(), 10); // Cancel leaves the records
    answer = mrOk;
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.RecordCount(), 9);
    EXPECT_EQ(grid->model()->rowCount(), 9);
    ds.Locate(QStringLiteral("Codigo"), Variant(3));
    EXPECT_NE(codigo->AsInteger(), 3);

    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    grid->KeepSelection = true;
    ds.SetRecNo(1);
    grid->SetCurrentRowSelected(true);
    // One selected row: the question of one record.
    asked.clear();
    answer = mrCancel;
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Desea eliminar el registro?")});
    answer = mrOk;
    ds.SetRecNo(5);
    grid->SetCurrentRowSelected(true);
    asked.clear();
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Desea eliminar todos los registros seleccionados?")});
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
    ds.First();
    EXPECT_EQ(codigo->AsInteger(), 2); // record 1 went, record 6 (5th after the first delete) too
    EXPECT_FALSE(ds.Locate(QStringLiteral("Codigo"), Variant(6)));

    // A read-only grid deletes nothing and asks nothing.
    asked.clear();
    grid->SetReadOnly(true);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(ds.RecordCount(), 7);
    SetMessagePresenter(saved);
}

TEST_F(GridFixture, EditorWritesTheCellAndEscCancels)
{
    ds.SetRecNo(2);
    grid->SetSelectedIndex(1);
    Press(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "N2");
    grid->InplaceEditor()->SetText(QStringLiteral("Nuevo"));
    Press(Qt::Key_Down);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.SetRecNo(2);
    EXPECT_EQ(nombre->AsString(), "Nuevo");

    ds.Edit();
    nombre->SetAsString(QStringLiteral("Otro"));
    grid->setFocus();
    Press(Qt::Key_Escape);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(nombre->AsString(), "Nuevo");
}

// The paint events a widget receives, with their regions.
class TPaints : public QObject {
public:
    std::map<QObject*, std::vector<QRegion>> Regions;
    int Count(QObject* w) const { return Regions.count(w) ? int(Regions.at(w).size()) : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) Regions[watched].push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// Rows added at the end one after another, both scroll bars shown: the
// vertical one (its range grew) is painted again and the horizontal one is
// not; the indicator column does not paint its first row again; a row's
// fields changed are painted at each turn of the event loop.
TEST_F(GridFixture, RowsAddedPaintWhatChangedOnly)
{
    grid->resize(120, 160);
    QApplication::processEvents();
    QScrollBar* vertical = grid->verticalScrollBar();
    QScrollBar* horizontal = grid->horizontalScrollBar();
    ASSERT_TRUE(vertical->isVisible());
    ASSERT_TRUE(horizontal->isVisible());
    QWidget* indicators = grid->verticalHeader()->viewport();
    ds.Last();
    QApplication::processEvents();
    TPaints paints;
    for (QWidget* w : {static_cast<QWidget*>(vertical), static_cast<QWidget*>(horizontal), indicators}) w->installEventFilter(&paints);
    for (int i = 11; i <= 13; ++i) {
        ds.Append();
        codigo->SetValue(i);
        nombre->SetAsString(QStringLiteral("N%1").arg(i));
        ds.Post();
        QApplication::processEvents();
    }
    EXPECT_EQ(ds.RecordCount(), 13);
    EXPECT_EQ(grid->currentIndex().row(), 12);
    EXPECT_EQ(vertical->maximum(), 13 - grid->VisibleRowCount());
    EXPECT_GE(paints.Count(vertical), 3);
    EXPECT_EQ(paints.Count(horizontal), 0);
    ASSERT_GE(paints.Count(indicators), 3);
    for (const QRegion& r : paints.Regions[indicators]) EXPECT_FALSE(r.contains(QPoint(2, 2))) << r.boundingRect().y();

    // A field of the row changed twice, painted, changed again: the row is
    // painted after each turn.
    QWidget* rows = grid->viewport();
    rows->installEventFilter(&paints);
    const QPoint cell = grid->visualRect(grid->model()->index(12, 0)).center();
    ds.Edit();
    QApplication::processEvents();
    for (const QString& name : {QStringLiteral("Uno"), QStringLiteral("Dos")}) {
        const int before = paints.Count(rows);
        nombre->SetAsString(name);
        nombre->SetAsString(name + u'!');
        QApplication::processEvents();
        ASSERT_GT(paints.Count(rows), before) << name.toStdString();
        EXPECT_TRUE(paints.Regions[rows].back().contains(cell)) << name.toStdString();
    }
    ds.Cancel();
}

// Rows added one after another: the vertical scroll bar paints again only
// about its slider (where it was and where it is), never the whole bar, and
// what it then shows is what a paint of the whole bar shows.
TEST_F(GridFixture, TheScrollBarPaintsAboutItsSliderAndLooksAsPaintedWhole)
{
    grid->resize(120, 160);
    ds.Last();
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const auto append = [this](int i) {
        ds.Append();
        codigo->SetValue(i);
        ds.Post();
        QApplication::processEvents();
    };
    // The bar painted at its size, its slider no longer half of it.
    for (int i = 11; i <= 20; ++i) append(i);
    const auto whole = [bar] { return bar->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    QImage shown = whole();
    TPaints paints;
    bar->installEventFilter(&paints);
    int painted = 0;
    const auto check = [&](int step) {
        const std::vector<QRegion> regions = std::exchange(paints.Regions[bar], {});
        for (const QRegion& r : regions) {
            ++painted;
            EXPECT_LT(r.boundingRect().height(), bar->height() / 2) << step;
            bar->render(&shown, r.boundingRect().topLeft(), r);
        }
        ASSERT_EQ(shown, whole()) << step;
        paints.Regions[bar].clear(); // the test's own paints
    };
    for (int i = 21; i <= 50; ++i) {
        append(i);
        check(i);
    }
    // A page at a time up to the first row, and down to the last again.
    while (!ds.Bof()) {
        ds.MoveBy(-grid->VisibleRowCount());
        QApplication::processEvents();
        check(-ds.RecNo());
    }
    while (ds.RecNo() < ds.RecordCount()) {
        ds.MoveBy(grid->VisibleRowCount());
        QApplication::processEvents();
        check(100 + ds.RecNo());
    }
    EXPECT_GT(painted, 10);
}

// Rows added one after another beside a tall slider: a slider that moved or
// changed its length by a pixel or two is painted about its ends, not along
// its middle, and never the arrows; what lies beneath the bar (its
// container, the grid's frame) is not painted with it; the bar, and the
// window's pixels of it, look as a paint of the whole bar.
TEST_F(GridFixture, ATallSliderPaintsAboutItsEndsAndNothingBeneathTheBar)
{
    grid->resize(120, 400);
    ds.Last();
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    const auto append = [this](int i) {
        ds.Append();
        codigo->SetValue(i);
        ds.Post();
        QApplication::processEvents();
    };
    const auto part = [bar](QStyle::SubControl control) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        option.subControls = QStyle::SC_All;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
    };
    const auto slider = [&part] { return part(QStyle::SC_ScrollBarSlider); };
    // The bar painted at its size, its slider a little shorter than it.
    for (int i = 11; i <= grid->VisibleRowCount() + 2; ++i) append(i);
    ASSERT_TRUE(bar->isVisible());
    const auto whole = [bar] { return bar->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    QImage shown = whole();
    TPaints paints;
    bar->installEventFilter(&paints);
    QWidget* beneath = bar->parentWidget();
    for (QWidget* w : {beneath, static_cast<QWidget*>(grid.get())}) w->installEventFilter(&paints);
    int painted = 0, middlesLeft = 0;
    QRect was = slider();
    const auto check = [&](int step) {
        const std::vector<QRegion> regions = std::exchange(paints.Regions[bar], {});
        const QRect now = slider();
        const QRect middle = (was & now).adjusted(0, 6, 0, -6);
        const bool nearly = std::abs(was.top() - now.top()) <= 2 && std::abs(was.bottom() - now.bottom()) <= 2;
        for (const QRegion& r : regions) {
            ++painted;
            // Never the whole bar: its arrows are left alone (but for the
            // outline of a slider beside one).
            for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
                EXPECT_FALSE(r.intersects(part(arrow).adjusted(0, 2, 0, -2))) << step;
            if (nearly && middle.isValid()) {
                EXPECT_FALSE(r.contains(middle.center())) << step << ": the slider's middle painted again";
                ++middlesLeft;
            }
            bar->render(&shown, r.boundingRect().topLeft(), r);
        }
        ASSERT_EQ(shown, whole()) << step;
        const QImage window = grid->screen()->grabWindow(grid->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(window.copy(QRect(bar->mapTo(grid.get(), QPoint()), bar->size())), shown) << step;
        EXPECT_EQ(paints.Count(beneath) + paints.Count(grid.get()), 0) << step;
        paints.Regions.clear(); // the test's own paints
        was = now;
    };
    for (int i = grid->VisibleRowCount() + 3; i <= 70; ++i) {
        append(i);
        check(i);
    }
    EXPECT_GT(middlesLeft, 10);
    EXPECT_GT(painted, 10);
}

// The indicator column as Qt's own header paints it: the arrow of the
// current row, the asterisk of a new one, the pencil of one edited, and the
// empty sections, first, last and between, in the window and in a grab;
// the reference is a plain header view over the same model, palette and
// font in the same window, grabbed.
TEST_F(GridFixture, TheIndicatorColumnLooksAsAPlainHeaderPaintsIt)
{
    QHeaderView* indicators = grid->verticalHeader();
    ASSERT_TRUE(indicators->isVisible());
    QHeaderView plain(Qt::Vertical, grid.get());
    plain.setModel(grid->model());
    plain.setSectionResizeMode(QHeaderView::Fixed);
    plain.setDefaultSectionSize(indicators->defaultSectionSize());
    plain.setSectionsClickable(true);
    plain.setHighlightSections(true);
    plain.setPalette(indicators->palette());
    plain.setFont(indicators->font());
    // Hidden: it is painted only when grabbed, and covers nothing of the grid.
    plain.hide();
    const auto image = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto check = [&](const char* step) {
        QApplication::processEvents();
        plain.setGeometry(QRect(QPoint(0, 0), indicators->size()));
        plain.setOffset(indicators->offset());
        const QImage expected = image(plain.viewport());
        ASSERT_EQ(image(indicators->viewport()), expected) << step;
        // What the window shows of it, painted as the rows changed.
        const QImage window = grid->screen()->grabWindow(grid->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(window.copy(QRect(indicators->viewport()->mapTo(grid.get(), QPoint()), indicators->viewport()->size())), expected)
            << step;
    };
    check("the first row current");
    ds.MoveBy(3);
    check("the fourth row current");
    ds.Edit();
    nombre->SetAsString(QStringLiteral("Otro"));
    check("the fourth row edited");
    ds.Post();
    check("the fourth row posted");
    ds.Last();
    check("the last row current");
    ds.Append();
    check("a new row");
    codigo->SetValue(11);
    ds.Post();
    check("the new row posted");
    ds.First();
    check("the first row current again");
}

// The grid lines: one pixel in the style's grid colour on the last pixel
// row of every row and the last pixel column of every column (the cells'
// rectangles end one pixel before them), alike when the whole rows' area is
// painted and when a region of several rectangles is (the parts about the
// open cell editor as rows are typed); nothing is painted outside the region.
TEST_F(GridFixture, GridLinesLieBesideEveryCellWholeAndPaintedInParts)
{
    ASSERT_TRUE(grid->showGrid());
    QWidget* rows = grid->viewport();
    QStyleOption option;
    option.initFrom(grid.get());
    const QRgb line = QColor::fromRgba(QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid.get()))).rgb();
    const QRgb unpainted = qRgb(255, 0, 255);
    const auto render = [rows, unpainted](const QRegion& region) {
        QImage image(rows->size(), QImage::Format_RGB32);
        image.fill(unpainted);
        rows->render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const auto cellAt = [this](int row, int col) { return grid->visualRect(grid->model()->index(row, col)); };
    const auto checkLines = [&](const QImage& image, int row, const QRegion& region, const char* how) {
        for (int col = 0; col < grid->model()->columnCount(); ++col) {
            const QRect cell = cellAt(row, col);
            ASSERT_TRUE(cell.isValid());
            const auto at = [&](int x, int y) {
                if (x < image.width() && region.contains(QPoint(x, y)))
                    ASSERT_EQ(image.pixel(x, y), line) << how << ": column " << col << " row " << row << " at " << x << "," << y;
            };
            for (int y : {cell.top(), cell.center().y(), cell.bottom(), cell.bottom() + 1}) at(cell.right() + 1, y);
            for (int x : {cell.left(), cell.center().x(), cell.right()}) at(x, cell.bottom() + 1);
            ASSERT_NE(image.pixel(cell.center().x(), cell.bottom()), line) << how;
        }
    };
    const QRegion all(rows->rect());
    const QImage whole = render(all);
    for (int row = 0; row < 5; ++row) checkLines(whole, row, all, "whole");
    // Two rows with a hole where the editor lies over the second one's
    // middle cell: several rectangles.
    const QRect hole = cellAt(3, 1).adjusted(2, 0, -2, 0);
    const QRegion region = QRegion(cellAt(2, 0).united(cellAt(3, grid->model()->columnCount() - 1)).adjusted(0, 0, 1, 1)) - hole;
    ASSERT_GE(region.rectCount(), 3);
    const QImage parts = render(region);
    for (int row : {2, 3}) checkLines(parts, row, region, "in parts");
    for (int y = 0; y < parts.height(); ++y)
        for (int x = 0; x < parts.width(); ++x)
            if (!region.contains(QPoint(x, y))) ASSERT_EQ(parts.pixel(x, y), unpainted) << x << "," << y;
}

// The open cell editor over the record taken into editing and its fields
// changed: it is loaded again (its text, the whole text selected) only when
// what it shows changed; otherwise it is left as it was and not painted
// again. Text the user typed stays while other fields change.
TEST_F(GridFixture, TheEditorIsLoadedAgainOnlyWhenItsCellChanged)
{
    struct TCase {
        const char* what;
        std::function<void()> change;
        const char* shown; // the editor's text after the turn
        bool keptAsIs;     // left as it was: whole text selected, not painted again
    };
    const std::vector<TCase> cases = {
        {"another field changed twice", [this] { importe->SetAsCurrency(Money::FromInt(7)); importe->SetAsCurrency(Money::FromInt(8)); }, "N2",
         true},
        {"the record posted as it is", [this] { ds.Post(); }, "N2", true},
        {"the cell's own field changed", [this] { nombre->SetAsString(QStringLiteral("Otro")); }, "Otro", false},
        {"another field changed that the cell's text shows, in turns",
         [this] {
             nombre->OnGetText = [this](TField* f, QString& text, bool) { text = f->AsString() + u'/' + importe->AsString(); };
             importe->SetAsCurrency(Money::FromInt(8));
             importe->SetAsCurrency(Money::FromInt(9));
         },
         "N2/9", false},
        {"typed, then another field changed",
         [this] {
             grid->InplaceEditor()->Editor()->setFocus();
             QTest::keyClicks(grid->InplaceEditor()->Editor(), QStringLiteral("Tecleado"));
             importe->SetAsCurrency(Money::FromInt(9));
         },
         "Tecleado", false},
    };
    for (const TCase& c : cases) {
        ds.Cancel();
        ds.SetRecNo(2);
        grid->SetSelectedIndex(1);
        grid->SetEditorMode(true);
        ASSERT_TRUE(grid->EditorMode()) << c.what;
        ds.Edit();
        QApplication::processEvents();
        TkxDBGridInplaceEdit* editor = grid->InplaceEditor();
        TPaints paints;
        editor->installEventFilter(&paints);
        editor->Editor()->installEventFilter(&paints);
        c.change();
        QApplication::processEvents();
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.shown)) << c.what;
        if (c.keptAsIs) EXPECT_EQ(paints.Count(editor) + paints.Count(editor->Editor()), 0) << c.what;
        // A cell loaded again has its whole text selected; typed text is not.
        EXPECT_EQ(editor->WholeTextSelected(), std::string(c.shown) != "Tecleado") << c.what;
        editor->removeEventFilter(&paints);
        editor->Editor()->removeEventFilter(&paints);
        nombre->OnGetText = nullptr;
        grid->SetEditorMode(false);
    }
    ds.Cancel();
}

TEST_F(GridFixture, InsertKeyInsertsOnlyInAnEditableGrid)
{
    ds.SetRecNo(4);
    Press(Qt::Key_Insert);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 11);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    Press(Qt::Key_Escape);
    EXPECT_EQ(ds.RecordCount(), 10);
    grid->SetReadOnly(true);
    Press(Qt::Key_Insert);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
}

} // namespace

namespace {

TEST_F(GridFixture, IndicatorShowsStateAndSelection)
{
    const auto glyph = [&](int row) { return grid->model()->headerData(row, Qt::Vertical).toString(); };
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    ds.SetRecNo(3);
    grid->SetCurrentRowSelected(true);
    ds.SetRecNo(2);
    EXPECT_EQ(glyph(1), "▶");
    EXPECT_EQ(glyph(2), "•");
    EXPECT_EQ(glyph(0), "");
    ds.SetRecNo(3);
    EXPECT_EQ(glyph(2), "▸•");
    ds.Edit();
    EXPECT_EQ(glyph(2), "✎");
    ds.Cancel();
    ds.Insert();
    EXPECT_EQ(glyph(2), "*");
    ds.Cancel();
}

} // namespace

namespace {

// Leaving the grid (focus to another control): the editor's text reaches the
// field; an appended record nobody touched is cancelled with dgCancelOnExit
// and stays without it.
TEST_F(GridFixture, LeavingTheGridWritesTheCellOrCancelsAnUntouchedAppend)
{
    QWidget form;
    auto* inner = new TkxBaseDBGrid(&form);
    auto* other = new QLineEdit(&form);
    inner->setGeometry(0, 0, 400, 200);
    other->setGeometry(0, 210, 100, 20);
    inner->SetDataSource(&source);
    form.show();
    QApplication::setActiveWindow(&form);
    auto leave = [&] {
        inner->setFocus();
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
    };

    struct Case {
        const char* what;
        bool cancelOnExit;
        TDataSetState after;
    };
    const Case cases[] = {{"cancel on exit", true, TDataSetState::Browse},
                          {"no cancel on exit", false, TDataSetState::Insert}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDBGridOptions options = inner->Options();
        inner->SetOptions(c.cancelOnExit ? (options | dgCancelOnExit) : (options & ~dgCancelOnExit));
        ds.Append();
        leave();
        EXPECT_EQ(ds.State(), c.after);
        if (ds.State() != TDataSetState::Browse) ds.Cancel();
        EXPECT_EQ(ds.RecordCount(), 10);
    }

    // The cell editor's text is written when the focus leaves it.
    ds.SetRecNo(3);
    inner->setFocus();
    inner->SetSelectedIndex(1);
    inner->SetEditorMode(true);
    ASSERT_TRUE(inner->EditorMode());
    inner->InplaceEditor()->setFocus();
    QApplication::processEvents();
    inner->InplaceEditor()->SetText(QStringLiteral("Escrito"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(nombre->AsString(), "Escrito");
    ds.Cancel();
}

// A column's own pick list is offered by the cell editor when its field
// has none.
TEST_F(GridFixture, CellEditorOffersTheColumnsPickList)
{
    TColumn* c = grid->Columns().Add();
    c->SetFieldName(QStringLiteral("Nombre"));
    c->PickList = {QStringLiteral("Alfa"), QStringLiteral("Beta")};
    grid->Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
    grid->SetSelectedIndex(0);
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->PickList(), (QStringList{"Alfa", "Beta"}));
    grid->SetSelectedIndex(1);
    EXPECT_TRUE(grid->InplaceEditor()->PickList().isEmpty());
}

// A line of a document: a price, a discount the user may not change, a note.
struct AmountsGrid : ::testing::Test, protected MessageCapture {
    void SetUp() override
    {
        nombre = new TkxStringField(&ds);
        nombre->SetFieldName(QStringLiteral("Nombre"));
        nombre->SetDataSet(&ds);
        precio = new TkxBCDField(&ds);
        precio->SetFieldName(QStringLiteral("Precio"));
        precio->SetDataSet(&ds);
        dto = new TkxBCDField(&ds);
        dto->SetFieldName(QStringLiteral("Dto"));
        dto->SetDataSet(&ds);
        dto->GetAnnex()->InputKind = 1;
        auto* nota = new TkxStringField(&ds); // a last column: Tab does not leave the row
        nota->SetFieldName(QStringLiteral("Nota"));
        nota->SetDataSet(&ds);
        ds.Open();
        ds.Append();
        nombre->SetAsString(QStringLiteral("Aceite"));
        dto->SetAsCurrency(Money::FromInt(5));
        ds.Post();
        source.SetDataSet(&ds);
        grid = std::make_unique<TkxBaseDBGrid>();
        grid->resize(400, 200);
        grid->SetDataSource(&source);
        grid->show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }
    // Keys typed over a cell of the grid, which opens its editor with the first.
    void TypeInCell(int column, const QString& keys)
    {
        grid->SetEditorMode(false);
        grid->SetSelectedIndex(column);
        grid->setFocus();
        QApplication::processEvents();
        Keys(keys);
    }

    TDataSet ds;
    TDataSource source;
    TkxStringField* nombre = nullptr;
    TkxBCDField* precio = nullptr;
    TkxBCDField* dto = nullptr;
    std::unique_ptr<TkxBaseDBGrid> grid;
};

// Amounts as a Spanish user types them into a cell, and the keypad's
// decimal key, which types the separator.
TEST_F(AmountsGrid, ACellTakesAmountsInTheLocalesFormAndTheKeypadsDecimalKey)
{
    const struct {
        const char* keys;
        const char* shown; // the editor's text before leaving the cell
        const char* stored;
    } cases[] = {
        {"7,25", "7,25", "7.25"},
        {"1.234,56", "1.234,56", "1234.56"},
        {"12.50", "12.50", "12.5"},
        {"7{KPDot}25", "7,25", "7.25"},
    };
    for (const auto& c : cases) {
        TypeInCell(1, QString::fromLatin1(c.keys));
        ASSERT_TRUE(grid->EditorMode()) << c.keys;
        EXPECT_EQ(grid->InplaceEditor()->Text(), QString::fromLatin1(c.shown)) << c.keys;
        Keys(QStringLiteral("{Tab}"));
        EXPECT_EQ(precio->AsCurrency().ToSqlText(), QString::fromLatin1(c.stored)) << c.keys;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A cell the user may not change shows the button face, and a key typed
// into it says why instead of vanishing.
TEST_F(AmountsGrid, ACellTheUserMayNotChangeLooksSoAndSaysWhyToAKey)
{
    TypeInCell(2, QStringLiteral("7"));
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Color(), UnchangeableColor());
    EXPECT_EQ(messages, QStringList{QStringLiteral("El campo Dto no se puede modificar.")});
    dto->GetAnnex()->InputKindReason = QStringLiteral("No tiene permiso para cambiar precios");
    messages.clear();
    Keys(QStringLiteral("{Del}8"));
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("No tiene permiso para cambiar precios")));
    EXPECT_EQ(grid->InplaceEditor()->Text(), QStringLiteral("5"));
    Keys(QStringLiteral("{Tab}"));
    EXPECT_EQ(dto->AsCurrency(), Money::FromInt(5));
    // The next cell is an ordinary one.
    messages.clear();
    TypeInCell(1, QStringLiteral("3"));
    EXPECT_NE(grid->InplaceEditor()->Color(), UnchangeableColor());
    Keys(QStringLiteral("{Tab}"));
    EXPECT_EQ(precio->AsCurrency(), Money::FromInt(3));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A cell's button runs its rules on what the user typed: a number goes
// into its field first; a text stays in the editor, for the search it
// opens, and its field keeps its value.
TEST_F(AmountsGrid, ACellsButtonReadsTheNumberTypedAndLeavesATextToItsSearch)
{
    QString fieldValue;
    QString editorText;
    precio->GetAnnex()->OnEditButton = [&](TkxFieldAnnex*) {
        fieldValue = precio->IsNull() ? QStringLiteral("null") : precio->AsCurrency().ToSqlText();
        editorText = grid->InplaceEditor()->Text();
    };
    nombre->GetAnnex()->OnEditButton = [&](TkxFieldAnnex*) {
        fieldValue = nombre->AsString();
        editorText = grid->InplaceEditor()->Text();
    };
    const struct {
        int column;
        const char* keys;
        const char* field; // the field's value the button's handler reads
        const char* editor;
    } cases[] = {
        {1, "3{F2}", "3", "3"},
        {1, "7,25{F2}", "7.25", "7,25"},
        {0, "Ac{F2}", "Aceite", "Ac"},
    };
    for (const auto& c : cases) {
        fieldValue = editorText = QString();
        TypeInCell(c.column, QString::fromLatin1(c.keys));
        EXPECT_EQ(fieldValue, QString::fromLatin1(c.field)) << c.keys;
        EXPECT_EQ(editorText, QString::fromLatin1(c.editor)) << c.keys;
    }
    EXPECT_EQ(nombre->AsString(), QStringLiteral("Aceite"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

} // namespace
