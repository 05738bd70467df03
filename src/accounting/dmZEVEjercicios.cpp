/*
 * Keeps the fiscal years and hands out the numbers of entries and invoices from counters stored in
 * the year's row. The three Next methods all go through Draw, which adds one in the database or,
 * in a deferred run inside a transaction, counts on in memory until WriteDeferredDraws stores the
 * result. The date checks select the year they are asked about, so they move the component to it
 * and leave it there. The two free functions at the end lower a counter again after a deletion,
 * straight in the table and without a component.
 */
#include "accounting/dmZEVEjercicios.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersCampos.h"

namespace accounting {

using namespace masters;

void RaiseNoExisteEjercicio(const QDate& date)
{
    throw EStop(QStringLiteral("No existe ningun ejercicio para la fecha ") + DateToShortText(date) +
                QStringLiteral(".\r\n\r\nNOTA: Si desea introducir asientos con esta fecha deberá crear un nuevo "
                               "ejercicio contable desde el módulo \"Ejercicios\""));
}

void TdcZEVEjercicios::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVEjercicios"));
    Audited = false;
}

void TdcZEVEjercicios::DefineFields()
{
    SetCaption(QStringLiteral("Ejercicios Contables"));
    AplicarCampos(*this, {
        {"Ejercicio", "Ejercicio", kRequerido | kSoloNuevo | kIzquierda},
        {"Estado", "Estado", kRequerido | kSoloLectura | kIzquierda},
        {"FechaApertura", "Fecha Apertura", kRequerido},
        {"FechaCierre", "Fecha Cierre", kRequerido},
        {"ContadorAsientos", "Contador Asientos"},
        {"ContadorFrasCompra", "Contador Fras. Compra"},
        {"ContadorFrasVenta", "Contador Fras. Venta"},
        {"FechaProtegido", "Fecha Protegido"},
        {"Comentario", "Comentario"},
        {"ContadorCambiosEstado", "Contador Cambios Estado", kSoloLectura},
        {"UltimaFechaCierre", "Última Fecha Cierre", kSoloLectura},
        {"UltimaFechaAbierto", "Última Fecha Reabierto", kSoloLectura},
        {"UltimaFechaCierreForzoso", "Última Fecha Cierre/Apertura Forzosa", kSoloLectura},
        {"CreadoPor", "Creado Por", kSoloLectura, -1, "TluUsuarios"},
        {"FechaCreado", "Fecha Creado", kSoloLectura},
        {"Actualizado", "Actualizado", kSoloLectura},
        {"ActualizadoPor", "Actualizado Por", kSoloLectura, -1, "TluUsuarios"},
    });
    // The order gives the stored number its meaning: ComprobarFechaEjercicio takes 1 as closed.
    FieldByName(QStringLiteral("Estado"))->SetDisplayFormat(JoinOptions({QStringLiteral("Abierto"), QStringLiteral("Cerrado")}));
    for (const char* d : {"FechaApertura", "FechaCierre", "FechaProtegido"})
        static_cast<TkxDateTimeField*>(FieldByName(QString::fromLatin1(d)))->GetAnnex()->DateOnly = true;
}

void TdcZEVEjercicios::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    // A draw adds one before it returns, so the first entry of a new year gets number 2. The book
    // counters are left alone here; Draw counts an empty one as 0, and the first invoice gets 1.
    FieldByName(QStringLiteral("ContadorAsientos"))->SetAsInteger(1);
    FieldByName(QStringLiteral("ContadorCambiosEstado"))->SetAsInteger(0);
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(CurrentUserNumber());
    // The state to compare with in BeforePost. Without this, a new row would be measured against
    // the state of whatever row was edited before.
    m_estadoInicial = 0;
}

void TdcZEVEjercicios::BeforeEdit()
{
    // Remembers the state before the user touches it, so that BeforePost can tell whether this
    // edit opened or closed the year.
    m_estadoInicial = FieldByName(QStringLiteral("Estado"))->AsInteger();
}

void TdcZEVEjercicios::BeforePost()
{
    TField* actualizado = FieldByName(QStringLiteral("Actualizado"));
    TField* actualizadoPor = FieldByName(QStringLiteral("ActualizadoPor"));
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    // A row without Actualizado but with a creation date is being saved for the first time. Other
    // rows, including one that has neither date, get the present moment and user.
    if (actualizado->IsNull() && !creado->IsNull()) {
        // The first save copies the creation values.
        actualizado->SetValue(creado->Value());
        actualizadoPor->SetValue(FieldByName(QStringLiteral("CreadoPor"))->Value());
    } else {
        actualizado->SetAsDateTime(QDateTime::currentDateTime());
        actualizadoPor->SetAsInteger(CurrentUserNumber());
    }
    if (FieldByName(QStringLiteral("Estado"))->AsInteger() != m_estadoInicial) {
        TField* cambios = FieldByName(QStringLiteral("ContadorCambiosEstado"));
        cambios->SetAsInteger(cambios->AsInteger() + 1);
        // The new state becomes the base of comparison, so a post repeated after a failure does
        // not count the same change twice.
        m_estadoInicial = FieldByName(QStringLiteral("Estado"))->AsInteger();
    }
}

