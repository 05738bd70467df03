#include "tax/qzZEV_SII_AnularRegistro.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"

#include <memory>

namespace tax {

using namespace accounting;

namespace {

const QString kAnuladaSII = QStringLiteral("ANULADA EN EL SISTEMA SII");

// The amounts of the header that an annulled invoice no longer carries.
const char* const kImportesAnularSII[] = {"IRPFBase", "IRPFImporte", "Suplidos", "ImporteMetalico", "PPagoImporte",
                                          "FinanciacionImporte", "OtrosImpuestos", "ImporteFactura"};

TField* CampoAnularSII(const TkxDataComponent& dc, const char* name)
{
    return dc.FieldByName(QString::fromLatin1(name));
}

} // namespace

bool TqzZEV_SII_AnularRegistro::Anular(int ejercicio, int numero, int linea)
{
    std::unique_ptr<TdcZEVAsientosCab> asiento(CreateDataComponent<TdcZEVAsientosCab>(nullptr, m_connection));
    if (!asiento->SelectByPK(Variant(VariantList{Variant(ejercicio), Variant(numero)})) ||
        CampoAnularSII(*asiento, "Estado")->AsInteger() != 0)
        throw EStop(QStringLiteral("El Asiento no esta en el borrador"));

    std::unique_ptr<TdcZEVAsientosLin> lineas(CreateDataComponent<TdcZEVAsientosLin>(nullptr, m_connection));
    Variant clave;
    if (lineas->SelectByPK(Variant(VariantList{Variant(ejercicio), Variant(numero), Variant(linea)})) &&
        CampoAnularSII(*lineas, "FacturaNumero")->AsInteger() != 0)
        lineas->GetClaveFactura(clave);
    if (clave.IsEmpty() || lineas->GetLibroFactura() < 0)
        throw EStop(QStringLiteral("La línea no esta vinculada a ningúna factura"));

    std::unique_ptr<TdcZEVFacturasCab> factura(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    factura->SetEmitidas(lineas->GetLibroFactura() == static_cast<int>(TLibroIVA::Emitidas));
    if (!factura->SelectByPK(clave) || !factura->RegistradaEnSII())
        throw EStop(QStringLiteral("La Factura no esta registrada en el sistema SII"));

    // Its year open and its date inside it, its VAT period not declared.
    std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, m_connection));
    ejercicios->ComprobarFechaEjercicio(ejercicio, CampoAnularSII(*factura, "Fecha")->AsDateTime().date());
    factura->ComprobarPeriodoCerrado();

    TkxOptionsRequest pregunta;
    pregunta.message = QStringLiteral("FACTURA REGISTRADA EN EL SISTEMA SII");
    pregunta.caption = ResolveMessageCaption(QString());
    pregunta.options = {QStringLiteral("Marcar como ANULADA en el Sistema SII"), QStringLiteral("Cancelar")};
    pregunta.optionIndex = 1;
    if (AskOptions(pregunta) != 0) return false;

    RunInTransaction(*m_connection, [&] {
        factura->Edit();
        CampoAnularSII(*factura, "SII_Estado")->SetAsInteger(static_cast<int>(TEstadoSII::PendienteAnular));
        CampoAnularSII(*factura, "SII_Anulado")->SetAsInteger(1);
        CampoAnularSII(*factura, "Asiento")->Clear();
        for (const char* importe : kImportesAnularSII) CampoAnularSII(*factura, importe)->SetAsCurrency(Money());
        TField* comentario = CampoAnularSII(*factura, "Comentario");
        const QString anterior = comentario->AsString().trimmed();
        comentario->SetAsString(anterior.isEmpty() ? kAnuladaSII : kAnuladaSII + u' ' + anterior);
        factura->Post();

        std::unique_ptr<TdcZEVFacturasIVA> bases(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, m_connection));
        bases->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")}, 0,
                           QStringLiteral("Lin"), clave,
                           Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                               Variant(QStringLiteral("="))}));
        while (!bases->IsEmpty()) bases->Delete();

        lineas->Edit();
        CampoAnularSII(*lineas, "FacturaLibro")->SetAsInteger(0);
        CampoAnularSII(*lineas, "FacturaNumero")->Clear();
        lineas->Post();
    });
    return true;
}

} // namespace tax
