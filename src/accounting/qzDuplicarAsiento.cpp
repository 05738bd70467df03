/*
 * Builds new journal entries, either as a copy of a loaded one or from the values of a single
 * line. Cargar must run before Duplicar: it positions the source header and lines and fills the
 * public New* values, which the caller may edit before the copy is made. Both ways of writing
 * first settle the fiscal year of the date, then append the header, take the number, post, and
 * append the lines, all inside DupTransaccion. Source and new records sit in separate data
 * components on one connection, so the source can be walked while the copy grows.
 */
#include "accounting/qzDuplicarAsiento.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/qmZEV.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace accounting {

namespace {

TField* DupCampo(const TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name)); }

// importe × nuevo / anterior, exact before the rounding to the company's
// decimals (halves away from zero).
Money DupProporcion(Money importe, Money nuevo, Money anterior)
{
    // The product of two 64-bit amounts may exceed 64 bits, so it is formed in 128. With a first
    // line going from 3.00 to 1.00, a line of 10.00 gives 100000 × 10000 / 30000 = 33333 units,
    // that is 3.3333, and 3.33 for a company with 2 decimals. The divisor must not be zero;
    // Duplicar tests that before calling.
    const __int128 producto = static_cast<__int128>(importe.Units()) * nuevo.Units();
    const __int128 divisor = anterior.Units();
    __int128 cociente = producto / divisor;
    const __int128 resto = producto % divisor;
    const auto abs128 = [](__int128 v) { return v < 0 ? -v : v; };
    // Integer division truncates toward zero, so the remainder is compared by size, and the
    // correction of one unit follows the sign of the true quotient: down for a negative result, up
    // otherwise.
    if (abs128(resto) * 2 >= abs128(divisor)) cociente += ((producto < 0) != (divisor < 0)) ? -1 : 1;
    return RoundCurr(masters::RegistroEmpresaActiva().Decimales, Money::FromUnits(static_cast<int64_t>(cociente)));
}

// Runs the work of appending records; a refused one leaves no record in
// insert or edit state behind.
template <class Work>
void DupTransaccion(TkxConnection& connection, std::initializer_list<TkxDataComponent*> dcs, Work&& work)
{
    // The catch stands outside RunInTransaction, so the pending records are cancelled after the
    // transaction has ended with the error. The error is then passed on to the caller.
    try {
        RunInTransaction(connection, work);
    } catch (...) {
        for (TkxDataComponent* dc : dcs)
            if (dc->GetState() == TDataSetState::Insert || dc->GetState() == TDataSetState::Edit) dc->Cancel();
        throw;
    }
}

} // namespace

// Every data component and the year search share the one connection, so the number taken from the
// year, the header and the lines belong to the same transaction.
TpcDuplicarAsiento::TpcDuplicarAsiento(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    if (!connection) {
        m_own = std::make_unique<TkxConnection>();
        connection = m_own.get();
    }
    m_connection = connection;
    m_cab = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcZEVAsientosLin>(this, m_connection);
    m_nuevaCab = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection);
    m_nuevaLin = CreateDataComponent<TdcZEVAsientosLin>(this, m_connection);
    m_ejercicios = CreateDataComponent<TdcZEVEjercicios>(this, m_connection);
    m_buscarEjercicio = new TNURBuscarEjercicio(this, m_connection);
}

// Defined here because the header only forward-declares TkxConnection, and the unique_ptr that
// owns it needs the full type to delete it.
TpcDuplicarAsiento::~TpcDuplicarAsiento() = default;

void TpcDuplicarAsiento::Cargar(const Variant& key)
{
    m_cab->SelectByPKOrRaise(key);
    const VariantList k = key.Elements();
    // The order by Linea decides which line is the first one, and so which concept, document and
    // amount become the defaults here and the reference values in Duplicar.
    m_lin->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                       VarArrayOf({k.value(0), k.value(1)}),
                       VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    m_lin->First();
    NuevaFecha = CurrentDate();
    NuevoConcepto = DupCampo(m_lin, "Concepto")->AsString();
    NuevoDocumento = DupCampo(m_lin, "Documento")->AsString();
    NuevoImporte = DupCampo(m_lin, "Importe")->AsCurrency();
}

