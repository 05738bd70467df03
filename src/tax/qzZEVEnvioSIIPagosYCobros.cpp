/*
 * Sends the pending cash-criterion payments and collections to the SII and writes the answers
 * back. CargarPendientes fills a memory list for display, while EnviarPendientes selects the
 * movements again with the same filter and passes them to EnviarLote once per book. There
 * AnadirRegistro turns movements into records, EnviarArchivo exchanges each full record set with
 * the library through a temporary file, and ProcesarRespuesta stores the outcome in movements,
 * history and list. The text key "Ejercicio|Libro|Numero|Lin" ties record, movement, error message
 * and list row together. SetFiltro has to come before loading or sending.
 */
#include "tax/qzZEVEnvioSIIPagosYCobros.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "taxlib/records/dmSII.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSII.h"
#include "tax/siiLibreria.h"

#include <QScopeGuard>
#include <QStringList>

namespace tax {

using accounting::TdcZEVFacturasCab;
using accounting::TdcZEVFacturasSIILog;
using taxlib::TdmPagosCobrosSII;

namespace {

// The order must match the one in which ClaveMovimiento joins the values and ValoresClave returns
// them, because Locate pairs names and values by position.
const QString kCamposClaveMovimiento = QStringLiteral("Ejercicio;Libro;Numero;Lin");
const QString kIncidencia = QStringLiteral("Incidencia");
const QString kSinConfirmar = QString::fromUtf8("Se ha enviado al sistema SII pero no se ha confirmado la recepción");

TField* Campo(const TDataSet* ds, const char* name) { return ds->FieldByName(QString::fromLatin1(name)); }

// The movement key's values of a "Ejercicio|Libro|Numero|Lin" text; an
// empty list when the text has not four numbers.
VariantList ValoresClave(const QString& clave)
{
    const QStringList partes = clave.split(u'|');
    if (partes.size() != 4) return {};
    VariantList valores;
    for (const QString& parte : partes) {
        bool ok = false;
        const int valor = parte.trimmed().toInt(&ok);
        // One part that is not a number discards the whole key, so callers test only for an empty
        // list. "2024|1|15|2" gives 2024, 1, 15 and 2, while "2024|1|x|2" gives nothing.
        if (!ok) return {};
        valores.append(Variant(valor));
    }
    return valores;
}

// Builds the text that goes out as ClaveOrigen and comes back in the answer, where ValoresClave
// splits it again. Separator and field order have to change in both functions together.
QString ClaveMovimiento(const TDataSet* ds)
{
    return QStringList{Campo(ds, "Ejercicio")->AsString(), Campo(ds, "Libro")->AsString(), Campo(ds, "Numero")->AsString(),
                       Campo(ds, "Lin")->AsString()}
        .join(u'|');
}

void Avisar(const std::function<void(const QString&)>& handler, const QString& mensaje, bool error)
{
    if (handler) handler(mensaje);
    else if (error) ShowError(mensaje);
    else ShowWarning(mensaje);
}

} // namespace

// ------------------------------------------------------------ the pending list

TdcPagosCobrosPendientesEnvioSII::TdcPagosCobrosPendientesEnvioSII(QObject* owner, const QString& name,
                                                                   TkxConnection* connection)
    : TkxMemoryDataComponent(owner, name)
{
    // The query component has to exist before DefineFields runs, since the list models its fields
    // on it. Its controls stay disabled so that nothing bound to it follows the cursor while
    // Cargar reads.
    m_movimientos = CreateDataComponent<TdcZEVFacturasIVACajaSIIConsulta>(this, connection);
    m_movimientos->DisableControls();
}

TdcPagosCobrosPendientesEnvioSII::~TdcPagosCobrosPendientesEnvioSII() = default;

void TdcPagosCobrosPendientesEnvioSII::DefineFields()
{
    const auto como = [this](const char* name, int ancho = -1) {
        TField* f = AddFieldLike(*m_movimientos->FieldByName(QString::fromLatin1(name)));
        if (ancho >= 0) f->SetDisplayWidth(ancho);
        return f;
    };
    como("Ejercicio");
    como("Libro");
    como("Numero");
    como("Fecha");
    TField* documento = como("Documento", 10);
    documento->SetSize(35);
    como("Lin");
    como("FechaEmision");
    TField* nombre = como("Nombre", 30);
    nombre->SetSize(120);
    como("Importe");
    // The one column that does not come from the query: AnotarIncidencia and ProcesarRespuesta
    // fill it with error texts after the list has been loaded.
    TField* incidencia = AddStringField(kIncidencia, 500);
    incidencia->SetDisplayLabel(kIncidencia);
    incidencia->SetDisplayWidth(50);
}

void TdcPagosCobrosPendientesEnvioSII::Cargar(int libro, const QDate& desde, const QDate& hasta)
{
    TkxMemoryDataSet* lista = DataSet();
    lista->Close();
    lista->Open();
    m_movimientos->SelectPendientes(libro, desde, hasta);
    const auto cerrar = qScopeGuard([this] { m_movimientos->Close(); });
    // These names must exist both in the query and in DefineFields. Incidencia is left out, so a
    // freshly loaded row starts without an error text.
    static const char* const copiados[] = {"Ejercicio", "Libro", "Numero", "Fecha", "Documento",
                                           "Lin", "FechaEmision", "Nombre", "Importe"};
    TDataSet* origen = m_movimientos->DataSet();
    for (origen->First(); !origen->Eof(); origen->Next()) {
        lista->Append();
        for (const char* name : copiados) Campo(lista, name)->SetValue(Campo(origen, name)->Value());
        lista->Post();
    }
    lista->First();
}

bool TdcPagosCobrosPendientesEnvioSII::Localizar(const QString& clave)
{
    const VariantList valores = ValoresClave(clave);
    if (valores.isEmpty() || !DataSet()->Active()) return false;
    return DataSet()->Locate(kCamposClaveMovimiento, Variant(valores));
}

// ------------------------------------------------------------ the sender

TqzZEVEnvioSIIPagosYCobros::TqzZEVEnvioSIIPagosYCobros(TkxConnection* connection)
    : TqzZEVBaseComunicacionSII(connection), m_owner(std::make_unique<QObject>())
{
    // These components hang from m_owner, and the raw pointers only refer to them. The record set
    // gets no parent, as its unique_ptr is its sole owner.
    m_pendientes = CreateMemoryDataComponent<TdcPagosCobrosPendientesEnvioSII>(m_owner.get(), QString(), connection);
    m_movimientos = CreateDataComponent<TdcZEVFacturasIVACajaSII>(m_owner.get(), connection);
    m_movimientos->DisableControls();
    m_facturas = CreateDataComponent<TdcZEVFacturasCab>(m_owner.get(), connection);
    m_facturas->DisableControls();
    m_log = CreateDataComponent<TdcZEVFacturasSIILog>(m_owner.get(), connection);
    m_log->DisableControls();
    m_recordSet.reset(CreateClientDataSet<TdmPagosCobrosSII>(nullptr));
}

TqzZEVEnvioSIIPagosYCobros::~TqzZEVEnvioSIIPagosYCobros()
{
    if (TDataSet* ds = m_recordSet ? m_recordSet->DataSet() : nullptr) ds->Close();
}

// Only stores the values. The same filter should stand for loading and for sending, because errors
// and answers are shown on rows found by key in the loaded list.
void TqzZEVEnvioSIIPagosYCobros::SetFiltro(int libro, const QDate& desde, const QDate& hasta)
{
    m_libro = libro;
    m_desde = desde;
    m_hasta = hasta;
}

void TqzZEVEnvioSIIPagosYCobros::CargarPendientes() { m_pendientes->Cargar(m_libro, m_desde, m_hasta); }

// Null is tested before the conversion so that a missing value cannot pass for 0 and go out as
// "05". A value of 1 gives "02", and 7 gives an empty text.
QString TqzZEVEnvioSIIPagosYCobros::MedioSII(const Variant& medio)
{
    if (medio.IsEmpty()) return QString();
    switch (medio.ToInt()) {
    case 0: return QStringLiteral("05");
    case 1: return QStringLiteral("02");
    case 2: return QStringLiteral("04");
    case 3: return QStringLiteral("03");
    default: return QString();
    }
}

QString TqzZEVEnvioSIIPagosYCobros::ExtraerClave(const QString& mensaje) { return ExtraerClaveSII(mensaje); }

void TqzZEVEnvioSIIPagosYCobros::LimpiarIncidencias()
{
    TkxMemoryDataSet* lista = m_pendientes->DataSet();
    if (!lista->Active()) return;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        TField* incidencia = lista->FieldByName(kIncidencia);
        if (incidencia->AsString().isEmpty()) continue;
        lista->Edit();
        incidencia->Clear();
        lista->Post();
    }
    lista->First();
}

