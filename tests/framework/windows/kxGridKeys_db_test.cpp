// The keys and clicks a user gives a grid window over a real table, once per
// backend: Tab walks the editable cells and appends at the end without
// writing into the cell it leaves; every new row starts in its first
// editable column; a click on the blank new row keeps it; Escape cancels the
// cell, then the new row, and only then reaches the window; while a row is
// added every row keeps its option texts and its looked-up description (a
// picture of it is saved); the cell editor takes no more characters than the
// column holds; an editor's text never lands on another record than the one
// it was opened on.
#include "framework/windows/kxModulGrid.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using T = TFieldType;

const TkxTableDecl& TeclasTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaTeclas"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Serie", T::String, 20),
                                               SchemaColumn("Nombre", T::String, 40), SchemaColumn("Estado", T::Smallint)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaTeclas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &TeclasTable(); }
    void DefineFields() override
    {
        // An option field: the grid shows the option's text, never its number.
        DeclaredField(QStringLiteral("Estado"))->SetDisplayFormat(QStringLiteral("|Pendiente|Servido|Anulado"));
        AddField(QStringLiteral("CALSerie"), TFieldType::String, 30)->SetDisplayLabel(QStringLiteral("Serie (texto)"));
    }
    // The serie's description, looked up by its code.
    void OnCalcFields() override
    {
        static const QHash<QString, QString> series{{QStringLiteral("A"), QStringLiteral("Alicante")},
                                                    {QStringLiteral("B"), QStringLiteral("Barcelona")},
                                                    {QStringLiteral("C"), QStringLiteral("Cuenca")}};
        FieldByName(QStringLiteral("CALSerie"))->SetAsString(series.value(FieldByName(QStringLiteral("Serie"))->AsString()));
    }
};

class TqzTSTKEYS : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    TdcPruebaTeclas* dc = nullptr;

    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaTeclas>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        SetDefaultColumns(QStringLiteral("Codigo;Serie;Nombre;Estado;CALSerie"));
        SetTitle(QStringLiteral("Teclas de prueba"));
    }
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
};

class GridKeysDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {TeclasTable()}; }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTKEYS>(QStringLiteral("TqzTSTKEYS")); }
    void SetUp() override
    {
        answer = mrNo;
        TkxMainWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO PruebaTeclas (Empresa, Codigo, Serie, Nombre, Estado) VALUES (1, 1, 'A', 'Ana', 1)"));
        Exec(QStringLiteral("INSERT INTO PruebaTeclas (Empresa, Codigo, Serie, Nombre, Estado) VALUES (1, 2, 'B', 'Blas', 2)"));
        Exec(QStringLiteral("INSERT INTO PruebaTeclas (Empresa, Codigo, Serie, Nombre, Estado) VALUES (1, 3, 'C', 'Carmen', 0)"));
        w = Open<TqzTSTKEYS>(QStringLiteral("TqzTSTKEYS"));
        ASSERT_NE(w, nullptr);
        w->SubWindow()->resize(900, 300);
        grid = w->Grid();
        ds = w->dc->Query();
        ASSERT_EQ(ds->RecordCount(), 3);
        grid->setFocus();
        QApplication::processEvents();
    }

    // The key goes where the user's key would: the focused widget.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
        QApplication::processEvents();
    }
    // Each character to the widget focused when it is typed.
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::keyClick(target, c.toLatin1());
            QApplication::processEvents();
        }
    }
    // Puts the cursor on a record (by code) and a column (by field name).
    void GoTo(int codigo, const QString& field)
    {
        ASSERT_TRUE(ds->Locate(QStringLiteral("Codigo"), codigo));
        grid->SetSelectedField(ds->FieldByName(field));
        grid->setFocus();
        QApplication::processEvents();
    }
    QString ColumnName() const
    {
        return grid->SelectedIndex() < grid->Columns().Count() ? grid->Columns()[grid->SelectedIndex()]->FieldName() : QString();
    }
    QString EditorText() const { return grid->EditorMode() ? grid->GetEditorText() : QStringLiteral("<cerrado>"); }
    QString Shown(int row, int col) const { return grid->model()->index(row, col).data().toString(); }

    TqzTSTKEYS* w = nullptr;
    TkxDBGrid* grid = nullptr;
    TDataSet* ds = nullptr;
};

