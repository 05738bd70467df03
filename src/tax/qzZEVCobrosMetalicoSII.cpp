/*
 * Compares the cash collected from each counterpart in a year with what the tax agency's SII
 * system holds, and sends the differences. Calcular downloads the agency's records into a list,
 * adds the cash desk amounts by identifier and gives the rows a state; Enviar then sends the
 * pending rows in batches and writes the answers back into them. The Id that Calcular numbers ties
 * the steps together: it travels with a record, returns in the answer and can be named in a
 * refusal. One exchange data set serves the download and the batches, so its content lasts until
 * the next load.
 */
#include "tax/qzZEVCobrosMetalicoSII.h"

#include "accounting/nurSaldos.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEV347Caja.h"
#include "tax/siiLibreria.h"
#include "taxlib/records/dmSII.h"

#include <QDateTime>


namespace tax {

namespace {

const QString kFormatoCobros = QStringLiteral("#,##0.00##;;");
const QString kPendienteCobros = QStringLiteral("Pendiente de Enviar al SII");
const QString kSinConfirmarCobros = QString::fromUtf8("Se ha enviado al sistema SII pero no se ha confirmado la recepción");

TField* EtiquetaCobros(TField* f, const QString& titulo, int ancho = 0)
{
    f->SetDisplayLabel(titulo);
    if (ancho > 0) f->SetDisplayWidth(ancho);
    return f;
}

// The field keeps the number; the option text at that position is just what is shown.
TField* OpcionesCobros(TField* f, const QStringList& opciones)
{
    f->SetDisplayFormat(JoinOptions(opciones));
    f->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return f;
}

// An empty text is stored as null, not as a blank string.
void PonerTextoCobros(TField* f, const QString& v)
{
    if (v.isEmpty()) f->Clear();
    else f->SetAsString(v);
}

// The progress callbacks are optional, and calling an empty std::function would throw.
void LlamarCobros(const std::function<void()>& f)
{
    if (f) f();
}

void LlamarCobros(const std::function<void(const QString&)>& f, const QString& texto)
{
    if (f) f(texto);
}

// The progress shown while the object lives, closed also when the work
// throws.
struct TProgresoAbiertoCobros {
    TProgresoAbiertoCobros(const TProgresoSII& progreso, int pasos) : p(progreso)
    {
        if (p.Iniciar) p.Iniciar(pasos);
    }
    ~TProgresoAbiertoCobros() { LlamarCobros(p.Cerrar); }
    // A reference and not a copy, so the progress object has to outlive this one.
    const TProgresoSII& p;
};

} // namespace

const QStringList& OpcionesTipoIDCobrosSII()
{
    // The position is the number kept in TipoID, with 0 for none, so the order must not change.
    static const QStringList opciones = {QString(),
                                         QStringLiteral("NIF"),
                                         QStringLiteral("NIF-IVA (Intracomunitario)"),
                                         QStringLiteral("Pasaporte"),
                                         QString::fromUtf8("Doc. Oficial Identif. País Residencia"),
                                         QStringLiteral("Cert. Residencia Fiscal"),
                                         QStringLiteral("Otro"),
                                         QStringLiteral("No Censado")};
    return opciones;
}

const QStringList& OpcionesEstadoCobrosSII()
{
    // The position is the value of Estado. The first two are also the operation numbers that
    // Enviar passes to EnviarLote, and rows from 3 on are not sent, so texts can't be moved or
    // inserted freely.
    static const QStringList opciones = {QStringLiteral("Pendiente Alta en SII"), QStringLiteral("Pendiente Modificar en SII"),
                                         QStringLiteral("Pendiente Anular en SII"), QStringLiteral("Registrado en SII"),
                                         QStringLiteral("No es necesario Registrar al SII")};
    return opciones;
}

const QStringList& OpcionesEstadoHaciendaCobrosSII()
{
    // The position is the value of SII_EstadoHacienda; ProcesarRespuesta writes 1 for an accepted
    // row and 2 for one accepted with errors.
    static const QStringList opciones = {QString(), QStringLiteral("Aceptada"), QStringLiteral("Aceptada con Errores"),
                                         QStringLiteral("Anulada")};
    return opciones;
}

Money LimiteCobrosMetalicoSII()
{
    // Calcular compares with <=, so a counterpart the agency does not hold is left out at exactly
    // 6000.00 and declared from 6000.01.
    return Money::FromInt(6000);
}

// ------------------------------------------------------------ the list

void TdcCobrosMetalicoSII::DefineFields()
{
    const QString programa = MessageApplicationTitle();
    // Numbered from 1 again by each Calcular, so an Id means nothing outside the current list.
    EtiquetaCobros(AddIntegerField(QStringLiteral("Id")), QStringLiteral("Id"));
    EtiquetaCobros(AddStringField(QStringLiteral("NIF"), 20), QStringLiteral("NIF"), 9);
    EtiquetaCobros(AddStringField(QStringLiteral("Nombre"), 120), QStringLiteral("Nombre"), 30);
    OpcionesCobros(EtiquetaCobros(AddSmallintField(QStringLiteral("TipoID")), QStringLiteral("Tipo Id")), OpcionesTipoIDCobrosSII());
    EtiquetaCobros(AddStringField(QStringLiteral("Pais"), 2), QString::fromUtf8("País"), 5);
    // Null means that the cash desks gave nothing for this identifier, which Calcular treats
    // differently from an amount of zero.
    EtiquetaCobros(AddBCDField(QStringLiteral("ImporteTotal")), QStringLiteral("Importe Total en ") + programa)
        ->SetDisplayFormat(kFormatoCobros);
    OpcionesCobros(EtiquetaCobros(AddSmallintField(QStringLiteral("Estado")), QStringLiteral("Estado ") + programa), OpcionesEstadoCobrosSII());
    EtiquetaCobros(AddStringField(QStringLiteral("Incidencia"), 500), QStringLiteral("Incidencia"), 50);
    OpcionesCobros(EtiquetaCobros(AddSmallintField(QStringLiteral("SII_EstadoHacienda")), QStringLiteral("Estado Hacienda")),
             OpcionesEstadoHaciendaCobrosSII());
    // The amount the agency holds: first as downloaded, later as returned in the answer to a
    // sending.
    EtiquetaCobros(AddBCDField(QStringLiteral("SII_ImporteTotal")), QStringLiteral("Importe Total en SII"))->SetDisplayFormat(kFormatoCobros);
    EtiquetaCobros(AddStringField(QStringLiteral("SII_CSV"), 30), QStringLiteral("CSV"), 20);
    EtiquetaCobros(AddDateTimeField(QStringLiteral("SII_TimestampPresentacion")), QString::fromUtf8("Fecha Presentación"), 15);
    EtiquetaCobros(AddDateTimeField(QStringLiteral("SII_TimestampUltimaModificacion")), QString::fromUtf8("Fecha Última Modificación"), 15);
}

// ------------------------------------------------------------ the sender

TqzZEVCobrosMetalicoSII::TqzZEVCobrosMetalicoSII(TkxConnection* connection) : TqzZEVBaseComunicacionSII(connection)
{
    m_lista = CreateMemoryDataComponent<TdcCobrosMetalicoSII>(&m_propietario, QStringLiteral("TdcCobrosMetalicoSII"));
    m_lista->DataSet()->Open();
    m_porCuenta = new TMovimientosEfectivoCajaPorCuenta(&m_propietario, connection);
    m_porFactura = new TMovimientosEfectivoCajaPorFraVentas(&m_propietario, connection);
    // Created without an owner because m_cobros deletes it; an owner as well would mean two
    // deletions.
    m_cobros.reset(CreateClientDataSet<taxlib::TdmCobrosSII>(nullptr));
}

TqzZEVCobrosMetalicoSII::~TqzZEVCobrosMetalicoSII() = default;

TkxMemoryDataSet* TqzZEVCobrosMetalicoSII::Lista() const
{
    return m_lista->DataSet();
}

// Works on the current row, which must already be in edit or append state, and leaves the post to
// the caller. A second message is added behind the first after "; ", so earlier findings are kept.
void TqzZEVCobrosMetalicoSII::AnadirIncidencia(const QString& texto)
{
    TField* f = Lista()->FieldByName(QStringLiteral("Incidencia"));
    const QString actual = f->AsString();
    f->SetAsString(actual.isEmpty() ? texto : actual + QStringLiteral("; ") + texto);
}

int TqzZEVCobrosMetalicoSII::ExtraerId(const QString& mensaje)
{
    // The digits up to the closing brace.
    const QString clave = ExtraerClaveSII(mensaje + u'}');
    bool ok = false;
    // A text such as "17}" gives 17. Without a brace indexOf returns -1, and left(-1) gives the
    // whole text, which then has to be a number by itself.
    const int id = clave.left(clave.indexOf(u'}')).toInt(&ok);
    // 0 can stand for "no row named" because Ids start at 1.
    return ok ? id : 0;
}

// Adds an amount to the row of its identifier, whether that row came from the agency or from an
// earlier call, or creates the row. The limit is not looked at here: a counterpart's amount can
// arrive in several parts, and just the final sum can be judged.
void TqzZEVCobrosMetalicoSII::AcumularImporte(const QString& nif, const Money& importe)
{
    // Cash without an identifier can't be assigned to a counterpart and is left out of the list.
    if (nif.isEmpty()) return;
    TkxMemoryDataSet* ds = Lista();
    TField* fImporte = ds->FieldByName(QStringLiteral("ImporteTotal"));
    if (ds->Locate(QStringLiteral("NIF"), Variant(nif), loCaseInsensitive)) {
        ds->Edit();
        // A row downloaded from the agency has no amount of its own yet, so null counts as zero:
        // 4000.00 from invoices and then 2500.00 from accounts give 6500.00.
        fImporte->SetAsCurrency((fImporte->IsNull() ? Money() : fImporte->AsCurrency()) + importe);
        ds->Post();
        return;
    }
    ds->Append();
    // The new Id is not entered in m_enHacienda, and that is how Calcular later knows that the
    // agency does not hold this row.
    ds->FieldByName(QStringLiteral("Id"))->SetAsInteger(++m_contador);
    ds->FieldByName(QStringLiteral("NIF"))->SetAsString(nif);
    // The counterpart's name, country and kind of identifier from the first
    // account of the chart that carries the identifier.
    TkxSQLParamList params;
    const QString empresa = params.Add(Variant(Session().CurrentCompany));
    const QString valor = params.Add(Variant(nif));
    bool hallada = false;
    accounting::LeerFilas(*Connection(),
                          {QStringLiteral("SELECT Titulo, Pais, TipoNIF FROM ZEVCuentas WHERE Empresa = ") + empresa +
                               QStringLiteral(" AND NIF = ") + valor + QStringLiteral(" ORDER BY Cuenta")},
                          params, {TFieldType::String, TFieldType::String, TFieldType::Smallint}, [&](TkxQuery& q) {
                              // The reader hands over every account with the identifier; the flag
                              // keeps the first in account order and passes over the others.
                              if (hallada) return;
                              hallada = true;
                              ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(q.Fields()[0]->AsString());
                              const QString pais = GetCodigoPaisSII(q.Fields()[1]->AsString());
                              // The kind of identifier is taken along with a recognised country;
                              // without one both fields stay empty.
                              if (!pais.isEmpty()) {
                                  ds->FieldByName(QStringLiteral("Pais"))->SetAsString(pais);
                                  if (q.Fields()[2]->IsNull()) ds->FieldByName(QStringLiteral("TipoID"))->Clear();
                                  else ds->FieldByName(QStringLiteral("TipoID"))->SetAsInteger(q.Fields()[2]->AsInteger());
                              }
                          });
    // The row is still being appended while the accounts are read, so that name, country and
    // amount are saved by the one post below.
    fImporte->SetAsCurrency(importe);
    ds->Post();
}

// The order of the steps matters. The agency's records come first, so that cash amounts find their
// rows; the states are set after both readers have added their part; deleting and sorting come
// last.
void TqzZEVCobrosMetalicoSII::Calcular()
{
    const TProgresoSII& progreso = Progreso();
    const TProgresoAbiertoCobros abierto(progreso, 0);
    m_contador = 0;
    // Emptied together with the counter: the Ids start again, and an old entry would mark a new
    // row as held by the agency.
    m_enHacienda.clear();
    LoadDatosTitular();
    CargarPaises();
    TkxMemoryDataSet* ds = Lista();
    TDisableControlsScope sinControles(ds);
    // Reopening drops the rows of an earlier calculation.
    ds->Close();
    ds->Open();

    // What the agency holds for the year.
    LlamarCobros(progreso.Tarea, QStringLiteral("Descargando Cobros del Sistema SII"));
    {
        // The temporary file has to exist until m_cobros has loaded the answer from it, so both
        // steps share this block.
        TArchivoTemporalSII archivo;
        const QString fichero = archivo.Nombre();
        const QString nif = TitularNIF(), nombre = TitularNombre(), certificado = FicheroCertificado(),
                      contrasenya = ContrasenyaCertificado();
        const int ejercicio = Ejercicio;
        LlamarLibreria([&] { return CallLRCobrosMetalicoConsulta(nif, nombre, certificado, contrasenya, fichero, ejercicio, false); });
        m_cobros->LoadFromFile(fichero);
    }
    TDataSet* rs = m_cobros->DataSet();
    const auto campo = [rs](const char* nombre) { return rs->FieldByName(QString::fromLatin1(nombre)); };
    for (rs->First(); !rs->Eof(); rs->Next()) {
        ds->Append();
        const int id = ++m_contador;
        // Remembers that the row came from the agency; the state and the legal limit depend on it
        // below.
        m_enHacienda.insert(id);
        ds->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
        const QString otro = campo("ContraParteOtroID")->AsString();
        // The agency gives either kind of identifier in its own column; the other identifier is
        // preferred and the NIF is used when it is empty.
        PonerTextoCobros(ds->FieldByName(QStringLiteral("NIF")), otro.isEmpty() ? campo("ContraParteNIF")->AsString() : otro);
        PonerTextoCobros(ds->FieldByName(QStringLiteral("Nombre")), campo("ContraParteNombre")->AsString());
        const QString tipoID = campo("ContraParteTipoID")->AsString();
        if (!tipoID.isEmpty()) ds->FieldByName(QStringLiteral("TipoID"))->SetAsInteger(TipoNIFDeTipoIDSII(tipoID));
        PonerTextoCobros(ds->FieldByName(QStringLiteral("Pais")), campo("ContraPartePais")->AsString());
        // A status that can't be read becomes an incidence of its row, so one odd record does not
        // end the whole calculation.
        try {
            ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->SetAsInteger(static_cast<int>(m_cobros->GetEstadoHacienda()));
        } catch (const EkxBase& e) {
            AnadirIncidencia(e.Message());
        }
        if (!campo("ImporteTotal")->IsNull())
            ds->FieldByName(QStringLiteral("SII_ImporteTotal"))->SetAsCurrency(campo("ImporteTotal")->AsCurrency());
        PonerTextoCobros(ds->FieldByName(QStringLiteral("SII_CSV")), campo("SII_CSV")->AsString());
        ds->FieldByName(QStringLiteral("SII_TimestampPresentacion"))->SetValue(campo("SII_TimestampPresentacion")->Value());
        ds->FieldByName(QStringLiteral("SII_TimestampUltimaModificacion"))->SetValue(campo("SII_TimestampUltimaModificacion")->Value());
        if (!campo("SII_DescripcionError")->AsString().isEmpty())
            AnadirIncidencia(QStringLiteral("Error: ") + campo("SII_CodigoError")->AsString() + QStringLiteral(" - ") +
                             campo("SII_DescripcionError")->AsString());
        ds->Post();
    }

    // What the cash desks collected, by sales invoice and then by account.
    LlamarCobros(progreso.Tarea, QString::fromUtf8("Calculando Importes en Metálico"));
    // One reader takes the documents that name a sales invoice and the other those that name no
    // document, so the two don't overlap and their amounts can be added into the same rows.
    m_porFactura->Abrir(Ejercicio);
    for (const TImporteEfectivo& fila : m_porFactura->Filas()) AcumularImporte(StripToAlphanumeric(fila.NIF), fila.Importe);
    m_porCuenta->Abrir(Ejercicio);
    for (const TImporteEfectivo& fila : m_porCuenta->Filas()) AcumularImporte(StripToAlphanumeric(fila.NIF), fila.Importe);

    TField* fId = ds->FieldByName(QStringLiteral("Id"));
    TField* fNombre = ds->FieldByName(QStringLiteral("Nombre"));
    TField* fImporte = ds->FieldByName(QStringLiteral("ImporteTotal"));
    TField* fImporteSII = ds->FieldByName(QStringLiteral("SII_ImporteTotal"));
    TField* fEstado = ds->FieldByName(QStringLiteral("Estado"));
    const QString programa = MessageApplicationTitle();
    // Counterparts the agency does not hold are declared above the legal
    // amount only; those it holds always stay.
    QList<int> bajas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const bool enHacienda = m_enHacienda.contains(fId->AsInteger());
        // With 6000.00 a row not held by the agency goes and with 6000.01 it stays. A held row
        // stays with any amount, since a lower one may have to be reported as a change.
        if (!enHacienda && (fImporte->IsNull() || fImporte->AsCurrency() <= LimiteCobrosMetalicoSII())) {
            // The Id is noted and the row deleted after the loop, because deleting here would move
            // the cursor during the walk.
            bajas << fId->AsInteger();
            continue;
        }
        ds->Edit();
        // For a row made by AcumularImporte, an empty name means that the account lookup gave
        // none.
        if (fNombre->AsString().isEmpty()) AnadirIncidencia(QString::fromUtf8("No existe ningúna cuenta con este NIF"));
        if (!enHacienda) {
            fEstado->SetAsInteger(0);
        } else {
            // Null counts as zero for the comparison. Books 7000.00 against 6500.00 at the agency
            // gives state 1, and equal amounts give 3.
            const Money libros = fImporte->IsNull() ? Money() : fImporte->AsCurrency();
            const Money sii = fImporteSII->IsNull() ? Money() : fImporteSII->AsCurrency();
            if (libros != sii) {
                // When the cash desks have nothing but the agency holds an amount, the state stays
                // null on purpose: the row is reported as missing in the program, and EnviarLote
                // passes over it.
                if (!fImporte->IsNull()) fEstado->SetAsInteger(1);
            } else {
                fEstado->SetAsInteger(3);
            }
        }
        if (fEstado->IsNull()) AnadirIncidencia(QStringLiteral("No existe en ") + programa);
        else if (fEstado->AsInteger() != 3) AnadirIncidencia(kPendienteCobros);
        ds->Post();
    }
    // Looked up by Id because the row positions shift with each deletion.
    for (int id : bajas)
        if (ds->Locate(QStringLiteral("Id"), Variant(id))) ds->Delete();
    ds->SortBy(QStringLiteral("Pais;TipoID;NIF"));
    ds->First();
}

