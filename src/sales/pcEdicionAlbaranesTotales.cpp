// The totals record of a delivery note, the customer's credit and the
// centre's tariff after each stored or deleted line.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVisorTPV.h"
#include "sales/qzDesglosarBases.h"
#include "sales/qzSumarUnidadesAlbaran.h"
#include "sales/salesEdicionControl_p.h"
#include "sales/salesOptions.h"

namespace sales {

namespace {

// The letter of a series (1 = "A" ... 26 = "Z").
QString albtotLetraSerie(int serie)
{
    return serie >= 1 && serie <= 26 ? QString(QChar(u'A' + serie - 1)) : QString();
}

} // namespace

// The totals of the note as stored: one grouped query by VAT and surcharge.
void TpcEdicionAlbaranesVentas::CalcularTotales()
{
    CalcularTotalesDocumento(
        *m_cab, *m_totales, [this](const QString& numero) { m_desglosarBases->Execute(numero, *m_totales); },
        QStringLiteral("TotalAlbaranConIVA"), [this](const QString& nombre, Money valor) { SetVariable(nombre, valor); });
}

// The customer's credit against the change of the note: the credit left
// after a passed check is kept, so that a line post does not read the
// customer's pending amounts again (salesEdicionControl_p.h).
void TpcEdicionAlbaranesVentas::AcumularCredito(Money importe)
{
    if (m_validandoCliente || m_aplicandoCliente || !SalesOptions().AvisaLimiteCredito) return;
    sales::AcumularCredito(*m_credito, m_creditoConocido, m_creditoCliente, m_creditoLibre,
                           CabCampo(QStringLiteral("FraCliente"))->AsInteger(), importe);
}

void TpcEdicionAlbaranesVentas::LinAfterPost()
{
    CalcularTotales();
    // Bulk rewrites and moves ask nothing after each line.
    if (m_recalculandoLineas) return;
    const int serieAbonos = SalesOptions().SerieAbonos;
    const int serie = CabCampo(QStringLiteral("Serie"))->AsInteger();
    if (Variable(QStringLiteral("SumaImportes")) < Money() && serieAbonos > 0 && serie != serieAbonos &&
        serie != masters::RegistroEmpresaActiva().SerieTPV) {
        const QString letra = albtotLetraSerie(serieAbonos);
        if (ConfirmYesNo(QStringLiteral("Los abonos se deben realizar en la serie ") + letra + QStringLiteral(".\r\n") +
                             QString::fromUtf8("¿Desea Cambiar este Albarán a la serie ") + letra + u'?',
                         QStringLiteral("ABONO"), 2))
            CambiarSerieA(serieAbonos);
    }
    ComprobarTarifaCentro();
    // The pole display shows the line (nothing while it is off).
    if (m_visor)
        m_visor->MostrarLinea(LinCampo(QStringLiteral("Descripcion"))->AsString(),
                              LinCampo(QStringLiteral("Importe"))->DisplayText());
}

void TpcEdicionAlbaranesVentas::LinAfterDelete()
{
    CalcularTotales();
    if (m_recalculandoLineas) return;
    ComprobarTarifaCentro();
}

void TpcEdicionAlbaranesVentas::ComprobarTarifaCentro()
{
    if (m_tarifaCentro.isEmpty() || m_unidadesCambioTarifa <= Money()) return;
    if (!m_sumarUnidades) m_sumarUnidades = new TqzSumarUnidadesAlbaran(this, m_connection);
    const double suma = m_sumarUnidades->Execute(CabCampo(QStringLiteral("Numero"))->AsString());
    const QString tarifa = CabCampo(QStringLiteral("Tarifa"))->AsString();
    if (Money::FromDouble(suma) > m_unidadesCambioTarifa) {
        if (tarifa != m_tarifaCentro && ConfirmarCambioTarifa(suma)) {
            if (m_cab->GetState() == TDataSetState::Browse) m_cab->Edit();
            CabCampo(QStringLiteral("Tarifa"))->SetAsString(m_tarifaCentro);
        }
        return;
    }
    if (tarifa != m_tarifaCentro) return;
    CargarCliente(CabCampo(QStringLiteral("VenCliente"))->AsInteger());
    const QString tarifaCliente = m_clientes->FieldByName(QStringLiteral("Tarifa"))->AsString();
    if (tarifaCliente != tarifa && ConfirmarCambioTarifa(suma)) {
        if (m_cab->GetState() == TDataSetState::Browse) m_cab->Edit();
        CabCampo(QStringLiteral("Tarifa"))->SetAsString(tarifaCliente);
    }
}

bool TpcEdicionAlbaranesVentas::ConfirmarCambioTarifa(double sumaUnidades)
{
    TkxOptionsRequest pregunta;
    pregunta.caption = QStringLiteral("Cambio de Tarifa");
    pregunta.message = QStringLiteral("La Suma de las Unidades es: ") + QString::number(sumaUnidades, 'g', 15) +
                       QStringLiteral("\r\n") + QString::fromUtf8(" ¿Confirma el Cambio de Tarifa?");
    pregunta.kind = TMsgDlgType::mtConfirmation;
    pregunta.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
    pregunta.optionIndex = 0;
    return AskOptions(pregunta) == 0;
}

} // namespace sales
