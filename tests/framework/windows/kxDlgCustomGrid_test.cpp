/*
 * Drives the grid customising dialogs against a fake grid and a small dataset. The fixture makes
 * five fields and gives two of them a column; the dialogs read and write the columns through the
 * grid interface, and the tests then look at the fake's lists, fonts and counters. The column and
 * font choices are replaced by callbacks on the dialog, and questions go to a presenter that notes
 * them and returns a preset answer. Where a dialog runs modally, a timer queued beforehand closes
 * it.
 */
#include "framework/windows/kxDlgCustomGrid.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDualList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A grid that keeps its columns in a list.
class TFakeGrid : public TkxCustomizableGrid {
public:
    TDataSet* dataSet = nullptr;
    QList<TkxGridColumnSettings> columns;
    // These count the calls, so a test can tell a grid that was left alone from one that was given
    // the same columns again.
    int setColumnsCalls = 0, restores = 0;
    QFont font, titleFont;
    TDataSet* GridDataSet() const override { return dataSet; }
    QList<TkxGridColumnSettings> Columns() const override { return columns; }
    void SetColumn(int index, const TkxGridColumnSettings& column) override { columns[index] = column; }
    void SetColumns(const QList<TkxGridColumnSettings>& all) override
    {
        columns = all;
        ++setColumnsCalls;
    }
    void RestoreDefaultColumns() override
    {
        ++restores;
        for (TkxGridColumnSettings& c : columns) c.Width = 64;
    }
    // Eight pixels a character, so the expected widths can be worked out: 200 characters give
    // 1600, 10 give 80.
    int DefaultColumnWidth(TField* field) const override { return field->DisplayWidth() * 8; }
    QFont GridFont() const override { return font; }
    void SetGridFont(const QFont& f) override { font = f; }
    QFont TitleFont() const override { return titleFont; }
    void SetTitleFont(const QFont& f) override { titleFont = f; }
};

QStringList Texts(const QList<TkxDualItem>& items)
{
    QStringList texts;
    for (const TkxDualItem& item : items) texts.append(item.Text);
    return texts;
}

QStringList Names(const QList<TkxGridColumnSettings>& columns)
{
    QStringList names;
    for (const TkxGridColumnSettings& c : columns) names.append(c.FieldName);
    return names;
}

class CustomGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of these calls is the order of the fields in the dataset, which the offered
        // columns follow.
        codigo = Add(new TStringField(&ds), "Codigo", "Código", 10);
        nombre = Add(new TStringField(&ds), "Nombre", "Nombre", 30);
        notas = Add(new TStringField(&ds), "Notas", "Notas", 200);  // 1600 pixels by default
        fecha = Add(new TDateTimeField(&ds, TFieldType::Date), "Fecha", "Fecha", 10);
        oculto = Add(new TStringField(&ds), "Oculto", "Oculto", 10);
        // A field that is not visible and has no column must not be offered.
        oculto->SetVisible(false);
        ds.Open();
        grid.dataSet = &ds;
        TkxGridColumnSettings c;
        c.Field = codigo;
        c.FieldName = QStringLiteral("Codigo");
        c.Width = 77;
        c.Font = QFont(QStringLiteral("Courier"), 12);
        c.TitleCaption = QStringLiteral("Cód.");
        grid.columns.append(c);
        // Starts from fresh settings, or the second column would inherit the Courier font of the
        // first.
        c = TkxGridColumnSettings();
        c.Field = nombre;
        c.FieldName = QStringLiteral("Nombre");
        c.Width = 150;
        c.TitleCaption = QStringLiteral("Nombre");
        grid.columns.append(c);
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked.append(r.message);
            return answer;
        });
    }
    void TearDown() override { SetMessagePresenter(saved); }

    TField* Add(TField* field, const char* name, const char* label, int width)
    {
        field->SetFieldName(QString::fromUtf8(name));
        field->SetDisplayLabel(QString::fromUtf8(label));
        field->SetDisplayWidth(width);
        field->SetDataSet(&ds);
        return field;
    }

    TDataSet ds;
    TField *codigo, *nombre, *notas, *fecha, *oculto;
    TFakeGrid grid;
    TkxMessagePresenter saved;
    QStringList asked;
    int answer = mrYes;
};

TEST_F(CustomGridTest, ChoiceOffersColumnsAndVisibleFieldsWithoutColumn)
{
    const TkxColumnChoice choice = kxColumnChoiceOf(grid.columns, ds.Fields());
    EXPECT_EQ(choice.Chosen, (QList<TField*>{codigo, nombre}));
    // The fields without a column come in dataset order, and oculto is missing because it is
    // hidden.
    EXPECT_EQ(choice.Available, (QList<TField*>{notas, fecha}));
}

