// The company options of products as their loader reads them from a
// company's parameters: the attributes of variants (the fourth title is
// fixed), the separator of sub-categories, the free fields' titles, the
// margin kind and the VAT-included switches of sale prices.
#include "products/productsOptions.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

TProductsOptions Read(const char* text)
{
    return ProductsOptionList().Leer(masters::TListaParametros(QString::fromUtf8(text)));
}

TEST(ProductsOptions, WithoutParametersEveryOptionHasItsDefault)
{
    const TProductsOptions o = Read("");
    EXPECT_EQ(o.ProAtributoTitulo[0], QStringLiteral("Variante Atributo 1"));
    EXPECT_EQ(o.ProAtributoTitulo[1], QStringLiteral("Variante Atributo 2"));
    EXPECT_EQ(o.ProAtributoTitulo[2], QStringLiteral("Variante Atributo 3"));
    EXPECT_EQ(o.ProAtributoTitulo[3], QStringLiteral("Atributo 4"));
    EXPECT_EQ(o.SepSubCategorias, QChar(u':'));
    EXPECT_TRUE(o.TratarRAEEComoCoste);
    EXPECT_FALSE(o.ControlarProductosFitosanitarios);
    EXPECT_EQ(o.TipoCalculoMArgen, 0);
    EXPECT_FALSE(o.PrecioVentaIVAIncluido);
    EXPECT_FALSE(o.VentasConIVAIncluido);
}

TEST(ProductsOptions, StoredTextsConvertOrFallBack)
{
    const TProductsOptions a = Read("ProAtributo4Titulo=Talla\nProAtributo2Titulo=Color\nProAtributo2Mascara=AA\nSepSubCategorias= /");
    EXPECT_EQ(a.ProAtributoTitulo[1], QStringLiteral("Color"));
    EXPECT_EQ(a.ProAtributoMascara[1], QStringLiteral("AA"));
    EXPECT_EQ(a.ProAtributoTitulo[3], QStringLiteral("Atributo 4"));
    EXPECT_EQ(a.SepSubCategorias, QChar(u':'));
    const TProductsOptions b = Read("SepSubCategorias=/>\nProLibreTexto2Titulo=Nunca\nProLibreTexto1Titulo=Uno\nBaseCalculoTarifas=2");
    EXPECT_EQ(b.SepSubCategorias, QChar(u'/'));
    EXPECT_EQ(b.ProLibreTexto2Titulo, QString());
    EXPECT_EQ(b.ProLibreTexto1Titulo, QStringLiteral("Uno"));
    EXPECT_EQ(b.BaseCalculoTarifas, 2);
    const TProductsOptions c = Read("TipoCalculoMArgen=2\nPrecioVentaIVAIncluido=True\nVentasConIVAIncluido=-1");
    EXPECT_EQ(c.TipoCalculoMArgen, 2);
    EXPECT_TRUE(c.PrecioVentaIVAIncluido);
    EXPECT_TRUE(c.VentasConIVAIncluido);
    EXPECT_EQ(Read("TipoCalculoMArgen=300").TipoCalculoMArgen, 0); // beyond its range
}

} // namespace
