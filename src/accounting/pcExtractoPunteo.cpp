// The ticking of the account statement: the ticked and unticked totals of
// the account, the tick of one line, the reconciliation of a set of lines
// whose debits and credits cancel out (chosen by hand or grouped by
// document) and the ticking or unticking of every line up to a date. The
// lines of one reconciliation are written in one transaction; the rows of
// the statement and the totals follow only once it is committed.
#include "accounting/pcExtracto.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <QSet>

namespace accounting {

namespace {

// The sums of the account's posted lines of every year, by tick and side
// (%1: the dialect's sum of the amounts).
const QString kPuntSqlTotales = QStringLiteral(
    "SELECT ZEVAsientosLin.Punteo, ZEVAsientosLin.Signo, COUNT(*), %1 "
    "FROM ZEVAsientosCab LEFT JOIN ZEVAsientosLin ON ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa "
    "AND ZEVAsientosLin.Ejercicio = ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = ZEVAsientosCab.Numero "
    "WHERE ZEVAsientosCab.Empresa = :PARAM_EMPRESA AND ZEVAsientosLin.Cuenta = :PARAM_CUENTA "
    "AND ZEVAsientosCab.Estado = 1 "
    "GROUP BY ZEVAsientosLin.Punteo, ZEVAsientosLin.Signo");

// The tick of one line.
const QString kPuntSqlLinea = QStringLiteral(
    "UPDATE ZEVAsientosLin SET Punteo = :PARAM_PUNTEO, FechaValor = :PARAM_FECHA_VALOR "
    "WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO AND Numero = :PARAM_NUMERO "
    "AND Linea = :PARAM_LINEA");

// Every line of the account whose entry is dated before a day (the day
// after the one asked for), in every year and whatever the entry's state.
const QString kPuntSqlHastaFecha = QStringLiteral(
    "UPDATE ZEVAsientosLin SET Punteo = :PARAM_PUNTEO, FechaValor = :PARAM_FECHA_VALOR "
    "WHERE ZEVAsientosLin.Empresa = :PARAM_EMPRESA AND ZEVAsientosLin.Cuenta = :PARAM_CUENTA "
    "AND EXISTS (SELECT 1 FROM ZEVAsientosCab WHERE ZEVAsientosCab.Empresa = ZEVAsientosLin.Empresa "
    "AND ZEVAsientosCab.Ejercicio = ZEVAsientosLin.Ejercicio AND ZEVAsientosCab.Numero = ZEVAsientosLin.Numero "
    "AND ZEVAsientosCab.Fecha < :PARAM_FECHA)");

// The object name under which PuntEscribirLinea finds its prepared query again among the children
// of the statement.
const QString kPuntNombreLinea = QStringLiteral("PunteoLinea");

const QString kPuntConciliacion = QStringLiteral("CONCILIACIÓN");
const QString kPuntMinimoDos =
    QStringLiteral("Debe seleccionar al menos dos líneas\n\nNOTA: Para seleccionar una línea, mantenga pulsada la tecla "
                   "\"Ctrl\" y haga clic con el ratón sobre la línea que desea conciliar");
const QString kPuntYaPunteadas = QStringLiteral(
    "Hay Líneas marcadas que ya estan punteadas. Para poder continuar con la conciliación primero deberá despuntear los "
    "apuntes");
const QString kPuntNoSuman = QStringLiteral("No es posible conciliar porque los importes no suman 0");
const QString kPuntConfirma = QStringLiteral("¿Confirma Conciliación?");
const QString kPuntFinalizada = QStringLiteral("Conciliación Finalizada");

// One journal line of the statement as the reconciliation reads it.
struct TPuntFila {
    // Identifies the same line in Vista() and in Lineas(), whose record numbers differ.
    int Contador = 0;
    // Together with the company, the key of the line in the UPDATE.
    int Ejercicio = 0, Numero = 0, Linea = 0;
    int Punteo = 0;
    QString Signo;
    // The amount the ticking totals move, with the side taken from Signo; the cancelling-out check
    // uses Saldo instead.
    Money Importe;
    Money Saldo; // Debe - Haber
};

// Reads the current record, so the caller places the dataset first. The result is a copy that
// stays valid when the dataset moves or the row changes.
TPuntFila PuntLeerFila(const TDataSet& ds)
{
    TPuntFila f;
    f.Contador = ds.FieldByName(QStringLiteral("Contador"))->AsInteger();
    f.Ejercicio = ds.FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
    f.Numero = ds.FieldByName(QStringLiteral("Numero"))->AsInteger();
    f.Linea = ds.FieldByName(QStringLiteral("Linea"))->AsInteger();
    f.Punteo = ds.FieldByName(QStringLiteral("Punteo"))->AsInteger();
    f.Signo = ds.FieldByName(QStringLiteral("Signo"))->AsString();
    f.Importe = ds.FieldByName(QStringLiteral("Importe"))->AsCurrency();
    f.Saldo = ds.FieldByName(QStringLiteral("Debe"))->AsCurrency() - ds.FieldByName(QStringLiteral("Haber"))->AsCurrency();
    return f;
}

// A journal line (not a marker row of the statement).
bool PuntEsApunte(const TDataSet& ds)
{
    return !ds.FieldByName(QStringLiteral("Fecha"))->IsNull() && ds.FieldByName(QStringLiteral("Numero"))->AsInteger() != 0;
}

// Writes the tick into the current record of a dataset.
void PuntEscribirFila(TDataSet& ds, int punteo, const QDateTime& fechaValor)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Punteo"))->SetValue(Variant(punteo));
    TField* fecha = ds.FieldByName(QStringLiteral("FechaValor"));
    // An invalid date is how callers ask for an untick: FechaValor is then cleared together with
    // Punteo.
    if (fechaValor.isValid())
        fecha->SetValue(Variant(fechaValor));
    else
        fecha->SetValue(Variant::Null());
    ds.Post();
}

// Places the dataset on the row that carries the Contador. The statement's
// lines are kept in load order (Contador rising): a binary search finds the
// row at once; a dataset in another order is searched row by row.
bool PuntIrAContador(TDataSet& ds, int contador)
{
    // The search reads stored values by field index, so the dataset's position does not move until
    // the row is found.
    const int campo = ds.FieldByName(QStringLiteral("Contador"))->Index();
    int bajo = 0, alto = ds.RecordCount() - 1;
    while (bajo <= alto) {
        // Looking for 3 among the Contador values 1, 2, 3, 4: the first middle is index 1 (value
        // 2), so bajo becomes 2; the next middle is index 2 (value 3), and the record number is 3,
        // because record numbers count from 1.
        const int medio = bajo + (alto - bajo) / 2;
        const Variant& v = ds.RecordValues(medio)[size_t(campo)];
        const int valor = v.IsNull() ? 0 : v.ToInt();
        if (valor == contador) {
            ds.SetRecNo(medio + 1);
            return true;
        }
        if (valor < contador) bajo = medio + 1;
        else alto = medio - 1;
    }
    // Reached when the binary search misses, either because the rows are in another order or
    // because the Contador is not there.
    return ds.Locate(QStringLiteral("Contador"), Variant(contador));
}

// Writes the tick into the row of a dataset that carries the Contador, the
// dataset's position kept.
void PuntEscribirContador(TDataSet* ds, int contador, int punteo, const QDateTime& fechaValor)
{
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const int recNo = ds->RecNo();
    if (PuntIrAContador(*ds, contador)) PuntEscribirFila(*ds, punteo, fechaValor);
    // Restored even when the Contador was not found; the range check skips a position that no
    // longer exists.
    if (recNo > 0 && recNo <= ds->RecordCount()) ds->SetRecNo(recNo);
}

QDateTime PuntHoy()
{
    // Midnight of the program clock's current day, so that FechaValor carries a day without a
    // time.
    return QDateTime(CurrentDateTime().date(), QTime(0, 0));
}

} // namespace

