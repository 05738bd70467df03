// Delivery-note lines billed by measure (square metres, linear metres,
// kilograms) and the energy surcharge of a line.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "products/kxCristales.h"
#include "products/kxPrecios.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesEdicionMedidas_p.h"

namespace sales {

namespace {

// Keeps the quantity, gross weight and energy surcharge of a line in step with its measures.
// InstalarReglasMedidas hooks the fields listed here, so that a change is first validated against
// the whole line and then recalculated. CalcularMedidas loads the shared calculator and writes
// Cantidad according to FacturacionPor. Its write to PesoBruto leads on to
// CalcularRecargoEnergetico, which fills IPV.
const char* const kAlbMedCampos[] = {"FacturacionPor", "MedidaAncho", "MedidaAlto", "ManufacturaAncho", "ManufacturaAlto"};


} // namespace

void TpcEdicionAlbaranesVentas::InstalarReglasMedidas()
{
    for (const char* nombre : kAlbMedCampos) {
        TField* campo = LinCampo(QString::fromLatin1(nombre));
        campo->OnValidate = [this](TField* f) { ValidarMedidas(f); };
        campo->OnChange = [this](TField*) { CalcularMedidas(); };
    }
    LinCampo(QStringLiteral("PesoBruto"))->OnChange = [this](TField*) { CalcularRecargoEnergetico(); };
}

// The product of the line in Productos, read again when another is loaded.
void TpcEdicionAlbaranesVentas::ProductoDeLinea() { edicion::ProductoDeLinea(*m_lin, *GetProductos()); }

void TpcEdicionAlbaranesVentas::CalcularMedidas()
{
    // The calculation writes ManufacturaAncho and ManufacturaAlto, whose change rule is this same
    // method. Without the flag it would call itself again halfway through.
    if (m_calculandoMedidas) return;
    const int por = LinCampo(QStringLiteral("FacturacionPor"))->AsInteger();
    if (por == 0) return;
    TGuardaAlbaran guarda(m_calculandoMedidas);
    if (!m_cristal) m_cristal = new products::TkxCalculoMultiplesCristal(this);
    const bool libre = EsLineaSinProducto();
    double grosor = 0;
    if (!libre) {
        // Has to come before m_productos is read, because it goes through GetProductos and loads
        // the product of this line. A line without a product has no thickness and passes a null
        // product to the calculator.
        ProductoDeLinea();
        grosor = m_productos->FieldByName(QStringLiteral("Grosor"))->AsFloat();
    }
    edicion::CargarCalculadora(*m_cristal, *m_lin, libre ? nullptr : m_productos);

    TField* cantidad = LinCampo(QStringLiteral("Cantidad"));
    TField* pesoBruto = LinCampo(QStringLiteral("PesoBruto"));
    const Money unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    switch (por) {
    case 2:
        cantidad->SetAsCurrency(CantidadPorMedida(unidades, m_cristal->CalcularMedida()));
        pesoBruto->SetAsFloat(0);
        break;
    case 1: {
        const double superficie = m_cristal->CalcularSuperficie();
        // With a price, the quantity goes through the equivalence of the line and the header. At
        // price zero it is plain surface times units: 1.5 by 4 gives 6.
        if (!LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency().IsZero())
            cantidad->SetAsCurrency(CantidadPorMedida(unidades, superficie));
        else
            cantidad->SetAsCurrency(Money::FromDouble(superficie * unidades.ToDouble()));
        pesoBruto->SetAsFloat(libre ? 0 : products::CalcPesoCristal(superficie, grosor));
        LinCampo(QStringLiteral("ManufacturaAncho"))->SetAsInteger(0);
        LinCampo(QStringLiteral("ManufacturaAlto"))->SetAsInteger(0);
        break;
    }
    case 3:
        cantidad->SetAsCurrency(Money());
        pesoBruto->SetAsFloat(0);
        break;
    default: break;
    }
    // Runs for every non-zero FacturacionPor, even a value the switch does not handle, where
    // Cantidad is copied as it stands. Lines without a product keep their own CantAFacturar and
    // amounts.
    if (!libre) {
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad->AsCurrency());
        CalcularImportesLinea();
    }
}

Money TpcEdicionAlbaranesVentas::CantidadPorMedida(Money unidades, double medida)
{
    return edicion::CantidadEquivalente(*m_lin, *m_cab, unidades, medida);
}

// The field that changed does not matter: the line is validated as a whole.
void TpcEdicionAlbaranesVentas::ValidarMedidas(TField*) { edicion::ValidarMedidasLinea(*m_lin); }

void TpcEdicionAlbaranesVentas::CalcularRecargoEnergetico()
{
    // A line not billed by measure keeps the IPV it has; one billed by measure but without a
    // product gets zero.
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() <= 0) return;
    TField* ipv = LinCampo(QStringLiteral("IPV"));
    if (EsLineaSinProducto()) {
        ipv->SetAsCurrency(Money());
        return;
    }
    ProductoDeLinea();
    ipv->SetAsCurrency(edicion::RecargoEnergeticoLinea(*m_lin, *m_cab, *m_productos));
}

} // namespace sales
