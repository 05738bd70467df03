// The company options of sales as their loader reads them from a company's
// parameters: the defaults of a company that stores none, and stored texts
// that convert or fall back.
#include "sales/salesOptions.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

TSalesOptions Read(const char* text)
{
    return SalesOptionList().Leer(masters::TListaParametros(QString::fromUtf8(text)));
}

TEST(SalesOptions, WithoutParametersEveryOptionHasItsDefault)
{
    const TSalesOptions o = Read("");
    for (int copies : {o.CopiasPresupuestosVentas, o.CopiasPedidosVentas, o.CopiasAlbaranesVentas, o.CopiasFacturasVentas})
        EXPECT_EQ(copies, 1);
    EXPECT_TRUE(o.PedidosVentasAutoRellenarCantEnviar);
    EXPECT_TRUE(o.AvisaLimiteCredito);
    EXPECT_TRUE(o.OrdenCronologicoFacturasVentas);
    EXPECT_TRUE(o.FacturacionAgrupaAlbaranesPorProyecto);
    EXPECT_EQ(o.VentasDiasBuscarUltimoPrecioCliente, 60);
    EXPECT_TRUE(o.VentasSoloTarifaMinimaBuscarUltimoPrecioCliente);
    EXPECT_EQ(o.MargenMinimo, Money());
}

TEST(SalesOptions, StoredTextsConvertOrFallBack)
{
    const TSalesOptions a = Read("CopiasFacturasVentas=3\nMargenMinimo=2,00005\nClieLibreFecha1Titulo=Alta");
    EXPECT_EQ(a.CopiasFacturasVentas, 3);
    EXPECT_EQ(a.MargenMinimo, Money::FromInt(2)); // four decimals, halves to even
    EXPECT_EQ(a.ClieLibreFecha1Titulo, QStringLiteral("Alta"));
    const TSalesOptions b = Read("AvisaLimiteCredito=0\nVentasDiasBuscarUltimoPrecioCliente=x\nSerieAbonos=18");
    EXPECT_FALSE(b.AvisaLimiteCredito);
    EXPECT_EQ(b.VentasDiasBuscarUltimoPrecioCliente, 60);
    EXPECT_EQ(b.SerieAbonos, 18);
}

} // namespace
