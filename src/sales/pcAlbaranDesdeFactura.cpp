/*
 * Builds one new delivery note out of the notes behind an invoice. Crear makes its checks and
 * reads the list of source notes before the transaction opens; inside it, CrearCabecera fills the
 * header and takes the number, the header is posted, and CopiarLineas runs once for each source
 * note. The steps share m_numero and m_linea, so the header has to come first: the lines are
 * written under the number it obtained. The data components outlive a run, which is why a failed
 * one has to be cleaned up in memory as well as rolled back.
 */
#include "sales/pcAlbaranDesdeFactura.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/spAuxiliares.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesDocumentos_p.h"

#include <optional>

namespace sales {

const QString kAlbaranDesdeFacturaSinSerie = QStringLiteral("Debe Seleccionar una Serie ");
const QString kAlbaranDesdeFacturaRetrocedida = QStringLiteral("Factura Retrocedida!");
const QString kComentarioFacturaRectificativa = QStringLiteral("Factura Rectificativa");

namespace {

constexpr uint8_t kAfContadorAlbaran = 9;
constexpr int kAfPasoLinea = 10000;

TField* AfF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }

Variant AfIgual(const QString& valor)
{
    // A list even for one value, matched by position with the list of field names given to
    // SelectWhere.
    return Variant(VariantList{Variant(valor)});
}

const Variant& AfOperadorIgual()
{
    // Built on the first call and kept, so the reference returned stays valid.
    static const Variant igual(VariantList{Variant(QStringLiteral("="))});
    return igual;
}

// The quantities and amounts of a line that a rectifying note negates.
constexpr const char* kAfCamposNegados[] = {"Unidades",        "Cantidad",      "CantAFacturar",  "Importe",
                                            "ImporteSuplidos", "ImporteConIVA", "ImporteRecargo", "ImporteDtos"};

} // namespace

TpcAlbaranDesdeFactura::TpcAlbaranDesdeFactura(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
    m_factura = CreateDataComponent<TdcFacturasVentas>(this, connection);
    m_albaranes = CreateDataComponent<TdcFacturasVentasAlba>(this, connection);
    m_origen = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    m_nuevo = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    m_origenLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_nuevoLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, connection);
}

TpcAlbaranDesdeFactura::~TpcAlbaranDesdeFactura() = default;

QString TpcAlbaranDesdeFactura::Crear(const QString& numFactura, int serie, bool rectificativa)
{
    if (serie == 0) throw EStop(kAlbaranDesdeFacturaSinSerie);
    m_factura->SelectByPKOrRaise(Variant(numFactura));
    if (AfF(m_factura, "Estado")->AsInteger() == 0) throw EStop(kAlbaranDesdeFacturaRetrocedida);

    // Read in full before anything is written. The NumAlbaran order decides which note gives the
    // header (the first) and the order in which the lines are copied.
    QStringList notas;
    m_albaranes->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("NumAlbaran"), AfIgual(numFactura), AfOperadorIgual());
    for (m_albaranes->First(); !m_albaranes->Eof(); m_albaranes->Next()) notas << AfF(m_albaranes, "NumAlbaran")->AsString();
    // Leaves before the transaction, so no counter number is spent on an invoice without notes.
    if (notas.isEmpty()) return QString();
    m_origen->SelectByPKOrRaise(Variant(notas.first()));

    // Both may hold values of an earlier run; without the reset the line numbers would go on from
    // the last note made.
    m_numero.clear();
    m_linea = 0;
    // Declared out here so that the status lives until Crear ends, but filled only once the number
    // it shows is known.
    std::optional<TkxBusyStatus> estado;
    try {
        RunInTransaction(*m_connection, [&] {
            CrearCabecera(serie, rectificativa);
            estado.emplace(QStringLiteral("Creando Albaran: ") + m_numero);
            m_nuevo->Post();
            m_nuevoLin->SelectByPK(Variant());
            for (const QString& nota : notas) CopiarLineas(nota, rectificativa);
        });
    } catch (...) {
        // The rollback undoes the database, not the records still being edited in the components
        // kept for the next run.
        Cancelar();
        m_numero.clear();
        throw;
    }
    return m_numero;
}

