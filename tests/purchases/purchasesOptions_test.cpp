// The company options of purchases as their loader reads them from a
// company's parameters: defaults, and stored texts.
#include "purchases/purchasesOptions.h"

#include <gtest/gtest.h>

using namespace purchases;

namespace {

TEST(PurchasesOptions, DefaultsAndStoredTexts)
{
    TPurchasesOptions o;
    o.CopiasPedidosCompras = 7;
    PurchasesOptionList().Leer(masters::TListaParametros(), o);
    EXPECT_EQ(o.CopiasPedidosCompras, 1);
    EXPECT_TRUE(o.ComprasAvisarPedidosDuplicados);
    EXPECT_FALSE(o.ComprasActualizarTarifasProveedores);

    PurchasesOptionList().Leer(
        masters::TListaParametros(QStringLiteral("ProvLibreNumerico1Titulo=Num\nComprasActualizarTarifasProveedores=1\n"
                                                 "ComprasAvisarPedidosDuplicados=False\nCopiasPedidosCompras=2")),
        o);
    EXPECT_EQ(o.ProvLibreNumerico1Titulo, QStringLiteral("Num"));
    EXPECT_TRUE(o.ComprasActualizarTarifasProveedores);
    EXPECT_FALSE(o.ComprasAvisarPedidosDuplicados);
    EXPECT_EQ(o.CopiasPedidosCompras, 2);
}

} // namespace