TEST_F(CustomGridTest, RemovedAndAddedBackKeepsItsSettingsNewGetFrameworkWidth)
{
    TfrmDlgCustomGrid dialog(&grid);
    // Takes the place of the modal run of the list dialog; returning true means that it was
    // accepted.
    dialog.RunDualList = [&](TDlgDualList& dual) {
        EXPECT_EQ(dual.windowTitle(), QStringLiteral("Seleccionar Columnas"));
        EXPECT_TRUE(dual.btnRestore->isVisibleTo(&dual));
        EXPECT_EQ(Texts(dual.ChosenItems()), (QStringList{"Código", "Nombre"}));
        // Sorted by label here, although the choice itself holds Notas before Fecha.
        EXPECT_EQ(Texts(dual.SourceItems()), (QStringList{"Fecha", "Notas"}));
        dual.SetButtons();
        dual.DstList->setCurrentRow(0);
        dual.ExcludeBtnClick();  // Código out
        // The left list now reads Código, Fecha, Notas; taken from the last one up and put after
        // Nombre, this gives the order expected below.
        dual.IncAllBtnClick();   // Notas, Fecha, Código (sorted, from the last)
        return true;
    };
    dialog.ChooseColumns();
    EXPECT_TRUE(dialog.Changed);
    ASSERT_EQ(Names(grid.columns), (QStringList{"Nombre", "Notas", "Fecha", "Codigo"}));
    EXPECT_EQ(grid.columns[0].Width, 150);
    EXPECT_EQ(grid.columns[1].Width, 600);  // 1600 is over 900
    // The fake would give 10 * 8 = 80, so the 100 comes from the rule for dates and not from the
    // grid.
    EXPECT_EQ(grid.columns[2].Width, 100);  // dates
    // Out and in again within one run: the column keeps its own width, font and title and is not
    // treated as new.
    EXPECT_EQ(grid.columns[3].Width, 77);
    EXPECT_EQ(grid.columns[3].Font, QFont(QStringLiteral("Courier"), 12));
    EXPECT_EQ(grid.columns[3].TitleCaption, QStringLiteral("Cód."));
    EXPECT_EQ(grid.columns[1].TitleCaption, QStringLiteral("Notas"));
}

TEST_F(CustomGridTest, NoColumnsChosenLeavesTheGridWithout)
{
    TfrmDlgCustomGrid dialog(&grid);
    dialog.RunDualList = [](TDlgDualList& dual) {
        dual.ExAllBtnClick();
        return true;
    };
    dialog.ChooseColumns();
    EXPECT_TRUE(grid.columns.isEmpty());
    // An empty choice is a real change and reaches the grid once; it is not taken for a cancel.
    EXPECT_EQ(grid.setColumnsCalls, 1);
}

TEST_F(CustomGridTest, CancelOrNoChangeLeavesTheColumns)
{
    TfrmDlgCustomGrid dialog(&grid);
    const QList<TkxGridColumnSettings> before = grid.columns;
    dialog.RunDualList = [](TDlgDualList& dual) {
        // The lists are changed and then cancelled; the second run is accepted with nothing
        // changed. Neither may reach the grid.
        dual.ExAllBtnClick();
        return false;
    };
    dialog.ChooseColumns();
    dialog.RunDualList = [](TDlgDualList&) { return true; };
    dialog.ChooseColumns();
    EXPECT_EQ(grid.setColumnsCalls, 0);
    EXPECT_EQ(grid.columns, before);
    EXPECT_FALSE(dialog.Changed);
    grid.dataSet = nullptr;  // no data source: no choice at all
    bool shown = false;
    dialog.RunDualList = [&](TDlgDualList&) { return shown = true; };
    dialog.ChooseColumns();
    EXPECT_FALSE(shown);
}

TEST_F(CustomGridTest, FontButtonsSetTheGridFonts)
{
    TfrmDlgCustomGrid dialog(&grid);
    grid.titleFont = QFont(QStringLiteral("Verdana"), 8);
    dialog.RunFontDialog = [](QFont& font) {
        // The font dialog starts from the grid's present title font, not from a default one.
        EXPECT_EQ(font.family(), QStringLiteral("Verdana"));
        font.setBold(true);
        return true;
    };
    dialog.ChooseTitleFont();
    EXPECT_TRUE(grid.titleFont.bold());
    dialog.RunFontDialog = [](QFont& font) {
        // The callback changes its font and then cancels, so the change must stay in the dialog's
        // copy.
        font.setItalic(true);
        return false;
    };
    dialog.ChooseRowFont();
    EXPECT_FALSE(grid.font.italic());
}

TEST_F(CustomGridTest, ButtonsNeedAnOpenDataSet)
{
    // With the dataset closed there are no fields to work on, so only the close button stays
    // usable; after reopening, the next show enables the others.
    ds.Close();
    TfrmDlgCustomGrid dialog(&grid);
    dialog.show();
    EXPECT_FALSE(dialog.btnColumns->isEnabled());
    EXPECT_FALSE(dialog.btnFormat->isEnabled());
    EXPECT_TRUE(dialog.btnClose->isEnabled());
    dialog.hide();
    ds.Open();
    dialog.show();
    EXPECT_TRUE(dialog.btnColumns->isEnabled());
    EXPECT_TRUE(dialog.btnRowFont->isEnabled());
}

