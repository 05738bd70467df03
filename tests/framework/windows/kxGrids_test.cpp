// The list screens' data grid: cell formats, title-click sorting, copy,
// select all, wheel, Enter and Esc, layout events and SetGridColumns.
#include "framework/windows/kxGrids.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDataEditTestKit.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Five records: Codigo 1..5, Nombre in a mixed order, Importe, Fecha.
struct CustomGridFixture : ::testing::Test {
    void SetUp() override
    {
        codigo = Add(new TIntegerField(&ds), "Codigo");
        nombre = Add(new TStringField(&ds), "Nombre");
        importe = Add(new TBCDField(&ds), "Importe");
        fecha = Add(new TDateTimeField(&ds), "Fecha");
        ds.Open();
        const char* names[] = {"delta", "Alfa", "charlie", "Bravo", "eco"};
        for (int i = 1; i <= 5; ++i) {
            ds.Append();
            codigo->SetValue(i);
            nombre->SetAsString(QString::fromLatin1(names[i - 1]));
            importe->SetAsCurrency(Money::FromInt(i));
            fecha->SetAsDateTime(QDateTime(QDate(2026, 3, i), QTime(14, 30)));
            ds.Post();
        }
        ds.First();
        source.SetDataSet(&ds);
        grid = std::make_unique<TkxDBGrid>();
        grid->resize(500, 220);
        grid->SetDataSource(&source);
        grid->show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }
    TField* Add(TField* f, const char* name)
    {
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(&ds);
        return f;
    }
    QStringList Codes()
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 0).data().toString();
        return out;
    }
    void ClickTitle(int col)
    {
        QHeaderView* h = grid->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(grid.get(), static_cast<Qt::Key>(key), mods);
    }

    TDataSet ds;
    TDataSource source;
    TField *codigo, *nombre, *importe, *fecha;
    std::unique_ptr<TkxDBGrid> grid;
};

TEST_F(CustomGridFixture, CellTextsFollowTheColumnFormats)
{
    struct Case {
        const char* field;
        Variant value;
        QString format;
        QString text;
        QString fieldFormat = {}; // the field's own display format
    };
    const Case cases[] = {
        {"Importe", Money::FromDouble(1234.5), {}, QStringLiteral("1.234,5")},
        {"Importe", Money::FromDouble(12.34567), {}, QStringLiteral("12,3457")},
        {"Importe", Money::FromInt(-7), {}, QStringLiteral("-7")},
        {"Importe", Money::FromInt(0), {}, QString()}, // zero is a blank
        {"Importe", Variant::Null(), {}, QString()},
        {"Importe", Money::FromDouble(3.5), QStringLiteral("0.00"), QStringLiteral("3,50")},
        {"Fecha", QDateTime(QDate(2026, 3, 5), QTime(14, 30)), QStringLiteral("dd/mm/yyyy"),
         QStringLiteral("05-03-2026")},
        {"Codigo", Variant(42), QStringLiteral("#,##0.00"), QStringLiteral("42,00")},
        {"Codigo", Variant::Null(), QStringLiteral("#,##0.00"), QString()},
        {"Nombre", Variant(QStringLiteral("texto")), {}, QStringLiteral("texto")},
        // Without a column format the field's display format shapes the text.
        {"Codigo", Variant(42), {}, QStringLiteral("42,00"), QStringLiteral("#,##0.00")},
        {"Importe", Money::FromDouble(1234.5), {}, QStringLiteral("1.234,500"), QStringLiteral("#,##0.000")},
        {"Importe", Variant::Null(), {}, QString(), QStringLiteral("#,##0.000")},
        {"Importe", Money::FromDouble(3.5), QStringLiteral("0.00"), QStringLiteral("3,50"), QStringLiteral("#,##0.000")},
        // Large amounts keep every digit (a double keeps 15 of them).
        {"Importe", *Money::FromSqlText(QStringLiteral("123456789012.3456")), {}, QStringLiteral("123.456.789.012,3456")},
        {"Importe", *Money::FromSqlText(QStringLiteral("123456789012.3456")), QStringLiteral("#,##0.0000"),
         QStringLiteral("123.456.789.012,3456")},
        {"Importe", *Money::FromSqlText(QStringLiteral("-98765432109876.5432")), {}, QStringLiteral("-98.765.432.109.876,54"),
         QStringLiteral("#,##0.00")},
    };
    for (const Case& c : cases) {
        grid->Columns().Clear();
        TColumn* col = grid->Columns().Add();
        col->SetFieldName(QString::fromLatin1(c.field));
        col->DisplayFormat = c.format;
        ds.FieldByName(QString::fromLatin1(c.field))->SetDisplayFormat(c.fieldFormat);
        ds.SetRecNo(3);
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(c.field))->SetValue(c.value);
        ds.Post();
        ds.First(); // row 3 is painted while another is current
        EXPECT_EQ(grid->model()->index(2, 0).data().toString().trimmed(), c.text) << c.field << " " << c.text.toStdString();
        ds.SetRecNo(3);
        EXPECT_EQ(grid->ColumnText(col).trimmed(), c.text);
    }
}

