// The search and the column dialogs on a real data grid: what they read of
// the grid's columns and what they change in it, seen on the screen's model
// and header.
#include "framework/windows/kxGrids.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDualList.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QList<TkxDualItem>& items)
{
    QStringList texts;
    for (const TkxDualItem& item : items) texts.append(item.Text);
    return texts;
}

// Four rows; the grid shows Nombre and Codigo (in that order), not Ciudad.
struct GridDialogsTest : ::testing::Test {
    // Builds the dataset, then a grid with explicit columns whose order differs from that of the
    // fields. A test can therefore tell whether code follows the grid or the dataset.
    void SetUp() override
    {
        codigo = Add("Codigo", "Código", 6);
        nombre = Add("Nombre", "Nombre", 20);
        ciudad = Add("Ciudad", "Ciudad", 15);
        oculto = Add("Oculto", "Oculto", 5);
        // Neither shown in the grid nor offered when choosing columns, unlike Ciudad, which is
        // only missing from the grid.
        oculto->SetVisible(false);
        ds.Open();
        const char* rows[][4] = {{"A1", "Ana", "Madrid", "x"},
                                 {"B2", "Bea", "Sevilla", "x"},
                                 {"C3", "Carmen", "Madrid", "zz"},
                                 {"D4", "Dora", "Lugo", "x"}};
        for (const auto& row : rows) {
            ds.Append();
            codigo->SetAsString(QString::fromUtf8(row[0]));
            nombre->SetAsString(QString::fromUtf8(row[1]));
            ciudad->SetAsString(QString::fromUtf8(row[2]));
            oculto->SetAsString(QString::fromUtf8(row[3]));
            ds.Post();
        }
        // Appending leaves the dataset on the last row, so it is moved back to give the tests a
        // known start.
        ds.First();
        source.SetDataSet(&ds);
        grid = std::make_unique<TkxDBGrid>();
        grid->resize(600, 220);
        grid->SetDataSource(&source);
        grid->Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
        grid->Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
        grid->show();
        // Lets the shown grid lay itself out before a test reads section sizes or the current
        // index.
        QApplication::processEvents();
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages.append(r.message);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(saved);
        // Destroys the grid while the data source and dataset it reads still exist.
        grid.reset();
    }
    // The width serves both as display width, from which an unassigned column takes its size, and
    // as the field's size.
    TField* Add(const char* name, const char* label, int width)
    {
        auto* field = new TStringField(&ds);
        field->SetFieldName(QString::fromUtf8(name));
        field->SetDisplayLabel(QString::fromUtf8(label));
        field->SetDisplayWidth(width);
        field->SetSize(width);
        field->SetDataSet(&ds);
        return field;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        return titles;
    }
    // The width a column of `chars` characters takes in the grid's font.
    int CharsWidth(int chars) const
    {
        // With digits 8 pixels wide, a field of 6 characters gives 6 * 8 + 14 = 62. Computed from
        // the font, so the checks hold whatever font the platform supplies.
        return chars * QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0')) + 14;
    }

    TDataSet ds;
    TDataSource source;
    TField *codigo, *nombre, *ciudad, *oculto;
    std::unique_ptr<TkxDBGrid> grid;
    TkxMessagePresenter saved;
    QStringList messages;
    int answer = mrYes;
};

// With no field name given, the search covers the grid's columns from left to right. Lugo exists
// in the dataset but is not found, while a lower-case c3 finds C3.
TEST_F(GridDialogsTest, SearchLooksAtTheGridsColumnsInTheirOrder)
{
    EXPECT_EQ(grid->SearchColumnFields(), (QList<TField*>{nombre, codigo}));
    TkxDBSearch search;
    search.DataSet = &ds;
    search.Grid = grid.get();
    search.ShowMessages = false;
    // "Lugo" is only in Ciudad, which has no column.
    EXPECT_FALSE(search.FindFirst(QString(), QStringLiteral("Lugo"), true, kxMatchExact));
    EXPECT_TRUE(search.FindFirst(QString(), QStringLiteral("c3"), true, kxMatchExact));
    // RecNo counts from 1 and model rows from 0, so record 3 is row 2.
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);  // the grid follows the dataset
}