// Adds to one side what it takes from the other, so ticked plus unticked stays constant. With 2
// ticked and 5 unticked debit lines, ticking a debit of 30 gives 3 and 4, and moves 30 between the
// two amounts.
void TTotalesPunteo::LineaPunteada(const QString& signo, const Money& importe)
{
    if (signo == QLatin1String("D")) {
        ++DebeCount;
        DebeImporte += importe;
        --DebeCountNP;
        DebeImporteNP -= importe;
    } else {
        ++HaberCount;
        HaberImporte += importe;
        --HaberCountNP;
        HaberImporteNP -= importe;
    }
}

// The exact reverse of LineaPunteada: called with the same side and amount, it restores the
// earlier totals.
void TTotalesPunteo::LineaDespunteada(const QString& signo, const Money& importe)
{
    if (signo == QLatin1String("D")) {
        --DebeCount;
        DebeImporte -= importe;
        ++DebeCountNP;
        DebeImporteNP += importe;
    } else {
        --HaberCount;
        HaberImporte -= importe;
        ++HaberCountNP;
        HaberImporteNP += importe;
    }
}

bool TpcExtracto::Punteo() const { return m_punteo; }

void TpcExtracto::SetPunteo(bool on)
{
    if (on) {
        // Checked before anything changes, so a refusal leaves the mode as it was. Switching off
        // does not ask for the right.
        ComprobarPermiso();
        m_punteo = true;
        SetFiltroPunteo(0);
        CalcularTotales();
    } else {
        m_punteo = false;
        SetFiltroPunteo(0);
        SetOrdenLineas(0);
    }
}