void TdcZEVEjercicios::Validate()
{
    TField* apertura = FieldByName(QStringLiteral("FechaApertura"));
    TField* cierre = FieldByName(QStringLiteral("FechaCierre"));
    // Equal dates pass, so a year of one day is accepted. An empty date is not compared; both
    // fields are marked as required.
    if (!apertura->IsNull() && !cierre->IsNull() && apertura->AsDateTime() > cierre->AsDateTime())
        RaiseFieldError(cierre, QStringLiteral("El valor de este campo no puede ser inferior al campo %1").arg(apertura->DisplayLabel()),
                        FieldByName(QStringLiteral("Ejercicio")));
}

int TdcZEVEjercicios::Draw(const QString& column)
{
    if (!GetActive() || IsEmpty()) throw EkxException(QStringLiteral("No hay ningún ejercicio seleccionado"));
    // Drops edits pending on the row, so that they cannot later write an old counter over the
    // number drawn here.
    Cancel();
    const int company = GetCompanyField()->AsInteger();
    const int year = FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
    TkxConnection& connection = *Connection();
    // Counting in memory is sound only while a transaction holds the row's lock. Outside one, each
    // draw goes to the database even in deferred mode.
    const bool deferred = m_deferred && connection.InTransaction();
    // Company, year and column together name one counter. WriteDeferredDraws splits the key again
    // at the bars, so the order of the three parts must stay the same in both places.
    const QString key = QStringLiteral("%1|%2|%3").arg(company).arg(year).arg(column);
    if (deferred) {
        const auto last = m_deferredLast.find(key);
        // Found only when this run has already read the counter from the row. If that draw gave
        // 41, the next two give 42 and 43 with no statement sent, and the key is noted as still to
        // be written.
        if (last != m_deferredLast.end()) {
            m_deferredUnwritten.insert(key);
            return ++last.value();
        }
    }
    int value = 0;
    // One statement per counter, prepared once: the update takes the row's
    // lock (the write lock on SQLite) before it adds one, and returns the
    // new value; a second program waits here, then reads what the first
    // one committed.
    TkxQuery*& draw = m_draws[column];
    // The statement belongs to one connection, so it is built anew when the component has moved to
    // another. The variable is a reference into m_draws, so the new query is kept there for the
    // next draw.
    if (!draw || draw->Connection() != &connection) {
        delete draw;
        draw = new TkxQuery(this);
        draw->SetConnection(&connection);
        draw->SetSQL({QStringLiteral("UPDATE ZEVEjercicios SET %1 = COALESCE(%1, 0) + 1 "
                                     "WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO RETURNING %1")
                          .arg(column)});
    }
    RunInTransaction(connection, [&] {
        draw->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(company);
        draw->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(year);
        // The query stays prepared between draws but must be closed and opened again: it is the
        // opening that runs the update with the new parameters.
        draw->Close();
        draw->Open();
        const bool drawn = !draw->IsEmpty();
        if (drawn) value = draw->Fields()[0]->AsInteger();
        draw->Close();
        // An update that returns no row means the year is not in the table. The query is already
        // closed by then, and the exception leaves through RunInTransaction.
        if (!drawn) throw EkxException(QStringLiteral("No existe el ejercicio %1").arg(year));
    });
    if (deferred) m_deferredLast.insert(key, value);
    // Shows the new counter in the component's row. The numbers counted on in memory return
    // earlier and do not come this way.
    if (m_releer) SelectByPKForCompany(company, Variant(year));
    return value;
}

void TdcZEVEjercicios::BeginDeferredDraws()
{
    // Forgets what an earlier run may have left, so that the first draw of this one takes its
    // number from the row.
    EndDeferredDraws();
    m_deferred = true;
}

void TdcZEVEjercicios::EndDeferredDraws()
{
    m_deferred = false;
    m_deferredLast.clear();
    m_deferredUnwritten.clear();
}

void TdcZEVEjercicios::WriteDeferredDraws()
{
    // Only counters that went on in memory are written. One drawn a single time was stored by its
    // own update; one drawn as 41, 42 and 43 is written once, as 43. This must happen before the
    // commit, while the lock is held.
    for (const QString& key : std::as_const(m_deferredUnwritten)) {
        const QStringList parts = key.split(u'|');
        KxPreparedExecute(*Connection(),
                          QStringLiteral("UPDATE ZEVEjercicios SET %1 = :VALOR WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO")
                              .arg(parts.at(2)),
                          {{QStringLiteral("VALOR"), Variant(m_deferredLast.value(key))},
                           {QStringLiteral("EMPRESA"), Variant(parts.at(0).toInt())},
                           {QStringLiteral("EJERCICIO"), Variant(parts.at(1).toInt())}});
    }
    // Read from the row again at the next draw: what writes the row
    // meanwhile (a number given back) is seen.
    m_deferredUnwritten.clear();
    m_deferredLast.clear();
}