// Finds the list row through the key inside the message and puts the whole message on it. False
// means that the message names no key or that its row is not in the list; EnviarLote then lets the
// exception go on instead of losing it.
bool TqzZEVEnvioSIIPagosYCobros::AnotarIncidencia(const QString& mensaje)
{
    const QString clave = ExtraerClave(mensaje);
    if (clave.isEmpty() || !m_pendientes->Localizar(clave)) return false;
    TkxMemoryDataSet* lista = m_pendientes->DataSet();
    lista->Edit();
    lista->FieldByName(kIncidencia)->SetAsString(mensaje);
    lista->Post();
    return true;
}

void TqzZEVEnvioSIIPagosYCobros::EnviarPendientes()
{
    const TProgresoSII& progreso = Progreso();
    if (progreso.Iniciar) progreso.Iniciar(m_pendientes->DataSet()->Active() ? m_pendientes->DataSet()->RecordCount() : 0);
    // Guards run in reverse order of declaration: the list first returns to its first row with its
    // controls enabled, and the progress display closes last, also when an exception leaves the
    // method.
    const auto cerrar = qScopeGuard([&progreso] {
        if (progreso.Cerrar) progreso.Cerrar();
    });
    if (progreso.Fase) progreso.Fase(QStringLiteral("Envinado Datos al sistema SII"));
    LoadDatosTitular();
    CargarPaises();
    const TBloqueoEnvioSII bloqueo(*this, false);
    TkxMemoryDataSet* lista = m_pendientes->DataSet();
    // Sending without a loaded list is possible: an empty one is opened, and a failure that names
    // a movement then finds no row and is thrown on.
    if (!lista->Active()) lista->Open();
    lista->DisableControls();
    const auto mostrar = qScopeGuard([lista] {
        lista->First();
        lista->EnableControls();
    });
    LimpiarIncidencias();
    m_movimientos->SelectPendientes(m_libro, m_desde, m_hasta);
    // Only the registration exists for payments and collections.
    EnviarLote(0, 0);
    if (!Cancelado()) EnviarLote(1, 0);
}

