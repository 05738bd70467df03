// Quote and order lines billed by measure, once per backend: the pieces
// and their measures give the priced quantity (square metres with the
// product's multiples and minimum, linear metres of worked edges,
// kilograms), the weight of a piece and its energy surcharge, and the
// measures a kind of billing refuses.
#include "framework/data/kxExceptions.h"

#include "documentosLineasDbTest.h"

using namespace sales;

namespace {

// The products differ in the one trait that a case needs: thickness and surcharge, a width
// multiple, or a minimum to bill. The tests type on new lines of a single quote whose surcharge
// rate is 0.03.
class MedidasDoc : public DocumentosLineasDbTest {
protected:
    void SetUp() override
    {
        DocumentosLineasDbTest::SetUp();
        // Glass 4 mm thick that pays the energy surcharge.
        ProductoConStock("VID", "3", {{"Grosor", 4.0}, {"RecargoEnergetico", 1}});
        // Widths go up to the next multiple of 6, so 100 becomes 102: 1.02 m x 0.5 m x 2 pieces =
        // 1.02 m2.
        ProductoConStock("VM6", "3", {{"MultiploAncho", 6.0}});
        // The minimum applies to the piece, not to the line: two pieces of 0.5 m2 count as 1 m2
        // each and give 2.
        ProductoConStock("VMIN", "3", {{"MinimoAFacturar", 1.0}});
        NuevoDocumento(1, "00001", 1, {{"RecargoEnergetico", 0.03}});
    }
    // A new line of the quote with the product typed.
    void Linea(const char* producto)
    {
        LineaNuevaEn(1, "00001");
        // The product goes in before the measures, because the multiple, the minimum and the
        // thickness they are worked out with belong to it.
        L("Producto")->SetText(QString::fromLatin1(producto));
    }
};

TEST_F(MedidasDoc, ThePiecesAndTheirMeasuresGiveThePricedQuantity)
{
    using TPasos = QList<std::pair<const char*, const char*>>;
    const struct {
        const char* Nombre;
        const char* Producto;
        // A list of pairs keeps the typing order. FacturacionPor comes first, since a line with
        // kind 0 refuses the measures.
        TPasos Tecleado;
        TPasos Esperado;
    } casos[] = {
        // 0.3 m2 x 12.37 = 3.711, 3.71 a piece, 11.13 for three: 11.13 / 12.37.
        {"square metres, each piece rounded", "VID",
         {{"FacturacionPor", "1"}, {"PrecioVenta", "12.37"}, {"Unidades", "3"}, {"MedidaAncho", "60"}, {"MedidaAlto", "50"}},
         {{"Cantidad", "0.8998"}, {"CantAEnviar", "0.8998"}, {"CantAFacturar", "0.8998"}, {"UnidadesAEnviar", "3"}}},
        {"square metres raised to the multiple", "VM6",
         {{"FacturacionPor", "1"}, {"Unidades", "2"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}}, {{"Cantidad", "1.02"}}},
        {"square metres at least the minimum", "VMIN",
         {{"FacturacionPor", "1"}, {"Unidades", "2"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}}, {{"Cantidad", "2"}}},
        // 2.5 m a piece x 3.33 = 8.325, 8.33: 8.33 / 3.33.
        {"linear metres of worked edges", "VID",
         {{"FacturacionPor", "2"}, {"PrecioVenta", "3.33"}, {"Unidades", "1"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"},
          {"ManufacturaAncho", "2"}, {"ManufacturaAlto", "1"}},
         {{"Cantidad", "2.5015"}, {"PesoBruto", "0"}}},
        {"linear metres without price", "VID",
         {{"FacturacionPor", "2"}, {"Unidades", "4"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}, {"ManufacturaAncho", "2"},
          {"ManufacturaAlto", "1"}},
         {{"Cantidad", "10"}}},
        {"linear metres with everything discounted", "VID",
         {{"FacturacionPor", "2"}, {"PrecioVenta", "8"}, {"DtoLinea1", "100"}, {"Unidades", "4"}, {"MedidaAncho", "100"},
          {"MedidaAlto", "50"}, {"ManufacturaAncho", "2"}, {"ManufacturaAlto", "1"}},
         {{"Cantidad", "10"}}},
        {"kilograms", "VID",
         {{"FacturacionPor", "3"}, {"Unidades", "2"}, {"Cantidad", "7"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}},
         {{"Cantidad", "0"}}},
        {"pieces to send", "VID",
         {{"FacturacionPor", "1"}, {"Unidades", "4"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}, {"UnidadesAEnviar", "1"}},
         {{"Cantidad", "2"}, {"CantAEnviar", "0.5"}, {"CantAFacturar", "0.5"}}},
        // 0.5 m2 x 4 mm x 2.5; 0.03 x 5 of surcharge on a priced line.
        {"weight and energy surcharge", "VID",
         {{"FacturacionPor", "1"}, {"PrecioVenta", "10"}, {"Unidades", "1"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}},
         {{"PesoBruto", "5"}, {"IPV", "0.15"}}},
        {"no surcharge without price", "VID",
         {{"FacturacionPor", "1"}, {"Unidades", "1"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}},
         {{"PesoBruto", "5"}, {"IPV", "0"}}},
        {"no surcharge for a product that does not pay it", "VM6",
         {{"FacturacionPor", "1"}, {"PrecioVenta", "10"}, {"Unidades", "1"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"}},
         {{"IPV", "0"}}},
    };
    for (const auto& k : casos) {
        Linea(k.Producto);
        for (const auto& [campo, valor] : k.Tecleado) Teclear(campo, valor);
        // The expected values are texts with up to four decimals: 11.13 / 12.37 is 0.89975...,
        // compared as 0.8998.
        for (const auto& [campo, valor] : k.Esperado)
            EXPECT_EQ(Texto4(campo), QString::fromLatin1(valor)) << k.Nombre << ": " << campo;
    }
}

TEST_F(MedidasDoc, MeasuresAKindOfBillingDoesNotUseAreRefused)
{
    // Kind 0 takes none of the four measures. Kind 1 takes the width but neither count of worked
    // edges, while kinds 2 and 3 accept the count tried on them.
    const struct {
        int Por;
        const char* Campo;
        bool Refusado;
    } casos[] = {
        {0, "MedidaAncho", true}, {0, "MedidaAlto", true}, {0, "ManufacturaAncho", true}, {0, "ManufacturaAlto", true},
        {1, "MedidaAncho", false}, {1, "ManufacturaAncho", true}, {1, "ManufacturaAlto", true},
        {2, "ManufacturaAncho", false}, {3, "ManufacturaAlto", false},
    };
    for (const auto& k : casos) {
        Linea("VID");
        L("FacturacionPor")->SetAsInteger(k.Por);
        QString error;
        try {
            Teclear(k.Campo, "2");
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        EXPECT_EQ(error.contains(QStringLiteral("Valor Incorrecto")), k.Refusado) << k.Por << " " << k.Campo;
        // A refused value must not stay on the line: the field reads 0 and not the 2 that was
        // typed.
        EXPECT_EQ(L(k.Campo)->AsFloat(), k.Refusado ? 0.0 : 2.0) << k.Por << " " << k.Campo;
    }
}

} // namespace