const TTotalesPunteo& TpcExtracto::Totales() const { return m_totales; }

void TpcExtracto::CalcularTotales()
{
    // Added up in a local value and assigned at the end: a query that fails leaves the previous
    // totals in place, and a blank account gives zeros.
    TTotalesPunteo t;
    if (!Cuenta().isEmpty()) {
        if (!m_totalesQuery) {
            m_totalesQuery = new TkxQuery(this);
            m_totalesQuery->SetConnection(Connection());
            m_totalesQuery->SetSQLText(
                kPuntSqlTotales.arg(Connection()->Dialect().SumMoney(QStringLiteral("ZEVAsientosLin.Importe"))));
            // The types follow the order of the SELECT columns, and the loop below reads the
            // fields by that same position.
            m_totalesQuery->SetColumnTypes(
                {TFieldType::Smallint, TFieldType::String, TFieldType::Integer, TFieldType::BCD});
        }
        TkxQuery& q = *m_totalesQuery;
        q.Close();
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(Cuenta());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QList<TField*>& f = q.Fields();
            // A null Punteo counts as unticked. Several groups can therefore fall into one total,
            // which is why the values are added: a null debit group of 3 lines and 50 plus a 0
            // debit group of 2 lines and 20 give 5 lines and 70.
            const bool punteado = !f[0]->IsNull() && f[0]->AsInteger() == 1;
            const bool debe = f[1]->AsString() == QLatin1String("D");
            const int count = f[2]->AsInteger();
            const Money suma = f[3]->AsCurrency();
            if (punteado && debe) {
                t.DebeCount += count;
                t.DebeImporte += suma;
            } else if (punteado) {
                t.HaberCount += count;
                t.HaberImporte += suma;
            } else if (debe) {
                t.DebeCountNP += count;
                t.DebeImporteNP += suma;
            } else {
                t.HaberCountNP += count;
                t.HaberImporteNP += suma;
            }
        }
        q.Close();
    }
    m_totales = t;
}

// The statement that ticks one line, a child of the component prepared on
// first use; the rows it wrote (0: the line is gone).
static int PuntEscribirLinea(TpcExtracto& extracto, const TPuntFila& f, int punteo, const QDateTime& fechaValor)
{
    // Looked up by name because this is a free function without access to the private members.
    // Single ticks and reconciliations share the one query.
    TkxQuery* q = extracto.findChild<TkxQuery*>(kPuntNombreLinea, Qt::FindDirectChildrenOnly);
    if (!q) {
        q = new TkxQuery(&extracto);
        q->setObjectName(kPuntNombreLinea);
        q->SetConnection(extracto.Connection());
        q->SetSQLText(kPuntSqlLinea);
    }
    q->ParamByName(QStringLiteral("PARAM_PUNTEO")).SetAsInteger(punteo);
    q->ParamByName(QStringLiteral("PARAM_FECHA_VALOR")).SetValue(fechaValor.isValid() ? Variant(fechaValor) : Variant::Null());
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(f.Ejercicio);
    q->ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(f.Numero);
    q->ParamByName(QStringLiteral("PARAM_LINEA")).SetAsInteger(f.Linea);
    // The callers use the row count to decide whether the rows on screen may follow.
    return q->ExecSQL();
}

