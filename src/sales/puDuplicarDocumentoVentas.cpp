/*
 * Copies a sales document, with its lines and their components, into a new one, possibly in
 * another company. Ejecutar opens the transaction and calls Duplicar, which writes the header,
 * notes the copy in the source and passes each line to CopiarLinea. Derived classes provide the
 * components, the rules on what is left out, and the steps that depend on the document. Problems
 * take two ways: an exception stops the copy at once, while Rechazar records a message and lets it
 * go on, so that one run gathers several. Either way everything is rolled back, the note in the
 * source included.
 */
#include "sales/puDuplicarDocumentoVentas.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"

#include <algorithm>

namespace sales {

const QString kDuplicarEmpresaSinPermiso = QStringLiteral("No Tiene permisos para acceder a esta empresa");

namespace {

constexpr uint8_t kDuContadorPresupuesto = 7;
constexpr uint8_t kDuContadorPedido = 8;

TField* DuF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString DuS(const TkxDataComponent* dc, const char* campo) { return DuF(dc, campo)->AsString(); }

// The same-named fields of one record into another, nulls included, but
// for those named; calculated and database-computed fields are left, and
// read-only ones too when only writable fields are copied.
void DuCopiar(const TkxDataComponent* de, TkxDataComponent* a, const QSet<QString>& excepto, bool soloEscribibles)
{
    for (TField* desde : de->DataSet()->Fields()) {
        if (desde->Calculated() || excepto.contains(desde->FieldName())) continue;
        // The target is searched by name, and a field it lacks is skipped instead of raising an
        // error.
        TField* hacia = a->DataSet()->FindField(desde->FieldName());
        if (!hacia || hacia->Calculated() || hacia->Generated()) continue;
        if (hacia->ReadOnly()) {
            if (soloEscribibles) continue;
            // The lock is lifted for this one assignment and put back even when the assignment
            // throws; otherwise the field would stay writable for the component's later records.
            hacia->SetReadOnly(false);
            try {
                hacia->SetValue(desde->Value());
            } catch (...) {
                hacia->SetReadOnly(true);
                throw;
            }
            hacia->SetReadOnly(true);
            continue;
        }
        hacia->SetValue(desde->Value());
    }
}

// Must run after DuCopiar, which can bring the source's company along. A component without a
// company field is left as it is.
void DuEmpresa(TkxDataComponent* dc, int empresa)
{
    if (TField* f = dc->GetCompanyField()) f->SetAsInteger(empresa);
}

// The comment with the note added after ". " (the note alone on an empty
// comment), within the column's `tamano` characters (0: no limit): the note
// stays whole, the earlier text gives way at its end.
QString DuComentario(const QString& comentario, const QString& nota, int tamano)
{
    if (comentario.isEmpty()) return tamano > 0 ? nota.left(tamano) : nota;
    const QString separador = QStringLiteral(". ");
    QString antes = comentario;
    // With a column of 30 and a note of 21 characters, 30 - 2 - 21 leaves 7 for the earlier text,
    // so a comment of 12 is cut to 7 and the result fills exactly 30.
    if (tamano > 0 && antes.size() + separador.size() + nota.size() > tamano)
        antes.truncate(std::max<qsizetype>(0, tamano - separador.size() - nota.size()));
    // When no room is left for earlier text, the separator goes too. With a column of 22 and a
    // note of 21, the remainder is -1, raised to 0, and the note stands alone; only a note longer
    // than the column is itself cut.
    if (antes.isEmpty()) return tamano > 0 ? nota.left(tamano) : nota;
    return antes + separador + nota;
}

// One equals sign per key column, so n has to match the number of columns and values in the same
// select.
VariantList DuIguales(qsizetype n) { return VariantList(n, Variant(QStringLiteral("="))); }

} // namespace

// ------------------------------------------------------------ the shared copy

TpuDuplicarVentas::TpuDuplicarVentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_incidencias(std::make_unique<TkxIncidenceCollection>())
{
    // Today is only the default; a date set before Ejecutar becomes the new document's.
    Fecha = CurrentDate();
    m_empresa = CreateDataComponent<masters::TdcEmpresa>(this, connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, connection);
    m_centros = CreateDataComponent<masters::TdcCentros>(this, connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_almacenes = CreateDataComponent<products::TdcAlmacenes>(this, connection);
    m_clientes = CreateDataComponent<TdcClientes>(this, connection);
}

TpuDuplicarVentas::~TpuDuplicarVentas() = default;

// Zero stands for the company now open. The result follows the session, so code that switches the
// open company has to ask for it beforehand.
int TpuDuplicarVentas::Empresa() const { return EmpresaDestino != 0 ? EmpresaDestino : CurrentCompany(); }

bool TpuDuplicarVentas::OtraEmpresa() const { return Empresa() != CurrentCompany(); }

// Does not throw: the copy goes on and Ejecutar undoes it at the end. An empty message still makes
// it fail, only without an incidence.
void TpuDuplicarVentas::Rechazar(const QString& mensaje)
{
    if (!mensaje.isEmpty()) m_incidencias->Add(mensaje, kxIncidenceText);
    m_resultado = false;
}

void TpuDuplicarVentas::CheckAlmacenDestino(int empresa, const QString& almacen)
{
    // Within the same company the check is skipped, as is a line without warehouse.
    if (empresa == CurrentCompany() || almacen.isEmpty()) return;
    try {
        m_almacenes->SelectByPKForCompanyOrRaise(empresa, Variant(almacen));
    } catch (const EkxDCRecordNotFound& e) {
        Rechazar(e.Message());
    }
}

// Works like CheckAlmacenDestino: a product the destination lacks is noted, and the remaining
// lines are still looked at.
void TpuDuplicarVentas::CheckProductoDestino(int empresa, const QString& producto)
{
    if (empresa == CurrentCompany() || producto.isEmpty()) return;
    try {
        m_productos->SelectByPKForCompanyOrRaise(empresa, Variant(producto));
    } catch (const EkxDCRecordNotFound& e) {
        Rechazar(e.Message());
    }
}

// Opens no transaction itself and may return false with records already posted, so it relies on
// Ejecutar to roll back.
bool TpuDuplicarVentas::Duplicar()
{
    m_resultado = true;
    NuevoNumero.clear();
    const int empresa = Empresa();
    const QString centro = Centro.trimmed();

    // The copy writes into another company only where the user's group may
    // open it, as the company chooser asks.
    if (empresa != CurrentCompany() && !DataActionRefusal(TkxDataAction::New, nullptr, empresa).isEmpty())
        throw EkxException(kDuplicarEmpresaSinPermiso);

    // Raises if the destination company does not exist, before anything is written.
    m_empresa->SelectByPKOrRaise(Variant(empresa));
    LeerOrigen();
    const int serie = SerieDestino != 0 ? SerieDestino : DuF(m_origen, "Serie")->AsInteger();
    // The source's customer number must also exist in the destination. Unlike a missing product
    // this raises, since no header could be made without the customer.
    m_clientes->SelectByPKForCompanyOrRaise(empresa, DuF(m_origen, "VenCliente")->Value());

    // The header.
    m_nuevo->SelectByPK(Variant());
    m_nuevo->AppendRecord();
    // The copy comes first and the assignments below correct it; in the other order the source's
    // company, dates, operator and state would overwrite the new ones.
    DuCopiar(m_origen, m_nuevo, m_reglas.ExcluidosCab, m_reglas.CabSoloEscribibles);
    DuEmpresa(m_nuevo, empresa);
    DuF(m_nuevo, "Serie")->SetAsInteger(serie);
    const QString numero = m_contadores->GetNextNumber(m_reglas.Contador, serie, CurrentDate(), false, QString(), empresa);
    DuF(m_nuevo, "Numero")->SetAsString(numero);
    DuF(m_nuevo, "Fecha")->SetAsDateTime(QDateTime(Fecha, QTime(0, 0)));
    DuF(m_nuevo, "Operador")->SetAsInteger(CurrentUserNumber());
    // One reading serves both the creation and the update stamp, so they are equal in the new
    // header.
    const QDateTime creado = CurrentDateTime();
    DuF(m_nuevo, "FechaCreado")->SetAsDateTime(creado);
    QString almacenCentro;
    // Without a centre the header keeps the centre and warehouse copied from the source, and each
    // line its own warehouse.
    if (!centro.isEmpty()) {
        // An unknown centre raises and ends the copy, whereas its warehouse, if missing in the
        // destination, is only noted as an incidence.
        m_centros->SelectByPKForCompanyOrRaise(empresa, Variant(centro));
        almacenCentro = DuS(m_centros, "Almacen").trimmed();
        if (!almacenCentro.isEmpty()) {
            CheckAlmacenDestino(empresa, almacenCentro);
            DuF(m_nuevo, "Almacen")->SetAsString(almacenCentro);
        }
        DuF(m_nuevo, "Centro")->SetAsString(centro);
    }
    DuF(m_nuevo, "FechaActualizado")->SetAsDateTime(creado);
    DuF(m_nuevo, "Estado")->SetAsInteger(0);
    // Built from the source's comment before the source gets its own note below, so the copy does
    // not inherit the note about itself.
    DuF(m_nuevo, "Comentario")
        ->SetAsString(DuComentario(DuS(m_origen, "Comentario"), QString::fromUtf8("Duplicado del Nº: ") + NumeroOrigen,
                                   DuF(m_nuevo, "Comentario")->Size()));
    m_nuevo->Post();
    // Set before the loop because CopiarLinea writes it into every line and component.
    NuevoNumero = numero;

    // The source, while its state lets it, notes the copy.
    if (DuF(m_origen, "Estado")->AsInteger() < m_reglas.EstadoNotaHasta) {
        // The source is changed in the same transaction as the copy, so a failed copy leaves no
        // note of a document that does not exist.
        m_origen->Edit();
        DuF(m_origen, "Comentario")
            ->SetAsString(DuComentario(DuS(m_origen, "Comentario"), m_reglas.NotaOrigen + numero, DuF(m_origen, "Comentario")->Size()));
        m_origen->Post();
    }

    m_nuevoLin->SelectByPK(Variant());
    m_nuevoComp->SelectByPK(Variant());
    // The loop does not stop at a refusal, so the incidences cover all lines.
    for (m_origenLin->First(); !m_origenLin->Eof(); m_origenLin->Next()) CopiarLinea(almacenCentro);
    return m_resultado;
}

void TpuDuplicarVentas::CopiarLinea(const QString& almacenCentro)
{
    const int empresa = Empresa();
    // The centre's warehouse was already checked once for the header; only when there is none does
    // each line's own warehouse need checking.
    if (almacenCentro.isEmpty()) CheckAlmacenDestino(empresa, DuS(m_origenLin, "Almacen"));
    CheckProductoDestino(empresa, DuS(m_origenLin, "Producto"));

    m_nuevoLin->AppendRecord();
    // Linea is in neither class's list of excluded line fields, so the new line keeps the source's
    // line number, gaps included. The components, which leave out only Numero, therefore still
    // match their line.
    DuCopiar(m_origenLin, m_nuevoLin, m_reglas.ExcluidosLin, false);
    DuF(m_nuevoLin, "Numero")->SetAsString(NuevoNumero);
    DuEmpresa(m_nuevoLin, empresa);
    if (!almacenCentro.isEmpty()) DuF(m_nuevoLin, "Almacen")->SetAsString(almacenCentro);
    // Called after number, company and warehouse are set, so the check sees the line as it will be
    // stored, and before the post.
    RevisarLinea();
    CalcularImportesLinea();
    m_nuevoLin->Post();

    LeerComponentesOrigen();
    for (m_origenComp->First(); !m_origenComp->Eof(); m_origenComp->Next()) {
        m_nuevoComp->AppendRecord();
        // The third argument excludes only the document number; Linea and LineaComponente come
        // along and tie the component to its new line.
        DuCopiar(m_origenComp, m_nuevoComp, {QStringLiteral("Numero")}, false);
        DuF(m_nuevoComp, "Numero")->SetAsString(NuevoNumero);
        DuEmpresa(m_nuevoComp, empresa);
        m_nuevoComp->Post();
    }
}

// Returns true when the copy is committed and false when it was refused, with the reasons in the
// incidences. Exceptions are passed on after the rollback.
bool TpuDuplicarVentas::Ejecutar()
{
    // Messages of an earlier run would otherwise mix with this one's.
    m_incidencias->Clear();
    m_connection->BeginTrans();
    bool ok = false;
    try {
        ok = Duplicar();
    } catch (...) {
        // Records still being edited are dropped before the rollback, so the components do not
        // hold half-written data for the next run. The source is among them because it may have
        // been caught while its note was added.
        for (TkxDataComponent* dc : {m_nuevo, m_origen, m_nuevoLin, m_nuevoComp})
            if (dc->GetActive()) dc->Cancel();
        m_connection->RollbackTrans();
        // The number belongs to a document that was just undone, so the caller must not see it.
        NuevoNumero.clear();
        throw;
    }
    if (ok) {
        m_connection->CommitTrans();
    } else {
        m_connection->RollbackTrans();
        NuevoNumero.clear();
    }
    return ok;
}

// ------------------------------------------------------------ quotes and orders

TpuDuplicarDocumentoVentas::TpuDuplicarDocumentoVentas(QObject* owner, TkxConnection* connection, int tipoDoc)
    : TpuDuplicarVentas(owner, connection), m_tipoDoc(tipoDoc)
{
    // Any type other than a quote is numbered as an order.
    m_reglas.Contador = tipoDoc == kTipoDocPresupuesto ? kDuContadorPresupuesto : kDuContadorPedido;
    m_reglas.ExcluidosCab = {QStringLiteral("Serie"), QStringLiteral("Numero")};
    // What was already sent, sold, returned or ordered belongs to the source: copying an order
    // line with 5 of 10 units sent must not bring the 5 along.
    m_reglas.ExcluidosLin = {QStringLiteral("Numero"),          QStringLiteral("UnidadesEnviadas"),   QStringLiteral("CantEnviada"),
                             QStringLiteral("NumeroOP"),        QStringLiteral("TPVUniVendidas"),     QStringLiteral("TPVUniTraspasos"),
                             QStringLiteral("TPVUniDevueltas"), QStringLiteral("TPVUniEncargosEsp"), QStringLiteral("PedidoCompraNumero")};
    m_reglas.NotaOrigen = QString::fromUtf8("Generado Duplicado en el Nº: ");
    // Only a source in state 0 gets the note.
    m_reglas.EstadoNotaHasta = 1;

    m_cabOrigen = CreateDataComponent<TdcDocumentosVentasCab>(this, connection);
    m_cabOrigen->SetTipoDoc(tipoDoc);
    // The source's comment is noted without the modification stamps.
    m_cabOrigen->KeepStamps = true;
    m_cabNuevo = CreateDataComponent<TdcDocumentosVentasCab>(this, connection);
    // Both headers get the type before any record is read or appended.
    m_cabNuevo->SetTipoDoc(tipoDoc);
    m_linNueva = CreateDataComponent<TdcDocumentosVentasLin>(this, connection);
    // The base works through these generic pointers, while the typed ones to the same objects
    // remain for calls such as CalcularImportes.
    m_origen = m_cabOrigen;
    m_nuevo = m_cabNuevo;
    m_origenLin = CreateDataComponent<TdcDocumentosVentasLin>(this, connection);
    m_nuevoLin = m_linNueva;
    m_origenComp = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, connection);
    m_nuevoComp = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, connection);
}

void TpuDuplicarDocumentoVentas::LeerOrigen()
{
    // The key is type plus number, in that order, so the number alone would not tell a quote from
    // an order. A missing source raises here, before the new header is begun.
    m_origen->SelectByPKOrRaise(Variant(VariantList{Variant(m_tipoDoc), Variant(NumeroOrigen)}));
    m_origenLin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                             Variant(VariantList{Variant(m_tipoDoc), Variant(NumeroOrigen)}), Variant(DuIguales(2)));
}

void TpuDuplicarDocumentoVentas::LeerComponentesOrigen()
{
    // The line number is taken from the line m_origenLin stands on, so the result is only valid
    // for that step of the loop.
    m_origenComp->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")}, 0,
                              QStringLiteral("LineaComponente"),
                              Variant(VariantList{Variant(m_tipoDoc), Variant(NumeroOrigen), DuF(m_origenLin, "Linea")->Value()}),
                              Variant(DuIguales(3)));
}

// A hook because the base holds its lines as plain data components, and the calculation needs the
// typed line and header.
void TpuDuplicarDocumentoVentas::CalcularImportesLinea() { m_linNueva->CalcularImportes(m_cabNuevo); }

} // namespace sales
