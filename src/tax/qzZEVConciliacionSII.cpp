/*
 * Compares a month of the book's invoices, received or issued, with what the tax agency's SII
 * holds, and lists the differences per invoice. Conciliar loads the book's headers and base lines,
 * has Consultar download and index the agency's records, matches both sides by key and then adds
 * the agency records no book invoice claimed. AnadirIncidencia writes on the row d->fila points
 * to, and a matched row is reconciled only while its Incidencia is empty. Each run replaces the
 * rows of m_resultado, so ConciliarMeses copies them to its destination before starting the next
 * run.
 */
#include "tax/qzZEVConciliacionSII.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "tax/dmFacturasSII.h"
#include "tax/siiLibreria.h"
#include "taxlib/records/dmSII.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <optional>

namespace tax {

using taxlib::TdmFrasSII;

namespace {

// The position in the list is the state's code, so 1 reads "Aceptada" and 3 "Anulada"; 0 has an
// empty text. Reordering the texts would change what the messages say.
const QStringList kEstadosHaciendaConciliacion = {QString(), QStringLiteral("Aceptada"),
                                                  QStringLiteral("Aceptada con Errores"), QStringLiteral("Anulada")};
const QStringList kEstadosCuadre = {QString(),
                                    QStringLiteral("No Contrastable"),
                                    QStringLiteral("En Proceso de Contraste"),
                                    QStringLiteral("No Contrastada"),
                                    QStringLiteral("Parcialmente Contrastada"),
                                    QStringLiteral("Contrastada")};
// Two decimals at least and up to four, so that two amounts differing only in the third or fourth
// decimal do not look equal in a message.
const QString kFormatoDinero = QStringLiteral("#,##0.00##");

// An empty title or a width of 0 leaves the field's own setting untouched. The field is returned
// so that the call can wrap the Add...Field that creates it.
TField* EtiquetaConc(TField* f, const QString& titulo, int ancho = 0)
{
    if (!titulo.isEmpty()) f->SetDisplayLabel(titulo);
    if (ancho > 0) f->SetDisplayWidth(ancho);
    return f;
}

QString TextoEstadoHaciendaConc(int estado)
{
    // A code outside the list comes out as its number, for example 7 as "7", instead of indexing
    // past the end.
    return estado >= 0 && estado < kEstadosHaciendaConciliacion.size() ? kEstadosHaciendaConciliacion[estado]
                                                                        : QString::number(estado);
}

// The list is read-only for the windows that show it; its own fill writes.
struct TEscrituraConc {
    TDataSet* ds;
    bool antes;
    // The earlier state is read before the flag is cleared, and the destructor puts that state
    // back, also when the fill ends with an exception. A list that was writable before therefore
    // stays writable.
    explicit TEscrituraConc(TDataSet* d) : ds(d), antes(d->ReadOnly()) { ds->SetReadOnly(false); }
    ~TEscrituraConc() { ds->SetReadOnly(antes); }
};

QString DineroConc(Money m) { return FormatCurr(kFormatoDinero, m); }

QString TextoConc(const TField* f) { return f->IsNull() ? QString() : f->AsString(); }
// A null amount counts as zero, so a book line without surcharge equals an agency slot whose
// surcharge fields are null.
Money ImporteConc(const TField* f) { return f->IsNull() ? Money() : f->AsCurrency(); }

// The key of a lookup among the agency's records: its parts compared
// ignoring case, a date as its day (its number of days, none when there is
// no date).
QString ClaveBusquedaConc(const QString& id, const QString& numero, const QDate& fecha)
{
    // The 0x1F separator keeps the parts apart: without it, id "A1" with number "23" and id "A12"
    // with number "3" would give the same key. Both sides must build their keys here, or the
    // trimming and upper-casing would stop matching.
    QString clave = id.trimmed().toUpper();
    clave += QChar(0x1f);
    clave += numero.trimmed().toUpper();
    clave += QChar(0x1f);
    // Without a date the key ends in the separator, so it can only match another key that has no
    // date either.
    if (fecha.isValid()) clave += QString::number(fecha.toJulianDay());
    return clave;
}

// A book invoice's key (year, book, number) as one number.
qint64 ClaveFacturaConc(int ejercicio, int libro, int numero)
{
    // The year goes in the top 16 bits, the book in the next 16 and the number in the low 32:
    // 2024, 1, 5 becomes (2024 << 48) | (1 << 32) | 5. The unsigned casts keep a negative part
    // from spreading its sign bits over the others.
    return (qint64(quint16(ejercicio)) << 48) | (qint64(quint16(libro)) << 32) | qint64(quint32(numero));
}

// One VAT base line of a book invoice.
struct TBaseLibro {
    // Conciliar fills these by position with a brace list. As all eight have the same type, moving
    // or inserting one here without changing that list would shift the amounts with no compile
    // error.
    Money Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, CuotaDeducible, BaseRectificada, CuotaRectificada;
    int TipoBase = 0;
};

// One base slot of an agency record (goods: the five values; services:
// base, rate and quota, the surcharge ones 0).
struct TBaseSII {
    Money Base, Tipo, Cuota, TipoRE, CuotaRE;
    // True only when the slot's fields are all null. A slot that holds 0.00 is not empty and still
    // needs a book line to match it.
    bool Vacia = true;
};

// What the comparison reads of an agency record.
struct TRegistroSII {
    QString NIF, OtroID, Pais, Nombre, NumFra, NumFraFin, TipoFra, Regimen, TipoNoExenta, CausaExencion,
        TipoRectificativa, CSV, DescripcionError, CodigoError, EstadoRegistroSIITexto;
    QDate FechaExpedicion;
    // Left without value when the agency's field is null, and then the total is not compared; a
    // total of 0.00 is compared.
    std::optional<Money> ImporteTotal;
    Money SumaBases, SumaCuotas, CuotaDeducible, BaseRectificada, CuotaRectificada;
    std::array<TBaseSII, 4> Bienes, Servicios;
    // Stays 0 when the state could not be obtained; ErrorEstadoHacienda then tells that case from
    // a real 0.
    int EstadoHacienda = 0;
    QString ErrorEstadoHacienda; // GetEstadoHacienda's message when it raised
    int EstadoCuadre = 0;
    // Decides which identification is compared with the book's NIF: NIF when true, OtroID when
    // false.
    bool Nacional = true;
    // The book invoice it matched, when one did.
    std::optional<qint64> ClaveOrigen;
};

// One row of the result list before it is written.
struct TFilaConciliacion {
    // Variants, so that a value can stay empty: rows that exist only at the agency have no year,
    // number or book state, and the checks and the sort rely on IsEmpty to tell them apart.
    Variant Ejercicio, Libro, Numero, Fecha, Documento, NIF, Nombre, SII_Estado, SII_EstadoHacienda, EstadoCuadre;
    int Conciliada = 0;
    QString Incidencia;
};

} // namespace

// ------------------------------------------------------------ the result list

TdcFacturasConciliacionSII::TdcFacturasConciliacionSII(QObject* owner, const QString& name, TkxConnection* connection)
    : TkxMemoryDataComponent(owner, name), m_connection(connection)
{
}

TdcFacturasConciliacionSII::~TdcFacturasConciliacionSII() = default;

void TdcFacturasConciliacionSII::DefineFields()
{
    // Created only once, since DefineFields asks it for labels and display formats so that this
    // list reads like the book's own invoice list. Each name passed to etiqueta must therefore
    // exist as a field there.
    if (!m_facturas) m_facturas = CreateDataComponent<TdcZEVFacturasCabSII>(this, m_connection);
    const auto etiqueta = [this](const char* campo) {
        return m_facturas->FieldByName(QString::fromLatin1(campo))->DisplayLabel();
    };
    EtiquetaConc(AddSmallintField(QStringLiteral("Ejercicio")), etiqueta("Ejercicio"));
    TField* libro = EtiquetaConc(AddSmallintField(QStringLiteral("Libro")), etiqueta("Libro"));
    // The column holds 0 for received and 1 for issued. This is not the numbering of the run's
    // Libro property, where 1 is received.
    libro->SetDisplayFormat(JoinOptions({QStringLiteral("Recibida"), QStringLiteral("Emitida")}));
    libro->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EtiquetaConc(AddIntegerField(QStringLiteral("Numero")), etiqueta("Numero"));
    TField* fecha = EtiquetaConc(AddDateTimeField(QStringLiteral("Fecha")), etiqueta("Fecha"));
    fecha->SetDisplayFormat(m_facturas->FieldByName(QStringLiteral("Fecha"))->DisplayFormat());
    EtiquetaConc(AddStringField(QStringLiteral("Documento"), 35), etiqueta("Documento"), 10);
    EtiquetaConc(AddStringField(QStringLiteral("NIF"), 20), etiqueta("NIF"), 9);
    EtiquetaConc(AddStringField(QStringLiteral("Nombre"), 120), etiqueta("Nombre"), 30);
    TField* estado = EtiquetaConc(AddSmallintField(QStringLiteral("SII_Estado")),
                                QStringLiteral("Estado ") + MessageApplicationTitle());
    estado->SetDisplayFormat(m_facturas->FieldByName(QStringLiteral("SII_Estado"))->DisplayFormat());
    estado->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TField* hacienda = EtiquetaConc(AddSmallintField(QStringLiteral("SII_EstadoHacienda")), QStringLiteral("Estado Hacienda"));
    hacienda->SetDisplayFormat(m_facturas->FieldByName(QStringLiteral("SII_EstadoHacienda"))->DisplayFormat());
    hacienda->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TField* conciliada = EtiquetaConc(AddSmallintField(QStringLiteral("Conciliada")), QStringLiteral("Conciliada"));
    GetFieldAnnex(conciliada)->SetIsBoolean(true);
    // The fill cuts the joined messages to this same length, so both numbers have to change
    // together.
    EtiquetaConc(AddStringField(QStringLiteral("Incidencia"), 500), QStringLiteral("Incidencia"), 50);
    TField* cuadre = EtiquetaConc(AddSmallintField(QStringLiteral("EstadoCuadre")),
                                QStringLiteral("Estado Cuadre SII con Contraparte"));
    cuadre->SetDisplayFormat(JoinOptions(kEstadosCuadre));
    cuadre->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Counts the rows whose Conciliada is not 1, and gives 0 for a closed list. With the filter on,
// the reconciled rows have been deleted, so the record count is already the answer.
int TdcFacturasConciliacionSII::NoConciliadas() const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return 0;
    if (m_filtrado) return ds->RecordCount();
    const int conciliada = ds->Fields().indexOf(ds->FieldByName(QStringLiteral("Conciliada")));
    int n = 0;
    // Reads the stored rows by position instead of moving through the data set, so the current row
    // of a window showing the list does not change.
    for (int i = 0; i < ds->RecordCount(); ++i)
        if (ds->RecordValues(i)[conciliada].ToInt() != 1) ++n;
    return n;
}

// Appends a copy of each row of origen, pairing the fields by name, so origen must have every
// field of this list. It leaves origen at its end.
void TdcFacturasConciliacionSII::AnadirFilas(TDataSet* origen)
{
    // The filter has to come off before appending: removing it later empties the list and refills
    // it from the saved copy, and rows added in between would be lost.
    FiltrarNoConciliadas(false);
    TDataSet* ds = DataSet();
    if (!ds->Active()) ds->Open();
    const TEscrituraConc escritura(ds);
    ds->DisableControls();
    // Re-enables the controls on every way out, also when a field or a Post raises.
    const auto activar = qScopeGuard([ds] { ds->EnableControls(); });
    const QList<TField*>& campos = ds->Fields();
    QList<TField*> desde;
    for (TField* f : campos) desde << origen->FieldByName(f->FieldName());
    for (origen->First(); !origen->Eof(); origen->Next()) {
        ds->Append();
        for (int i = 0; i < campos.size(); ++i) campos[i]->SetValue(desde[i]->Value());
        ds->Post();
    }
}

// The filter works by really deleting rows: switching it on saves all rows in m_todas and deletes
// the reconciled ones, and switching it off empties the list and writes the copy back. Changes
// made to the rows while filtered are dropped with them.
void TdcFacturasConciliacionSII::FiltrarNoConciliadas(bool value)
{
    TDataSet* ds = DataSet();
    // Asking for the current state must do nothing. Filtering twice would save the already
    // filtered rows over the full copy, and the reconciled ones could not be brought back.
    if (!ds || value == m_filtrado) return;
    if (!ds->Active()) ds->Open();
    const TEscrituraConc escritura(ds);
    ds->DisableControls();
    const auto activar = qScopeGuard([ds] { ds->EnableControls(); });
    const QList<TField*>& campos = ds->Fields();
    if (value) {
        m_todas.clear();
        const int conciliada = campos.indexOf(ds->FieldByName(QStringLiteral("Conciliada")));
        for (int i = 0; i < ds->RecordCount(); ++i) {
            const TRowValues& fila = ds->RecordValues(i);
            // Takes as many values as there are fields, in field order, because the refill writes
            // them back by that same position.
            m_todas.append(QList<Variant>(fila.begin(), fila.begin() + campos.size()));
        }
        ds->First();
        while (!ds->Eof()) {
            // After a Delete the cursor is already on the following row, so calling Next as well
            // would skip one unchecked.
            if (campos[conciliada]->AsInteger() == 1) ds->Delete();
            else ds->Next();
        }
    } else {
        // Goes back to the first row before each delete, so the list is emptied wherever the
        // cursor was.
        while (!ds->IsEmpty()) {
            ds->First();
            ds->Delete();
        }
        for (const QList<Variant>& fila : std::as_const(m_todas)) {
            ds->Append();
            for (int i = 0; i < campos.size(); ++i) campos[i]->SetValue(fila[i]);
            ds->Post();
        }
        m_todas.clear();
    }
    m_filtrado = value;
    ds->First();
}

// ------------------------------------------------------------ the reconciliation

struct TqzZEVConciliacionSII::Private {
    // Created by the first query and reused by the following ones, which close it before loading
    // the next answer.
    std::unique_ptr<TdmFrasSII> registros;
    QList<TRegistroSII> sii;
    // The values are positions in sii, so that list must not be reordered or shortened while the
    // indexes are in use. A received run fills the first two and an issued run the third.
    QHash<QString, int> porNIF, porOtroID, emitidas;
    // The base lines of the period by invoice key (the in-memory copy).
    QHash<qint64, QList<TBaseLibro>> bases;
    QList<TFilaConciliacion> filas;
    // Points into filas, so the list must not grow or be sorted while messages are still being
    // written through it.
    TFilaConciliacion* fila = nullptr;
    // The agency slots already paired in the current pass of base lines.
    std::array<bool, 4> tomadas{};
};

TqzZEVConciliacionSII::TqzZEVConciliacionSII(TkxConnection* connection)
    : TqzZEVBaseComunicacionSII(connection), d(std::make_unique<Private>())
{
    // Created without an owner, which is why the destructor deletes it. It is opened at once, so
    // it can be read before the first run and is then simply empty.
    m_resultado = CreateMemoryDataComponent<TdcFacturasConciliacionSII>(nullptr, QString(), connection);
    m_resultado->DataSet()->Open();
}

TqzZEVConciliacionSII::~TqzZEVConciliacionSII()
{
    delete m_resultado;
}

// Joins the text to the current row's messages with "; " and does nothing when no row is current.
// The two values are added when at least one has text: "A1" against nothing gives "[Valor SII: ]"
// after the local value, which shows which side lacks it. Any call also keeps the row from being
// marked as reconciled.
void TqzZEVConciliacionSII::AnadirIncidencia(const QString& texto, const QString& valorLocal, const QString& valorSII)
{
    if (!d->fila) return;
    QString& incidencia = d->fila->Incidencia;
    incidencia = incidencia.isEmpty() ? texto : incidencia + QStringLiteral("; ") + texto;
    if (!valorLocal.isEmpty() || !valorSII.isEmpty())
        incidencia += QStringLiteral(" [Valor ") + MessageApplicationTitle() + QStringLiteral(": ") + valorLocal +
                      QStringLiteral("] [Valor SII: ") + valorSII + QStringLiteral("]");
}

void TqzZEVConciliacionSII::CompararTexto(const QString& etiqueta, const QString& valorLocal, const QString& valorSII)
{
    // Only case is ignored; spaces count, so callers trim where that matters. Two empty values are
    // equal, and a value on one side only is a difference.
    if (valorLocal.compare(valorSII, Qt::CaseInsensitive) != 0)
        AnadirIncidencia(etiqueta + QStringLiteral(" no coincide"), valorLocal, valorSII);
}

// Downloads the agency's records of the month into d->sii and indexes them by lookup key. Libro
// must be set before, as it chooses the library call and which index is filled.
void TqzZEVConciliacionSII::Consultar(int ejercicio, int mes)
{
    // The indexes are cleared together with the records, since positions left from an earlier
    // month would point to other invoices.
    d->porNIF.clear();
    d->porOtroID.clear();
    d->emitidas.clear();
    d->sii.clear();
    if (!d->registros) d->registros.reset(CreateClientDataSet<TdmFrasSII>(nullptr));
    d->registros->DataSet()->Close();
    {
        // The temporary file has to outlive the library call that writes it and the load that
        // reads it, so both stay inside this block.
        TArchivoTemporalSII archivo;
        const QString nombre = archivo.Nombre();
        const bool recibidas = Libro == 1;
        LlamarLibreria([&] {
            return recibidas ? CallLRFacturasRecibidasConsulta(TitularNIF(), TitularNombre(), FicheroCertificado(),
                                                               ContrasenyaCertificado(), nombre, ejercicio, mes, false)
                             : CallLRFacturasEmitidasConsulta(TitularNIF(), TitularNombre(), FicheroCertificado(),
                                                              ContrasenyaCertificado(), nombre, ejercicio, mes, false);
        });
        d->registros->LoadFromFile(nombre);
    }
    // The records as the comparison reads them, and the indexes: received
    // invoices by NIF or by other identification, number and issue date;
    // issued ones by number and issue date.
    TdmFrasSII& r = *d->registros;
    TDataSet* ds = r.DataSet();
    const auto campo = [&r](const char* nombre) { return r.Field(QString::fromLatin1(nombre)); };
    TField *nif = campo("ContraParteNIF"), *otro = campo("ContraParteOtroID"), *pais = campo("ContraPartePais"),
           *nombre = campo("ContraParteNombre"), *numFra = campo("NumFra"), *numFin = campo("NumFraResumenFin"),
           *fecha = campo("FechaExpedicion"), *tipoFra = campo("TipoFra"), *regimen = campo("Regimen"),
           *noExenta = campo("TipoNoExenta"), *causa = campo("CausaExencion"), *rect = campo("TipoRectificativa"),
           *csv = campo("SII_CSV"), *descError = campo("SII_DescripcionError"), *codError = campo("SII_CodigoError"),
           *estadoSII = campo("SII_EstadoRegistroSII"), *total = campo("ImporteTotal"),
           *deducible = campo("CuotaDeducible"), *baseRect = campo("BaseRectificada"),
           *cuotaRect = campo("CuotaRectificada");
    std::array<std::array<TField*, 5>, 4> bienes{};
    std::array<std::array<TField*, 3>, 4> servicios{};
    // The record set numbers its slots from 1 to 4 and the arrays from 0 to 3, hence the n + 1 in
    // the field names.
    for (int n = 0; n < 4; ++n) {
        const QString i = QString::number(n + 1);
        bienes[n] = {r.Field(QStringLiteral("Base") + i), r.Field(QStringLiteral("Tipo") + i),
                     r.Field(QStringLiteral("Cuota") + i), r.Field(QStringLiteral("TipoRE") + i),
                     r.Field(QStringLiteral("CuotaRE") + i)};
        servicios[n] = {r.Field(QStringLiteral("BaseServicios") + i), r.Field(QStringLiteral("TipoServicios") + i),
                        r.Field(QStringLiteral("CuotaServicios") + i)};
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TRegistroSII s;
        s.NIF = TextoConc(nif);
        s.OtroID = TextoConc(otro);
        s.Pais = TextoConc(pais);
        s.Nombre = TextoConc(nombre);
        s.NumFra = TextoConc(numFra);
        s.NumFraFin = TextoConc(numFin);
        s.TipoFra = TextoConc(tipoFra);
        s.Regimen = TextoConc(regimen);
        s.TipoNoExenta = TextoConc(noExenta);
        s.CausaExencion = TextoConc(causa);
        s.TipoRectificativa = TextoConc(rect);
        s.CSV = TextoConc(csv);
        s.DescripcionError = TextoConc(descError);
        s.CodigoError = TextoConc(codError);
        // The displayed text and not the code, because it is used only as the agency's value in a
        // message.
        s.EstadoRegistroSIITexto = estadoSII->DisplayText();
        // A null date gives an invalid QDate, which the lookup key treats as no date.
        s.FechaExpedicion = fecha->IsNull() ? QDate() : fecha->AsDateTime().date();
        if (!total->IsNull()) s.ImporteTotal = total->AsCurrency();
        s.CuotaDeducible = ImporteConc(deducible);
        s.BaseRectificada = ImporteConc(baseRect);
        s.CuotaRectificada = ImporteConc(cuotaRect);
        // The slots and the sums the record set's GetSumaBases and
        // GetSumaCuotas give, read once through the fields kept above.
        const auto nulos = [](const auto& campos) {
            return std::all_of(campos.begin(), campos.end(), [](const TField* f) { return f->IsNull(); });
        };
        for (int n = 0; n < 4; ++n) {
            TBaseSII& b = s.Bienes[n];
            b = {ImporteConc(bienes[n][0]), ImporteConc(bienes[n][1]), ImporteConc(bienes[n][2]), ImporteConc(bienes[n][3]),
                 ImporteConc(bienes[n][4]), nulos(bienes[n])};
            TBaseSII& sv = s.Servicios[n];
            // The two zero amounts are the surcharge rate and quota, which services do not have
            // here; Conciliar clears them in the book's service lines so that both sides can be
            // equal.
            sv = {ImporteConc(servicios[n][0]), ImporteConc(servicios[n][1]), ImporteConc(servicios[n][2]), Money(), Money(),
                  nulos(servicios[n])};
            // Goods and services go into the same sums, surcharge included. Goods of 100.00 with
            // quota 21.00 and surcharge 5.20, plus services of 50.00 with quota 10.50, give 150.00
            // and 36.70.
            s.SumaBases += b.Base + sv.Base;
            s.SumaCuotas += b.Cuota + b.CuotaRE + sv.Cuota;
        }
        // A failure here is kept as the record's text and becomes a message on its row, so one
        // record does not end the whole download.
        try {
            s.EstadoHacienda = r.GetEstadoHacienda();
        } catch (const EkxBase& e) {
            s.ErrorEstadoHacienda = e.Message();
        }
        s.EstadoCuadre = r.GetEstadoCuadre();
        s.Nacional = r.EsNacional();
        // A key held twice finds the first record with it.
        const int indice = d->sii.size();
        const auto indexar = [indice](QHash<QString, int>& h, const QString& clave) {
            if (!h.contains(clave)) h.insert(clave, indice);
        };
        if (Libro == 1) {
            // A record with both identifications is entered in both indexes. One with neither is
            // in no index, so it will come out as not found in the book.
            if (!s.NIF.isEmpty()) indexar(d->porNIF, ClaveBusquedaConc(s.NIF, s.NumFra, s.FechaExpedicion));
            if (!s.OtroID.isEmpty()) indexar(d->porOtroID, ClaveBusquedaConc(s.OtroID, s.NumFra, s.FechaExpedicion));
        } else {
            // The identification is left out of the key, so an issued invoice with another NIF at
            // the agency is still found and reported as a NIF difference instead of as two missing
            // invoices.
            indexar(d->emitidas, ClaveBusquedaConc(QString(), s.NumFra, s.FechaExpedicion));
        }
        // Moved last, because the keys above are still read from s.
        d->sii.append(std::move(s));
    }
}

void TqzZEVConciliacionSII::Conciliar(int ejercicio, int mes, int libro)
{
    Ejercicio = ejercicio;
    Mes = mes;
    Libro = libro;
    Conciliar();
}

// Works on the Ejercicio, Mes and Libro already set. It creates a row per book invoice, compares
// each with its agency record, marks those the agency lacks, adds those the book lacks and writes
// the sorted result. Changing the order of these passes would break the marks that the later ones
// read.
void TqzZEVConciliacionSII::Conciliar()
{
    const TProgresoSII& progreso = Progreso();
    const auto tarea = [&progreso](const QString& texto) {
        if (progreso.Tarea) progreso.Tarea(texto);
    };
    LoadDatosTitular();
    const QDate desde(Ejercicio, Mes, 1);
    // The first day of the next month less one day gives the month's last day whatever its length:
    // for February 2024, 1 March less one day is 29 February.
    const QDate hasta = desde.addMonths(1).addDays(-1);
    const bool recibidas = Libro == 1;

    tarea(QStringLiteral("Buscando Facturas ") + MessageApplicationTitle() + u' ' +
          (recibidas ? QStringLiteral("Recibidas") : QStringLiteral("Emitidas")));
    std::unique_ptr<TdcZEVFacturasCabSII> cab(CreateDataComponent<TdcZEVFacturasCabSII>(nullptr, Connection()));
    std::unique_ptr<TdcZEVFacturasIVASII> iva(CreateDataComponent<TdcZEVFacturasIVASII>(nullptr, Connection()));
    cab->SelectPeriodo(static_cast<quint8>(Libro), desde, hasta);
    iva->SelectPeriodo(static_cast<quint8>(Libro), desde, hasta);
    d->bases.clear();
    {
        const auto f = [&iva](const char* n) { return iva->FieldByName(QString::fromLatin1(n)); };
        TField *ej = f("Ejercicio"), *li = f("Libro"), *nu = f("Numero"), *base = f("Base"), *porcIVA = f("PorcIVA"),
               *cuotaIVA = f("CuotaIVA"), *porcRE = f("PorcRE"), *cuotaRE = f("CuotaRE"),
               *deducible = f("CuotaDeducible"), *baseRect = f("BaseRectificada"), *cuotaRect = f("CuotaRectificada"),
               *tipoBase = f("TipoBase");
        // Groups the period's lines by invoice in one pass, so that no query is needed per
        // invoice. A null TipoBase becomes 0 and so counts as goods further down.
        for (iva->First(); !iva->Eof(); iva->Next())
            d->bases[ClaveFacturaConc(ej->AsInteger(), li->AsInteger(), nu->AsInteger())].append(
                {ImporteConc(base), ImporteConc(porcIVA), ImporteConc(cuotaIVA), ImporteConc(porcRE), ImporteConc(cuotaRE),
                 ImporteConc(deducible), ImporteConc(baseRect), ImporteConc(cuotaRect),
                 tipoBase->IsNull() ? 0 : tipoBase->AsInteger()});
        iva->Close();
    }

    // One row per book invoice, in the book's order.
    d->filas.clear();
    // The rows it pointed into have just been cleared.
    d->fila = nullptr;
    const auto c = [&cab](const char* n) { return cab->FieldByName(QString::fromLatin1(n)); };
    TField *ej = c("Ejercicio"), *li = c("Libro"), *nu = c("Numero"), *fecha = c("Fecha"), *emision = c("FechaEmision"),
           *documento = c("Documento"), *hastaDoc = c("HastaDocumento"), *nif = c("NIF"), *tipoNIF = c("TipoNIF"),
           *nombre = c("Nombre"), *pais = c("Pais"), *tipo = c("Tipo"), *estado = c("SII_Estado"),
           *hacienda = c("SII_EstadoHacienda"), *anulado = c("SII_Anulado"), *importe = c("ImporteFactura");
    // Each code of the book with the agency's value it is compared with.
    struct TCampoClave {
        // The field supplies both the value and the label of the message, and the member pointer
        // says where the agency's value is. Comparing one more code takes just one more line in
        // the table below.
        TField* libro;
        QString TRegistroSII::*sii;
    };
    const TCampoClave claves[] = {
        {c("SII_TipoFactura"), &TRegistroSII::TipoFra},
        {c("SII_ClaveRegimen"), &TRegistroSII::Regimen},
        {c("SII_TipoNoExenta"), &TRegistroSII::TipoNoExenta},
        {c("SII_CausaExencion"), &TRegistroSII::CausaExencion},
        {c("SII_TipoRectificativa"), &TRegistroSII::TipoRectificativa},
        {hastaDoc, &TRegistroSII::NumFraFin},
        {c("SII_CSV"), &TRegistroSII::CSV},
    };
    // All rows are created before any is compared, so that the list does not grow while d->fila
    // points into it and its size is known for the progress.
    for (cab->First(); !cab->Eof(); cab->Next()) {
        TFilaConciliacion fila;
        fila.Ejercicio = ej->Value();
        fila.Libro = li->Value();
        fila.Numero = nu->Value();
        fila.Fecha = fecha->Value();
        fila.Documento = documento->Value();
        fila.NIF = nif->Value();
        fila.Nombre = nombre->Value();
        fila.SII_Estado = estado->Value();
        d->filas.append(fila);
    }

    tarea(QStringLiteral("Descargando Libro Facturas del Sistema SII"));
    Consultar(Ejercicio, Mes);

    tarea(QStringLiteral("Conciliando"));
    if (progreso.Iniciar) progreso.Iniciar(d->filas.size());
    int i = 0;
    // This second pass reads the headers in the same order as the first, and i has to advance with
    // them: row i belongs to the current invoice only because both loops add or visit exactly one
    // row per record.
    for (cab->First(); !cab->Eof(); cab->Next(), ++i) {
        d->fila = &d->filas[i];
        // An error in one invoice becomes a message on its row and the next invoice goes on. The
        // row stays unreconciled, since Conciliada is set as the last step.
        try {
            const int estadoLibro = estado->IsNull() ? 0 : estado->AsInteger();
            // Any state other than 3 leaves a message, so such an invoice cannot be reconciled
            // even when all its data match.
            if (estadoLibro != 3) AnadirIncidencia(QStringLiteral("Pendiente de Enviar al SII"));
            const QString numero = TextoConc(documento);
            const QDate fechaEmision = emision->IsNull() ? QDate() : emision->AsDateTime().date();
            int encontrado = -1;
            if (recibidas) {
                const QString p = TextoConc(pais).trimmed();
                // An empty country counts as Spain and is looked up by NIF; any other, such as
                // "FR", is looked up by the other identification.
                const bool espanya = p.isEmpty() || p.compare(QStringLiteral("ES"), Qt::CaseInsensitive) == 0;
                encontrado = (espanya ? d->porNIF : d->porOtroID)
                                 .value(ClaveBusquedaConc(TextoConc(nif), numero, fechaEmision), -1);
            } else {
                encontrado = d->emitidas.value(ClaveBusquedaConc(QString(), numero, fechaEmision), -1);
            }
            // An invoice that is not found gets no message here. With book state 0 it already has
            // the pending one, and with any other state the later pass adds that it does not exist
            // at the agency.
            if (encontrado >= 0) {
                // A reference and not a copy: the key stored in it is what keeps this record out
                // of the final pass over unclaimed ones.
                TRegistroSII& s = d->sii[encontrado];
                // 1. Matched; the agency's error text.
                s.ClaveOrigen = ClaveFacturaConc(ej->AsInteger(), li->AsInteger(), nu->AsInteger());
                if (!s.DescripcionError.isEmpty())
                    AnadirIncidencia(QStringLiteral("Error: ") + s.CodigoError + QStringLiteral(": ") + s.DescripcionError);
                // 2. The states.
                int estadoSII = 0;
                if (!s.ErrorEstadoHacienda.isEmpty()) {
                    AnadirIncidencia(s.ErrorEstadoHacienda);
                } else {
                    estadoSII = s.EstadoHacienda;
                    d->fila->SII_EstadoHacienda = Variant(estadoSII);
                    d->fila->EstadoCuadre = Variant(s.EstadoCuadre);
                    // Only a book state of 3 with an agency state of 1 (accepted) or 3 (cancelled)
                    // passes. An invoice accepted with errors, 3 against 2, always gets this
                    // message and is never reconciled.
                    if (!(estadoLibro == 3 && (estadoSII == 1 || estadoSII == 3)))
                        AnadirIncidencia(QStringLiteral("Estado Incorrecto"), estado->DisplayText(),
                                         TextoEstadoHaciendaConc(estadoSII));
                    const int haciendaLibro = hacienda->IsNull() ? 0 : hacienda->AsInteger();
                    if (haciendaLibro != estadoSII)
                        AnadirIncidencia(QStringLiteral("Estado Hacienda no coincide"), TextoEstadoHaciendaConc(haciendaLibro),
                                         TextoEstadoHaciendaConc(estadoSII));
                }
                // 3. Cancelled on one side only.
                const bool anuladaSII = estadoSII == taxlib::ssehAnulada;
                // Only the value 1 means cancelled in the book; null does not.
                const bool anuladaLibro = !anulado->IsNull() && anulado->AsInteger() == 1;
                if (anuladaSII != anuladaLibro)
                    AnadirIncidencia(QStringLiteral("No coincide Estados"), anulado->DisplayText(), s.EstadoRegistroSIITexto);
                // 4. The data, unless cancelled on both sides.
                if (!(anuladaSII && anuladaLibro)) {
                    // An issued invoice with no NIF and a TipoNIF of 0 or null has nothing to
                    // compare, so its NIF is skipped. Received invoices are always compared.
                    const bool emitidaSinNIF = !recibidas && (tipoNIF->IsNull() || tipoNIF->AsInteger() == 0) &&
                                               TextoConc(nif).trimmed().isEmpty();
                    if (!emitidaSinNIF)
                        CompararTexto(nif->DisplayLabel(), TextoConc(nif).trimmed(), s.Nacional ? s.NIF : s.OtroID);
                    // Compared only when the agency gives a name. The book's name goes through
                    // PlainVowelsText first, while the agency's is used as received.
                    if (!s.Nombre.isEmpty()) CompararTexto(nombre->DisplayLabel(), PlainVowelsText(TextoConc(nombre)), s.Nombre);
                    for (const TCampoClave& k : claves) CompararTexto(k.libro->DisplayLabel(), TextoConc(k.libro), s.*k.sii);
                    if (s.ImporteTotal && *s.ImporteTotal != ImporteConc(importe))
                        AnadirIncidencia(QStringLiteral("El Importe Total de la Factura no es igual"), DineroConc(ImporteConc(importe)),
                                         DineroConc(*s.ImporteTotal));
                    // Issued invoices whose Tipo is 8 get neither the sums nor the slots compared;
                    // received ones always do.
                    if (recibidas || tipo->AsInteger() != 8) {
                        // An invoice without base lines gives an empty list: its sums are zero and
                        // each agency slot that holds something becomes a message.
                        const QList<TBaseLibro> lineas = d->bases.value(*s.ClaveOrigen);
                        Money bases, cuotas, deducible, baseRect, cuotaRect;
                        for (const TBaseLibro& b : lineas) {
                            bases += b.Base;
                            // The surcharge is added to the quota because the agency's SumaCuotas
                            // includes it too.
                            cuotas += b.CuotaIVA + b.CuotaRE;
                            deducible += b.CuotaDeducible;
                            baseRect += b.BaseRectificada;
                            cuotaRect += b.CuotaRectificada;
                        }
                        const auto comparar = [this](const char* texto, Money libro, Money sii) {
                            // Amounts must be exactly equal, with no tolerance: 21.00 against
                            // 21.01 is a message.
                            if (libro != sii) AnadirIncidencia(QString::fromUtf8(texto), DineroConc(libro), DineroConc(sii));
                        };
                        comparar("La suma de las Bases no coincide", bases, s.SumaBases);
                        comparar("La suma de las Cuotas no coincide", cuotas, s.SumaCuotas);
                        comparar("La Cuota Deducible no coincide", deducible, s.CuotaDeducible);
                        comparar("La Base Rectificada no coincide", baseRect, s.BaseRectificada);
                        comparar("La Cuota Rectificada no coincide", cuotaRect, s.CuotaRectificada);
                        // Slot by slot: each book line takes the first free
                        // agency slot with its values; a slot left over that
                        // holds something has no book line.
                        const auto casar = [this](const QList<TBaseLibro>& libro, const std::array<TBaseSII, 4>& ranuras) {
                            // The goods and the services passes share this array, so each has to
                            // start with every slot free.
                            d->tomadas.fill(false);
                            for (const TBaseLibro& b : libro) {
                                bool casada = false;
                                for (int n = 0; n < 4 && !casada; ++n) {
                                    const TBaseSII& x = ranuras[n];
                                    // All five values must match, but the order need not: book
                                    // lines of 100.00 at 21% and 50.00 at 10% pair with the slots
                                    // in either order. If one quota differs by a cent there are
                                    // two messages, one for the line and one for the slot left
                                    // over.
                                    if (d->tomadas[n] || x.Base != b.Base || x.Tipo != b.PorcIVA || x.Cuota != b.CuotaIVA ||
                                        x.TipoRE != b.PorcRE || x.CuotaRE != b.CuotaRE)
                                        continue;
                                    // A taken slot cannot serve again, so two identical book lines
                                    // need two identical slots. With four slots, a fifth line
                                    // always ends in a message.
                                    d->tomadas[n] = casada = true;
                                }
                                if (!casada) AnadirIncidencia(QStringLiteral("No coincide Base con % IVA"));
                            }
                            for (int n = 0; n < 4; ++n)
                                if (!d->tomadas[n] && !ranuras[n].Vacia) AnadirIncidencia(QStringLiteral("No coincide Base con % IVA"));
                        };
                        QList<TBaseLibro> bienes, servicios;
                        // Received invoices put all their lines under goods. Issued ones are split
                        // by TipoBase, 0 for goods and anything else for services.
                        for (const TBaseLibro& b : lineas) (recibidas || b.TipoBase == 0 ? bienes : servicios).append(b);
                        casar(bienes, s.Bienes);
                        if (!recibidas) {
                            // A service line has no surcharge on the agency's side.
                            for (TBaseLibro& b : servicios) b.PorcRE = b.CuotaRE = Money();
                            casar(servicios, s.Servicios);
                        }
                    }
                }
                // 5.
                if (d->fila->Incidencia.isEmpty()) d->fila->Conciliada = 1;
            }
        } catch (const EkxBase& e) {
            AnadirIncidencia(QStringLiteral("Error Conciliando: ") + e.Message());
        }
        // Outside the try, so the progress also advances for an invoice that ended in an error.
        if (progreso.Paso) progreso.Paso();
    }
    cab->Close();

    tarea(QStringLiteral("Revisando que todas las Registradas estan en Hacienda"));
    for (TFilaConciliacion& fila : d->filas) {
        d->fila = &fila;
        // Needs the agency states set by the comparison above. It cannot touch a reconciled row,
        // because those have an agency state of 1 or 3.
        if ((fila.SII_EstadoHacienda.IsEmpty() || fila.SII_EstadoHacienda.ToInt() == 0) && fila.SII_Estado.ToInt() != 0)
            AnadirIncidencia(QStringLiteral("No existe en Sistema SII"));
    }

    tarea(QStringLiteral("Revisando si faltan Facturas de Hacienda"));
    for (const TRegistroSII& s : std::as_const(d->sii)) {
        // Records claimed by a book invoice already have their row. When two records share a key
        // only the first can be claimed, so the second is listed here.
        if (s.ClaveOrigen) continue;
        TFilaConciliacion fila;
        // Written in the column's numbering, 0 received and 1 issued, to agree with the rows that
        // come from the book.
        fila.Libro = Variant(recibidas ? 0 : 1);
        // A QDateTime built with a valid date and an empty time takes midnight.
        if (s.FechaExpedicion.isValid()) fila.Fecha = Variant(QDateTime(s.FechaExpedicion, QTime()));
        fila.Documento = Variant(s.NumFra);
        fila.NIF = Variant(s.NIF.isEmpty() ? s.OtroID : s.NIF);
        fila.Nombre = Variant(s.Nombre);
        // The text is joined by hand because AnadirIncidencia writes on the row d->fila names, and
        // this one is not in the list yet.
        fila.Incidencia = QStringLiteral("No existe en ") + MessageApplicationTitle();
        if (!s.DescripcionError.isEmpty())
            fila.Incidencia += QStringLiteral("; Error: ") + s.CodigoError + QStringLiteral(": ") + s.DescripcionError;
        if (s.ErrorEstadoHacienda.isEmpty()) fila.SII_EstadoHacienda = Variant(s.EstadoHacienda);
        else fila.Incidencia += QStringLiteral("; ") + s.ErrorEstadoHacienda;
        fila.EstadoCuadre = Variant(s.EstadoCuadre);
        d->filas.append(fila);
    }
    d->fila = nullptr;

    // The list, in the order of its index: year, book, number (the agency's
    // rows without year first).
    std::stable_sort(d->filas.begin(), d->filas.end(), [](const TFilaConciliacion& a, const TFilaConciliacion& b) {
        const auto clave = [](const TFilaConciliacion& f) {
            // False sorts before true, which puts rows without a year ahead of the book's. The
            // agency's rows all have the same key within a run, so the stable sort keeps them in
            // the order they were downloaded.
            return std::make_tuple(!f.Ejercicio.IsEmpty(), f.Ejercicio.ToInt(), f.Libro.ToInt(), !f.Numero.IsEmpty(),
                                   f.Numero.ToInt());
        };
        return clave(a) < clave(b);
    });
    TDataSet* ds = m_resultado->DataSet();
    // Has to come before the list is emptied. Otherwise the saved copy of an earlier run would
    // survive, and switching the filter off later would bring its rows back.
    m_resultado->FiltrarNoConciliadas(false);
    ds->DisableControls();
    const auto activar = qScopeGuard([ds] { ds->EnableControls(); });
    ds->Close();
    ds->Open();
    const auto r = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
    TField *rEj = r("Ejercicio"), *rLi = r("Libro"), *rNu = r("Numero"), *rFe = r("Fecha"), *rDo = r("Documento"),
           *rNIF = r("NIF"), *rNo = r("Nombre"), *rEs = r("SII_Estado"), *rHa = r("SII_EstadoHacienda"),
           *rCo = r("Conciliada"), *rIn = r("Incidencia"), *rCu = r("EstadoCuadre");
    for (const TFilaConciliacion& f : std::as_const(d->filas)) {
        ds->Append();
        rEj->SetValue(f.Ejercicio);
        rLi->SetValue(f.Libro);
        rNu->SetValue(f.Numero);
        rFe->SetValue(f.Fecha);
        rDo->SetValue(f.Documento);
        rNIF->SetValue(f.NIF);
        rNo->SetValue(f.Nombre);
        rEs->SetValue(f.SII_Estado);
        rHa->SetValue(f.SII_EstadoHacienda);
        rCo->SetAsInteger(f.Conciliada);
        // Cut to the field's width. A row without messages keeps the field null.
        if (!f.Incidencia.isEmpty()) rIn->SetAsString(f.Incidencia.left(500));
        rCu->SetValue(f.EstadoCuadre);
        ds->Post();
    }
    ds->First();
    d->filas.clear();
}

// Runs Conciliar for each month from mesDesde to mesHasta and gathers the rows in destino, which
// is emptied first. A libro of 0 means both books, 1 received and 2 issued. If a run raises,
// destino keeps the rows of the runs already finished.
void TqzZEVConciliacionSII::ConciliarMeses(int ejercicio, int mesDesde, int libro, int mesHasta,
                                           TdcFacturasConciliacionSII* destino)
{
    // A copy, because the progress set on the object is replaced below while this one is still
    // used and finally restored.
    const TProgresoSII progreso = Progreso();
    // One step per month and book: months 1 to 3 with both books give 3 * 2 = 6 steps.
    if (progreso.Iniciar) progreso.Iniciar((mesHasta - mesDesde + 1) * (libro == 0 ? 2 : 1));
    TDataSet* ds = destino->DataSet();
    // The filter comes off before closing, or AnadirFilas would later take it off itself and
    // refill destino with the old rows.
    destino->FiltrarNoConciliadas(false);
    ds->Close();
    ds->Open();
    // The per-invoice steps of each run are not shown: one step per run.
    TProgresoSII interior = progreso;
    // Conciliar tests each callback before calling it, so clearing these two silences them while
    // its task texts still get through.
    interior.Iniciar = nullptr;
    interior.Paso = nullptr;
    SetProgreso(interior);
    // Gives the object its full progress back also when a run raises.
    const auto restaurar = qScopeGuard([this, progreso] { SetProgreso(progreso); });
    for (int mes = mesDesde; mes <= mesHasta; ++mes) {
        const QString mm = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        if (progreso.Fase) progreso.Fase(QStringLiteral("Conciliando Facturas  Mes: ") + mm);
        for (int l : {1, 2}) {
            if (libro != 0 && libro != l) continue;
            if (progreso.Fase)
                progreso.Fase(QStringLiteral("Conciliando Libro ") +
                              (l == 1 ? QStringLiteral("Recibida") : QStringLiteral("Emitida")) +
                              QStringLiteral("s - Mes: ") + mm);
            Conciliar(ejercicio, mes, l);
            // Must follow each run at once, since the next one rewrites m_resultado.
            destino->AnadirFilas(m_resultado->DataSet());
            if (progreso.Paso) progreso.Paso();
        }
    }
}

// Reads a month range: an empty text is 1 to 12, "5" is 5 to 5, "3..6" is 3 to 6 and "3.." is 3 to
// 12. The start may not be left out: "..6" gives a start of 0 and is rejected.
void RangoMesesConciliacion(const QString& texto, int& mesDesde, int& mesHasta)
{
    const QString t = texto.trimmed();
    mesDesde = 1;
    mesHasta = 12;
    if (t.isEmpty()) return;
    const int puntos = t.indexOf(QStringLiteral(".."));
    if (puntos < 0) {
        // Tells a range typed with one dot, such as "3.6", from a single month, so the user gets a
        // message about the missing dot.
        if (t.contains(u'.')) throw EStop(QStringLiteral("Rango Incorrecto. Falta un punto entre los meses"));
        bool ok = false;
        const int mes = t.toInt(&ok);
        mesDesde = mesHasta = ok ? mes : 1;
    } else if (t.size() <= 252) {
        bool ok = false;
        const int desde = t.left(puntos).trimmed().toInt(&ok);
        mesDesde = ok ? desde : 0;
        const QString derecha = t.mid(puntos + 2).trimmed();
        // A right side that is not a number converts to 0, which the check below rejects.
        mesHasta = derecha.isEmpty() ? 12 : derecha.toInt();
    }
    // Also catches a reversed range such as "6..3". Both outputs have been written by then, so a
    // caller that catches the exception must not use them.
    if (mesDesde < 1 || mesDesde > 12 || mesHasta < 1 || mesHasta > 12 || mesHasta < mesDesde)
        throw EStop(QStringLiteral("El Rango de Meses Incorrecto"));
}

} // namespace tax