// Walks the selection once for a book and operation, cutting it into files of at most TamanoLote
// records, which must be at least 1. With TamanoLote 2 and three matching movements in positions 1
// to 3, the first pass stops at position 3, sends two records, returns to position 3 and sends the
// last one. Cancelling takes effect between files: a file already begun is completed and sent.
void TqzZEVEnvioSIIPagosYCobros::EnviarLote(int libro, int operacion)
{
    const TProgresoSII& progreso = Progreso();
    TDataSet* movimientos = m_movimientos->DataSet();
    if (!movimientos->Active()) return;
    TDataSet* registros = m_recordSet->DataSet();
    const QString fase = GetOptionText(libro, Campo(movimientos, "Libro")->DisplayFormat()) + QStringLiteral("s - ") +
                         GetOptionText(operacion, Campo(movimientos, "SII_Estado")->DisplayFormat());
    movimientos->First();
    while (!movimientos->Eof() && !Cancelado()) {
        m_recordSet->OpenEmpty();
        if (progreso.Fase) progreso.Fase(fase);
        if (progreso.Tarea) progreso.Tarea(QStringLiteral("Generando Paquete XML con Cobros/Pagos"));
        int siguiente = 0;
        for (; !movimientos->Eof(); movimientos->Next()) {
            if (registros->RecordCount() >= TamanoLote) {
                // Remembers the first movement not yet examined, because ProcesarRespuesta moves
                // this same cursor with Locate. A value left at zero means the end was reached.
                siguiente = movimientos->RecNo();
                break;
            }
            const int estado = Campo(movimientos, "SII_Estado")->AsInteger();
            if (estado == 3 || Campo(movimientos, "Libro")->AsInteger() != libro || estado != operacion) continue;
            if (progreso.Paso) progreso.Paso();
            try {
                AnadirRegistro();
            } catch (const EkxBase& e) {
                // A failure after Append leaves a half-filled record, which is cancelled so that
                // it does not reach the file.
                if (registros->State() == TDataSetState::Insert || registros->State() == TDataSetState::Edit)
                    registros->Cancel();
                // A movement that fails but has a row in the list only gets its text there and the
                // batch goes on; without a row to show it, the whole send stops.
                if (!AnotarIncidencia(e.Message())) throw;
            }
        }
        if (registros->RecordCount() > 0) EnviarArchivo(libro, operacion);
        if (siguiente == 0) break;
        movimientos->SetRecNo(siguiente);
    }
}