TEST(CustomGridCols, WidthTextThatIsNotANumberGivesTen)
{
    EXPECT_EQ(kxColumnWidthOfText(QStringLiteral("120")), 120);
    EXPECT_EQ(kxColumnWidthOfText(QStringLiteral("abc")), 10);
    EXPECT_EQ(kxColumnWidthOfText(QString()), 10);
}

TEST_F(CustomGridTest, ColumnDialogShowsAndStoresAColumn)
{
    TDlgCustomGridCols dialog(&grid);
    ASSERT_EQ(dialog.lbColumnas->count(), 2);
    EXPECT_EQ(dialog.edtAncho->text(), QString());  // shown on show
    dialog.show();
    EXPECT_EQ(dialog.lbColumnas->item(0)->text(), QStringLiteral("Código"));
    EXPECT_EQ(dialog.edtAncho->text(), QStringLiteral("77"));
    EXPECT_EQ(dialog.edtEtiquetaTitulo->text(), QStringLiteral("Cód."));
    EXPECT_EQ(dialog.cmbAlineacion->itemText(1), QStringLiteral("Derecha"));
    // Not a number, so it is stored as 10 and not refused.
    dialog.edtAncho->setText(QStringLiteral("ancho"));
    dialog.cmbAlineacion->setCurrentIndex(2);
    dialog.cmbFormato->setEditText(QStringLiteral("#,##0.00"));
    dialog.edtEtiquetaTitulo->setText(QStringLiteral("Código cliente"));
    // Leaving a row is what stores it; then the fields show the second column, with its width of
    // 150.
    dialog.lbColumnas->setCurrentRow(1);  // stores the first column at once
    EXPECT_EQ(grid.columns[0].Width, 10);
    EXPECT_EQ(grid.columns[0].Alignment, Qt::AlignHCenter);
    EXPECT_EQ(grid.columns[0].DisplayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid.columns[0].TitleCaption, QStringLiteral("Código cliente"));
    EXPECT_EQ(grid.columns[0].Font, QFont(QStringLiteral("Courier"), 12));  // unchanged
    EXPECT_EQ(dialog.edtAncho->text(), QStringLiteral("150"));
    dialog.edtAncho->setText(QStringLiteral("90"));
    // Execute blocks, so the click is queued first. The last column has no change of row after it
    // and is stored on closing.
    QTimer::singleShot(0, &dialog, [&] { dialog.btnClose->click(); });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(grid.columns[1].Width, 90);  // stored after closing
}

TEST_F(CustomGridTest, RestoreValuesAsksFirst)
{
    TDlgCustomGridCols dialog(&grid);
    dialog.show();
    answer = mrNo;
    dialog.btnRestore->click();
    EXPECT_EQ(grid.restores, 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Confirma la Restautación de los valores por defecto?")});
    answer = mrYes;
    // Typed but not stored: restoring must drop it, or the 300 would be written over the restored
    // 64.
    dialog.edtAncho->setText(QStringLiteral("300"));  // forgotten, not stored
    dialog.btnRestore->click();
    EXPECT_EQ(grid.restores, 1);
    EXPECT_EQ(grid.columns[0].Width, 64);
    EXPECT_EQ(dialog.edtAncho->text(), QStringLiteral("64"));
}

TEST_F(CustomGridTest, WithoutAnOpenDataSetNoColumnsAreListed)
{
    ds.Close();
    TDlgCustomGridCols dialog(&grid);
    // The grid still has its two columns; the dialog lists none of them while the dataset is
    // closed.
    EXPECT_EQ(dialog.lbColumnas->count(), 0);
}

}  // namespace

namespace {

TEST_F(CustomGridTest, FormatButtonOpensTheColumnDialogOnTheSameGrid)
{
    TfrmDlgCustomGrid dialog(&grid);
    dialog.show();
    QString seen;
    int listed = -1;
    // The click on btnFormat runs a modal dialog and returns only when it closes, so this has to
    // be queued before it.
    QTimer::singleShot(0, &dialog, [&] {
        auto* cols = qobject_cast<TDlgCustomGridCols*>(QApplication::activeModalWidget());
        if (!cols) {  // never leave a modal window hanging
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        seen = cols->windowTitle();
        listed = cols->lbColumnas->count();
        cols->edtAncho->setText(QStringLiteral("55"));
        cols->btnClose->click();
    });
    dialog.btnFormat->click();
    EXPECT_EQ(seen, QStringLiteral("Formato Columnas"));
    EXPECT_EQ(listed, 2);
    // The first column was the current one, and closing stored its new width in the grid that the
    // outer dialog was given.
    EXPECT_EQ(grid.columns[0].Width, 55);
}

}  // namespace