// The active test comes first because the lines are not opened until Cargar has run.
bool TpcDuplicarAsiento::TieneLineas() const { return m_lin->GetActive() && !m_lin->IsEmpty(); }

int TpcDuplicarAsiento::EjercicioDe(const QDate& fecha, int tipo)
{
    // The search gives the year that holds the date; the check then works on m_ejercicios, whose
    // current record NuevaCabecera and NextNumeroAsiento use afterwards without naming a year.
    // Call this before either of them.
    const int ejercicio = m_buscarEjercicio->Buscar(true, QDateTime(fecha, QTime(0, 0)));
    m_ejercicios->ComprobarFechaAsiento(ejercicio, tipo, fecha);
    return ejercicio;
}

void TpcDuplicarAsiento::NuevaCabecera(int ejercicio, int tipo, const QDate& fecha)
{
    // A null closing or opening date becomes an invalid QDate instead of whatever date an empty
    // field converts to.
    const auto dia = [](const TField* f) { return f->IsNull() ? QDate() : f->AsDateTime().date(); };
    // The header is left in insert state: the caller still has to set Numero and post it. The
    // period in Mes is worked out from the type and the year's closing and opening dates as well
    // as the entry's date.
    m_nuevaCab->AppendRecord();
    DupCampo(m_nuevaCab, "Ejercicio")->SetAsInteger(ejercicio);
    DupCampo(m_nuevaCab, "Fecha")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    DupCampo(m_nuevaCab, "Tipo")->SetAsInteger(tipo);
    DupCampo(m_nuevaCab, "Mes")->SetAsInteger(GetPeriodoAsiento(tipo, dia(DupCampo(m_ejercicios, "FechaCierre")),
                                                                  dia(DupCampo(m_ejercicios, "FechaApertura")), fecha));
}

