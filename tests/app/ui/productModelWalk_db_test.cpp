// "Copiar Modelo" of the product card as a user meets it on a new database:
// "Almacén > Productos > Entrar", F6 for a new product, Alt+F7 opens
// "Copiar Producto Modelo" (PR002M), where the model's code is typed and
// "Aceptar" copies the model into the new product under its new code. The
// model typed is kept for the user: the dialog opens on it the next time,
// and "Cancelar" neither copies nor keeps what was typed.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "products/dmProductos.h"
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002M.h"

using namespace app;
using namespace kxpaseo;

namespace {

class ProductModelWalk : public KxDatedMenuWalk {
protected:
    ProductModelWalk() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    // Alt+F7 on the card: the dialog's "Producto Modelo" as it opened; then
    // `typed` in it (nothing when empty) and the button pressed.
    QString CopiarModelo(const QString& typed, const QString& button)
    {
        QString shown = QStringLiteral("<no dialog>");
        Cuando<products::TqzPR002M>(
            form.get(), [](products::TqzPR002M*) { return true; },
            [&](products::TqzPR002M* dialog) {
                EXPECT_EQ(dialog->Title(), QStringLiteral("Copiar Producto Modelo"));
                TkxDataSheet* sheet = nullptr;
                TkxDataSheetNode* row = FilaTitulada(dialog, QStringLiteral("Producto Modelo"), &sheet);
                ASSERT_NE(row, nullptr);
                const Variant v = row->GetValue();
                shown = v.IsEmpty() ? QString() : v.ToString().trimmed();
                if (!typed.isEmpty()) EscribirFila(sheet, row, typed);
                Clic(Boton(dialog, button));
            });
        Tecla(Qt::Key_F7, Qt::AltModifier);
        QTest::qWait(50);
        return shown;
    }
};

TEST_F(ProductModelWalk, TheModelTypedIsCopiedAndKeptForTheUser)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Referencia, UnidadMedidaVenta) VALUES "
                        "(%1, 'M1', 'Tubo de cobre', 'REF-77', 'MTS'), (%1, 'M2', 'Codo de cobre', 'REF-78', 'UDS')")
             .arg(Session().CurrentCompany));
    auto* card = dynamic_cast<products::TqzPR002*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Productos"),
                                                        QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    Tecla(Qt::Key_F6);
    TDataSet* ds = card->dcProductos->DataSet();
    ASSERT_EQ(ds->State(), TDataSetState::Insert) << messages.join(u'|').toStdString();
    const QString nuevo = Muestra(card, QStringLiteral("Codigo"));
    EXPECT_FALSE(nuevo.isEmpty());

    // The first time the dialog is empty; M1 typed and accepted.
    EXPECT_EQ(CopiarModelo(QStringLiteral("M1"), QStringLiteral("Aceptar")), QString());
    EXPECT_EQ(Muestra(card, QStringLiteral("Codigo")), nuevo);
    EXPECT_EQ(Muestra(card, QStringLiteral("Nombre")), QStringLiteral("Tubo de cobre"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Referencia"))->AsString(), QStringLiteral("REF-77"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("UnidadMedidaVenta"))->AsString(), QStringLiteral("MTS"));

    // It opens on M1 now; M2 typed and cancelled: nothing copied.
    EXPECT_EQ(CopiarModelo(QStringLiteral("M2"), QStringLiteral("Cancelar")), QStringLiteral("M1"));
    EXPECT_EQ(Muestra(card, QStringLiteral("Nombre")), QStringLiteral("Tubo de cobre"));
    // Nor kept: it opens on M1 again; accepted as it is, M1 again.
    EXPECT_EQ(CopiarModelo(QString(), QStringLiteral("Aceptar")), QStringLiteral("M1"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Referencia"))->AsString(), QStringLiteral("REF-77"));
}

} // namespace
