// The window that explains the filter syntax.
#include "framework/windows/kxFrmHelpFilters.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

// The form is created on the heap because it deletes itself when closed. The QPointer turns null
// at that moment, which is what the last check reads.
TEST(HelpFilters, LayoutOfTheWindow)
{
    QPointer<TfrmHelpFilters> form = new TfrmHelpFilters();
    EXPECT_EQ(form->windowTitle(), "Criterios en Filtros");
    EXPECT_EQ(form->size(), QSize(736, 641));
    EXPECT_EQ(form->font().family(), "Verdana");
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->Panel2->height(), 56);
    EXPECT_TRUE(form->Label1->wordWrap());
    EXPECT_EQ(form->Label1->text(),
              "Rellene las casillas de filtro con los datos que desea buscar. Puede usar algunos símbolos especiales o "
              "expresiones.  A continuación se detallan los distintos formatos que se suelen utilizar:");
    EXPECT_EQ(form->Grid->columnCount(), 4);
    EXPECT_EQ(form->Grid->verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(form->Grid->columnWidth(0), 50);
    EXPECT_EQ(form->Grid->columnWidth(1), 140);
    EXPECT_EQ(form->Grid->columnWidth(2), 150);
    EXPECT_EQ(form->Grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    // Closing frees the window.
    form->show();
    form->close();
    // Deletion on close is posted as an event, and no event loop runs here to deliver it, so it is
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(HelpFilters, RowsOfTheGrid)
{
    TfrmHelpFilters form;
    // This form lives on the stack, so closing it must not delete it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // The count includes the title row, which is row 0 for Cell. The cases below give the row
    // first, while Cell takes the column first.
    ASSERT_EQ(form.RowCount(), 22);
    struct Case {
        int row;
        int column;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 0, "Simbolo"}, {0, 1, "Significado"}, {0, 2, "Ejemplo"}, {0, 3, "Registros Mostrados"},
        {1, 0, ""}, {1, 1, "Igual a"}, {1, 2, "100"},
        {3, 3, "Aquellos con la fecha 23-04-2012"},
        {4, 0, ".."}, {4, 2, "1..100"},
        {7, 3, "Desde el número 430 al 43999999 "},
        {9, 0, "|"}, {9, 1, "O/o"},
        {11, 0, "&"}, {11, 2, "<1000&>5000"},
        {14, 0, ">="}, {14, 1, "Mayor que o igual a"}, {14, 2, ">=200"}, {14, 3, "Números mayores o igual que 200"},
        {17, 0, "*"}, {17, 3, "Textos que contengan \"Casa\""},
        {18, 3, "Textos que comiencen por \"Casa\""},
        {19, 2, "*cas*&*Jos*"}, {19, 3, "Textos que contengan las lestras \"Cas\" y \"Jos\""},
        {20, 0, "Nulo"}, {20, 1, "Vacio"},
        {21, 2, "<>NULO"}, {21, 3, "Campos cuyo contenido no sea vacio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(form.Cell(c.column, c.row), QString::fromUtf8(c.text));
    }
}

// Every example of the window is a filter that the parser takes.
TEST(HelpFilters, EveryExampleIsAFilterTheParserTakes)
{
    const QList<QStringList> rows = HelpFiltersRows();
    // Row 0 holds the column titles, so the examples begin at row 1.
    for (int r = 1; r < rows.size(); ++r) {
        const QString example = rows[r][2];
        SCOPED_TRACE(example.toStdString());
        const bool date = example.contains(QStringLiteral("-2012"));
        const bool text = example.contains(u'*') || example == QStringLiteral("CENTRAL");
        // The parser needs a field type that suits the example. Dates are recognised by their
        // year, texts by an asterisk or the word CENTRAL, and the rest count as integers:
        // *cas*&*Jos* is parsed as String and 1..100 as Integer.
        const TFieldType type = date ? TFieldType::DateTime : text ? TFieldType::String : TFieldType::Integer;
        // A new parser and parameter list for each example keep one result from hiding the failure
        // of the next.
        TkxFieldFilterParser parser(SQLiteDialect());
        TkxSQLParamList params;
        EXPECT_TRUE(parser.Parse(QStringLiteral("Campo"), type, example, params)) << parser.ErrorMessage.toStdString();
        EXPECT_FALSE(parser.Result.isEmpty());
    }
}

// The first three columns keep their widths while the window is resized, and the fourth takes what
// remains less 4 pixels: a grid 700 pixels wide would leave it 356.
TEST(HelpFilters, TheLastColumnTakesTheRestOfTheGrid)
{
    TfrmHelpFilters form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    for (const QSize size : {QSize(736, 641), QSize(1000, 500), QSize(600, 400)}) {
        form.resize(size);
        // Lets the pending layout and resize events run before the column width is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Grid->columnWidth(3), form.Grid->width() - 50 - 140 - 150 - 4) << size.width();
    }
    // Back to the opening size, so that the picture does not show the last, narrowest window of
    // the loop.
    form.resize(736, 641);
    QCoreApplication::processEvents();
    const QString path = KxScreenshotPath(QStringLiteral("kxFrmHelpFilters_screenshot.png"));
    const QImage shot = KxCheckedShot(&form);
    EXPECT_TRUE(shot.save(path, "PNG"));
    // Every column of the row of "&" (Y) shows its text inside
    // the form.
    const QPoint viewport = KxRectIn(form.Grid->viewport(), &form).topLeft();
    // visualRect answers in viewport coordinates but the picture covers the whole form, so each
    // cell is shifted by the viewport's position.
    for (int column = 0; column < form.Grid->columnCount(); ++column) {
        // The model does not count the title row, so row 11 of Cell is row 10 here.
        const QRect cell = form.Grid->visualRect(form.Grid->model()->index(10, column)).translated(viewport);
        EXPECT_TRUE(form.rect().contains(cell)) << column;
        // Text leaves dark pixels in its cell; a handful is enough to tell it from an empty one.
        EXPECT_GT(KxDarkPixels(shot, cell, 1), 5) << column;
    }
}