// A text made from the record's other fields (a debit column showing the
// amount only on debit lines) reads each painted row's own values, also
// while another row is being edited or a new one inserted.
TEST_F(CustomGridFixture, RowsShowTheirOwnTextsWhileAnotherIsEdited)
{
    nombre->OnGetText = [this](TField*, QString& text, bool) {
        text = codigo->Value().ToString() + QLatin1Char(':') + nombre->Value().ToString();
    };
    grid->Columns().Clear();
    grid->Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    const auto texts = [this] {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString().trimmed();
        return out;
    };
    ds.SetRecNo(2);
    ds.Edit();
    nombre->SetAsString(QStringLiteral("ALFA"));
    EXPECT_EQ(texts(), QStringList({"1:delta", "2:ALFA", "3:charlie", "4:Bravo", "5:eco"}));
    ds.Cancel();
    ds.Append();
    codigo->SetValue(6);
    nombre->SetAsString(QStringLiteral("nuevo"));
    EXPECT_EQ(texts(), QStringList({"1:delta", "2:Alfa", "3:charlie", "4:Bravo", "5:eco", "6:nuevo"}));
    ds.Cancel();
    nombre->OnGetText = nullptr;
}

TEST_F(CustomGridFixture, TitleClicksSortAReadOnlyGrid)
{
    QStringList titleClicks;
    grid->OnTitleClick = [&](TColumn* c) { titleClicks << c->FieldName(); };
    ClickTitle(1); // editable: the event only
    EXPECT_EQ(titleClicks, QStringList{QStringLiteral("Nombre")});
    EXPECT_EQ(grid->SortDirection(), 0);
    EXPECT_EQ(Codes(), (QStringList{"1", "2", "3", "4", "5"}));

    grid->SetReadOnly(true);
    struct Step {
        int direction;
        QStringList codes;
    };
    // Case-insensitive: Alfa, Bravo, charlie, delta, eco.
    const Step steps[] = {{1, {"2", "4", "3", "1", "5"}}, {2, {"5", "1", "3", "4", "2"}}, {1, {"2", "4", "3", "1", "5"}}};
    for (const Step& s : steps) {
        ClickTitle(1);
        EXPECT_EQ(grid->SortColumn(), grid->Columns()[1]);
        EXPECT_EQ(grid->SortDirection(), s.direction);
        EXPECT_EQ(Codes(), s.codes);
    }
    // Another column starts ascending.
    ClickTitle(0);
    EXPECT_EQ(grid->SortDirection(), 1);
    EXPECT_EQ(Codes(), (QStringList{"1", "2", "3", "4", "5"}));
    // Rebuilding the field map forgets the sort, not the rows' order.
    grid->Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    EXPECT_EQ(grid->SortColumn(), nullptr);
    EXPECT_EQ(grid->SortDirection(), 0);
}

TEST_F(CustomGridFixture, CalculatedFieldsAreNotSorted)
{
    MessageCapture capture;
    TField* calc = new TStringField(&ds);
    ds.Close();
    calc->SetFieldName(QStringLiteral("Calc"));
    calc->SetFieldKind(TFieldKind::Calculated);
    calc->SetDataSet(&ds);
    ds.Open();
    grid->SetReadOnly(true);
    grid->SortByColumn(grid->Columns()[0], 1);
    ASSERT_EQ(grid->SortDirection(), 1);
    TColumn* c = nullptr;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == "Calc") c = grid->Columns()[i];
    ASSERT_NE(c, nullptr);
    grid->SortByColumn(c, 2);
    EXPECT_EQ(capture.messages, QStringList{QStringLiteral("No es posible ordenar campos Calculados.")});
    EXPECT_EQ(grid->SortColumn(), grid->Columns()[0]); // unchanged
    EXPECT_EQ(grid->SortDirection(), 1);
    // Without SortByTitle nothing happens.
    grid->SortByTitle = false;
    grid->SortByColumn(grid->Columns()[1], 2);
    EXPECT_EQ(grid->SortDirection(), 1);
}

