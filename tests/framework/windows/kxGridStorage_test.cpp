// The grid's layout as component text: what a user changed on the columns
// travels and comes back on another grid; what the columns derive from their
// fields is left out; a faulty text leaves the grid as it was.
#include "framework/windows/kxGrids.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that a grid's column layout survives a trip through component text. Each test builds
// grids over one shared dataset of three string fields, changes or loads a layout through
// TkxGridStorage or the grid itself, and compares the columns or the text. The dataset holds no
// records, since only the columns matter here. Grid classes are registered once, before the first
// test of the suite runs.
struct GridStorageTest : ::testing::Test {
    static void SetUpTestSuite() { RegisterGridClasses(); }
    void SetUp() override
    {
        // The order of these names is the order a grid shows while its columns follow the dataset,
        // so tests that set columns pick another order or a subset.
        for (const char* name : {"Codigo", "Nombre", "Ciudad"}) {
            auto* f = new TStringField(&ds);
            f->SetFieldName(QString::fromLatin1(name));
            f->SetSize(20);
            f->SetDataSet(&ds);
        }
        ds.Open();
        source.SetDataSet(&ds);
    }
    std::unique_ptr<TkxDBGrid> NewGrid()
    {
        auto grid = std::make_unique<TkxDBGrid>();
        grid->SetDataSource(&source);
        grid->resize(400, 200);
        return grid;
    }
    static QStringList Names(TkxDBGrid& grid)
    {
        QStringList names;
        for (int i = 0; i < grid.Columns().Count(); ++i) names << grid.Columns()[i]->FieldName();
        return names;
    }

    // Declared before source, so the data source that refers to it is destroyed first.
    TDataSet ds;
    TDataSource source;
};

TEST_F(GridStorageTest, ChangedLayoutComesBackOnAnotherGrid)
{
    auto grid = NewGrid();
    // Nombre comes first here, unlike in the dataset, so the order found on the other grid can
    // only have come from the text.
    SetGridColumns(QStringLiteral("Nombre;Codigo;Ciudad"), grid.get());
    TColumn* nombre = grid->Columns()[0];
    nombre->SetWidth(150);
    nombre->Title().SetCaption(QStringLiteral("Razón 'social'"));
    nombre->SetAlignment(Qt::AlignRight);
    nombre->SetColor(QColor(0x00, 0x00, 0x80));
    nombre->PickList = {QStringLiteral("Uno"), QStringLiteral("Dos")};
    grid->Columns()[2]->SetVisible(false);
    QFont title = grid->TitleFont();
    // The text gives this size as a height: at 96 dpi, 12 points are 12 * 96 / 72 = 16 pixels,
    // written as -16.
    title.setPointSize(12);
    title.setBold(true);
    grid->SetTitleFont(title);

    // Declared after the grid it points to, so it goes away before the grid does.
    TkxGridStorage storage(grid.get());
    const QString text = ComponentToText(&storage);
    // The text form of the class library: the values a user set, by name.
    for (const char* line : {"object TkxGridStorage", "FieldName = 'Nombre'", "Width = 150",
                             "Title.Caption = 'Raz'#243'n ''social'''", "Alignment = taRightJustify", "Color = clNavy",
                             "Visible = False", "TitleFont.Height = -16", "TitleFont.Style = [fsBold]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // What a column derives from its field or grid is left out.
    EXPECT_FALSE(text.contains(QStringLiteral("      Font."))) << text.toStdString();

    auto other = NewGrid();
    TkxGridStorage otherStorage(other.get());
    TextToComponent(text, &otherStorage);
    // Ciudad was hidden, yet it is still listed: hidden columns keep their place in Columns().
    EXPECT_EQ(Names(*other), (QStringList{"Nombre", "Codigo", "Ciudad"}));
    TColumn* read = other->Columns()[0];
    EXPECT_EQ(read->Width(), 150);
    EXPECT_EQ(read->Title().Caption(), QStringLiteral("Razón 'social'"));
    EXPECT_EQ(read->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(read->Color(), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(read->PickList, (QStringList{"Uno", "Dos"}));
    // Codigo was given no width or caption, so both grids must derive the same width, and reading
    // must not turn its derived caption into an assigned one.
    EXPECT_EQ(other->Columns()[1]->Width(), grid->Columns()[1]->Width());
    EXPECT_FALSE(other->Columns()[1]->Title().CaptionAssigned());
    EXPECT_FALSE(other->Columns()[2]->Visible());
    EXPECT_EQ(other->TitleFont().pointSize(), 12);
    EXPECT_TRUE(other->TitleFont().bold());
    // What comes back writes the same text again.
    EXPECT_EQ(ComponentToText(&otherStorage), text);
}

TEST_F(GridStorageTest, ColumnsFollowingTheDataSetAreNotWritten)
{
    auto grid = NewGrid();
    TkxGridStorage storage(grid.get());
    // No column was added by hand; these three come from the dataset's fields.
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_FALSE(ComponentToText(&storage).contains(QStringLiteral("Columns")));

    // A resize by the user makes the columns the grid's own.
    grid->Columns()[1]->SetWidth(90);
    EXPECT_TRUE(ComponentToText(&storage).contains(QStringLiteral("Width = 90")));
}

TEST_F(GridStorageTest, FaultyTextLeavesTheColumnsAsTheyWere)
{
    auto grid = NewGrid();
    SetGridColumns(QStringLiteral("Ciudad;Codigo"), grid.get());
    TkxGridStorage storage(grid.get());
    // The first item is valid and the second fails on a word where Width needs a number, so the
    // error comes after Nombre has already been read. A reader that changed the grid item by item
    // would leave it half replaced.
    const QString faulty = QStringLiteral(
        "object TkxGridStorage\r\n  Columns = <\r\n    item\r\n      FieldName = 'Nombre'\r\n    end\r\n"
        "    item\r\n      FieldName = 'Codigo'\r\n      Width = 'ancho'\r\n    end>\r\nend\r\n");
    EXPECT_THROW(TextToComponent(faulty, &storage), EkxBase);
    EXPECT_EQ(Names(*grid), (QStringList{"Ciudad", "Codigo"}));
}

TEST_F(GridStorageTest, GridInADesignKeepsItsColumns)
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    // The form owns this grid as its parent, so the test doesn't delete it.
    auto* grid = new TkxDBGrid(&form);
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->SetDataSource(&source);
    SetGridColumns(QStringLiteral("Codigo;Ciudad"), grid);
    grid->Columns()[1]->Title().SetCaption(QStringLiteral("Población"));

    const QString text = ComponentToText(grid);
    EXPECT_TRUE(text.startsWith(QStringLiteral("object Grid1: TkxDBGrid"))) << text.toStdString();
    // Without a target, the call creates the component that the text describes, and the caller
    // takes ownership.
    std::unique_ptr<QObject> copy(TextToComponent(text));
    auto* read = qobject_cast<TkxDBGrid*>(copy.get());
    ASSERT_NE(read, nullptr);
    // Attaching a dataset with three fields must not rebuild the two columns that were read.
    read->SetDataSource(&source);
    EXPECT_EQ(Names(*read), (QStringList{"Codigo", "Ciudad"}));
    EXPECT_EQ(read->Columns()[1]->Title().Caption(), QStringLiteral("Población"));
}

} // namespace