// Turns the current movement and its invoice into one record. The invoice is read before Append,
// so a missing or unsent invoice leaves no record begun.
void TqzZEVEnvioSIIPagosYCobros::AnadirRegistro()
{
    const TDataSet* mov = m_movimientos->DataSet();
    const Variant clave(VariantList{Campo(mov, "Ejercicio")->Value(), Campo(mov, "Libro")->Value(), Campo(mov, "Numero")->Value()});
    m_facturas->SetEmitidas(Campo(mov, "Libro")->AsInteger() == static_cast<int>(accounting::TLibroIVA::Emitidas));
    m_facturas->SelectByPKOrRaise(clave);
    const TDataSet* fra = m_facturas->DataSet();
    // A movement of an invoice the agency has not yet received waits for it.
    if (Campo(fra, "SII_Estado")->AsInteger() <= 0) return;

    TDataSet* rs = m_recordSet->DataSet();
    const auto poner = [rs](const char* name, const Variant& value) { Campo(rs, name)->SetValue(value); };
    rs->Append();
    poner("ClaveOrigen", Variant(ClaveMovimiento(mov)));
    poner("NumFra", Variant(Campo(fra, "Documento")->AsString().trimmed()));
    if (!Campo(fra, "FechaEmision")->IsNull()) poner("FechaExpedicion", Variant(Campo(fra, "FechaEmision")->AsDateTime().date()));
    PonerContraparteSII(rs, Campo(fra, "Nombre")->AsString(), Campo(fra, "TipoNIF")->AsInteger(),
                        Campo(fra, "NIF")->AsString().trimmed(), GetCodigoPaisSII(Campo(fra, "Pais")->AsString()));
    if (!Campo(mov, "Fecha")->IsNull()) poner("Fecha", Variant(Campo(mov, "Fecha")->AsDateTime().date()));
    poner("TipoMedio", Variant(MedioSII(Campo(mov, "Medio")->Value())));
    poner("CuentaOMedio", Variant(Campo(mov, "IBAN")->AsString()));
    poner("ImporteTotal", Variant(Campo(mov, "Importe")->AsCurrency()));
    rs->Post();
}