TEST_F(CustomGridFixture, DraggingAColumnDoesNotSortAndReportsTheLayout)
{
    int layouts = 0;
    grid->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++layouts; };
    grid->SetReadOnly(true);
    grid->horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(grid->Columns()[2]->FieldName(), "Codigo");
    EXPECT_EQ(layouts, 1);
    ClickTitle(2); // the release that ends the drag
    EXPECT_EQ(grid->SortDirection(), 0);
    ClickTitle(2);
    EXPECT_EQ(grid->SortDirection(), 1);
}

TEST_F(CustomGridFixture, CtrlCCopiesTheSelectedRows)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "antes"); // no selected row
    grid->Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
    grid->Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    TColumn* hidden = grid->Columns().Add();
    hidden->SetFieldName(QStringLiteral("Importe"));
    hidden->SetVisible(false);
    ds.SetRecNo(4);
    grid->SetCurrentRowSelected(true);
    ds.SetRecNo(2);
    grid->SetCurrentRowSelected(true);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Codigo\tNombre\t\r\n2\tAlfa\t\r\n4\tBravo\t\r\n");
    EXPECT_EQ(codigo->AsInteger(), 4); // stays on the last copied row
}

TEST_F(CustomGridFixture, SelectAllMarksEveryRecord)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    grid->SelectAllRows();
    EXPECT_EQ(grid->SelectedRows().Count(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CustomGridFixture, WheelNeverAppendsAndKeepsTheSelection)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    ds.SetRecNo(2);
    grid->SetCurrentRowSelected(true);
    ds.Last();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    }
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    EXPECT_FALSE(grid->ReadOnly());
    EXPECT_FALSE(grid->KeepSelection);
    QWheelEvent up(QPointF(50, 50), grid->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &up);
    EXPECT_LT(ds.RecNo(), 5);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
}

TEST_F(CustomGridFixture, EnterOpensClosesOrTabs)
{
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Return);
    EXPECT_TRUE(grid->EditorMode());
    Press(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->SelectedIndex(), 1);

    grid->SetOptions(DefaultDBGridOptions | dgAlwaysShowEditor);
    grid->setFocus();
    Press(Qt::Key_Return); // editor closed: nothing
    EXPECT_EQ(grid->SelectedIndex(), 1);
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    QTest::keyClick(grid->InplaceEditor()->Editor(), Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

TEST_F(CustomGridFixture, EscReachesTheWindowOnlyWhileBrowsing)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* g = new TkxDBGrid(&dialog);
    layout->addWidget(g);
    g->SetDataSource(&source);
    dialog.show();
    g->setFocus();
    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    ds.Edit();
    nombre->SetAsString(QStringLiteral("cambio"));
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_FALSE(rejected);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
    g->SetDataSource(nullptr);
}

TEST_F(CustomGridFixture, InsertKeyOnlyWhenAllowed)
{
    Press(Qt::Key_Insert);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    grid->AllowInsertKey = true;
    Press(Qt::Key_Insert);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
}