void TpcExtracto::PuntearLinea()
{
    ComprobarPermiso();
    TkxMemoryDataSet* vista = Vista();
    if (!vista || !vista->Active() || vista->IsEmpty() || !PuntEsApunte(*vista)) return;
    // Taken before anything is written: the old tick decides the direction, and the side, amount
    // and Contador are still needed after the row has been posted.
    const TPuntFila f = PuntLeerFila(*vista);
    const bool despuntear = f.Punteo > 0;
    const int punteo = despuntear ? 0 : 1;
    const QDateTime fechaValor = despuntear ? QDateTime() : PuntHoy();
    // No row was written, so the view, the loaded lines and the totals are left untouched too.
    if (PuntEscribirLinea(*this, f, punteo, fechaValor) == 0) return;
    PuntEscribirFila(*vista, punteo, fechaValor);
    // Lineas() holds its own copy of the row, and the view is rebuilt from it; without this the
    // tick would be lost at the next rebuild.
    if (Lineas() != vista) PuntEscribirContador(Lineas(), f.Contador, punteo, fechaValor);
    // Outside ticking mode the totals are not kept up to date; SetPunteo(true) computes them
    // afresh.
    if (m_punteo) {
        if (despuntear)
            m_totales.LineaDespunteada(f.Signo, f.Importe);
        else
            m_totales.LineaPunteada(f.Signo, f.Importe);
    }
}

// Ticks the lines of one reconciliation (unticked rows of the view, by
// their record numbers) in one transaction; the rows and the totals change
// once it is committed. A failure ticks none of them.
static void PuntConciliar(TpcExtracto& extracto, const QList<int>& recNos, TTotalesPunteo* totales)
{
    TkxMemoryDataSet* vista = extracto.Vista();
    QList<TPuntFila> filas;
    // The lines are read before the transaction starts, so the transaction itself contains nothing
    // but the updates.
    for (int recNo : recNos) {
        vista->SetRecNo(recNo);
        filas << PuntLeerFila(*vista);
    }
    const QDateTime hoy = PuntHoy();
    QList<bool> escritas;
    RunInTransaction(*extracto.Connection(), [&] {
        // Starts the list afresh on each run of the body, so that escritas[i] keeps matching
        // filas[i] and recNos[i].
        escritas.clear();
        for (const TPuntFila& f : filas) escritas << (PuntEscribirLinea(extracto, f, 1, hoy) > 0);
    });
    TkxMemoryDataSet* lineas = extracto.Lineas();
    for (int i = 0; i < filas.size(); ++i) {
        // A line whose update wrote no row keeps its old tick on screen and in the totals.
        if (!escritas[i]) continue;
        vista->SetRecNo(recNos[i]);
        PuntEscribirFila(*vista, 1, hoy);
        if (lineas != vista) PuntEscribirContador(lineas, filas[i].Contador, 1, hoy);
        // The caller passes null when ticking mode is off, and then there are no totals to move.
        if (totales) totales->LineaPunteada(filas[i].Signo, filas[i].Importe);
    }
}

