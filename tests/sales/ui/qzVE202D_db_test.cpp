// "Componentes Conjunto" (VE202D) on both backends, offscreen, opened by
// "Componentes Conjunto" of the order window on a pending line of a kit
// without components: the kit's definition offered and copied, each
// component at its price; once the window closes the line takes the
// components' sale and cost (asked) and their weights and volume. A picture
// of the window with its components is saved under the build folder.
#include "sales/ui/qzVE202D.h"

#include "documentosVentasWindows.h"

#include "sales/pcComponentesDocumento.h"
#include "sales/ui/qzVE202.h"
#include "support/ui/kxTestShots.h"

#include <QTimer>

using namespace sales;

namespace {

class ComponentesDocumentoVentana : public VentanaDocumentoVentas {};

TEST_F(ComponentesDocumentoVentana, TheOrderLineTakesTheTotalsOfTheKitsCopiedComponents)
{
    Session().UserRestrictedAreaAccess = true;
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta, TCCosteEstandard, PesoBruto, PesoNeto, "
                        "Volumen) VALUES (1, 'KIT', 'Mesa completa', 'G21', 0, 0, 0, 0, 0), "
                        "(1, 'C1', 'Tablero', 'G21', 9, 4, 1.5, 1.25, 0.5), (1, 'C2', 'Pata', 'G21', 5, 2, 2, 1, 0.25)"));
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                        "(1, 'KIT', 1, 'C2', 3), (1, 'KIT', 2, 'C1', 2)"));
    Documento(2, "K1", 0);
    Linea(2, "K1", 10000, QStringLiteral("Mesa completa"), 1);
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Producto = 'KIT' WHERE Numero = 'K1'"));
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("K1"));
    ASSERT_NE(pedido, nullptr);

    QStringList filas;
    QString titulo;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE202D*>(widget)) {
                titulo = w->Title();
                TDataSet* ds = w->GetGridDataSet();
                for (ds->First(); !ds->Eof(); ds->Next())
                    filas << QStringLiteral("%1|%2|%3")
                                 .arg(ds->FieldByName(QStringLiteral("Producto"))->AsString(),
                                      ds->FieldByName(QStringLiteral("Cantidad"))->AsString(),
                                      ds->FieldByName(QStringLiteral("Importe"))->AsString());
                if (auto* sub = w->SubWindow()) sub->resize(720, 300);
                w->resize(720, 300);
                QApplication::processEvents();
                QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
                EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("ve202d_componentes.png"))));
                w->SetModalResult(mrCancel);
            }
    });
    // Yes to the kit's definition, yes to the line's new prices.
    answers = {mrYes, mrYes};
    pedido->Edicion->VerComponentesConjunto();
    FlushDeletes();
    EXPECT_EQ(titulo, QStringLiteral("Componentes Conjunto"));
    // Legs 3 x 5 = 15, boards 2 x 9 = 18.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("C2|3|15"), QStringLiteral("C1|2|18")}));
    EXPECT_TRUE(asked.contains(QString::fromUtf8("¿Desea copiar los componentes del conjunto: KIT?"))) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(asked.contains(QString::fromUtf8("¿Actualizar Precios en la Línea?"))) << asked.join(u'\n').toStdString();
    // Sale 15 + 18 = 33; cost 3 x 2 + 2 x 4 = 14; gross 3 x 2 + 2 x 1.5 = 9,
    // net 3 x 1 + 2 x 1.25 = 5.5, volume 3 x 0.25 + 2 x 0.5 = 1.75.
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta, PrecioCosteDL, PesoBruto, PesoNeto, Volumen FROM DocumentosVentasLin "
                                  "WHERE Numero = 'K1'")),
              QStringList{QStringLiteral("33|14|9|5.5|1.75")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT LineaComponente, Producto FROM DocumentosVentasLinComponentes WHERE Numero = 'K1' "
                                  "ORDER BY LineaComponente")),
              (QStringList{QStringLiteral("1|C2"), QStringLiteral("2|C1")}));
}

} // namespace