TEST_F(CustomGridFixture, DoubleClickOnATitleFiresNothing)
{
    int clicks = 0;
    grid->OnDblClick = [&](TkxCustomDBGrid*) { ++clicks; };
    QHeaderView* h = grid->horizontalHeader();
    const int last = grid->Columns().Count() - 1;
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(h->sectionViewportPosition(last) + 5, h->height() / 2));
    EXPECT_EQ(clicks, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(CustomGridFixture, CopyValueFromRowAbove)
{
    grid->SetSelectedIndex(1);
    ds.SetRecNo(3);
    grid->CopyValueFromRowAbove();
    EXPECT_EQ(nombre->AsString(), "Alfa");
    ds.Post();
    ds.First(); // the first row has no row above
    grid->CopyValueFromRowAbove();
    EXPECT_EQ(nombre->AsString(), "delta");
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
}

TEST_F(CustomGridFixture, SetGridColumnsWidths)
{
    TField* opcion = new TSmallintField(&ds);
    ds.Close();
    opcion->SetFieldName(QStringLiteral("Opcion"));
    opcion->SetDisplayFormat(QStringLiteral("Si;No"));
    opcion->SetDataSet(&ds);
    nombre->SetDisplayWidth(2000);
    ds.Open();
    SetGridColumns(QStringLiteral("Codigo;Fecha;Opcion;Nombre;NoHay"), grid.get());
    ASSERT_EQ(grid->Columns().Count(), 5);
    EXPECT_EQ(grid->Columns()[1]->Width(), 100);
    EXPECT_EQ(grid->Columns()[2]->Width(), 120);
    EXPECT_EQ(grid->Columns()[0]->Width(), grid->Columns()[0]->ComputeDefaultWidth());
    EXPECT_EQ(grid->Columns()[0]->Title().Alignment(), codigo->Alignment());
    EXPECT_EQ(GetFieldColumnWidth(nombre, 901), 600);
    EXPECT_EQ(GetFieldColumnWidth(nombre, 900), 900);
    EXPECT_EQ(grid->Columns()[4]->FieldName(), "NoHay");
    SetGridColumns(QString(), grid.get());
    EXPECT_TRUE(grid->Columns().FollowsDataSet());
}

// SetGridColumns widens a column as far as it must to show whole its title
// in the title row (with and without both grid lines), each option of an
// option field and a date in its display format, as the screenshot check
// reads them; a column that shows them already keeps its width.
TEST_F(CustomGridFixture, SetGridColumnsShowTitlesOptionsAndDatesWhole)
{
    grid.reset();
    ds.Close();
    TField* grupo = Add(new TkxSmallintField(&ds), "Grupo");
    grupo->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Profesionales"), QStringLiteral("Agricolas y Ganaderas")}));
    TField* decimales = Add(new TSmallintField(&ds), "Decimales");
    decimales->SetDisplayLabel(QStringLiteral("Decimales en Importes"));
    TField* signo = Add(new TStringField(&ds), "Signo");
    signo->SetSize(1);
    fecha->SetDisplayFormat(QStringLiteral("ddd dd-mm-yy   hh:mm"));
    fecha->OnGetText = [](TField* f, QString& text, bool display) {
        if (display && !f->IsNull()) text = FormatDateTime(f->DisplayFormat(), f->AsDateTime());
    };
    ds.Open();
    for (int i = 0; i < 2; ++i) {
        ds.Append();
        codigo->SetValue(i + 1);
        grupo->SetValue(2 - i);
        decimales->SetValue(2);
        signo->SetAsString(QStringLiteral("D"));
        fecha->SetAsDateTime(QDateTime(QDate(2026, 12, 16 + i), QTime(5, 54)));
        ds.Post();
    }
    for (const TDBGridOptions lines : {TDBGridOptions(dgColLines | dgRowLines), TDBGridOptions(0)}) {
        SCOPED_TRACE(lines);
        QWidget host;
        host.resize(900, 200);
        auto* own = new TkxDBGrid(&host);
        own->setGeometry(host.rect());
        own->SetOptions((own->Options() & ~(dgColLines | dgRowLines)) | lines);
        own->SetDataSource(&source);
        SetGridColumns(QStringLiteral("Codigo;Grupo;Decimales;Signo;Fecha"), own);
        host.show();
        QApplication::processEvents();
        EXPECT_EQ(own->Columns()[0]->Width(), own->Columns()[0]->ComputeDefaultWidth());
        EXPECT_EQ(KxCutControlsProblems(&host), QString());
        EXPECT_EQ(own->model()->index(0, 1).data().toString(), QStringLiteral("Agricolas y Ganaderas"));
    }
}

TEST_F(CustomGridFixture, TabSkipsReadOnlyColumns)
{
    grid->Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
    grid->Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    grid->Columns()[1]->SetReadOnly(true);
    grid->Columns().Add()->SetFieldName(QStringLiteral("Importe"));
    grid->SetSelectedIndex(0);
    grid->TabToNextColumn();
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

} // namespace

namespace {

TEST_F(CustomGridFixture, PaintsTheCurrentRowAndTheSelectedRows)
{
    grid->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    grid->CurrentRowColor = QColor(255, 255, 0);
    ds.SetRecNo(4);
    grid->SetCurrentRowSelected(true);
    ds.SetRecNo(2);
    QApplication::processEvents();
    const QImage image = KxCheckedShot(grid.get());
    image.save(KxScreenshotPath(QStringLiteral("kxGrids_paint.png")));
    const auto pixel = [&](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        // Into the grid's coordinates, a corner of the cell away from the text.
        return image.pixelColor(grid->viewport()->mapTo(grid.get(), r.bottomRight() - QPoint(3, 3)));
    };
    EXPECT_EQ(pixel(1), QColor(255, 255, 0));                                // current row
    EXPECT_EQ(pixel(3), grid->palette().color(QPalette::Highlight));         // selected row
    EXPECT_EQ(pixel(0), grid->Columns()[1]->Color());                        // any other row
}

// The top-left corner cell: the fixed colour and a silver right triangle of
// 9 lines whose right angle sits 2 pixels inside the cell's bottom-right
// corner (6 pixels higher when the grid has not both lines), 10 pixels long
// at the bottom and one shorter each line up.
TEST_F(CustomGridFixture, TheCornerCellShowsItsMark)
{
    const QColor fixed(0xE9, 0xE9, 0xE9), silver(192, 192, 192);
    grid->SetFixedColor(fixed);
    auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    grid->verticalHeader()->setFixedWidth(20); // room left of the mark
    grid->Relayout();
    for (bool both : {true, false}) {
        SCOPED_TRACE(both ? "both lines" : "no lines");
        const TDBGridOptions lines = dgColLines | dgRowLines;
        grid->SetOptions(both ? DefaultDBGridOptions | lines : DefaultDBGridOptions & ~lines);
        QApplication::processEvents();
        ASSERT_TRUE(corner->isVisible());
        const QImage img = KxCheckedShot(corner);
        if (!both) img.save(KxScreenshotPath(QStringLiteral("kxGrids_corner.png")));
        const int right = img.width() - 3, bottom = img.height() - 3 - (both ? 0 : 6);
        ASSERT_GE(right - 10, 0);
        ASSERT_GE(bottom - 9, 0);
        struct Pixel {
            int dx, dy; // from the right angle
            bool mark;
        };
        const Pixel pixels[] = {
            {0, 0, true},   {-9, 0, true},  {-10, 0, false}, // the lowest line: 10 pixels
            {0, -8, true},  {-1, -8, true}, {-2, -8, false}, // the top line: 2 pixels
            {-4, -5, true}, {-5, -5, false},                 // the sixth line: 5 pixels
            {0, -9, false}, {1, 0, false},  {0, 1, false},   // nothing above, right of or below it
        };
        for (const Pixel& px : pixels)
            EXPECT_EQ(img.pixelColor(right + px.dx, bottom + px.dy), px.mark ? silver : fixed)
                << "at " << px.dx << "," << px.dy;
    }
}

// The current cell shows two nested one-pixel frames, in the button-text
// colour when the grid has both lines and silver when not; none when the
// grid is not its window's focused control or selects whole rows.
TEST_F(CustomGridFixture, TheCurrentCellShowsItsFocusFrame)
{
    const QColor yellow(255, 255, 0), silver(192, 192, 192);
    const QColor buttonText = grid->palette().color(QPalette::ButtonText);
    ASSERT_NE(buttonText, yellow);
    grid->CurrentRowColor = yellow;
    ds.SetRecNo(2);
    const TDBGridOptions lines = dgColLines | dgRowLines;
    struct Case {
        const char* what;
        TDBGridOptions options;
        bool focused;
        QColor frame; // invalid: no frame
    };
    const Case cases[] = {
        {"both lines", DefaultDBGridOptions | lines | dgAlwaysShowSelection, true, buttonText},
        {"no lines", (DefaultDBGridOptions & ~lines) | dgAlwaysShowSelection, true, silver},
        {"another control focused", DefaultDBGridOptions | lines | dgAlwaysShowSelection, false, QColor()},
        {"whole rows selected", DefaultDBGridOptions | lines | dgAlwaysShowSelection | dgRowSelect, true, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetOptions(c.options);
        grid->SetSelectedIndex(1);
        if (c.focused) grid->setFocus();
        else grid->clearFocus();
        QApplication::processEvents();
        const QImage img = KxCheckedShot(grid.get());
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        auto at = [&](int x, int y) { return img.pixelColor(grid->viewport()->mapTo(grid.get(), QPoint(x, y))); };
        const int midY = cell.center().y();
        const QColor outer = c.frame.isValid() ? c.frame : yellow;
        EXPECT_EQ(at(cell.left(), midY), outer);
        EXPECT_EQ(at(cell.left() + 1, midY), outer);
        EXPECT_EQ(at(cell.right(), midY), outer);
        EXPECT_EQ(at(cell.right() - 1, midY), outer);
        EXPECT_EQ(at(cell.right() - 2, midY), yellow); // inside the two frames
        if (c.frame.isValid()) {
            EXPECT_EQ(at(cell.center().x(), cell.top() + 1), c.frame);
            EXPECT_EQ(at(cell.center().x(), cell.bottom() - 1), c.frame);
        }
        // The other cells of the row have none.
        const QRect other = grid->visualRect(grid->model()->index(1, 2));
        EXPECT_EQ(at(other.left() + 1, other.center().y()), yellow);
    }
    grid->setFocus();
}

// Without both lines the current row runs between silver lines, closed at
// its first and last column (at every cell with dgAlwaysShowEditor).
TEST_F(CustomGridFixture, TheCurrentRowRunsBetweenSilverLinesWithoutGridLines)
{
    const QColor yellow(255, 255, 0), silver(192, 192, 192);
    grid->resize(900, 220);
    grid->CurrentRowColor = yellow;
    ds.SetRecNo(2);
    const TDBGridOptions plain = DefaultDBGridOptions & ~(dgColLines | dgRowLines | dgEditing);
    for (bool editorShown : {false, true}) {
        SCOPED_TRACE(editorShown ? "dgAlwaysShowEditor" : "plain");
        grid->SetOptions(editorShown ? plain | dgAlwaysShowEditor : plain);
        grid->clearFocus(); // no focus frame
        QApplication::processEvents();
        const QImage img = KxCheckedShot(grid.get());
        if (editorShown) img.save(KxScreenshotPath(QStringLiteral("kxGrids_current_row.png")));
        auto at = [&](const QPoint& p) { return img.pixelColor(grid->viewport()->mapTo(grid.get(), p)); };
        auto cell = [&](int row, int col) { return grid->visualRect(grid->model()->index(row, col)); };
        const int last = grid->Columns().Count() - 1;
        ASSERT_LT(grid->viewport()->mapTo(grid.get(), cell(1, last).topRight()).x(), img.width());
        const QRect middle = cell(1, 1);
        const int midX = middle.center().x() + middle.width() / 4, midY = middle.center().y();
        EXPECT_EQ(at({midX, middle.top()}), silver);
        EXPECT_EQ(at({midX, middle.bottom()}), silver);
        EXPECT_EQ(at({midX, middle.top() + 1}), yellow);
        EXPECT_EQ(at({middle.left(), midY}), yellow);
        EXPECT_EQ(at({middle.right(), midY}), editorShown ? silver : yellow);
        EXPECT_EQ(at({cell(1, 0).left(), cell(1, 0).center().y()}), silver);
        EXPECT_EQ(at({cell(1, last).right(), cell(1, last).center().y()}), silver);
        // Another row has none.
        EXPECT_NE(at({midX, cell(0, 1).top()}), silver);
        EXPECT_NE(at({midX, cell(2, 1).bottom()}), silver);
    }
}

// A row added below the current one: when the current row looks like the
// others (both grid lines, the editor always shown, no focus frame) the row
// left is not painted again but where the editor left it; when the current
// row has its colour, the row left is painted again and what the window
// shows of it loses the colour.
TEST_F(CustomGridFixture, ARowAddedPaintsTheRowLeftAgainOnlyWhenTheCurrentRowLooksApart)
{
    const QColor yellow(255, 255, 0);
    grid->resize(500, 300);
    grid->CurrentRowColor = yellow;
    struct TRowsPainted : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    };
    const struct {
        const char* what;
        TDBGridOptions options;
        bool apart;
    } cases[] = {{"the editor always shown between grid lines", DefaultDBGridOptions | dgAlwaysShowEditor, false},
                 {"the current row in its colour", DefaultDBGridOptions, true}};
    int codigo6 = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetOptions(c.options);
        grid->clearFocus(); // no focus frame
        ds.Last();
        grid->SetSelectedIndex(0);
        QApplication::processEvents();
        const int left = grid->currentIndex().row();
        ASSERT_EQ(grid->CurrentRowLooksApart(), c.apart);
        TRowsPainted rows;
        grid->viewport()->installEventFilter(&rows);
        ds.Append();
        codigo->SetValue(codigo6++);
        ds.Post();
        QApplication::processEvents();
        grid->viewport()->removeEventFilter(&rows);
        ASSERT_EQ(grid->currentIndex().row(), left + 1);
        const QRect cell = grid->visualRect(grid->model()->index(left, 2));
        EXPECT_EQ(rows.Painted.contains(cell.center()), c.apart);
        EXPECT_TRUE(rows.Painted.contains(grid->visualRect(grid->model()->index(left + 1, 2)).center()));
        // What the window shows (its backing store), against a whole paint.
        const QImage shown = grid->screen()->grabWindow(grid->winId()).toImage();
        const QImage whole = grid->grab().toImage();
        const QPoint p = grid->viewport()->mapTo(grid.get(), cell.topLeft() + QPoint(2, 2));
        EXPECT_NE(shown.pixelColor(p), yellow);
        EXPECT_EQ(shown.pixelColor(p), whole.pixelColor(p));
    }
}

// Lines added one after another past the grid's height, the editor always
// shown as in a document's lines: after each one what the window shows (its
// backing store) of the rows and their indicators is what a whole paint
// draws, also once the rows scroll by a part of a row and then by whole
// rows; and each line moves the rows' pixels once at most, by as much as
// the rows' offset moved (a widget inside the rows' area moves with them).
TEST_F(CustomGridFixture, LinesTypedPastTheGridsHeightShowAsAWholePaintDrawsThem)
{
    grid->resize(500, 200);
    grid->SetOptions(DefaultDBGridOptions | dgAlwaysShowEditor);
    grid->clearFocus(); // no focus frame
    ds.Last();
    struct TMoves : QObject {
        int Moves = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Move) ++Moves;
            return false;
        }
    } moves;
    QWidget mark(grid->viewport());
    mark.setGeometry(grid->viewport()->width() - 2, 0, 1, 1);
    mark.show();
    mark.installEventFilter(&moves);
    QApplication::processEvents();
    const int visible = grid->viewport()->height() / grid->rowHeight(0);
    int differing = 0, scrolled = 0;
    for (int i = 6; i <= visible + 8; ++i) {
        SCOPED_TRACE(i);
        const int offset = grid->verticalHeader()->offset(), markY = mark.y();
        moves.Moves = 0;
        ds.Append();
        codigo->SetValue(i);
        nombre->SetAsString(QStringLiteral("linea %1").arg(i));
        importe->SetAsCurrency(Money::FromInt(i));
        ds.Post();
        QApplication::processEvents();
        if (grid->verticalScrollBar()->value() > 0) ++scrolled;
        EXPECT_LE(moves.Moves, 1) << "the rows' pixels moved more than once";
        EXPECT_EQ(markY - mark.y(), grid->verticalHeader()->offset() - offset);
        const QImage shown = grid->screen()->grabWindow(grid->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size());
        QRegion rows = QRect(grid->viewport()->mapTo(grid.get(), QPoint()), grid->viewport()->size());
        ASSERT_TRUE(grid->verticalHeader()->isVisible());
        rows += QRect(grid->verticalHeader()->viewport()->mapTo(grid.get(), QPoint()), grid->verticalHeader()->viewport()->size());
        int bad = 0;
        for (const QRect& r : rows)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shown.pixel(x, y) != whole.pixel(x, y)) ++bad;
        if (bad) {
            ++differing;
            shown.save(KxScreenshotPath(QStringLiteral("kxGrids_lines_past_height_shown.png")));
            whole.save(KxScreenshotPath(QStringLiteral("kxGrids_lines_past_height_whole.png")));
        }
        EXPECT_EQ(bad, 0) << "pixels of the rows' area unlike a whole paint";
        ASSERT_EQ(grid->currentIndex().row(), i - 1);
    }
    EXPECT_GE(scrolled, 8);
    EXPECT_EQ(differing, 0);
}

