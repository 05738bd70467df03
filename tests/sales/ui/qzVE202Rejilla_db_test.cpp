// The lines grid of "Pedido Venta" (VE202) on both backends, offscreen: a
// text typed in a line's cell and left open when the user asks for a new
// order ("Nuevo", F6) belongs to the old order's line; the new order gets no
// line from it, and neither leaving the grid nor saving asks for anything.
#include "sales/ui/qzVE202.h"

#include "documentosVentasWindows.h"

#include <QLineEdit>
#include <QTest>

using namespace sales;

namespace {

class RejillaPedido : public VentanaDocumentoVentas {};

TEST_F(RejillaPedido, NewWithTheCellEditorOpenLeavesTheTypedTextOnTheOldLine)
{
    Documento(2, "P1", 0);
    Linea(2, "P1", 10000, QStringLiteral("Uno"), 1);
    auto* w = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    TkxDBGrid* grid = w->Rejilla();
    ASSERT_NE(grid, nullptr);
    TDataSet* lin = w->Edicion->Lin()->Query();
    ASSERT_EQ(lin->RecordCount(), 1);

    // The description of the line typed in its cell, the editor left open.
    grid->setFocus();
    grid->SetSelectedField(lin->FieldByName(QStringLiteral("Descripcion")));
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    QApplication::processEvents();
    for (const QChar c : QStringLiteral("Texto viejo")) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    }
    ASSERT_EQ(grid->GetEditorText(), QStringLiteral("Texto viejo"));

    asked.clear();
    w->actNuevo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(lin->State(), TDataSetState::Browse);
    EXPECT_EQ(lin->RecordCount(), 0);

    // The focus leaves the grid and the lines are asked for what is pending.
    auto* other = new QLineEdit(w);
    other->show();
    other->setFocus();
    QApplication::processEvents();
    lin->UpdateRecord();
    EXPECT_EQ(lin->State(), TDataSetState::Browse);
    EXPECT_EQ(lin->RecordCount(), 0);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QStringLiteral(" / ")).toStdString();
    w->Edicion->Cab()->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, Descripcion FROM DocumentosVentasLin ORDER BY Numero, Linea")),
              QStringList{"P1|10000|Uno"});
}

} // namespace