TEST_F(GridKeysDbTest, TabWalksTheEditableCellsWritesOnlyWhatWasTypedAndAppendsAtTheEnd)
{
    GoTo(2, QStringLiteral("Serie"));
    Type(QStringLiteral("B7"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(ColumnName(), QStringLiteral("Nombre"));
    EXPECT_EQ(EditorText(), QStringLiteral("Blas")); // the next cell shows its own text
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Serie"))->AsString(), QStringLiteral("B7"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(ColumnName(), QStringLiteral("Estado"));
    EXPECT_EQ(EditorText(), QStringLiteral("Anulado"));
    // From the last editable cell (the serie's text is calculated) to the
    // next row's first cell, the row saved as typed.
    Key(Qt::Key_Tab);
    EXPECT_EQ(ColumnName(), QStringLiteral("Codigo"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 3);
    EXPECT_EQ(EditorText(), QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Serie, Nombre, Estado FROM PruebaTeclas ORDER BY Codigo")),
              (QStringList{"1|A|Ana|1", "2|B7|Blas|2", "3|C|Carmen|0"}));

    // Walking a row without typing changes nothing of it.
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    EXPECT_EQ(ColumnName(), QStringLiteral("Estado"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);

    // Tab from the last cell of the last row appends a row, in its first column.
    Key(Qt::Key_Tab);
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ColumnName(), QStringLiteral("Codigo"));
    Type(QStringLiteral("4"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("D"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(EditorText(), QString()); // the new row's name, not the serie typed before
    Type(QStringLiteral("Dora"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Up);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Serie, Nombre FROM PruebaTeclas WHERE Codigo = 4")), QStringList{"4|D|Dora"});
}

TEST_F(GridKeysDbTest, EveryNewRowStartsInItsFirstEditableColumn)
{
    // The code is kept by the program here: the first column a user types in is the serie.
    grid->Columns()[0]->SetReadOnly(true);
    grid->AllowInsertKey = true;
    struct Case {
        const char* how;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Insert", [&] { GoTo(2, QStringLiteral("Nombre")); Key(Qt::Key_Insert); }},
        {"Down past the last row", [&] { GoTo(3, QStringLiteral("Nombre")); Key(Qt::Key_Down); }},
        {"Tab from the last cell", [&] { GoTo(3, QStringLiteral("Estado")); Key(Qt::Key_Tab); }},
        {"Nuevo of the window", [&] { GoTo(1, QStringLiteral("Estado")); w->actNew->trigger(); QApplication::processEvents(); }},
    };
    for (const Case& c : cases) {
        c.start();
        EXPECT_EQ(ds->State(), TDataSetState::Insert) << c.how;
        EXPECT_EQ(ColumnName(), QStringLiteral("Serie")) << c.how;
        Key(Qt::Key_Escape);
        EXPECT_EQ(ds->State(), TDataSetState::Browse) << c.how;
        EXPECT_EQ(ds->RecordCount(), 3) << c.how;
    }
}

TEST_F(GridKeysDbTest, AClickOnTheBlankNewRowKeepsItAndTheNextKeyGoesThere)
{
    GoTo(3, QStringLiteral("Serie"));
    Key(Qt::Key_Down);
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    const int newRow = ds->ActiveRecordIndex();
    ASSERT_EQ(newRow, 3);
    const QPoint cell = grid->visualRect(grid->model()->index(newRow, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QApplication::processEvents();
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ds->ActiveRecordIndex(), newRow);
    EXPECT_EQ(ColumnName(), QStringLiteral("Nombre"));
    Type(QStringLiteral("Eva"));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ColumnName(), QStringLiteral("Codigo"));
    Type(QStringLiteral("5"));
    Key(Qt::Key_Up);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM PruebaTeclas ORDER BY Codigo")),
              (QStringList{"1|Ana", "2|Blas", "3|Carmen", "5|Eva"}));
}

TEST_F(GridKeysDbTest, DownOnANewRowWithATypedCellWritesItAndStartsTheNext)
{
    // The code is typed on a new row and the user goes down at once: the
    // row is written with the typed text and a blank one follows, as Up
    // would write it and go back.
    GoTo(3, QStringLiteral("Codigo"));
    Key(Qt::Key_Down);
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    Type(QStringLiteral("7"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM PruebaTeclas ORDER BY Codigo")),
              (QStringList{"1|Ana", "2|Blas", "3|Carmen", "7|"}));
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ColumnName(), QStringLiteral("Codigo"));
    EXPECT_EQ(EditorText(), QString());
    // A blank new row is not written by Down: nothing more is added.
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM PruebaTeclas")), QStringList{"4"});
}

TEST_F(GridKeysDbTest, EscapeCancelsTheCellThenTheNewRowAndOnlyThenClosesTheWindow)
{
    QMdiSubWindow* sub = w->SubWindow();
    // A cell typed in an existing row: the first Escape brings its text back.
    GoTo(1, QStringLiteral("Nombre"));
    Type(QStringLiteral("Zoe"));
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible());
    EXPECT_EQ(EditorText(), QStringLiteral("Ana"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ana"));

    // A new row with a typed cell: the cell first, then the row.
    GoTo(3, QStringLiteral("Nombre"));
    Key(Qt::Key_Down);
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    Type(QStringLiteral("9"));
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible());
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible());
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->RecordCount(), 3);

    // Nothing left to cancel: Escape closes the window as before.
    Key(Qt::Key_Escape);
    FlushDeletes();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM PruebaTeclas ORDER BY Codigo")),
              (QStringList{"1|Ana", "2|Blas", "3|Carmen"}));
}

TEST_F(GridKeysDbTest, WhileARowIsAddedEveryRowShowsItsOwnTexts)
{
    // The option texts and the serie's description looked up from its code.
    const QStringList options{"Servido", "Anulado", "Pendiente"};
    const QStringList series{"Alicante", "Barcelona", "Cuenca"};
    const auto column = [&](int col) { return QStringList{Shown(0, col), Shown(1, col), Shown(2, col)}; };
    EXPECT_EQ(column(3), options);
    EXPECT_EQ(column(4), series);
    GoTo(3, QStringLiteral("Nombre"));
    Key(Qt::Key_Down);
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ASSERT_EQ(ColumnName(), QStringLiteral("Codigo"));
    QApplication::processEvents(); // the rows are painted
    EXPECT_EQ(Shown(3, 4), QString()); // no serie yet, no description
    Type(QStringLiteral("4"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("B"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Nora"));
    QApplication::processEvents();
    EXPECT_EQ(column(3), options);
    EXPECT_EQ(column(4), series);
    EXPECT_EQ(column(2), (QStringList{"Ana", "Blas", "Carmen"}));
    EXPECT_EQ(Shown(3, 4), QStringLiteral("Barcelona"));

    // What the user sees.
    const QString file = KxTestFilePath(QStringLiteral("kxGridKeys_adding.png"));
    const QImage shot = KxCheckedShot(w->SubWindow());
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_EQ(KxCellsShownProblems(shot, w->SubWindow(), grid, {0, 1, 2}, {0, 1, 2, 3, 4}).toStdString(), "");
}

TEST_F(GridKeysDbTest, TheCellEditorTakesNoMoreThanTheColumnHolds)
{
    const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); // 36 characters
    struct Case {
        const char* field;
        int size;
    };
    for (const Case& c : {Case{"Serie", 20}, Case{"Nombre", 40}}) {
        GoTo(1, QString::fromLatin1(c.field));
        Type(typed);
        EXPECT_EQ(EditorText(), typed.left(c.size)) << c.field;
        Key(Qt::Key_Escape);
    }
    // The next cell takes its own size, not the one before.
    GoTo(2, QStringLiteral("Serie"));
    Type(typed);
    Key(Qt::Key_Tab);
    Type(typed);
    Key(Qt::Key_Up);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Serie, Nombre FROM PruebaTeclas WHERE Codigo = 2")),
              QStringList{typed.left(20) + QStringLiteral("|") + typed});
}

TEST_F(GridKeysDbTest, AnEditorsTextGoesOnlyToTheRecordItWasOpenedOn)
{
    // A cell typed in, then the window reads another selection (with its
    // controls quiet or not) that holds no rows: leaving the grid and saving
    // write the old text nowhere.
    auto* other = new QLineEdit(w);
    other->show();
    for (const bool quiet : {false, true}) {
        w->dc->SelectAll(QStringLiteral("Codigo"));
        GoTo(2, QStringLiteral("Nombre"));
        Type(QStringLiteral("Viejo"));
        ASSERT_EQ(EditorText(), QStringLiteral("Viejo"));
        if (quiet) {
            const TDisableControlsScope scope(ds);
            w->dc->SelectByPK(99);
        } else {
            w->dc->SelectByPK(99);
        }
        QApplication::processEvents();
        ASSERT_EQ(ds->RecordCount(), 0) << quiet;
        other->setFocus();
        QApplication::processEvents();
        ds->UpdateRecord();
        EXPECT_EQ(ds->State(), TDataSetState::Browse) << quiet;
        EXPECT_EQ(ds->RecordCount(), 0) << quiet;
        EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM PruebaTeclas ORDER BY Codigo")),
                  (QStringList{"1|Ana", "2|Blas", "3|Carmen"})) << quiet;
    }
}

} // namespace