// Titles: filled with the title's colour, the caption at the bottom, the
// sort arrow (10 x 5 pixels, apex up when ascending) at the right of a
// left-aligned title; a caption with blanks wraps when it does not fit.
TEST_F(CustomGridFixture, TitlesShowTheirColourCaptionAndSortArrow)
{
    grid->SetReadOnly(true);
    const QColor yellow(255, 255, 0), red(255, 0, 0);
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        grid->Columns()[i]->Title().SetColor(yellow);
        grid->Columns()[i]->Title().FontColor = red;
    }
    QHeaderView* h = grid->horizontalHeader();
    auto shot = [&] {
        QApplication::processEvents();
        return KxCheckedShot(h);
    };
    auto section = [&](int col) { return QRect(h->sectionViewportPosition(col), 0, h->sectionSize(col), h->height()); };
    // Inside the arrow: near its base and near its apex, at its middle and
    // at a side (the triangle is wide at the base, narrow at the apex).
    auto isRed = [&](const QImage& img, int x, int y) { return img.pixelColor(x, y) == red; };

    ClickTitle(1);
    ASSERT_EQ(grid->SortDirection(), 1);
    QImage img = shot();
    const QRect r = section(1);
    const int mid = r.right() - 10;
    EXPECT_EQ(img.pixelColor(r.left() + 2, r.top() + 3), yellow);
    EXPECT_TRUE(isRed(img, mid - 3, r.top() + 9));   // wide base at the bottom
    EXPECT_FALSE(isRed(img, mid - 4, r.top() + 5));  // narrow apex at the top
    EXPECT_FALSE(isRed(img, section(0).right() - 10, r.top() + 9)); // no arrow on another title

    ClickTitle(1);
    ASSERT_EQ(grid->SortDirection(), 2);
    img = shot();
    EXPECT_TRUE(isRed(img, mid - 3, r.top() + 6));
    EXPECT_FALSE(isRed(img, mid - 4, r.top() + 10));
    img.save(KxScreenshotPath(QStringLiteral("kxGrids_titles.png")));

    // The caption: one line at the bottom when it fits; wrapped otherwise.
    auto textRows = [&](const QImage& image, const QRect& cell) {
        int first = -1, last = -1;
        for (int y = cell.top(); y < cell.bottom() - 6; ++y)
            for (int x = cell.left() + 3; x < cell.right() - 16; ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() < 150) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return std::make_pair(first, last);
    };
    grid->Columns()[2]->Title().SetCaption(QStringLiteral("Importe"));
    const auto oneLine = textRows(shot(), section(2));
    grid->Columns()[2]->Title().SetCaption(QStringLiteral("Importe total de la factura con impuestos"));
    const auto wrapped = textRows(shot(), section(2));
    ASSERT_GE(oneLine.first, 0);
    ASSERT_GE(wrapped.first, 0);
    EXPECT_GT(oneLine.first, h->height() / 3);                    // at the bottom
    EXPECT_GT(wrapped.second - wrapped.first, oneLine.second - oneLine.first + 4); // more than one line
}

