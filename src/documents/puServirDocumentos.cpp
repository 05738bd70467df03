/*
 * Loads an approved quote or order with its lines, builds an order header out of a quote and
 * closes the quote afterwards. A derived process goes on only when AbrirDocumento gives true,
 * takes the header from CabeceraDesdePresupuesto, posts it itself, and calls CerrarPresupuesto
 * last, since that may delete the records the copy was read from. The constructor gives every run
 * its own ProcessConnection, which supplies the lock clause and the exchange rates. Refusals are
 * reported as incidences and a false result, not as exceptions.
 */
#include "documents/puServirDocumentos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/spAuxiliares.h"

namespace documents {

void CopiarRegistro(const TkxDataComponent* de, TkxDataComponent* a)
{
    for (TField* desde : de->DataSet()->Fields()) {
        if (desde->Calculated()) continue;
        TField* hacia = a->DataSet()->FindField(desde->FieldName());
        // A source field without a namesake in the target is dropped without an error, so the two
        // tables may differ in their columns.
        if (!hacia || hacia->Calculated() || hacia->Generated()) continue;
        // The flag is lifted for the one assignment and put back on both ways out, so a value that
        // fails to convert does not leave the field writable.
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

void SeleccionarLineasDocumento(TkxDataComponent* lineas, int tipo, const QString& numero, const QString& bloqueo)
{
    // Values and operators pair with the field names by position. The lock clause rides on the
    // order text because SQL wants it after ORDER BY; an empty one leaves plain "Linea".
    lineas->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea") + bloqueo,
                        Variant(VariantList{Variant(tipo), Variant(numero)}),
                        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

namespace {

TkxConnection* ConexionPropia(QObject* owner, TkxConnection* como)
{
    // The model only serves to make a new connection. With neither a given nor a shared one this
    // throws before the dereference below.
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
    // The same reader serves later calls, so both inputs are set again before each Execute.
    m_cotizacion->Moneda = moneda;
    m_cotizacion->Fecha = fecha;
    m_cotizacion->Execute();
    return m_cotizacion->Cotizacion;
}

void TpuServirDocumento::CabeceraDesdePresupuesto(const TkxDataComponent* presupuesto, TkxDataComponent* pedido, int tipo,
                                                  const QString& numero, const QDate& fecha)
{
    VaciarComponente(pedido);
    pedido->AppendRecord();
    // The copy comes before the assignments below: the other way round, the quote's own kind,
    // number, dates and state would overwrite the order's.
    CopiarRegistro(presupuesto, pedido);
    const auto campo = [pedido](const char* nombre) { return pedido->FieldByName(QString::fromLatin1(nombre)); };
    // Read once, so that both stamps of a new order are equal.
    const QDateTime ahora = CurrentDateTime();
    campo("TipoDoc")->SetAsInteger(tipo);
    campo("Serie")->SetAsInteger(presupuesto->FieldByName(QStringLiteral("Serie"))->AsInteger());
    campo("Numero")->SetAsString(numero);
    campo("Fecha")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    campo("FechaCreado")->SetAsDateTime(ahora);
    campo("FechaActualizado")->SetAsDateTime(ahora);
    campo("Estado")->SetAsInteger(0);
    const QString moneda = campo("Moneda")->AsString();
    if (!moneda.isEmpty()) {
        const double cotizacion = Cotizacion(moneda, fecha);
        // A rate of 0 means none was found; the Cotizacion copied from the quote then stays.
        if (cotizacion != 0) campo("Cotizacion")->SetAsFloat(cotizacion);
    }
}

void TpuServirDocumento::CerrarPresupuesto(TkxDataComponent* cab, TkxDataComponent* lin, bool conservar, int estado,
                                           const QString& campo, const QString& numero)
{
    if (conservar) {
        cab->Edit();
        cab->FieldByName(QStringLiteral("Estado"))->SetAsInteger(estado);
        cab->FieldByName(campo)->SetAsString(numero);
        cab->Post();
    } else {
        // Lines go before their header, so no line is ever left without one. Each Delete shortens
        // the set until it is empty; a quote without lines skips the loop.
        lin->First();
        while (!lin->IsEmpty()) lin->Delete();
        cab->Delete();
    }
}

bool TpuServirDocumento::AbrirDocumento(TkxDataComponent* cab, TkxDataComponent* lin, int tipo, const QString& numero,
                                        const TTextosServir& textos, bool bloquear)
{
    const QString bloqueo = bloquear ? ProcessConnection->Dialect().ForUpdate() : QString();
    // The choice hangs on the clause, not on bloquear: a dialect that gives an empty clause gets
    // the plain read by key even when a lock was asked for.
    const bool hay = bloqueo.isEmpty()
                         ? cab->SelectByPK(Variant(VariantList{Variant(tipo), Variant(numero)}))
                         : cab->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Numero") + bloqueo,
                                            Variant(VariantList{Variant(tipo), Variant(numero)}),
                                            Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))})) &&
                               !cab->IsEmpty();
    if (!hay) {
        Incidences().Add(numero + textos.Inexistente, kxIncidenceError);
        return false;
    }
    if (cab->FieldByName(QStringLiteral("Conforme"))->AsInteger() != 1) {
        Incidences().Add(numero + textos.NoConforme, kxIncidenceWarning);
        return false;
    }
    // The header is read, and locked if asked, before its lines, so two runs of one document meet
    // at the header row and the second waits there.
    SeleccionarLineasDocumento(lin, tipo, numero, bloqueo);
    if (lin->IsEmpty()) {
        Incidences().Add(numero + textos.SinLineas, kxIncidenceWarning);
        return false;
    }
    return true;
}

} // namespace documents
