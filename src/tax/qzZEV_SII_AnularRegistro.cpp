/*
 * Marks a registered invoice as annulled and detaches it from its draft entry line. The work runs
 * in three stages: load and check the entry, the line, the invoice and its bases, then ask the
 * user, then write. Every refusal therefore comes before the question, and nothing is edited until
 * the user has confirmed. The data components loaded for the checks are the same ones edited
 * afterwards, so they must stay open and positioned until the end.
 */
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
const QString kTituloAnularSII = QStringLiteral("FACTURA REGISTRADA EN EL SISTEMA SII");

// The amounts of the header that an annulled invoice no longer carries.
const char* const kImportesAnularSII[] = {"IRPFPorc",     "IRPFBase",            "IRPFImporte",    "Suplidos",
                                          "ImporteMetalico", "FinanciacionImporte", "PPagoImporte", "OtrosImpuestos",
                                          "ImporteFactura"};

// Fetches a field by its name, so the names used in this code must match those of the data
// components exactly.
TField* CampoAnularSII(const TkxDataComponent& dc, const char* name)
{
    return dc.FieldByName(QString::fromLatin1(name));
}

// The question of the annulment: what it cannot undo, with the invoice's
// number and date.
TkxOptionsRequest PreguntaAnularSII(const TdcZEVFacturasCab& factura)
{
    const QChar comillas = u'"';
    TkxOptionsRequest pregunta;
    pregunta.kind = TMsgDlgType::mtWarning;
    pregunta.caption = kTituloAnularSII;
    pregunta.message = kTituloAnularSII + QStringLiteral("\r\n") + QStringLiteral("¿Confirma que desea ") + comillas +
                       QStringLiteral("Anular") + comillas + QStringLiteral(" esta factura en el registro del Sistema SII?");
    pregunta.options = {QStringLiteral("Marcar como ANULADA en el Sistema SII"), QStringLiteral("Cancelar")};
    pregunta.descriptions = {
        QStringLiteral("ATENCIÓN: Una vez anulada, el sistema SII no permitira volver a presentar otra factura    ") +
        QStringLiteral("\r\n") + QStringLiteral("con el Nº: ") + comillas + CampoAnularSII(factura, "Documento")->AsString() +
        comillas + QStringLiteral(" y con fecha: ") + comillas + CampoAnularSII(factura, "Fecha")->AsString() + comillas};
    // Options count from 0, so 1 preselects "Cancelar" and the user must choose the annulment
    // deliberately.
    pregunta.optionIndex = 1;
    return pregunta;
}

} // namespace

bool TqzZEV_SII_AnularRegistro::Anular(int ejercicio, int numero, int linea)
{
    // A key that does not exist raises the component's own not-found error.
    std::unique_ptr<TdcZEVAsientosCab> asiento(CreateDataComponent<TdcZEVAsientosCab>(nullptr, m_connection));
    asiento->SelectByPKOrRaise(Variant(VariantList{Variant(ejercicio), Variant(numero)}));
    // Only an Estado of 0 or less passes as a draft; 1, for example, is refused before the line is
    // even loaded.
    if (CampoAnularSII(*asiento, "Estado")->AsInteger() > 0) throw EStop(QStringLiteral("El Asiento no esta en el borrador"));

    std::unique_ptr<TdcZEVAsientosLin> lineas(CreateDataComponent<TdcZEVAsientosLin>(nullptr, m_connection));
    lineas->SelectByPKOrRaise(Variant(VariantList{Variant(ejercicio), Variant(numero), Variant(linea)}));
    // A number of 0 means the line has no invoice, so the key below is never built with it.
    const int facturaNumero = CampoAnularSII(*lineas, "FacturaNumero")->AsInteger();
    if (facturaNumero == 0) throw EStop(QStringLiteral("La línea no esta vinculada a ningúna factura"));

    // The received book for FacturaLibro 1, the issued one otherwise.
    const bool recibida = CampoAnularSII(*lineas, "FacturaLibro")->AsInteger() == 1;
    // The line's FacturaLibro and the book in the invoice's key are separate codes, so the value
    // is converted through TLibroIVA and not copied.
    const int libro = static_cast<int>(recibida ? TLibroIVA::Recibidas : TLibroIVA::Emitidas);
    // Year, book and number identify the header, and the same three values select its bases
    // further down. The order must match the column list given to SelectWhere.
    const Variant clave(VariantList{CampoAnularSII(*lineas, "Ejercicio")->Value(), Variant(libro), Variant(facturaNumero)});
    std::unique_ptr<TdcZEVFacturasCab> factura(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    // The component is told which book it works on before the invoice is loaded.
    factura->SetEmitidas(!recibida);
    // An invoice that is not found and one that is not registered end in the same refusal. The
    // order of the two tests matters, as the registration can only be read from a loaded record.
    if (!factura->SelectByPK(clave) || !factura->RegistradaEnSII())
        throw EStop(QStringLiteral("La Factura no esta registrada en el sistema SII"));

    // Its year open and its date inside it, its VAT period not declared.
    if (!CampoAnularSII(*factura, "Ejercicio")->IsNull()) {
        std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, m_connection));
        // The year and date check comes first and the declared period second; either one stops the
        // annulment by raising, so no result is tested here.
        ejercicios->ComprobarFechaEjercicio(CampoAnularSII(*factura, "Ejercicio")->AsInteger(),
                                            CampoAnularSII(*factura, "Fecha")->AsDateTime().date());
        factura->ComprobarPeriodoCerrado();
    }

    std::unique_ptr<TdcZEVFacturasIVA> bases(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, m_connection));
    // The three "=" pair up with the three columns and the three values of the key. This selection
    // decides what gets deleted later, as every record in it is removed, so it must never be wider
    // than one invoice.
    bases->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")}, 0,
                       QStringLiteral("Lin"), clave,
                       Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                           Variant(QStringLiteral("="))}));

    // Only option 0, the annulment, goes on; any other answer returns false with nothing edited.
    if (AskOptions(PreguntaAnularSII(*factura)) != 0) return false;

    // The invoice, its bases and the line change together. If one of them fails to save, the
    // others must not remain, or the line could point at an emptied invoice.
    RunInTransaction(*m_connection, [&] {
        factura->Edit();
        // Only the pending state is stored; nothing is sent to the SII from this method.
        CampoAnularSII(*factura, "SII_Estado")->SetAsInteger(static_cast<int>(TEstadoSII::PendienteAnular));
        CampoAnularSII(*factura, "SII_Anulado")->SetAsInteger(1);
        CampoAnularSII(*factura, "Asiento")->Clear();
        // These amounts become zero and not null, unlike Asiento and the line's two invoice
        // fields, which are cleared.
        for (const char* importe : kImportesAnularSII) CampoAnularSII(*factura, importe)->SetAsCurrency(Money());
        TField* comentario = CampoAnularSII(*factura, "Comentario");
        // The mark goes in front, so the earlier comment text is kept after it.
        comentario->SetAsString(kAnuladaSII + comentario->AsString());
        factura->Post();

        while (!bases->IsEmpty()) bases->Delete();

        lineas->Edit();
        CampoAnularSII(*lineas, "FacturaLibro")->Clear();
        CampoAnularSII(*lineas, "FacturaNumero")->Clear();
        lineas->Post();
    });
    return true;
}

} // namespace tax