void TpcExtracto::ConciliarSeleccion(const QList<int>& contadores)
{
    ComprobarPermiso();
    TkxMemoryDataSet* vista = Vista();
    QList<int> recNos;
    if (vista && vista->Active()) {
        // Locate moves the view, so the user's row is noted here and restored after the search.
        const int recNo = vista->RecNo();
        QSet<int> vistos;
        for (int contador : contadores) {
            // A repeated Contador counts once. Otherwise the selection 7, 7 would pass as two
            // lines and its amount would be added twice.
            if (vistos.contains(contador)) continue;
            vistos.insert(contador);
            // Values not found in the view and marker rows drop out here, before the minimum of
            // two is checked.
            if (vista->Locate(QStringLiteral("Contador"), Variant(contador)) && PuntEsApunte(*vista)) recNos << vista->RecNo();
        }
        if (recNo > 0 && recNo <= vista->RecordCount()) vista->SetRecNo(recNo);
    }
    // Also the exit for a missing or closed view, since the list is then empty; the code below can
    // use the view without checking it again.
    if (recNos.size() < 2) {
        ShowMessageKind(kPuntMinimoDos, kPuntConciliacion, TMsgDlgType::mtInformation);
        return;
    }
    const int recNo = vista->RecNo();
    Money suma;
    bool punteada = false;
    for (int r : recNos) {
        vista->SetRecNo(r);
        const TPuntFila f = PuntLeerFila(*vista);
        suma += f.Saldo;
        if (f.Punteo == 1) punteada = true;
    }
    // Put back before the checks, so a refusal leaves the user on the same row.
    vista->SetRecNo(recNo);
    if (punteada) {
        ShowMessageKind(kPuntYaPunteadas, kPuntConciliacion, TMsgDlgType::mtInformation);
        // The reason has already been shown, so the exception carries no text; it stops the caller
        // from going on as if the lines had been reconciled.
        throw EAbort(QString());
    }
    // Debe 100 against Haber 60 and Haber 40 gives 100 - 60 - 40 = 0 and passes. The comparison is
    // exact, with no tolerance.
    if (suma != Money()) throw EStop(kPuntNoSuman);
    PuntConciliar(*this, recNos, m_punteo ? &m_totales : nullptr);
    // PuntConciliar moves the view while it writes the ticks.
    vista->SetRecNo(recNo);
}

void TpcExtracto::ConciliarPorDocumento()
{
    ComprobarPermiso();
    TkxMemoryDataSet* vista = Vista();
    if (!vista || !vista->Active()) return;
    // Read before the order is changed below, as it is what the destructor restores.
    const int orden = OrdenLineas();
    // Whatever happens, the order, the grid and the status bar come back.
    struct TRestaurar {
        TpcExtracto& Extracto;
        TkxMemoryDataSet* Vista;
        int Orden;
        // Set after DisableControls has run, so that EnableControls is not called without its
        // counterpart if an earlier step throws.
        bool Desactivado = false;
        ~TRestaurar()
        {
            // Nothing may leave a destructor: an exception escaping here would end the program,
            // even more so while another one is being handled.
            try {
                if (Desactivado) Vista->EnableControls();
                Extracto.SetOrdenLineas(Orden);
                if (Extracto.MostrarEstado) Extracto.MostrarEstado(QString());
            } catch (...) {
            }
        }
    } restaurar{*this, vista, orden};
    // Brings the lines of a document together and loads the pending pages first, so a document is
    // not judged on part of the open years' lines. It runs after restaurar exists, so a failure
    // here is covered as well.
    SetOrdenLineas(1);
    vista->DisableControls();
    restaurar.Desactivado = true;

    bool todos = false;
    bool cancelado = false;
    QString documento;
    Money suma;
    QList<int> grupo;
    // Closes the group: reconciled when its lines cancel out.
    const auto cerrar = [&] {
        // A single line is left alone even when its amount is zero.
        if (grupo.size() < 2 || suma != Money()) return;
        if (!todos) {
            const int r = ShowMessageDlg(kPuntConfirma, TMsgDlgType::mtConfirmation, mbYesNoCancelYesToAll, 0);
            if (r == mrCancel) {
                cancelado = true;
                return;
            }
            if (r == mrNo) return;
            // From here on the remaining groups are reconciled without asking. An answer other
            // than these is treated like No: this group is skipped and the run goes on.
            if (r == mrYesToAll) todos = true;
            else if (r != mrYes) return;
        }
        PuntConciliar(*this, grupo, m_punteo ? &m_totales : nullptr);
    };
    const int total = vista->RecordCount();
    for (int i = 1; i <= total && !cancelado; ++i) {
        vista->SetRecNo(i);
        // Lines already ticked are passed over without closing the group, so unticked lines of the
        // same document on either side of one are still added together.
        if (PuntEsApunte(*vista) && vista->FieldByName(QStringLiteral("Punteo"))->AsInteger() != 1) {
            // Trimmed, so that surrounding blanks do not split a document. Lines without a
            // document belong to no group.
            const QString doc = vista->FieldByName(QStringLiteral("Documento"))->AsString().trimmed();
            if (!doc.isEmpty()) {
                if (doc != documento) {
                    cerrar();
                    if (cancelado) break;
                    documento = doc;
                    suma = Money();
                    grupo.clear();
                    // Closing the previous group may have moved the view, and the amounts read
                    // next must come from row i.
                    vista->SetRecNo(i);
                }
                // For one document with Debe 100, Haber 60 and Haber 40 the sum runs 100, 40, 0,
                // and the group of three is offered for reconciliation.
                suma += vista->FieldByName(QStringLiteral("Debe"))->AsCurrency() -
                        vista->FieldByName(QStringLiteral("Haber"))->AsCurrency();
                grupo << i;
            }
        }
        if (MostrarEstado) MostrarEstado(QStringLiteral("Apunte: %1 de %2").arg(i).arg(total));
    }
    // The last document has no following one to close it.
    if (!cancelado) cerrar();
    // Cancelling stops here without the closing message; groups already confirmed stay ticked,
    // each having had its own transaction.
    if (cancelado) return;
    ShowMessageKind(kPuntFinalizada, QString(), TMsgDlgType::mtInformation);
}