TEST_F(CustomGridFixture, CentreCurrentRowBringsItToTheMiddle)
{
    for (int i = 6; i <= 60; ++i) {
        ds.Append();
        codigo->SetValue(i);
        ds.Post();
    }
    ds.SetRecNo(40);
    grid->scrollToTop();
    grid->CentreCurrentRow();
    const QRect r = grid->visualRect(grid->model()->index(39, 0));
    EXPECT_NEAR(r.center().y(), grid->viewport()->height() / 2, grid->DefaultRowHeight());
    EXPECT_EQ(ds.RecNo(), 40);
}

} // namespace

namespace {

TEST_F(CustomGridFixture, PopupMenusOnTheTitlesAndTheCorner)
{
    QMenu titles, corner;
    titles.addAction(QStringLiteral("Ocultar columna"));
    corner.addAction(QStringLiteral("Columnas..."));
    QHeaderView* h = grid->horizontalHeader();
    // Without menus a right click on a title does nothing of its own.
    QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(grid->PopupColumn, -1);
    grid->TitlePopupMenu = &titles;
    grid->CornerPopupMenu = &corner;
    QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(grid->PopupColumn, 3); // the indicator column is 0
    EXPECT_TRUE(titles.isVisible());
    titles.close();
    QAbstractButton* cornerCell = grid->findChild<QAbstractButton*>();
    ASSERT_NE(cornerCell, nullptr);
    QTest::mouseClick(cornerCell, Qt::LeftButton);
    EXPECT_EQ(grid->PopupColumn, 0);
    EXPECT_TRUE(corner.isVisible());
    corner.close();
}

} // namespace