void TqzZEVCobrosMetalicoSII::Enviar()
{
    const TProgresoSII& progreso = Progreso();
    LoadDatosTitular();
    CargarPaises();
    TkxMemoryDataSet* ds = Lista();
    // Belongs to one sending, so that a row answered in an earlier one can be sent again now.
    m_respondidos.clear();
    const TProgresoAbiertoCobros abierto(progreso, ds->RecordCount());
    LlamarCobros(progreso.Fase, QStringLiteral("Envinado Datos al sistema SII"));
    // New records go before changes. A new record accepted with errors is put in state 1, which
    // the second call looks for; m_respondidos, shared by both calls, stops it from being sent
    // twice in one run.
    EnviarLote(0);
    if (!Cancelado()) EnviarLote(1);
    ds->First();
}

// Walks the list once and sends the rows in the given state in groups of at most TamanoLote. A
// round fills the exchange data set, calls the library, writes the answers into the list and
// returns to the row where the next group starts.
void TqzZEVCobrosMetalicoSII::EnviarLote(int operacion)
{
    const TProgresoSII& progreso = Progreso();
    TkxMemoryDataSet* ds = Lista();
    TField* fId = ds->FieldByName(QStringLiteral("Id"));
    TField* fNIF = ds->FieldByName(QStringLiteral("NIF"));
    TField* fNombre = ds->FieldByName(QStringLiteral("Nombre"));
    TField* fTipoID = ds->FieldByName(QStringLiteral("TipoID"));
    TField* fPais = ds->FieldByName(QStringLiteral("Pais"));
    TField* fImporte = ds->FieldByName(QStringLiteral("ImporteTotal"));
    TField* fEstado = ds->FieldByName(QStringLiteral("Estado"));
    TDataSet* rs = m_cobros->DataSet();
    const auto campo = [rs](const char* nombre) { return rs->FieldByName(QString::fromLatin1(nombre)); };

    ds->First();
    while (!ds->Eof()) {
        // A cancel stops before the next batch.
        if (Cancelado()) return;
        LlamarCobros(progreso.Fase, OpcionesEstadoCobrosSII().value(operacion));
        LlamarCobros(progreso.Tarea, QStringLiteral("Generando Paquete XML con Facturas"));
        // Emptied for each batch, as it still holds the answer to the one before.
        m_cobros->OpenEmpty();
        int registros = 0;
        // When the batch is full the cursor has already moved on, so it stands on the first row
        // not looked at yet, or at the end.
        for (; !ds->Eof() && registros < TamanoLote; ds->Next()) {
            // The null test has to come first: a row without a state has nothing to send, and
            // reading it as a number could make it look like state 0.
            if (fEstado->IsNull() || fEstado->AsInteger() >= 3 || fEstado->AsInteger() != operacion ||
                m_respondidos.contains(fId->AsInteger()))
                continue;
            LlamarCobros(progreso.Paso);
            rs->Append();
            // The Id travels as the record's key, and ProcesarRespuesta uses it to find the row
            // again.
            campo("ClaveOrigen")->SetAsString(QString::number(fId->AsInteger()));
            campo("PeriodoEjercicio")->SetAsInteger(Ejercicio);
            // A null kind of identifier is passed as 0, the empty option.
            PonerContraparteSII(rs, fNombre->AsString(), fTipoID->IsNull() ? 0 : fTipoID->AsInteger(),
                                fNIF->AsString().trimmed(), GetCodigoPaisSII(fPais->AsString()));
            if (!fImporte->IsNull()) campo("ImporteTotal")->SetAsCurrency(fImporte->AsCurrency());
            rs->Post();
            ++registros;
        }
        // No pending row was left, which also covers a list with nothing to send, so the library
        // is not called with an empty batch.
        if (registros == 0) break;
        // Where the next batch starts.
        const bool fin = ds->Eof();
        // Taken now because the refusal and the answers move the cursor with Locate. A row number
        // is enough, since no row is added or deleted while sending.
        const int siguiente = ds->RecNo();

        TArchivoTemporalSII archivo;
        const QString fichero = archivo.Nombre();
        m_cobros->SaveToFile(fichero);
        LlamarCobros(progreso.Tarea, QStringLiteral("Enviando Cobros al Sistema SII"));
        // Cleared for each batch; a value left from the one before would keep that row's message
        // from being replaced.
        m_idRechazado = 0;
        const QString nifTitular = TitularNIF(), nombre = TitularNombre(), certificado = FicheroCertificado(),
                      contrasenya = ContrasenyaCertificado();
        try {
            // The file carries the batch out and is read again below as the answer, so it must not
            // be removed in between.
            LlamarLibreria([&] {
                return CallLRCobrosMetalico(static_cast<quint8>(operacion), nifTitular, nombre, certificado, contrasenya, fichero,
                                            false);
            });
        } catch (const EkxBase& e) {
            // A refusal that names a row goes into that row; the rest of
            // the batch is read as it came back.
            const int id = ExtraerId(e.Message());
            // An error that names no row, such as one that concerns the whole call, ends the
            // sending; so does one whose Id is not in the list.
            if (id == 0) throw;
            if (!ds->Locate(QStringLiteral("Id"), Variant(id))) throw;
            ds->Edit();
            ds->FieldByName(QStringLiteral("Incidencia"))->SetAsString(e.Message());
            ds->Post();
            // Tells ProcesarRespuesta to leave this row's message alone.
            m_idRechazado = id;
        }
        LlamarCobros(progreso.Tarea, QStringLiteral("Analizando Respuesta del Sistema SII"));
        m_cobros->LoadFromFile(fichero);
        ProcesarRespuesta(operacion);
        LlamarCobros(progreso.Tarea, QString());
        if (fin) break;
        // Puts the cursor back to where collecting stopped; without it the walk would go on from
        // the last row answered, and could skip rows.
        ds->SetRecNo(siguiente);
    }
}

