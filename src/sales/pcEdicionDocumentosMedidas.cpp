// Quote and order lines billed by measure (square metres, linear metres,
// kilograms): the pieces and their measures become the quantity that is
// priced; the weight of a piece and the energy surcharge it carries.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "products/dmProductos.h"
#include "products/kxCristales.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/salesEdicionMedidas_p.h"

namespace sales {

// Five fields share one validator and one recalculation, so a change to either measure follows the
// same path as a change to the billing kind. The surcharge hangs from PesoBruto, which
// CalcularFacturacionPorMedida writes, instead of being called there directly.
void TpcEdicionDocumentosVentas::InstalarReglasMedidas()
{
    for (const char* nombre : {"FacturacionPor", "MedidaAncho", "MedidaAlto", "ManufacturaAncho", "ManufacturaAlto"}) {
        TField* campo = LinCampo(QString::fromLatin1(nombre));
        campo->OnValidate = [this](TField* f) { ValidarMedidas(f); };
        campo->OnChange = [this](TField* f) { CalcularFacturacionPorMedida(f); };
    }
    LinCampo(QStringLiteral("PesoBruto"))->OnChange = [this](TField*) { CalcularRecargoEnergetico(); };
}

void TpcEdicionDocumentosVentas::CalcularFacturacionPorMedida(TField* campo)
{
    // The quantities written further down can bring the price rules back here, since
    // InstalarReglasPrecios hands them this method. The flag stays raised until the guard leaves
    // scope and turns that second entry away.
    if (m_calculandoMedida) return;
    const int por = LinCampo(QStringLiteral("FacturacionPor"))->AsInteger();
    if (por == 0 || LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    TGuardaDocumento guarda(m_calculandoMedida);
    edicion::ProductoDeLinea(*m_lin, *GetProductos());
    if (!m_cristal) m_cristal = new products::TkxCalculoMultiplesCristal(this);
    edicion::CargarCalculadora(*m_cristal, *m_lin, m_productos);

    TField* unidadesAEnviar = LinCampo(QStringLiteral("UnidadesAEnviar"));
    // Only the UnidadesAEnviar field selects the partial branch. Any other trigger, including the
    // nullptr passed by the price rules, starts from Unidades.
    const bool aEnviar = campo == unidadesAEnviar;
    const Money piezas = aEnviar ? unidadesAEnviar->AsCurrency() : LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    Money cantidad;
    double peso = 0;
    // Kind 2 bills the calculator's measure and leaves the weight at 0; kind 1 bills the surface
    // and also derives the weight from it and the product's thickness.
    if (por == 2) {
        cantidad = CalcularCantidadEquivalente(piezas, m_cristal->CalcularMedida());
    } else if (por == 1) {
        const double superficie = m_cristal->CalcularSuperficie();
        // A line with no price takes plain surface times pieces: 3 pieces of 1.5 give 4.5.
        if (!LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency().IsZero())
            cantidad = CalcularCantidadEquivalente(piezas, superficie);
        else
            cantidad = Money::FromDouble(superficie * piezas.ToDouble());
        peso = products::CalcPesoCristal(superficie, m_productos->FieldByName(QStringLiteral("Grosor"))->AsFloat());
    }

    if (aEnviar) {
        LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(cantidad);
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad);
    } else {
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(cantidad);
        LinCampo(QStringLiteral("CantAEnviar"))->SetAsCurrency(cantidad);
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad);
        // A full recalculation also resets the pieces to send, so 5 units ordered means 5 to send,
        // whatever was there before.
        unidadesAEnviar->SetAsCurrency(piezas);
    }
    // The weight goes in before the amounts because its change rule recalculates IPV, which must
    // be on the line by then.
    LinCampo(QStringLiteral("PesoBruto"))->SetAsFloat(peso);
    m_lin->CalcImporteRecargo(m_cab);
    CalcularLinea();
}

Money TpcEdicionDocumentosVentas::CalcularCantidadEquivalente(Money piezas, double medida)
{
    return edicion::CantidadEquivalente(*m_lin, *m_cab, piezas, medida);
}

void TpcEdicionDocumentosVentas::ValidarMedidas(TField*) { edicion::ValidarMedidasLinea(*m_lin); }

void TpcEdicionDocumentosVentas::CalcularRecargoEnergetico()
{
    // Zero or less means the line is not billed by measure, and IPV keeps the value it has.
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() <= 0) return;
    TField* ipv = LinCampo(QStringLiteral("IPV"));
    // A line without product carries no surcharge.
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) {
        ipv->SetAsCurrency(Money());
        return;
    }
    edicion::ProductoDeLinea(*m_lin, *GetProductos());
    ipv->SetAsCurrency(edicion::RecargoEnergeticoLinea(*m_lin, *m_cab, *m_productos));
}

} // namespace sales