TEST_F(GridDialogsTest, SearchDialogOffersTheGridsColumnsAndMovesTheGrid)
{
    TkxDBSearch search;
    search.DataSet = &ds;
    search.Grid = grid.get();
    search.SetSearch(QString(), QString(), true, kxMatchAnywhere);
    search.Execute();
    // Execute returns with the form still open, so the test can fetch it and type into it without
    // a timer.
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    QStringList offered;
    for (int i = 0; i < form->cmbFields->count(); ++i) offered << form->cmbFields->itemText(i);
    // The entry for all columns comes first and the rest are in alphabetical order, not in the
    // order of the grid.
    EXPECT_EQ(offered, (QStringList{" (Todas las columnas) ", "Código", "Nombre"}));
    form->edtText->clear();
    // Only Carmen contains this text among the names and codes, so the result shows that the match
    // may fall inside a word.
    QTest::keyClicks(form->edtText, QStringLiteral("en"));  // Carmen
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_TRUE(search.Found());
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
}

TEST_F(GridDialogsTest, ColumnSettingsAreTheGridsAndChangesShowAtOnce)
{
    grid->Columns()[0]->SetWidth(123);
    // The const overload returns a list of settings, while the other gives access to the live
    // columns. as_const selects the first.
    const QList<TkxGridColumnSettings> columns = std::as_const(*grid).Columns();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].Field, nombre);
    EXPECT_EQ(columns[0].Width, 123);
    EXPECT_EQ(columns[1].FieldName, QStringLiteral("Codigo"));
    // No width was assigned to this column, so it comes from the field's display width of 6.
    EXPECT_EQ(columns[1].Width, CharsWidth(6));
    EXPECT_EQ(columns[1].TitleCaption, QStringLiteral("Código"));
    EXPECT_EQ(grid->GridDataSet(), &ds);

    TkxGridColumnSettings c = columns[1];
    c.Width = 90;
    c.Alignment = Qt::AlignRight;
    c.TitleCaption = QStringLiteral("Cód.");
    c.FontColor = Qt::red;
    c.TitleFontColor = Qt::blue;
    // Takes a whole settings record, so the copy starts from the current values and changes only
    // some of them. Reading it back below must give an equal record.
    grid->SetColumn(1, c);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 90);
    EXPECT_EQ(Titles(), (QStringList{"Nombre", "Cód."}));
    const QModelIndex cell = grid->model()->index(0, 1);
    EXPECT_TRUE(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(std::as_const(*grid).Columns()[1], c);
    // Unchanged settings stay unassigned: the column still follows the font.
    EXPECT_FALSE(grid->Columns()[0]->Title().CaptionAssigned());

    // Drops everything assigned, including the 123 pixels of the first column, so captions and
    // widths come from the fields again and the text colour has no value of its own.
    grid->RestoreDefaultColumns();
    EXPECT_EQ(Titles(), (QStringList{"Nombre", "Código"}));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), CharsWidth(20));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), CharsWidth(6));
    EXPECT_FALSE(grid->model()->index(0, 1).data(Qt::ForegroundRole).isValid());
}

