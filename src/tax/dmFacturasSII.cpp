/*
 * Builds and runs the selections that feed the SII sending windows, and turns a book invoice into
 * the agency's keys. The private helpers compose one WHERE text and bind its parameters, so the
 * headers and their bases are chosen by the same conditions. The base lines are opened once for
 * the whole selection and then walked invoice by invoice through an index of first records. The
 * pending list is an in-memory copy of the selected headers, and single rows can be read again
 * from the database. The remaining functions check the company's enrolment, supply the choice
 * texts and translate them back into dates or codes.
 */
#include "tax/dmFacturasSII.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDateTime>

namespace tax {

namespace {

// The conditions are qualified with this table name because the bases and the cash movements join
// the header, and columns such as Empresa and Libro exist on both sides.
const QString kCab = QStringLiteral("ZEVFacturasCab");

// The conditions on the book invoices (columns of table `t`) of the filter,
// with the parameters :Empresa, :Desde and :Hasta. Without `pendientes`
// the SII states are left out.
QString Condiciones(const TFiltroSII& f, bool pendientes, const QString& t)
{
    // The company condition is unconditional, so the text is never empty and each later condition
    // can start with AND.
    QString w = t + QStringLiteral(".Empresa = :Empresa");
    // An invalid date leaves out both the condition and its parameter. AbrirFiltro repeats the
    // same isValid tests when it binds, so the two must be changed together.
    if (f.Desde.isValid()) w += QStringLiteral(" AND %1.Fecha >= :Desde").arg(t);
    if (f.Hasta.isValid()) w += QStringLiteral(" AND %1.Fecha <= :Hasta").arg(t);
    // The filter value is one more than the stored Libro, because 0 means both books: 1 selects
    // Libro 0 (received) and 2 selects Libro 1 (issued).
    if (f.Libro == 1) w += QStringLiteral(" AND %1.Libro = 0").arg(t);
    else if (f.Libro == 2) w += QStringLiteral(" AND %1.Libro = 1").arg(t);
    // The self-charged side of purchases is never sent.
    w += QStringLiteral(" AND NOT (%1.Libro = 1 AND %1.Tipo = 2) AND NOT (%1.Libro = 1 AND %1.Tipo = 6)").arg(t);
    // The period selections stop here, with the company, dates, book and excluded kinds but no
    // state condition.
    if (!pendientes) return w;
    // A state never written reads as pending registration.
    const QString estado = QStringLiteral("COALESCE(%1.SII_Estado, 0)").arg(t);
    // The choice is one more than the stored state: choice 2 (Modificaciones) becomes "= 1".
    // Choice 0 takes the three pending states together, and a value above 3 adds no condition.
    if (f.TipoComunicacion == 0) w += QStringLiteral(" AND %1 < 3").arg(estado);
    else if (f.TipoComunicacion <= 3) w += QStringLiteral(" AND %1 = %2").arg(estado).arg(f.TipoComunicacion - 1);
    // In SQL a comparison with NULL is not true, so "<> 2" alone would drop the invoices the
    // agency has not answered yet. The explicit IS NULL keeps them under "Sin Error".
    if (f.EstadoHacienda == 1) w += QStringLiteral(" AND %1.SII_EstadoHacienda = 2").arg(t);
    else if (f.EstadoHacienda == 2)
        w += QStringLiteral(" AND (%1.SII_EstadoHacienda <> 2 OR %1.SII_EstadoHacienda IS NULL)").arg(t);
    return w;
}

// Opens `sql` on the component with the filter's parameters bound.
bool AbrirFiltro(TkxDataComponent& dc, const QString& sql, const TFiltroSII& f)
{
    // The previous result is closed and the new text set before the parameters are looked up by
    // name, since they are the ones that this text declares.
    dc.Initialize();
    dc.Close();
    dc.Query()->SetSQLText(sql);
    dc.Query()->ParamByName(QStringLiteral("Empresa")).SetValue(Variant(CurrentCompany()));
    // Desde is bound at midnight, so the whole first day is included.
    if (f.Desde.isValid())
        dc.Query()->ParamByName(QStringLiteral("Desde")).SetValue(Variant(QDateTime(f.Desde, QTime(0, 0))));
    // Hasta is bound at the last millisecond of its day. With midnight instead, an invoice stored
    // with a time on the last day, say 10:30, would fall outside "<= :Hasta".
    if (f.Hasta.isValid())
        dc.Query()->ParamByName(QStringLiteral("Hasta")).SetValue(Variant(QDateTime(f.Hasta, QTime(23, 59, 59, 999))));
    return dc.SelectSQL(sql);
}

// The values go in by position, so the order must stay that of the members of TFiltroSII.
TFiltroSII Filtro(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda, const QDate& desde, const QDate& hasta)
{
    return TFiltroSII{libro, tipoComunicacion, estadoHacienda, desde, hasta};
}

// Invoice key of the current row, such as "2024|1|37". FiltrarFactura composes the same text from
// numbers and Localizar splits it, so separator and order must agree in the three places.
QString Clave(const TkxDataComponent& dc)
{
    return dc.FieldByName(QStringLiteral("Ejercicio"))->AsString() + QLatin1Char('|') +
           dc.FieldByName(QStringLiteral("Libro"))->AsString() + QLatin1Char('|') +
           dc.FieldByName(QStringLiteral("Numero"))->AsString();
}

// A blank country counts as Spain, and case and outer spaces are ignored, so "" and " es " both
// give true.
bool EsEspanya(const QString& pais)
{
    const QString p = pais.trimmed();
    return p.isEmpty() || p.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0;
}

// The texts are decoded as UTF-8, which accented literals need.
QStringList Lista(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

} // namespace

// ------------------------------------------------------------ the book invoices

bool TdcZEVFacturasCabSII::SelectPendientes(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda,
                                            const QDate& desde, const QDate& hasta)
{
    // The same filter object builds the conditions and binds the parameters, which keeps both in
    // step.
    const TFiltroSII f = Filtro(libro, tipoComunicacion, estadoHacienda, desde, hasta);
    return AbrirFiltro(*this,
                 QStringLiteral("SELECT * FROM ZEVFacturasCab WHERE %1 ORDER BY Libro, Fecha, Documento")
                     .arg(Condiciones(f, true, kCab)),
                 f);
}

bool TdcZEVFacturasCabSII::SelectPeriodo(quint8 libro, const QDate& desde, const QDate& hasta)
{
    // The two zeros are placeholders: with `pendientes` false, Condiciones returns before it looks
    // at either state filter.
    const TFiltroSII f = Filtro(libro, 0, 0, desde, hasta);
    return AbrirFiltro(*this,
                 QStringLiteral("SELECT * FROM ZEVFacturasCab WHERE %1 ORDER BY Libro, Fecha, Documento")
                     .arg(Condiciones(f, false, kCab)),
                 f);
}

QString TdcZEVFacturasCabSII::ClaveOrigen() const { return Clave(*this); }

// Adds the document, the name and the key to the message so that the user can find the invoice. It
// does not return, which is why the class functions below can end in a call to it without a return
// value.
void TdcZEVFacturasCabSII::RaiseFacturaError(const QString& mensaje) const
{
    throw EkxException(mensaje + QStringLiteral("\r\n") + QStringLiteral(" Documento: ") +
                       FieldByName(QStringLiteral("Documento"))->AsString() + QStringLiteral(" - ") +
                       FieldByName(QStringLiteral("Nombre"))->AsString() + QStringLiteral(" {Clave:") + ClaveOrigen() +
                       QStringLiteral("}"));
}

QString TdcZEVFacturasCabSII::GetTipoFacturaSII() const
{
    // The rectifying test goes first and wins over the others: a rectifying import gives "R1", not
    // "F5" or "F6".
    if (FieldByName(QStringLiteral("Naturaleza"))->AsInteger() == 1) return QStringLiteral("R1");
    const int libro = FieldByName(QStringLiteral("Libro"))->AsInteger();
    if (libro == 1) {
        // Both conditions are needed. An issued invoice with a blank NIF but a TipoNIF other than
        // 0 still has a counterpart here and ends as "F1".
        const bool sinContraparte = FieldByName(QStringLiteral("TipoNIF"))->AsInteger() == 0 &&
                                    FieldByName(QStringLiteral("NIF"))->AsString().trimmed().isEmpty();
        // HastaDocumento marks a run of documents. With no counterpart, a blank one gives "F2",
        // and one filled with, say, "T-120" gives "F4".
        if (sinContraparte)
            return FieldByName(QStringLiteral("HastaDocumento"))->AsString().trimmed().isEmpty() ? QStringLiteral("F2")
                                                                                                 : QStringLiteral("F4");
    } else if (libro == 0 && FieldByName(QStringLiteral("Tipo"))->AsInteger() == 3) {
        // Only received invoices of kind 3 reach this line, and a blank country gives "F5" because
        // EsEspanya takes it as Spain.
        return EsEspanya(FieldByName(QStringLiteral("Pais"))->AsString()) ? QStringLiteral("F5") : QStringLiteral("F6");
    }
    return QStringLiteral("F1");
}

taxlib::TClaseFacturaRecibida TdcZEVFacturasCabSII::GetClaseFacturaRecibida() const
{
    // The book is checked first because the same kind number means different things in each book:
    // 4 is an ordinary invoice here and an intra-community one among the issued.
    if (FieldByName(QStringLiteral("Libro"))->AsInteger() != 0)
        RaiseFacturaError(QStringLiteral("El Libro debe ser de Compra"));
    switch (FieldByName(QStringLiteral("Tipo"))->AsInteger()) {
    case 0:
    case 1:
    case 4: return taxlib::cfrComun;
    case 2:
    case 9: return taxlib::cfrIntracomunitaria;
    case 3:
    case 10:
        // Both import kinds are split by the country: a Spanish or blank one gives the customs
        // class, any other the foreign supplier's.
        return EsEspanya(FieldByName(QStringLiteral("Pais"))->AsString()) ? taxlib::cfrImportacionAduana
                                                                           : taxlib::cfrImportacionProveedor;
    case 6: return taxlib::cfrInversionSujetoPasivo;
    case 7: return taxlib::cfrCriterioCaja;
    case 8: return taxlib::cfrAgenciasViaje;
    // Kind 5 and any number not listed end here, so a new kind must be given a case before it can
    // be sent.
    default: RaiseFacturaError(QStringLiteral("Tipo de Factura no habilitado para enviar al sistema SII"));
    }
}

taxlib::TClaseFacturaEmitida TdcZEVFacturasCabSII::GetClaseFacturaEmitida() const
{
    // Mirror of the received version, with its own table of kinds. Kinds 2 and 6 have no case and
    // raise the error, in line with the selections, which leave them out.
    if (FieldByName(QStringLiteral("Libro"))->AsInteger() != 1)
        RaiseFacturaError(QStringLiteral("El Libro debe ser de Venta"));
    switch (FieldByName(QStringLiteral("Tipo"))->AsInteger()) {
    case 0: return taxlib::cfeComun;
    case 1: return taxlib::cfeExenta;
    case 3: return taxlib::cfeExportacion;
    case 4: return taxlib::cfeIntracomunitaria;
    case 5: return taxlib::cfeInversionSujetoPasivo;
    case 7: return taxlib::cfeCriterioCaja;
    case 8: return taxlib::cfeAgenciasViaje;
    default: RaiseFacturaError(QStringLiteral("Tipo de Factura no habilitado para enviar al sistema SII"));
    }
}

// ------------------------------------------------------------ the bases

void TdcZEVFacturasIVASII::Abrir(const QString& sql, const TFiltroSII& filtro, bool pendientes)
{
    // The index holds record numbers of the result being replaced, so it must be emptied before
    // another selection opens. An empty index is also what tells FiltrarFactura to build it again.
    m_primeras.clear();
    m_factura.clear();
    tax::AbrirFiltro(*this,
               sql.arg(Condiciones(filtro, pendientes, kCab)),
               filtro);
}

namespace {
// %1 receives the text of Condiciones. The conditions are on the header's columns, so a base line
// without its header drops out in spite of the LEFT JOIN. The ORDER BY keeps the lines of an
// invoice together, and EnFactura depends on that to stop at the right place.
const QString kSelectBases = QStringLiteral(
    "SELECT ZEVFacturasIVA.* FROM ZEVFacturasIVA LEFT JOIN ZEVFacturasCab ON (ZEVFacturasCab.Empresa = "
    "ZEVFacturasIVA.Empresa AND ZEVFacturasCab.Ejercicio = ZEVFacturasIVA.Ejercicio AND ZEVFacturasCab.Libro = "
    "ZEVFacturasIVA.Libro AND ZEVFacturasCab.Numero = ZEVFacturasIVA.Numero) WHERE %1 ORDER BY "
    "ZEVFacturasIVA.Ejercicio, ZEVFacturasIVA.Libro, ZEVFacturasIVA.Numero, ZEVFacturasIVA.Lin");
}

bool TdcZEVFacturasIVASII::SelectPendientes(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda,
                                            const QDate& desde, const QDate& hasta)
{
    Abrir(kSelectBases, Filtro(libro, tipoComunicacion, estadoHacienda, desde, hasta), true);
    // The answer comes from the opened lines: false means that no base line matched.
    return !IsEmpty();
}

bool TdcZEVFacturasIVASII::SelectPeriodo(quint8 libro, const QDate& desde, const QDate& hasta)
{
    Abrir(kSelectBases, Filtro(libro, 0, 0, desde, hasta), false);
    return !IsEmpty();
}

// Builds the index at the first call after a selection and later only looks invoices up in it. If
// the lines of 2024|0|15 are records 8 to 10, the index holds 8 and the cursor is left there. The
// caller then moves on with Next while EnFactura holds.
bool TdcZEVFacturasIVASII::FiltrarFactura(int ejercicio, int libro, int numero)
{
    if (m_primeras.isEmpty() && GetActive()) {
        // The lines come ordered by invoice: the first of each is indexed once.
        TDataSet* ds = DataSet();
        for (First(); !Eof(); Next()) {
            const QString clave = Clave(*this);
            // Only the first record of each key is stored; the invoice's later lines must not
            // overwrite it.
            if (!m_primeras.contains(clave)) m_primeras.insert(clave, ds->RecNo());
        }
    }
    // Must give exactly the text of Clave, or the lookup would find nothing.
    m_factura = QStringLiteral("%1|%2|%3").arg(ejercicio).arg(libro).arg(numero);
    const auto it = m_primeras.constFind(m_factura);
    if (it == m_primeras.constEnd()) {
        // An invoice without lines leaves the cursor past the last record, so EnFactura answers
        // false even if the caller ignores the result.
        if (GetActive()) Last(), Next();
        return false;
    }
    First(); // leaves the end, where the indexing walk stopped
    DataSet()->SetRecNo(*it);
    return true;
}

bool TdcZEVFacturasIVASII::EnFactura() const
{
    // The activity and end tests come first because Clave reads the fields of the current row.
    return GetActive() && !Eof() && !m_factura.isEmpty() && Clave(*this) == m_factura;
}

// ------------------------------------------------------------ the cash-basis movements

bool TdcZEVFacturasIVACajaSII::SelectPendientes(quint8 libro, const QDate& desde, const QDate& hasta)
{
    // The filter object is used here for the dates and to bind them. The conditions are written
    // out because the states wanted differ from those of Condiciones: they fall on the movement as
    // well as on the invoice.
    TFiltroSII f = Filtro(libro, 0, 0, desde, hasta);
    QString w = kCab + QStringLiteral(".Empresa = :Empresa");
    if (f.Desde.isValid()) w += QStringLiteral(" AND ZEVFacturasCab.Fecha >= :Desde");
    if (f.Hasta.isValid()) w += QStringLiteral(" AND ZEVFacturasCab.Fecha <= :Hasta");
    if (libro == 1) w += QStringLiteral(" AND ZEVFacturasCab.Libro = 0");
    else if (libro == 2) w += QStringLiteral(" AND ZEVFacturasCab.Libro = 1");
    // The invoice must have left state 0, where a NULL counts as 0, because a payment can only
    // follow an invoice already registered. The movement itself must still be below 3.
    w += QStringLiteral(" AND COALESCE(ZEVFacturasCab.SII_Estado, 0) > 0 AND COALESCE(ZEVFacturasIVACaja.SII_Estado, 0) < 3");
    // %1 is either empty or a list that starts with its own comma, since it follows
    // "ZEVFacturasIVACaja.*" directly.
    return AbrirFiltro(*this,
                 QStringLiteral("SELECT ZEVFacturasIVACaja.*%1 FROM ZEVFacturasIVACaja LEFT JOIN ZEVFacturasCab ON "
                                "(ZEVFacturasCab.Empresa = ZEVFacturasIVACaja.Empresa AND ZEVFacturasCab.Ejercicio = "
                                "ZEVFacturasIVACaja.Ejercicio AND ZEVFacturasCab.Libro = ZEVFacturasIVACaja.Libro AND "
                                "ZEVFacturasCab.Numero = ZEVFacturasIVACaja.Numero) WHERE %2 ORDER BY "
                                "ZEVFacturasIVACaja.Ejercicio, ZEVFacturasIVACaja.Libro, ZEVFacturasIVACaja.Fecha, "
                                "ZEVFacturasIVACaja.Lin")
                     .arg(ColumnasFactura(), w),
                 f);
}

// The three extra fields take their values from the columns that ColumnasFactura adds to the
// SELECT, so names must match between the two. They belong to the invoice and not to the movement,
// hence read only.
void TdcZEVFacturasIVACajaSIIConsulta::DefineFields()
{
    TdcZEVFacturasIVACajaSII::DefineFields();
    TField* emision = AddDateTimeField(QStringLiteral("FechaEmision"));
    emision->SetDisplayLabel(QStringLiteral("Fecha Emisión"));
    emision->SetRequired(true);
    TField* documento = AddStringField(QStringLiteral("Documento"), 35);
    documento->SetDisplayLabel(QStringLiteral("Documento"));
    documento->SetDisplayWidth(10);
    TField* nombre = AddStringField(QStringLiteral("Nombre"), 120);
    nombre->SetDisplayLabel(QStringLiteral("Nombre"));
    for (TField* f : {emision, documento, nombre}) f->SetReadOnly(true);
}

QString TdcZEVFacturasIVACajaSIIConsulta::ColumnasFactura() const
{
    return QStringLiteral(", ZEVFacturasCab.FechaEmision, ZEVFacturasCab.Documento, ZEVFacturasCab.Nombre");
}

// ------------------------------------------------------------ the pending list

TdcFacturasPendientesEnvioSII::TdcFacturasPendientesEnvioSII(QObject* owner, TkxConnection* connection)
    : TkxMemoryDataComponent(owner), m_connection(connection)
{
    // DefineFields copies its field definitions from m_cab, so m_cab must exist before the list is
    // initialized.
    m_cab = CreateDataComponent<TdcZEVFacturasCabSII>(this, connection);
    m_cab->DisableControls();
    Initialize();
}

TdcFacturasPendientesEnvioSII::~TdcFacturasPendientesEnvioSII() = default;

void TdcFacturasPendientesEnvioSII::DefineFields()
{
    // Copies name and definition from the book's field, so the list follows the book's own types.
    // A column added here also needs its name in CopiarFactura to be filled.
    auto like = [&](const char* name) -> TField* {
        return AddFieldLike(*m_cab->FieldByName(QString::fromLatin1(name)));
    };
    like("Ejercicio");
    like("Libro");
    like("Numero");
    like("Fecha");
    TField* documento = AddFieldLike(*m_cab->FieldByName(QStringLiteral("Documento")), 35);
    documento->SetDisplayWidth(10);
    TField* nif = AddFieldLike(*m_cab->FieldByName(QStringLiteral("NIF")), 20);
    nif->SetDisplayWidth(9);
    TField* nombre = AddFieldLike(*m_cab->FieldByName(QStringLiteral("Nombre")), 120);
    nombre->SetDisplayWidth(30);
    like("ImporteFactura");
    TField* estado = like("SII_Estado");
    estado->SetDisplayLabel(QStringLiteral("Estado ") + MessageApplicationTitle());
    TField* hacienda = like("SII_EstadoHacienda");
    hacienda->SetDisplayLabel(QStringLiteral("Estado Hacienda"));
    // The only column that does not come from the book. CopiarFactura leaves it alone, so the
    // incident of a row survives Refrescar.
    TField* incidencia = AddStringField(QStringLiteral("Incidencia"), 500);
    incidencia->SetDisplayLabel(QStringLiteral("Incidencia"));
    incidencia->SetDisplayWidth(50);
}

void TdcFacturasPendientesEnvioSII::CopiarFactura(const TdcZEVFacturasCabSII& cab)
{
    // Writes into the current row, which the caller must have put in append or edit state and must
    // post afterwards.
    TDataSet* ds = DataSet();
    for (const char* name : {"Ejercicio", "Libro", "Numero", "Fecha", "Documento", "NIF", "Nombre", "ImporteFactura",
                             "SII_Estado", "SII_EstadoHacienda"}) {
        const QString n = QString::fromLatin1(name);
        ds->FieldByName(n)->SetValue(cab.FieldByName(n)->Value());
    }
}

void TdcFacturasPendientesEnvioSII::Cargar(quint8 libro, quint8 tipoComunicacion, quint8 estadoHacienda,
                                           const QDate& desde, const QDate& hasta)
{
    TDataSet* ds = DataSet();
    ds->Close();
    // A sort left on the list is removed first, so that the rows keep the order in which they are
    // appended.
    ds->ClearSort();
    ds->Open();
    m_cab->SelectPendientes(libro, tipoComunicacion, estadoHacienda, desde, hasta);
    // The selection comes ordered by Libro, Fecha and Documento. It is sorted again so that the
    // year goes first and Numero settles ties.
    m_cab->DataSet()->SortBy(QStringLiteral("Ejercicio;Libro;Fecha;Documento;Numero"));
    for (m_cab->First(); !m_cab->Eof(); m_cab->Next()) {
        ds->Append();
        CopiarFactura(*m_cab);
        ds->Post();
    }
    m_cab->Close();
    ds->First();
}

bool TdcFacturasPendientesEnvioSII::Localizar(const QString& clave)
{
    // A key needs exactly three parts; "2024|1" is answered with false and does not move the
    // cursor.
    const QStringList partes = clave.split(QLatin1Char('|'));
    if (partes.size() != 3) return false;
    return DataSet()->Locate(QStringLiteral("Ejercicio;Libro;Numero"),
                             Variant(VariantList{Variant(partes[0]), Variant(partes[1]), Variant(partes[2])}),
                             loCaseInsensitive);
}

// Reads the invoice by its key and not through the filter, so one that has become registered stays
// in the list with its new state. Only an invoice that no longer exists loses its row.
void TdcFacturasPendientesEnvioSII::Refrescar()
{
    TDataSet* ds = DataSet();
    if (ds->IsEmpty()) return;
    const Variant clave(VariantList{ds->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                                    ds->FieldByName(QStringLiteral("Libro"))->Value(),
                                    ds->FieldByName(QStringLiteral("Numero"))->Value()});
    if (m_cab->SelectByPK(clave)) {
        ds->Edit();
        CopiarFactura(*m_cab);
        ds->Post();
    } else {
        ds->Delete();
    }
    m_cab->Close();
}

// ------------------------------------------------------------ shared routines

void ComprobarInscripcionSII()
{
    // The start date is asked for as well as the enrolment because ParseFechaRegistro uses it as
    // the first day of the date choices.
    const auto& empresa = masters::RegistroEmpresaActiva();
    if (!empresa.SII_Activo)
        throw EStop(QStringLiteral("Empresa no Inscrita en el sistema SII. Para activar esta opción vaya a los "
                                   "parámetros de la empresa en el apartado de Contabilidad"));
    if (!empresa.SII_FechaInicio.isValid())
        throw EStop(QStringLiteral("Debe Indicar la Fecha de Inicio de la inscripción en el Sistema SII. Para activar "
                                   "esta opción vaya a los parámetros de la empresa en el apartado de Contabilidad"));
}

QStringList OpcionesFechaRegistroSII()
{
    // The position of each text is the number of days to go back: 0 today, 1 yesterday, then 2 to
    // 8. ParseFechaRegistro computes with that position, so a text cannot be inserted or moved
    // freely.
    QStringList out{QStringLiteral("Hasta Hoy"), QStringLiteral("Hasta Ayer")};
    for (int n = 2; n <= 8; ++n) out << QStringLiteral("Hasta hace %1 días").arg(n);
    return out;
}

QStringList OpcionesLibroSII() { return Lista({"Todos", "Recibidas", "Emitidas"}); }

QStringList OpcionesTipoComunicacionSII() { return Lista({"Todos", "Altas", "Modificaciones", "Anulaciones"}); }

// The positions are filter values and not stored states: 1 here selects SII_EstadoHacienda 2 in
// Condiciones.
QStringList OpcionesEstadoHaciendaSII() { return Lista({"Todos", "Aceptada con Errores", "Sin Error"}); }

QStringList TextosEstadoSII()
{
    return Lista({"Pendiente Alta en SII", "Pendiente Modificar en SII", "Pendiente Anular en SII",
                  "Registrado en SII", "No es necesario Registrar al SII"});
}

void ParseFechaRegistro(const QString& texto, QDate& desde, QDate& hasta)
{
    // Both results are set before anything can return, so a blank text means the open range.
    desde = QDate();
    hasta = QDate(9999, 12, 31);
    const QString t = texto.trimmed();
    if (t.isEmpty()) return;
    const QStringList opciones = OpcionesFechaRegistroSII();
    for (int n = 0; n < opciones.size(); ++n) {
        if (t.compare(opciones[n], Qt::CaseInsensitive) == 0) {
            // A choice text gives a range that starts at the company's SII date. "Hasta hace 3
            // días" is at position 3, so on 10 May the range ends on 7 May.
            desde = masters::RegistroEmpresaActiva().SII_FechaInicio;
            hasta = CurrentDate().addDays(-n);
            return;
        }
    }
    // Any text that is not one of the choices is read as a typed date or range.
    TextToDateRange(t, desde, hasta);
}

QString TipoIDSII(int tipoNIF)
{
    if (tipoNIF < 2 || tipoNIF > 7) return QString();
    return QStringLiteral("0%1").arg(tipoNIF);
}

int TipoNIFDeTipoIDSII(const QString& texto)
{
    // Tries each kind against TipoIDSII, so the two directions cannot drift apart: "05" gives 5,
    // while "5" or "08" gives 0.
    for (int n = 2; n <= 7; ++n)
        if (texto == TipoIDSII(n)) return n;
    return 0;
}

} // namespace tax