void TpcExtracto::PuntearHastaFecha(bool puntear)
{
    ComprobarPermiso();
    // Proposes today in the user's short date format; the hook replaces the text with what was
    // typed.
    QString texto = FormatDateTime(FormatSettings().ShortDateFormat, PuntHoy());
    if (!PedirTexto) return;
    if (!PedirTexto(puntear ? QStringLiteral("Puntear") : QStringLiteral("Despuntear"),
                    puntear ? QStringLiteral("Puntear todos los apuntes hasta la Fecha")
                            : QStringLiteral("Despuntear todos los apuntes hasta la Fecha"),
                    texto))
        return;
    const QDate fecha = UserTextToDate(texto).date();
    // A text that gives no valid date ends the operation without a message.
    if (!fecha.isValid()) return;
    // The question shows the date as it was understood, not the text typed, so a misread entry can
    // be noticed before anything is written.
    const QString pregunta = (puntear ? QStringLiteral("¿Confirma el punteo de todos los apuntes hasta la Fecha ")
                                      : QStringLiteral("¿Confirma el despunteo de todos los apuntes hasta la Fecha ")) +
                             FormatDateTime(FormatSettings().ShortDateFormat, QDateTime(fecha, QTime(0, 0))) +
                             QStringLiteral("?");
    if (!WarningYesNo(pregunta, QString(), 2)) return;
    PuntearHastaFecha(puntear, fecha);
}

void TpcExtracto::PuntearHastaFecha(bool puntear, const QDate& fecha)
{
    // Checked here too, because this variant can be called directly, without the dialog.
    ComprobarPermiso();
    if (Cuenta().isEmpty() || !fecha.isValid()) return;
    if (!m_punteoUpdate) {
        m_punteoUpdate = new TkxQuery(this);
        m_punteoUpdate->SetConnection(Connection());
        m_punteoUpdate->SetSQLText(kPuntSqlHastaFecha);
    }
    TkxQuery& q = *m_punteoUpdate;
    q.ParamByName(QStringLiteral("PARAM_PUNTEO")).SetAsInteger(puntear ? 1 : 0);
    // FechaValor takes the day of the operation, not the limit date. The statement does not look
    // at the previous tick, so lines that were already ticked receive the new date as well.
    q.ParamByName(QStringLiteral("PARAM_FECHA_VALOR")).SetValue(puntear ? Variant(PuntHoy()) : Variant::Null());
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(Cuenta());
    // The limit is midnight of the following day, compared with "<": for 31-03-2026 it is
    // 01-04-2026 00:00, so an entry that carries a time on the 31st is still included.
    q.ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(Variant(QDateTime(fecha.addDays(1), QTime(0, 0))));
    q.ExecSQL();
    // The update can reach lines that are not loaded, such as those of earlier years, so the
    // statement is read again instead of patching rows.
    Cargar();
    // Recomputed from the database, since the number of lines that really changed side is not
    // known here.
    if (m_punteo) CalcularTotales();
}

} // namespace accounting