void TpcDuplicarAsiento::Duplicar(Variant& newKey)
{
    // The reference values are read again from the first line, since the cursor may have moved
    // after Cargar. A value the user left alone equals its reference, its flag stays false, and
    // the lines keep what they have.
    m_lin->First();
    const QString conceptoAnterior = DupCampo(m_lin, "Concepto")->AsString();
    const QString documentoAnterior = DupCampo(m_lin, "Documento")->AsString();
    const Money importeAnterior = DupCampo(m_lin, "Importe")->AsCurrency();
    const bool cambiaConcepto = NuevoConcepto != conceptoAnterior;
    const bool cambiaDocumento = NuevoDocumento != documentoAnterior;
    const bool cambiaImporte = NuevoImporte != importeAnterior;

    const int tipo = DupCampo(m_cab, "Tipo")->AsInteger();
    // The date before anything is written.
    const int ejercicio = EjercicioDe(NuevaFecha, tipo);

    Variant clave;
    DupTransaccion(*m_connection, {m_nuevaCab, m_nuevaLin}, [&] {
        NuevaCabecera(ejercicio, tipo, NuevaFecha);
        // Besides the year, date, type, period and number, these two are the header fields the
        // copy receives; the rest stay as AppendRecord leaves them.
        for (const char* name : {"Justificante", "Comentario"}) DupCampo(m_nuevaCab, name)->SetValue(DupCampo(m_cab, name)->Value());
        const int numero = m_ejercicios->NextNumeroAsiento();
        DupCampo(m_nuevaCab, "Numero")->SetAsInteger(numero);
        m_nuevaCab->Post();
        clave = VarArrayOf({Variant(ejercicio), Variant(numero)});

        // These fields are left out of the copy because they belong to the source entry or its
        // later handling. Year, number and Punteo are set by hand after the copy; Linea is not in
        // the list, so the line numbers carry over.
        const QStringList fuera = {QStringLiteral("Empresa"),      QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                                   QStringLiteral("FacturaNumero"), QStringLiteral("Debe"),      QStringLiteral("Haber"),
                                   QStringLiteral("Efecto"),        QStringLiteral("Punteo"),    QStringLiteral("FechaValor")};
        m_nuevaLin->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                VarArrayOf({Variant(ejercicio), Variant(numero)}),
                                VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
            m_nuevaLin->AppendRecord();
            CopyRecordFields(m_lin->DataSet(), m_nuevaLin->DataSet(), fuera, true);
            DupCampo(m_nuevaLin, "Ejercicio")->SetAsInteger(ejercicio);
            DupCampo(m_nuevaLin, "Numero")->SetAsInteger(numero);
            DupCampo(m_nuevaLin, "Punteo")->SetAsInteger(0);
            // The comparison uses the source line, so a line with a concept of its own keeps it
            // even when the first line's concept changes. The document below follows the same rule
            // on its own flag.
            if (cambiaConcepto && DupCampo(m_lin, "Concepto")->AsString() == conceptoAnterior)
                DupCampo(m_nuevaLin, "Concepto")->SetAsString(NuevoConcepto);
            if (cambiaDocumento && DupCampo(m_lin, "Documento")->AsString() == documentoAnterior)
                DupCampo(m_nuevaLin, "Documento")->SetAsString(NuevoDocumento);
            if (cambiaImporte) {
                const Money importe = DupCampo(m_lin, "Importe")->AsCurrency();
                TField* destino = DupCampo(m_nuevaLin, "Importe");
                // The order of the tests matters. A new amount of zero clears every line; a line
                // equal to the first takes the new amount exactly, without rounding; the others
                // are scaled. With 100.00 changed to 200.00, a line of 100.00 becomes 200.00 and
                // one of 40.00 becomes 80.00. When the first line was zero there is no ratio, and
                // a line with another amount is left as copied.
                if (NuevoImporte == Money()) destino->SetAsCurrency(Money());
                else if (importe == importeAnterior) destino->SetAsCurrency(NuevoImporte);
                else if (importeAnterior != Money()) destino->SetAsCurrency(DupProporcion(importe, NuevoImporte, importeAnterior));
            }
            m_nuevaLin->Post();
        }
    });
    // The key is handed over after the transaction has succeeded, so on an error the caller's
    // variable keeps its former value.
    newKey = clave;
}

void TpcDuplicarAsiento::CrearAsiento(const QString& cuenta, const QString& concepto, Variant& newKey, Money importe,
                                      const QString& signo, const QString& documento, const QString& centro,
                                      const QDate& fecha)
{
    // The year is settled before the transaction opens, as in Duplicar, so a refused date takes no
    // entry number.
    const int ejercicio = EjercicioDe(fecha, 1);
    Variant clave;
    DupTransaccion(*m_connection, {m_nuevaCab, m_nuevaLin}, [&] {
        NuevaCabecera(ejercicio, 1, fecha);
        const int numero = m_ejercicios->NextNumeroAsiento();
        DupCampo(m_nuevaCab, "Numero")->SetAsInteger(numero);
        m_nuevaCab->Post();
        clave = VarArrayOf({Variant(ejercicio), Variant(numero)});
        m_nuevaLin->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                VarArrayOf({Variant(ejercicio), Variant(numero)}),
                                VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        m_nuevaLin->AppendRecord();
        DupCampo(m_nuevaLin, "Ejercicio")->SetAsInteger(ejercicio);
        DupCampo(m_nuevaLin, "Numero")->SetAsInteger(numero);
        DupCampo(m_nuevaLin, "Linea")->SetAsInteger(10000);
        const auto texto = [&](const char* name, const QString& value) {
            // An empty text is stored as null, not as an empty string.
            if (value.isEmpty()) DupCampo(m_nuevaLin, name)->Clear();
            else DupCampo(m_nuevaLin, name)->SetAsString(value);
        };
        texto("Cuenta", cuenta);
        texto("Concepto", concepto);
        texto("Centro", centro);
        texto("Documento", documento);
        texto("Signo", signo.left(1));
        DupCampo(m_nuevaLin, "Importe")->SetAsCurrency(importe);
        m_nuevaLin->Post();
    });
    newKey = clave;
}

} // namespace accounting