TEST_F(GridDialogsTest, ChooseColumnsOnTheGrid)
{
    // An unusual width on Codigo, to prove later that a column which stays chosen keeps its
    // settings when its position changes.
    grid->Columns()[1]->SetWidth(77);
    int layoutEvents = 0;
    grid->OnLayoutChanged = [&](TkxCustomDBGrid*) { ++layoutEvents; };
    TfrmDlgCustomGrid dialog(grid.get());
    // Takes the place of the modal run. The code works the dialog directly, and returning true
    // counts as accepting it.
    dialog.RunDualList = [&](TDlgDualList& dual) {
        EXPECT_EQ(Texts(dual.ChosenItems()), (QStringList{"Nombre", "Código"}));
        EXPECT_EQ(Texts(dual.SourceItems()), (QStringList{"Ciudad"}));  // not the hidden field
        dual.SetButtons();
        dual.DstList->setCurrentRow(0);
        dual.ExcludeBtnClick();  // Nombre out
        // Available are now Ciudad and Nombre, sorted. Taken from the last, they follow Codigo as
        // Nombre, Ciudad.
        dual.IncAllBtnClick();   // Nombre, Ciudad at the end (sorted list, from the last)
        return true;
    };
    dialog.ChooseColumns();
    EXPECT_TRUE(dialog.Changed);
    // Asks only that the event was raised, since the number of times is not part of the rule.
    EXPECT_GT(layoutEvents, 0);
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->SearchColumnFields(), (QList<TField*>{codigo, nombre, ciudad}));
    EXPECT_EQ(Titles(), (QStringList{"Código", "Nombre", "Ciudad"}));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 77);  // kept its width
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(2), CharsWidth(15));  // a new column
    EXPECT_EQ(grid->model()->index(3, 2).data().toString(), QStringLiteral("Lugo"));
}

// The edits belong to the column selected in the list and reach the grid when another one is
// selected, which is why the checks come after the row change.
TEST_F(GridDialogsTest, ColumnFormatDialogEditsTheGrid)
{
    TDlgCustomGridCols dialog(grid.get());
    dialog.show();
    ASSERT_EQ(dialog.lbColumnas->count(), 2);
    EXPECT_EQ(dialog.lbColumnas->item(0)->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(dialog.edtAncho->text(), QString::number(CharsWidth(20)));
    dialog.edtAncho->setText(QStringLiteral("140"));
    dialog.cmbAlineacion->setCurrentIndex(2);  // Centro
    dialog.cmbFormato->setEditText(QStringLiteral("#,##0.00"));
    dialog.edtEtiquetaTitulo->setText(QStringLiteral("Cliente"));
    dialog.lbColumnas->setCurrentRow(1);  // stores the first column
    EXPECT_EQ(Titles(), (QStringList{"Cliente", "Código"}));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 140);
    EXPECT_TRUE(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
    EXPECT_EQ(grid->Columns()[0]->DisplayFormat, QStringLiteral("#,##0.00"));

    answer = mrYes;
    // Any question it asks is answered Yes by the presenter. The format typed above has to go too,
    // not only the caption and width.
    dialog.btnRestore->click();
    EXPECT_EQ(Titles(), (QStringList{"Nombre", "Código"}));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), CharsWidth(20));
    EXPECT_TRUE(grid->Columns()[0]->DisplayFormat.isEmpty());
    dialog.close();
}

TEST_F(GridDialogsTest, FontButtonsSetTheGridsFonts)
{
    TfrmDlgCustomGrid dialog(grid.get());
    const QFont chosen(QStringLiteral("Courier"), 15);
    QFont offered;
    // Receives the current font and replaces it in place, as a user's choice would, so the test
    // can also see which font was offered.
    dialog.RunFontDialog = [&](QFont& font) {
        offered = font;
        font = chosen;
        return true;
    };
    // Read before the row font changes, to show that choosing it leaves the header alone.
    const QFont title = grid->horizontalHeader()->font();
    dialog.ChooseRowFont();
    EXPECT_EQ(grid->font(), chosen);
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>(), chosen);
    EXPECT_EQ(grid->horizontalHeader()->font().toString(), title.toString());
    // Cleared so that the next check cannot pass on the value left by the first call.
    offered = QFont();
    dialog.ChooseTitleFont();
    EXPECT_EQ(offered, title);
    EXPECT_EQ(grid->horizontalHeader()->font(), chosen);
}

}  // namespace