// Writes the batch to a temporary file, has the library work on it and reads the answer back from
// the same file, so the record set then holds answers in place of what was sent. The inner block
// ends before ProcesarRespuesta, so the file's lifetime does not extend over the write-back.
void TqzZEVEnvioSIIPagosYCobros::EnviarArchivo(int libro, int operacion)
{
    const TProgresoSII& progreso = Progreso();
    const quint8 codigo = static_cast<quint8>(operacion >= 0 && operacion <= 2 ? operacion : 3);
    {
        // The file holds tax data: private to this user, gone whatever happens.
        const TArchivoTemporalSII archivo;
        m_recordSet->SaveToFile(archivo.Nombre());
        if (progreso.Tarea) progreso.Tarea(QStringLiteral("Enviando Cobros/Pagos al Sistema SII"));
        const QString nif = TitularNIF(), nombre = TitularNombre(), certificado = FicheroCertificado(),
                      contrasenya = ContrasenyaCertificado(), fichero = archivo.Nombre();
        try {
            LlamarLibreria([=]() {
                return libro == 1 ? CallLRCobrosEmitidas(codigo, nif, nombre, certificado, contrasenya, fichero, false)
                                  : CallLRPagosRecibidas(codigo, nif, nombre, certificado, contrasenya, fichero, false);
            });
        } catch (const EkxBase& e) {
            // An error while noting the message is swallowed, so that the throw below passes on
            // the library's original exception.
            try {
                AnotarIncidencia(e.Message());
            } catch (const EkxBase&) {
            }
            throw;
        }
        if (progreso.Tarea) progreso.Tarea(QStringLiteral("Analizando Respuesta del Sistema SII"));
        m_recordSet->LoadFromFile(archivo.Nombre());
    }
    ProcesarRespuesta(codigo);
    if (progreso.Tarea) progreso.Tarea(QString());
}