void TpcAlbaranDesdeFactura::CrearCabecera(int serie, bool rectificativa)
{
    const QDate hoy = CurrentDate();
    m_nuevo->SelectByPK(Variant());
    m_nuevo->AppendRecord();
    // The copy comes before the assignments below, which overwrite what the new note must not
    // inherit; done later, it would undo them.
    CopyRecordFields(m_origen->DataSet(), m_nuevo->DataSet(), {QStringLiteral("Numero"), QStringLiteral("Operador")}, true);
    AfF(m_nuevo, "Serie")->SetAsInteger(serie);
    // Taken inside Crear's transaction, so a later failure gives the number back.
    m_numero = m_contadores->GetNextNumber(kAfContadorAlbaran, serie, hoy);
    AfF(m_nuevo, "Numero")->SetAsString(m_numero);
    AfF(m_nuevo, "Fecha")->SetAsDateTime(QDateTime(hoy, QTime(0, 0)));
    const QDateTime ahora = CurrentDateTime();
    AfF(m_nuevo, "FechaCreado")->SetAsDateTime(ahora);
    AfF(m_nuevo, "FechaActualizado")->SetAsDateTime(ahora);
    // Today's rate of the currency when it has one; the copied rate otherwise.
    const QString moneda = docs::Str(*m_nuevo, "Moneda");
    if (!moneda.isEmpty()) {
        if (!m_cotizacion) m_cotizacion = new masters::TspGetCotizacionMoneda(this, m_connection);
        m_cotizacion->Moneda = moneda;
        m_cotizacion->Fecha = hoy;
        // A failed lookup or a rate of 0 leaves the rate copied from the source note.
        if (m_cotizacion->Execute() && m_cotizacion->Cotizacion != 0) AfF(m_nuevo, "Cotizacion")->SetAsFloat(m_cotizacion->Cotizacion);
    }
    // These came with the copy and refer to the source note's own documents; NumFactura would tie
    // the new note to an invoice it is not part of.
    for (const char* campo : {"NumOT", "NumPedido", "FechaPedido", "NumFactura"}) AfF(m_nuevo, campo)->Clear();
    docs::SetCur(*m_nuevo, "ImporteCobrado", Money());
    AfF(m_nuevo, "Peso")->SetAsFloat(0);
    AfF(m_nuevo, "Volumen")->SetAsFloat(0);
    // On a note 0 means in edition; on the invoice Crear refuses the same value as reversed.
    AfF(m_nuevo, "Estado")->SetAsInteger(0);
    AfF(m_nuevo, "AbonoDeFactura")->SetValue(AfF(m_factura, "Numero")->Value());
    AfF(m_nuevo, "AbonoFechaFra")->SetValue(AfF(m_factura, "Fecha")->Value());
    if (rectificativa) AfF(m_nuevo, "Comentario")->SetAsString(kComentarioFacturaRectificativa);
}

void TpcAlbaranDesdeFactura::CopiarLineas(const QString& numAlbaran, bool rectificativa)
{
    m_origenLin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), AfIgual(numAlbaran), AfOperadorIgual());
    for (m_origenLin->First(); !m_origenLin->Eof(); m_origenLin->Next()) {
        m_nuevoLin->AppendRecord();
        CopyRecordFields(m_origenLin->DataSet(), m_nuevoLin->DataSet(), {QStringLiteral("Numero")}, true);
        AfF(m_nuevoLin, "Numero")->SetAsString(m_numero);
        // Counted across calls, not per note: source notes of two lines and one line give 10000,
        // 20000 and 30000. Restarting for each note would repeat line numbers within the new one.
        m_linea += kAfPasoLinea;
        AfF(m_nuevoLin, "Linea")->SetAsInteger(m_linea);
        docs::SetCur(*m_nuevoLin, "CantPdte", Money());
        docs::SetCur(*m_nuevoLin, "UnidadesPdtes", Money());
        // Cantidad 3 with Importe 30 becomes -3 and -30. Prices and discounts are not in the list
        // and keep their sign, and a null field stays null instead of turning into 0.
        if (rectificativa)
            for (const char* campo : kAfCamposNegados)
                if (!AfF(m_nuevoLin, campo)->IsNull()) docs::SetCur(*m_nuevoLin, campo, -docs::Cur(*m_nuevoLin, campo));
        m_nuevoLin->Post();
    }
}

void TpcAlbaranDesdeFactura::Cancelar()
{
    // The error may come before either component was opened, hence the test before Cancel.
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(m_nuevo), static_cast<TkxDataComponent*>(m_nuevoLin)})
        if (dc->GetActive()) dc->Cancel();
}

} // namespace sales