int TdcZEVEjercicios::NextNumeroAsiento() { return Draw(QStringLiteral("ContadorAsientos")); }
int TdcZEVEjercicios::NextNumeroFacturaCompra() { return Draw(QStringLiteral("ContadorFrasCompra")); }
int TdcZEVEjercicios::NextNumeroFacturaVenta() { return Draw(QStringLiteral("ContadorFrasVenta")); }

void TdcZEVEjercicios::AddEjercicio(int year) { AddEjercicioEmpresa(0, year); }

void TdcZEVEjercicios::AddEjercicioEmpresa(int company, int year)
{
    if (year < 1986 || year > 9999)
        throw EStop(QStringLiteral("No es psoible añadir un ejercicio con el año: ") + QString::number(year));
    AppendRecord();
    // Company 0 stands for "not given" and leaves the company that the new record already has.
    if (company != 0) GetCompanyField()->SetAsInteger(company);
    FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(year);
    FieldByName(QStringLiteral("FechaApertura"))->SetAsDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    FieldByName(QStringLiteral("FechaCierre"))->SetAsDateTime(QDateTime(QDate(year, 12, 31), QTime(0, 0)));
    try {
        Post();
    } catch (...) {
        // A failed post would leave the half-made year in insert state, so it is cancelled before
        // the error goes on to the caller.
        Cancel();
        throw;
    }
}

void TdcZEVEjercicios::ComprobarFechaEjercicio(int year, const QDate& date)
{
    // Selecting the year also makes it the current row, which the lines below and
    // ComprobarFechaAsiento read.
    if (!SelectByPK(Variant(year))) RaiseNoExisteEjercicio(date);
    if (FieldByName(QStringLiteral("Estado"))->AsInteger() == 1)
        throw EStop(QStringLiteral("El Ejercicio %1 esta cerrado. ").arg(year));
    // Only the day counts: the time is dropped, so an entry on the first or the last day is inside
    // the range.
    const QDate apertura = FieldByName(QStringLiteral("FechaApertura"))->AsDateTime().date();
    const QDate cierre = FieldByName(QStringLiteral("FechaCierre"))->AsDateTime().date();
    if (date < apertura || date > cierre)
        throw EStop(QStringLiteral("La Fecha no esta entre los limites establecidos para el ejercicio %1").arg(year));
}

void TdcZEVEjercicios::ComprobarFechaAsiento(int year, int tipo, const QDate& date)
{
    ComprobarFechaEjercicio(year, date);
    const QDate apertura = FieldByName(QStringLiteral("FechaApertura"))->AsDateTime().date();
    const QDate cierre = FieldByName(QStringLiteral("FechaCierre"))->AsDateTime().date();
    if (tipo == 0 && date != apertura)
        throw EStop(QStringLiteral("Ejercicio: %1 La Fecha para el asiento de Apertura debe ser ").arg(year) +
                    DateToShortText(apertura));
    if (tipo == 2 && date != cierre)
        throw EStop(QStringLiteral("Ejercicio: %1 La Fecha para el asiento de Cierre debe ser ").arg(year) +
                    DateToShortText(cierre));
}

TluZEVEjercicios::TluZEVEjercicios(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcZEVEjercicios>(o, connection);
          },
          QStringLiteral("Ejercicio"), QStringLiteral("Ejercicio"), QStringLiteral("Ejercicio DESC"))
{
    SetModuleName(QStringLiteral("TqzZEV591"));
}

void DevolverNumeroAsiento(TkxConnection& connection, int empresa, int ejercicio, int numero)
{
    // The last condition makes this a no-op unless the deleted number is the one the counter
    // stands on. With the counter at 57 and entry 57 gone, a highest remaining entry of 55 sets it
    // to 55 and the next draw gives 56. The deletion must come first, or MAX would still find the
    // number.
    KxPreparedExecute(connection,
                      QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = COALESCE((SELECT MAX(a.Numero) FROM ZEVAsientosCab a "
                                     "WHERE a.Empresa = :EMPRESA AND a.Ejercicio = :EJERCICIO), 1) "
                                     "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND ContadorAsientos = :NUMERO"),
                      {{QStringLiteral("EMPRESA"), Variant(empresa)},
                       {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                       {QStringLiteral("NUMERO"), Variant(numero)}});
}

void DevolverNumeroFactura(TkxConnection& connection, int empresa, int ejercicio, int libro, int numero)
{
    // Any book other than 0 is taken as the issued one here, while the query below looks for the
    // exact number in Libro.
    const QString contador = libro == 0 ? QStringLiteral("ContadorFrasCompra") : QStringLiteral("ContadorFrasVenta");
    KxPreparedExecute(connection,
                      QStringLiteral("UPDATE ZEVEjercicios SET %1 = COALESCE((SELECT MAX(f.Numero) FROM ZEVFacturasCab f "
                                     "WHERE f.Empresa = :EMPRESA AND f.Ejercicio = :EJERCICIO AND f.Libro = :LIBRO), 0) "
                                     "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND %1 = :NUMERO")
                          .arg(contador),
                      {{QStringLiteral("EMPRESA"), Variant(empresa)},
                       {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                       {QStringLiteral("LIBRO"), Variant(libro)},
                       {QStringLiteral("NUMERO"), Variant(numero)}});
}

} // namespace accounting