namespace {

// An option list from the field's annex: the cells show the options, the
// editor offers them and writes the chosen one.
TEST(CustomGridOptions, CellsAndEditorTakeTheFieldsOptionList)
{
    TDataSet ds;
    auto* tipo = new TkxSmallintField(&ds);
    tipo->SetFieldName(QStringLiteral("Tipo"));
    tipo->SetDisplayFormat(QStringLiteral("|Normal|Urgente|Diferido"));
    tipo->SetDataSet(&ds);
    ds.Open();
    for (int v : {0, 1}) {
        ds.Append();
        tipo->SetAsInteger(v);
        ds.Post();
    }
    ds.First();
    TDataSource source;
    source.SetDataSet(&ds);
    TkxDBGrid grid;
    grid.resize(300, 150);
    grid.SetDataSource(&source);
    grid.show();
    grid.setFocus();
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "Normal");
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "Urgente");
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditor()->PickList(), (QStringList{"Normal", "Urgente", "Diferido"}));
    grid.InplaceEditor()->SetText(QStringLiteral("Diferido"));
    QTest::keyClick(&grid, Qt::Key_Return); // writes the cell and closes the editor
    EXPECT_FALSE(grid.EditorMode());
    ds.CheckBrowseMode();
    EXPECT_EQ(tipo->Value(), Variant(2));
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "Diferido");
    grid.SetDataSource(nullptr);
}

} // namespace