void TqzZEVEnvioSIIPagosYCobros::ProcesarRespuesta(int operacion)
{
    Q_UNUSED(operacion);
    // A batch of the same second as the one before, or as the company's
    // latest history row (the invoices' sender writes there too), comes one
    // second later: the time is part of the history's key.
    const QDateTime ahora = CurrentDateTime();
    // Milliseconds are dropped so that times compare in whole seconds. At 10:15:30.480, with the
    // previous batch at 10:15:30, this one gets 10:15:31; if the latest history row also has
    // 10:15:31, it gets 10:15:32.
    QDateTime envio(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
    if (m_fechaEnvio.isValid() && m_fechaEnvio >= envio) envio = m_fechaEnvio.addSecs(1);
    const QDateTime ultima = UltimaFechaEnvioSII(Connection());
    if (ultima.isValid() && ultima >= envio) envio = ultima.addSecs(1);
    m_fechaEnvio = envio;
    m_clavesLog.clear();
    TDataSet* rs = m_recordSet->DataSet();
    TDataSet* mov = m_movimientos->DataSet();
    TkxMemoryDataSet* lista = m_pendientes->DataSet();
    // What the list shows of the answers changes once they are written: a
    // key with its text, or with none to leave the list.
    QList<std::pair<QString, QString>> cambios;
    const auto anotar = [&cambios](const QString& clave, const QString& texto) { cambios.append({clave, texto}); };
    // The batch's write-back is one transaction: a program that dies before
    // its end leaves the movements pending as they were.
    RunInTransaction(*Connection(), [&] {
        for (rs->First(); !rs->Eof(); rs->Next()) {
            const QString clave = Campo(rs, "ClaveOrigen")->AsString();
            const VariantList valores = ValoresClave(clave);
            // Locate also places the movement cursor, on which the edit below and EscribirLog
            // depend. An answer without a matching movement is only reported, with no history row
            // and no change in the list.
            if (valores.isEmpty() || !mov->Locate(kCamposClaveMovimiento, Variant(valores))) {
                Avisar(OnAviso, QStringLiteral("No se ha encontrado la clave: ") + clave + QStringLiteral(" en ") +
                                    QString::fromLatin1(m_movimientos->ClassName()),
                       false);
                continue;
            }
            if (Campo(rs, "RecepcionConfirmada")->AsInteger() != 1) {
                EscribirLog(kSinConfirmar);
                anotar(clave, kSinConfirmar);
                continue;
            }
            QString extra;
            const QString csv = Campo(rs, "SII_CSV")->AsString();
            try {
                m_movimientos->Edit();
                // The value must be present and 0; a null must not pass for a registration. A
                // registered record without CSV still gets its state, but the note in extra turns
                // the outcome into an error text, so its row stays in the list.
                if (!Campo(rs, "SII_EstadoRegistro")->IsNull() && Campo(rs, "SII_EstadoRegistro")->AsInteger() == 0) {
                    Campo(mov, "SII_Estado")->SetAsInteger(static_cast<int>(accounting::TEstadoSII::Registrado));
                    if (csv.isEmpty()) extra = QStringLiteral("No se ha recibido CSV");
                    else Campo(mov, "SII_CSV")->SetAsString(csv);
                    if (!Campo(rs, "SII_TimestampPresentacion")->IsNull())
                        Campo(mov, "SII_TS_Presentacion")->SetAsDateTime(Campo(rs, "SII_TimestampPresentacion")->AsDateTime());
                }
                m_movimientos->Post();
            } catch (const EkxBase& e) {
                // Leaves edit mode before the cursor moves to the next answer. The error goes into
                // the history and the list instead of stopping the batch.
                if (m_movimientos->GetState() == TDataSetState::Edit) m_movimientos->Cancel();
                extra = QStringLiteral("Error: ") + e.Message() + extra;
            }
            const qint64 codigoError = Campo(rs, "SII_CodigoError")->AsLargeInt();
            const QString descripcion = Campo(rs, "SII_DescripcionError")->AsString();
            QString resultado;
            if (codigoError != 0 || !descripcion.isEmpty() || !extra.isEmpty()) {
                resultado = QStringLiteral("Error: ") + Campo(rs, "SII_CodigoError")->AsString() + QStringLiteral(". ") + descripcion +
                            u' ' + extra;
                anotar(clave, resultado);
            } else {
                resultado = QStringLiteral("Coreccto. CSV: ") + csv;
                anotar(clave, QString());
            }
            EscribirLog(resultado);
        }
    });
    // Reached only when the transaction has gone through, so the list shows no outcome that was
    // rolled back. A failure on one row is ignored, because the database already holds the result.
    for (const auto& [clave, texto] : cambios) {
        try {
            if (!m_pendientes->Localizar(clave)) continue;
            if (texto.isEmpty()) {
                lista->Delete();
                continue;
            }
            lista->Edit();
            lista->FieldByName(kIncidencia)->SetAsString(texto);
            lista->Post();
        } catch (const EkxBase&) {
        }
    }
}

// Reads the invoice from the current movement, so the caller must have located it first. A
// database error is reported and not passed on, which lets the remaining answers be handled.
void TqzZEVEnvioSIIPagosYCobros::EscribirLog(const QString& resultado)
{
    const TDataSet* mov = m_movimientos->DataSet();
    const QString clave = Campo(mov, "Ejercicio")->AsString() + Campo(mov, "Libro")->AsString() + Campo(mov, "Numero")->AsString();
    // The time is part of the history's key: a second movement of an invoice
    // in this batch, next to the first or not, goes one second later (the
    // time only moves on, so no earlier row of the batch meets it).
    if (m_clavesLog.contains(clave)) m_fechaEnvio = m_fechaEnvio.addSecs(1);
    try {
        m_log->AppendRecord();
        TDataSet* log = m_log->DataSet();
        Campo(log, "Ejercicio")->SetValue(Campo(mov, "Ejercicio")->Value());
        Campo(log, "Libro")->SetValue(Campo(mov, "Libro")->Value());
        Campo(log, "Numero")->SetValue(Campo(mov, "Numero")->Value());
        Campo(log, "FechaEnvio")->SetAsDateTime(m_fechaEnvio);
        Campo(log, "Accion")->SetAsInteger(0);
        Campo(log, "Resultado")->SetAsString(QStringLiteral("Cobro/Pago ") + resultado);
        m_log->Post();
        // Only a posted row marks its invoice as logged. Two movements of one invoice in a batch
        // stamped 10:00:05 get rows at 10:00:05 and 10:00:06, and rows of other invoices after
        // them carry 10:00:06 too.
        m_clavesLog.insert(clave);
    } catch (const EkxBase& e) {
        if (m_log->GetState() == TDataSetState::Insert) m_log->Cancel();
        Avisar(OnError, e.Message(), true);
    }
}

} // namespace tax