// Writes each returned record into the list row with the same Id. The operation makes no
// difference here: the new state depends on the answer alone.
void TqzZEVCobrosMetalicoSII::ProcesarRespuesta(int /*operacion*/)
{
    TkxMemoryDataSet* ds = Lista();
    TDataSet* rs = m_cobros->DataSet();
    const auto campo = [rs](const char* nombre) { return rs->FieldByName(QString::fromLatin1(nombre)); };
    TField* fIncidencia = ds->FieldByName(QStringLiteral("Incidencia"));
    for (rs->First(); !rs->Eof(); rs->Next()) {
        const QString clave = campo("ClaveOrigen")->AsString();
        bool ok = false;
        const int id = clave.trimmed().toInt(&ok);
        // A key that is not a number or not in the list is reported, and the other answers are
        // still processed.
        if (!ok || !ds->Locate(QStringLiteral("Id"), Variant(id))) {
            ShowWarning(QStringLiteral("No se ha encontrado la clave: ") + clave + QStringLiteral(" en TdcCobrosMetalicoSII"));
            continue;
        }
        // Noted before the confirmation is looked at, so an unconfirmed row is not sent again in
        // this run either.
        m_respondidos.insert(id);
        ds->Edit();
        // Without confirmation Estado stays as it was, so the row is still pending for a later
        // Enviar and only its message changes.
        if (campo("RecepcionConfirmada")->AsInteger() == 1) {
            int estado = 1, hacienda = 0;
            // Registry state 0 gives "Registrado en SII" and "Aceptada". State 1 gives "Pendiente
            // Modificar en SII" and "Aceptada con Errores", so the row is offered again as a
            // change.
            switch (campo("SII_EstadoRegistro")->AsInteger()) {
            case 0: estado = 3; hacienda = 1; break;
            case 1: estado = 1; hacienda = 2; break;
            default: break;
            }
            ds->FieldByName(QStringLiteral("Estado"))->SetAsInteger(estado);
            ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->SetAsInteger(hacienda);
            TField* importe = ds->FieldByName(QStringLiteral("SII_ImporteTotal"));
            // The agency's amount comes from the answer and not from ImporteTotal, so the list
            // shows what was registered; no amount in the answer clears the field.
            if (campo("ImporteTotal")->IsNull()) importe->Clear();
            else importe->SetAsCurrency(campo("ImporteTotal")->AsCurrency());
            QString incidencia;
            const QString codigo = campo("SII_CodigoError")->AsString();
            const QString texto = campo("SII_DescripcionError")->AsString();
            // The agency's code 0 is no error.
            if ((!codigo.isEmpty() && codigo != u"0") || !texto.isEmpty()) incidencia = QStringLiteral("Error: ") + codigo + QStringLiteral(". ") + texto;
            const QString csv = campo("SII_CSV")->AsString();
            // When none comes, the field keeps the CSV it had and the lack is noted as an
            // incidence.
            if (!csv.isEmpty()) ds->FieldByName(QStringLiteral("SII_CSV"))->SetAsString(csv);
            else incidencia += QStringLiteral("No se ha recibido CSV");
            // Replaces the whole text, so the pending notice that Calcular wrote disappears, and a
            // row accepted without remarks ends with no incidence.
            fIncidencia->SetAsString(incidencia);
            if (!campo("SII_TimestampPresentacion")->IsNull())
                ds->FieldByName(QStringLiteral("SII_TimestampUltimaModificacion"))
                    ->SetAsDateTime(campo("SII_TimestampPresentacion")->AsDateTime());
        } else if (id != m_idRechazado) {
            // The refused row keeps the library's reason.
            fIncidencia->SetAsString(kSinConfirmarCobros);
        }
        ds->Post();
    }
}

} // namespace tax
