#include "documents/puServirDocumentos.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/spAuxiliares.h"

namespace documents {

void CopiarRegistro(const TkxDataComponent* de, TkxDataComponent* a)
{
    for (TField* desde : de->DataSet()->Fields()) {
        if (desde->Calculated()) continue;
        TField* hacia = a->DataSet()->FindField(desde->FieldName());
        if (!hacia || hacia->Calculated() || hacia->Generated()) continue;
        const bool soloLectura = hacia->ReadOnly();
        hacia->SetReadOnly(false);
        try {
            hacia->SetValue(desde->Value());
        } catch (...) {
            hacia->SetReadOnly(soloLectura);
            throw;
        }
        hacia->SetReadOnly(soloLectura);
    }
}

void VaciarComponente(TkxDataComponent* dc) { dc->SelectByPK(Variant()); }

void SeleccionarLineasDocumento(TkxDataComponent* lineas, int tipo, const QString& numero)
{
    lineas->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                        Variant(VariantList{Variant(tipo), Variant(numero)}),
                        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

namespace {

TkxConnection* ConexionPropia(QObject* owner, TkxConnection* como)
{
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    return NewConnectionLike(*modelo, owner);
}

} // namespace

TpuServirDocumento::TpuServirDocumento(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner)
{
    ProcessConnection = ConexionPropia(this, como);
}

TpuServirDocumento::~TpuServirDocumento() = default;

double TpuServirDocumento::Cotizacion(const QString& moneda, const QDate& fecha)
{
    // The rate's reader is made on first use.
    if (!m_cotizacion) m_cotizacion = new masters::TspGetCotizacionMoneda(this, ProcessConnection);
    m_cotizacion->Moneda = moneda;
    m_cotizacion->Fecha = fecha;
    m_cotizacion->Execute();
    return m_cotizacion->Cotizacion;
}

bool TpuServirDocumento::AbrirDocumento(TkxDataComponent* cab, TkxDataComponent* lin, int tipo, const QString& numero,
                                        const TTextosServir& textos)
{
    if (!cab->SelectByPK(Variant(VariantList{Variant(tipo), Variant(numero)}))) {
        Incidences().Add(numero + textos.Inexistente, kxIncidenceError);
        return false;
    }
    if (cab->FieldByName(QStringLiteral("Conforme"))->AsInteger() != 1) {
        Incidences().Add(numero + textos.NoConforme, kxIncidenceWarning);
        return false;
    }
    SeleccionarLineasDocumento(lin, tipo, numero);
    if (lin->IsEmpty()) {
        Incidences().Add(numero + textos.SinLineas, kxIncidenceWarning);
        return false;
    }
    return true;
}

} // namespace documents
