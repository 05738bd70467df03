// Typing journal entries by hand, on SQLite and PostgreSQL, over the journal
// of bench_balances (kxBenchBalancesDb.h: 2 companies x 1,000,000 posted
// lines in 2026, 2,000 sub-accounts). Added to it before any clock: the
// year's dates and entry counter, three draft entries of company 1 dated
// 15 June 2026 (100001: 500 lines, 100002: 50 lines, 100003: 10 lines), and
// the entry model 1 of 20 lines whose formulas use the entry's totals and
// the account's balance ("AstDebe*0.01", "CtaSaldo*0+AstHaber*0.01", the
// last "AstCuadre"). Lines of accounts of the groups 6 and 7 carry a centre
// (the company keeps analytic accounts); the entries balance. Company 3
// gets the same chart, centres and year, and a draft entry of 50 lines.
// - Line/<backend>/1000000: one line typed into the 50-line entry through
//   TpcEdicionAsientos, as the window types it: appended after the last
//   line, the account typed with a dot ("1000.7") and expanded, its title
//   and balance shown, the amount typed in the debit column, posted, the
//   totals read again. The line is deleted outside the clock.
// - Line/<backend>/0: the same in company 3, which has the chart and that
//   entry of 50 lines but no journal: the line's time should not grow with
//   the journal.
// - Journal/<backend>/500: the 500-line entry passed to the journal
//   (PasarAlDiario: the full diagnosis, the state saved); opened before and
//   put back to the draft after, outside the clock.
// - Model/<backend>/20: the model's first line saved as the entry's last
//   line (outside the clock), then its 19 other lines appended
//   (GenerarLineasModelo); the appended lines deleted outside the clock.
// - Duplicate/<backend>/500: TpcDuplicarAsiento loads the 500-line entry
//   and copies it to another date with a new amount (the other lines
//   scaled); the copy is deleted outside the clock.
// - Open/<backend>/500: the entry window TqzZEV521 on the 500-line entry,
//   offscreen, from the factory (CreateModule) to its first paint (shown,
//   then drawn whole with grab); freed outside the clock. Its baseline reads
//   the header, the lines with their accounts' titles and the totals with
//   plain statements into plain widgets (edit boxes, a QTableWidget,
//   labels), shown and drawn the same way.
// Each case has a baseline that does the same work with plain statements
// prepared straight on sqlite3 or libpq, on a connection of its own to the
// same database (kxBenchRaw.h); both sides' results are compared once
// before the clock, and both are timed in turn in one case
// (kxBenchAlternate.h), their medians noted as Raw<case>/<backend> and
// <case>/<backend>. The medians, the targets and the ratios are printed at
// the end.
#include "accounting/accountingLibrary.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/qzDuplicarAsiento.h"
#include "accounting/qzParserModelos.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "sales/salesLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchBalancesDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace kxBenchSaldos;
using kxBenchRaw::TRawPrepared;
using kxBenchRaw::TRawSession;

const QString kTecleo = QStringLiteral("entrytyping");
// The draft entries of company 1 added to the journal, and their lines.
const int kAsientoGrande = kAsientos + 1;
const int kAsientoLinea = kAsientos + 2;
const int kAsientoModelo = kAsientos + 3;
constexpr int kLineasGrande = 500;
constexpr int kLineasLinea = 50;
constexpr int kLineasModelo = 10;
// A company with the same chart and no journal: its 50-line entry is the
// only one.
constexpr int kEmpresaSinDiario = 3;
constexpr int kModelo = 1;
constexpr int kLineasDelModelo = 20;
const QDate kFechaAsientos(kEjercicio, 6, 15);
// The date the copies take.
const QDate kFechaCopia(kEjercicio, 9, 30);

// ---------------------------------------------------------------- the input

// The accounts of the groups 1 to 5 (no centre) and 6 and 7 (analytic).
bool EsAnalitica(const QString& cuenta) { return cuenta.startsWith(u'6') || cuenta.startsWith(u'7'); }

// The lines of a draft entry: pairs of a debit and a credit of the same
// amount, accounts and centres drawn with a fixed seed.
void LineasAsiento(TkxBulkInserter& ins, int numero, int lineas, int empresa = 1)
{
    std::mt19937 azar(static_cast<unsigned>(numero));
    std::uniform_int_distribution<int> subcuenta(0, kSubcuentas - 1), centro(1, kCentros), centimos(100, 500000);
    Money importe;
    for (int l = 0; l < lineas; ++l) {
        if (l % 2 == 0) importe = Money::FromUnits(static_cast<int64_t>(centimos(azar)) * 100);
        const QString cuenta = Subcuentas()[size_t(subcuenta(azar))];
        ins.Add({Variant(empresa), Variant(kEjercicio), Variant(numero), Variant((l + 1) * 10000), Variant(cuenta),
                 EsAnalitica(cuenta) ? Variant(CodigoCentro(centro(azar))) : Variant(),
                 Variant(QStringLiteral("Concepto %1").arg(l / 2 + 1)), Variant(QStringLiteral("DOC-%1").arg(numero)),
                 Variant(l % 2 == 0 ? QStringLiteral("D") : QStringLiteral("H")), Variant(importe)});
    }
}

// A sub-account of the groups 1 to 5, a different one for each n.
QString SubcuentaSinCentro(int n)
{
    const auto& s = Subcuentas();
    for (size_t i = size_t(n) * 97;; i += 13) {
        const QString& c = s[i % s.size()];
        if (!EsAnalitica(c)) return c;
    }
}

// The model: its first line (no formula: the typed line's own amount) and
// 19 more on accounts of the groups 1 to 5, debits of 1 % of the entry's
// debit and credits of 1 % of its credit plus the account's balance times
// zero, the last one balancing the entry.
QString FormulaModelo(int linea)
{
    if (linea == 1) return QString();
    if (linea == kLineasDelModelo) return QStringLiteral("AstCuadre");
    return linea % 2 == 0 ? QStringLiteral("AstDebe*0.01") : QStringLiteral("CtaSaldo*0+AstHaber*0.01");
}
int SignoModelo(int linea) { return linea == kLineasDelModelo ? 2 : linea % 2 == 0 ? 1 : 2; }

void RellenarModelo(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVModelosAsientoCab (Codigo, Descripcion) VALUES (%1, 'Modelo de prueba')").arg(kModelo));
    TkxBulkInserter ins(c, QStringLiteral("ZEVModelosAsientoLin"),
                        {QStringLiteral("Codigo"), QStringLiteral("Linea"), QStringLiteral("Descripcion"), QStringLiteral("Cuenta"),
                         QStringLiteral("Signo"), QStringLiteral("Importe")});
    for (int l = 1; l <= kLineasDelModelo; ++l)
        ins.Add({Variant(kModelo), Variant(l * 10000), Variant(QStringLiteral("Línea %1").arg(l)), Variant(SubcuentaSinCentro(l)),
                 Variant(SignoModelo(l)), FormulaModelo(l).isEmpty() ? Variant() : Variant(FormulaModelo(l))});
    ins.Flush();
}

void RellenarTecleo(TBenchDatabase& db)
{
    RellenarSaldos(db);
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        RellenarEmpresa(c, kEmpresaSinDiario, 0);
        TkxConnection::Prepared& ej = c.Prepare(QStringLiteral(
            "UPDATE ZEVEjercicios SET FechaApertura = :A, FechaCierre = :C, ContadorAsientos = :N WHERE Ejercicio = :E"));
        int k = 0;
        for (const Variant& v : {Variant(QDateTime(QDate(kEjercicio, 1, 1), QTime(0, 0))),
                                 Variant(QDateTime(QDate(kEjercicio, 12, 31), QTime(0, 0))), Variant(kAsientoModelo),
                                 Variant(kEjercicio)})
            ej.Statement->Bind(k++, v);
        ej.Statement->Execute();
        ej.Statement->Reset();
        {
            TkxBulkInserter ins(c, QStringLiteral("ZEVAsientosCab"),
                                {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                                 QStringLiteral("Estado"), QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Mes")});
            for (int n : {kAsientoGrande, kAsientoLinea, kAsientoModelo})
                ins.Add({Variant(1), Variant(kEjercicio), Variant(n), Variant(0), Variant(kFechaAsientos), Variant(1),
                         Variant(kFechaAsientos.month())});
            ins.Add({Variant(kEmpresaSinDiario), Variant(kEjercicio), Variant(kAsientoLinea), Variant(0), Variant(kFechaAsientos),
                     Variant(1), Variant(kFechaAsientos.month())});
            ins.Flush();
        }
        {
            TkxBulkInserter ins(c, QStringLiteral("ZEVAsientosLin"),
                                {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                                 QStringLiteral("Linea"), QStringLiteral("Cuenta"), QStringLiteral("Centro"),
                                 QStringLiteral("Concepto"), QStringLiteral("Documento"), QStringLiteral("Signo"),
                                 QStringLiteral("Importe")});
            LineasAsiento(ins, kAsientoGrande, kLineasGrande);
            LineasAsiento(ins, kAsientoLinea, kLineasLinea);
            LineasAsiento(ins, kAsientoModelo, kLineasModelo);
            LineasAsiento(ins, kAsientoLinea, kLineasLinea, kEmpresaSinDiario);
            ins.Flush();
        }
        RellenarModelo(c);
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* BaseTecleo(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kTecleo, &RellenarTecleo);
    if (!db) return nullptr;
    PrepararSesion();
    SetUpBenchSession(*db);
    Session().UserRestrictedAreaAccess = true;
    Session().UserCanDelete = true;
    return db;
}

// ---------------------------------------------------------------- plain statements

// A statement prepared on the connection, run with `valores`; each row
// goes to `fila` (when given).
void Ejecutar(TkxConnection& c, const QString& sql, const VariantList& valores,
              const std::function<void(TkxDbStatement&)>& fila = {})
{
    TkxConnection::Prepared& p = c.Prepare(sql);
    for (int i = 0; i < int(valores.size()); ++i) p.Statement->Bind(i, valores[size_t(i)]);
    p.Statement->Execute();
    if (fila)
        while (p.Statement->Next()) fila(*p.Statement);
    p.Statement->Reset();
}

// The same on the baselines' bare connection.
void Ejecutar(TRawSession& c, const QString& sql, const VariantList& valores, const std::function<void(TRawPrepared&)>& fila = {})
{
    TRawPrepared& p = c.Prepare(sql);
    for (int i = 0; i < int(valores.size()); ++i) p.Bind(i, valores[size_t(i)]);
    p.Execute();
    if (fila)
        while (p.Next()) fila(p);
}

// A column of the current row, from the program's statement or a bare one.
int Entero(TkxDbStatement& s, int i) { return s.Value(i).ToInt(); }
int Entero(TRawPrepared& s, int i) { return int(s.Int(i)); }
QString Texto(TkxDbStatement& s, int i) { return s.Value(i).ToString(); }
QString Texto(TRawPrepared& s, int i) { return s.IsNull(i) ? QString() : s.Text(i); }
Money Importe(TkxDbStatement& s, int i) { return s.Value(i).ToMoney(); }
Money Importe(TRawPrepared& s, int i) { return s.Amount(i); }
// A value passed on as it came: null, an integer or a text.
Variant Valor(TkxDbStatement& s, int i) { return s.Value(i); }
Variant Valor(TRawPrepared& s, int i)
{
    if (s.IsNull(i)) return Variant();
    if (s.IsInteger(i)) return Variant(s.Int(i));
    return Variant(s.Text(i));
}

// The baselines' bare connection of a benchmark database.
std::map<int, std::unique_ptr<TRawSession>>& Brutas()
{
    static std::map<int, std::unique_ptr<TRawSession>> b;
    return b;
}
TRawSession& Bruta(const TBenchDatabase& db)
{
    std::unique_ptr<TRawSession>& b = Brutas()[int(db.params.Backend)];
    if (!b) b = std::make_unique<TRawSession>(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema);
    return *b;
}

Variant Ahora() { return Variant(QDateTime::currentDateTime()); }

// One stored line of an entry, as the baselines keep it.
struct TLinea {
    int Linea = 0;
    QString Cuenta, Centro, Concepto, Documento, Signo;
    Money Importe;
    Variant Proyecto, Modelo, ModeloLinea, CuentaError, FacturaLibro, LibreClave1;
    bool operator==(const TLinea& o) const
    {
        return Linea == o.Linea && Cuenta == o.Cuenta && Centro == o.Centro && Concepto == o.Concepto &&
               Documento == o.Documento && Signo == o.Signo && Importe == o.Importe;
    }
};

const QString kColumnasLinea = QStringLiteral(
    "Linea, Cuenta, Centro, Concepto, Documento, Signo, Importe, Proyecto, Modelo, ModeloLinea, CuentaError, "
    "FacturaLibro, LibreClave1");

template <class C>
std::vector<TLinea> LeerLineas(C& c, int numero)
{
    std::vector<TLinea> out;
    Ejecutar(c,
             QStringLiteral("SELECT %1 FROM ZEVAsientosLin WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N ORDER BY Linea")
                 .arg(kColumnasLinea),
             {Variant(CurrentCompany()), Variant(kEjercicio), Variant(numero)}, [&](auto& s) {
                 TLinea l;
                 l.Linea = Entero(s, 0);
                 l.Cuenta = Texto(s, 1);
                 l.Centro = Texto(s, 2);
                 l.Concepto = Texto(s, 3);
                 l.Documento = Texto(s, 4);
                 l.Signo = Texto(s, 5);
                 l.Importe = Importe(s, 6);
                 l.Proyecto = Valor(s, 7);
                 l.Modelo = Valor(s, 8);
                 l.ModeloLinea = Valor(s, 9);
                 l.CuentaError = Valor(s, 10);
                 l.FacturaLibro = Valor(s, 11);
                 l.LibreClave1 = Valor(s, 12);
                 out.push_back(std::move(l));
             });
    return out;
}

void BorrarAsiento(TkxConnection& c, int numero)
{
    RunInTransaction(c, [&] {
        for (const char* t : {"ZEVAsientosLin", "ZEVAsientosCab"})
            c.ExecuteDirect(QStringLiteral("DELETE FROM %1 WHERE Empresa = 1 AND Ejercicio = %2 AND Numero = %3")
                                .arg(QLatin1String(t))
                                .arg(kEjercicio)
                                .arg(numero));
        c.ExecuteDirect(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = %1 WHERE Empresa = 1 AND Ejercicio = %2")
                            .arg(kAsientoModelo)
                            .arg(kEjercicio));
    });
}

int EstadoAsiento(TkxConnection& c, int numero)
{
    return int(Contar(c, QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Ejercicio = %1 AND Numero = %2")
                             .arg(kEjercicio)
                             .arg(numero)));
}

void PonerBorrador(TkxConnection& c, int numero)
{
    c.ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 0 WHERE Empresa = 1 AND Ejercicio = %1 AND Numero = %2")
                        .arg(kEjercicio)
                        .arg(numero));
}

// ---------------------------------------------------------------- timing



// The component the entry window owns, its hooks answered as a user who
// never needs a picker would answer them (a picker asked for is counted).
struct TEditor {
    accounting::TpcEdicionAsientos Ed;
    int Preguntas = 0;
    explicit TEditor(TkxConnection& c) : Ed(nullptr, &c)
    {
        Ed.MostrarInfo = [](const QString&) {};
        Ed.BuscarSubcuenta = [this](const QString&, QString&) { return ++Preguntas, false; };
        Ed.BuscarCentro = [this](const QString&, QString&) { return ++Preguntas, false; };
        Ed.PedirTexto = [this](const QString&, const QString&, QString&) { return ++Preguntas, false; };
        Ed.AbrirModulo = [this](const QString&, const Variant&) { ++Preguntas; };
        Ed.AbrirCartera = [this](const accounting::TCarteraCuenta&) { ++Preguntas; };
        Ed.SeleccionarEfectos = [this](const accounting::TSeleccionEfectos&) { return ++Preguntas, false; };
    }
    TDataSet* Lin() const { return Ed.Lineas()->DataSet(); }
    TField* L(const char* campo) const { return Ed.Lineas()->FieldByName(QString::fromLatin1(campo)); }
};

// ---------------------------------------------------------------- Journal

// The full check of the entry as plain statements: the year, the accounts
// and their parents, the centres in one statement each, the lines (already
// in memory, as the window has them) walked once, then the state written.
// The errors found, none when the entry passes.
int RawJournalRun(TRawSession& c, const std::vector<TLinea>& lineas, int numero)
{
    int errores = 0;
    QDate apertura, cierre, protegido;
    int estado = -1;
    Ejecutar(c,
             QStringLiteral("SELECT Estado, FechaApertura, FechaCierre, FechaProtegido FROM ZEVEjercicios "
                            "WHERE Empresa = :E AND Ejercicio = :J"),
             {Variant(1), Variant(kEjercicio)}, [&](TRawPrepared& s) {
                 estado = int(s.Int(0));
                 apertura = s.DateTime(1).date();
                 cierre = s.DateTime(2).date();
                 if (!s.IsNull(3)) protegido = s.DateTime(3).date();
             });
    if (estado != 0 || kFechaAsientos < apertura || kFechaAsientos > cierre ||
        (protegido.isValid() && protegido >= kFechaAsientos) ||
        accounting::GetPeriodoAsiento(1, cierre, apertura, kFechaAsientos) != kFechaAsientos.month())
        ++errores;
    QSet<QString> cuentas, centros;
    for (const TLinea& l : lineas) {
        for (QString p = l.Cuenta; !p.isEmpty(); p = accounting::GetCuentaPadre(p)) cuentas.insert(p);
        if (!l.Centro.isEmpty()) centros.insert(l.Centro);
    }
    const auto lista = [](const QSet<QString>& s) {
        QStringList out;
        for (const QString& v : s) out << QStringLiteral("'") + v + QStringLiteral("'");
        return out.join(u',');
    };
    QHash<QString, QDateTime> existentes;
    Ejecutar(c, QStringLiteral("SELECT Cuenta, FechaBloqueo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta IN (%1)").arg(lista(cuentas)),
             {}, [&](TRawPrepared& s) { existentes.insert(s.Text(0), s.DateTime(1)); });
    QSet<QString> centrosExistentes;
    if (!centros.isEmpty())
        Ejecutar(c, QStringLiteral("SELECT Codigo FROM ZEVCentros WHERE Empresa = 1 AND Codigo IN (%1)").arg(lista(centros)), {},
                 [&](TRawPrepared& s) { centrosExistentes.insert(s.Text(0)); });
    const QDateTime fechaHora(kFechaAsientos, QTime(0, 0));
    const int decimales = masters::RegistroEmpresaActiva().Decimales;
    Money debe, haber;
    for (const TLinea& l : lineas) {
        if (!accounting::IsSubcuenta(l.Cuenta)) ++errores;
        for (QString p = l.Cuenta; !p.isEmpty(); p = accounting::GetCuentaPadre(p)) {
            const auto it = existentes.constFind(p);
            if (it == existentes.cend() || (it->isValid() && *it >= fechaHora)) ++errores;
        }
        if (accounting::IsCuentaAnalitica(l.Cuenta) == l.Centro.isEmpty()) ++errores;
        if (!l.Centro.isEmpty() && !centrosExistentes.contains(l.Centro)) ++errores;
        if (RoundCurr(decimales, l.Importe) != l.Importe) ++errores;
        if (l.Signo == QLatin1String("D")) debe += l.Importe;
        else if (l.Signo == QLatin1String("H")) haber += l.Importe;
        else ++errores;
    }
    if (lineas.size() < 2 || debe != haber) ++errores;
    if (errores == 0)
        Ejecutar(c,
                 QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 1, Actualizado = :A, ActualizadoPor = :U "
                                "WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N"),
                 {Ahora(), Variant(CurrentUserNumber()), Variant(1), Variant(kEjercicio), Variant(numero)});
    return errores;
}

void Journal(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseTecleo(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TRawSession& bruta = Bruta(*db);
    TEditor e(c);
    // Once, before the clock: the entry passes the plain check.
    if (RawJournalRun(bruta, LeerLineas(bruta, kAsientoGrande), kAsientoGrande) != 0)
        return state.SkipWithError("the entry does not pass the checks");
    PonerBorrador(c, kAsientoGrande);
    std::vector<TLinea> lineas;
    int errores = 0;
    bool fallo = false;
    const auto alDiario = [&] {
        fallo = fallo || EstadoAsiento(c, kAsientoGrande) != 1;
        PonerBorrador(c, kAsientoGrande);
    };
    MedirEnTurno(state, {SideWithSetUp(
                             "RawJournal/" + NombreMotor(backend), [&] { lineas = LeerLineas(bruta, kAsientoGrande); },
                             [&] { errores += RawJournalRun(bruta, lineas, kAsientoGrande); }, alDiario),
                         SideWithSetUp(
                             "Journal/" + NombreMotor(backend),
                             [&] {
                                 e.Ed.AbrirAsiento(kEjercicio, kAsientoGrande);
                                 fallo = fallo || e.Lin()->RecordCount() != kLineasGrande;
                             },
                             [&] { e.Ed.PasarAlDiario(true); }, alDiario)});
    if (errores) state.SkipWithError("the plain check found errors in the entry");
    if (fallo) state.SkipWithError("the entry did not reach the journal");
}

// ---------------------------------------------------------------- Duplicate

const Money kNuevoImporte = Money::FromUnits(123456700); // 12,345.67

// The copy's amount of a line: the first line's amount becomes the new
// one, the others are scaled by new / old to the company's decimals.
Money Escalar(Money importe, Money anterior)
{
    if (importe == anterior) return kNuevoImporte;
    const __int128 producto = static_cast<__int128>(importe.Units()) * kNuevoImporte.Units();
    __int128 cociente = producto / anterior.Units();
    const __int128 resto = producto % anterior.Units();
    const auto abs128 = [](__int128 v) { return v < 0 ? -v : v; };
    if (abs128(resto) * 2 >= abs128(__int128(anterior.Units())))
        cociente += ((producto < 0) != (anterior.Units() < 0)) ? -1 : 1;
    return RoundCurr(masters::RegistroEmpresaActiva().Decimales, Money::FromUnits(static_cast<int64_t>(cociente)));
}

// The copy as plain statements in one transaction: the source's header and
// lines read, the year of the new date checked, the next number drawn from
// the year's counter, the header and each line inserted. The copy's number.
int RawDuplicateRun(TRawSession& c, int origen)
{
    int numero = 0;
    c.InTransaction([&] {
        int tipo = 1;
        Variant justificante, comentario;
        Ejecutar(c,
                 QStringLiteral("SELECT Tipo, Justificante, Comentario FROM ZEVAsientosCab "
                                "WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N"),
                 {Variant(1), Variant(kEjercicio), Variant(origen)}, [&](TRawPrepared& s) {
                     tipo = int(s.Int(0));
                     justificante = Valor(s, 1);
                     comentario = Valor(s, 2);
                 });
        const std::vector<TLinea> lineas = LeerLineas(c, origen);
        const Variant fecha(QDateTime(kFechaCopia, QTime(0, 0)));
        int ejercicio = 0, estado = -1;
        QDate apertura, cierre;
        Ejecutar(c,
                 QStringLiteral("SELECT Ejercicio, Estado, FechaApertura, FechaCierre FROM ZEVEjercicios "
                                "WHERE Empresa = :E AND FechaApertura <= :F1 AND FechaCierre >= :F2"),
                 {Variant(1), fecha, fecha}, [&](TRawPrepared& s) {
                     ejercicio = int(s.Int(0));
                     estado = int(s.Int(1));
                     apertura = s.DateTime(2).date();
                     cierre = s.DateTime(3).date();
                 });
        if (ejercicio == 0 || estado != 0) throw EStop(QStringLiteral("no open year"));
        Ejecutar(c,
                 QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = ContadorAsientos + 1 "
                                "WHERE Empresa = :E AND Ejercicio = :J"),
                 {Variant(1), Variant(ejercicio)});
        Ejecutar(c, QStringLiteral("SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = :E AND Ejercicio = :J"),
                 {Variant(1), Variant(ejercicio)}, [&](TRawPrepared& s) { numero = int(s.Int(0)); });
        const Variant ahora = Ahora(), usuario(CurrentUserNumber());
        Ejecutar(c,
                 QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha, Tipo, Mes, Justificante, "
                                "Comentario, FechaCreado, CreadoPor, Actualizado, ActualizadoPor) "
                                "VALUES (:E, :J, :N, 0, :F, :T, :M, :JU, :CO, :FC, :CP, :A, :AP)"),
                 {Variant(1), Variant(ejercicio), Variant(numero), fecha, Variant(tipo),
                  Variant(accounting::GetPeriodoAsiento(tipo, cierre, apertura, kFechaCopia)), justificante, comentario, ahora,
                  usuario, ahora, usuario});
        const Money anterior = lineas.front().Importe;
        const QString insertar = QStringLiteral(
            "INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Centro, Concepto, Documento, Signo, "
            "Importe, Proyecto, Modelo, ModeloLinea, CuentaError, FacturaLibro, LibreClave1, Punteo) "
            "VALUES (:E, :J, :N, :L, :CU, :CE, :CO, :DO, :S, :I, :P, :MO, :ML, :CR, :FL, :LC, 0)");
        const auto texto = [](const QString& s) { return s.isEmpty() ? Variant() : Variant(s); };
        for (const TLinea& l : lineas)
            Ejecutar(c, insertar,
                     {Variant(1), Variant(ejercicio), Variant(numero), Variant(l.Linea), texto(l.Cuenta), texto(l.Centro),
                      texto(l.Concepto), texto(l.Documento), texto(l.Signo), Variant(Escalar(l.Importe, anterior)), l.Proyecto,
                      l.Modelo, l.ModeloLinea, l.CuentaError, l.FacturaLibro, l.LibreClave1});
    });
    return numero;
}

int DuplicateRun(TkxConnection& c, int origen)
{
    accounting::TpcDuplicarAsiento dup(nullptr, &c);
    dup.Cargar(VarArrayOf({Variant(kEjercicio), Variant(origen)}));
    dup.NuevaFecha = kFechaCopia;
    dup.NuevoImporte = kNuevoImporte;
    Variant clave;
    dup.Duplicar(clave);
    return clave.Elements().value(1).ToInt();
}

void Duplicate(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseTecleo(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TRawSession& bruta = Bruta(*db);
    // Once, before the clock: both sides make the same copy.
    {
        const int a = DuplicateRun(c, kAsientoGrande);
        const std::vector<TLinea> la = LeerLineas(c, a);
        BorrarAsiento(c, a);
        const int b = RawDuplicateRun(bruta, kAsientoGrande);
        const std::vector<TLinea> lb = LeerLineas(c, b);
        BorrarAsiento(c, b);
        if (a != b || la != lb || la.size() != size_t(kLineasGrande) || la.front().Importe != kNuevoImporte)
            return state.SkipWithError("the copy differs from the plain statements' copy");
    }
    int copia = 0;
    bool fallo = false;
    const auto borrar = [&] {
        fallo = fallo || LeerLineas(c, copia).size() != size_t(kLineasGrande);
        BorrarAsiento(c, copia);
    };
    MedirEnTurno(state, {SideWithSetUp("RawDuplicate/" + NombreMotor(backend), {}, [&] { copia = RawDuplicateRun(bruta, kAsientoGrande); }, borrar),
                         SideWithSetUp("Duplicate/" + NombreMotor(backend), {}, [&] { copia = DuplicateRun(c, kAsientoGrande); }, borrar)});
    if (fallo) state.SkipWithError("the copy does not hold every line");
}

// ---------------------------------------------------------------- Line

// The account of the n-th typed line and its text with a dot ("1000.7"
// for 10000007).
QString CuentaTecleada(int n) { return SubcuentaSinCentro(n + 1000); }
QString TextoCuenta(const QString& cuenta)
{
    return cuenta.left(4) + QStringLiteral(".") + QString::number(cuenta.mid(4).toInt());
}
const QString kImporteTecleado = QStringLiteral("1234,56");
const Money kImporteLinea = Money::FromUnits(12345600);

// A line typed into the entry: appended, the account with a dot, the
// amount in the debit column, posted.
void LineRun(TEditor& e, int n)
{
    e.Lin()->Last();
    e.Lin()->Append();
    e.L("Cuenta")->SetText(TextoCuenta(CuentaTecleada(n)));
    e.L("CALDebe")->SetText(kImporteTecleado);
    e.Lin()->Post();
}

const QString kSqlSaldoActual = QStringLiteral(
    "SELECT Sum(S.Debe), Sum(S.Haber) FROM ZEVSubcuentasSaldos S WHERE S.Empresa = :E AND S.Ejercicio IN "
    "(SELECT E.Ejercicio FROM ZEVEjercicios E WHERE E.Empresa = :E2 AND E.Estado = 0) AND S.Estado = 1 AND %1 = :C");

// The figures the window shows of an account: its title and its current
// balance over the open years.
struct TCifrasCuenta {
    QString Titulo;
    Money Debe, Haber;
};
template <class C>
TCifrasCuenta LeerCuenta(C& c, const QString& cuenta)
{
    TCifrasCuenta out;
    Ejecutar(c, QStringLiteral("SELECT Titulo, NombreComercial FROM ZEVCuentas WHERE Empresa = :E AND Cuenta = :C"),
             {Variant(CurrentCompany()), Variant(cuenta)},
             [&](auto& s) { out.Titulo = accounting::NombreCuentaCompleto(Texto(s, 0), Texto(s, 1)); });
    Ejecutar(c, kSqlSaldoActual.arg(accounting::CuentaSaldosIndexada(QStringLiteral("S"))), {Variant(CurrentCompany()), Variant(CurrentCompany()), Variant(cuenta)},
             [&](auto& s) {
                 out.Debe = Importe(s, 0);
                 out.Haber = Importe(s, 1);
             });
    return out;
}

struct TTotales {
    Money Debe, Haber;
};
template <class C>
TTotales LeerTotales(C& c, int numero)
{
    TTotales t;
    Ejecutar(c,
             QStringLiteral("SELECT SUM(Debe), SUM(Haber) FROM ZEVAsientosLin WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N"),
             {Variant(CurrentCompany()), Variant(kEjercicio), Variant(numero)}, [&](auto& s) {
                 t.Debe = Importe(s, 0);
                 t.Haber = Importe(s, 1);
             });
    return t;
}

// The header's modification stamp (the entry is saved before its lines).
template <class C>
void SellarCabecera(C& c, int numero)
{
    Ejecutar(c,
             QStringLiteral("UPDATE ZEVAsientosCab SET Actualizado = :A, ActualizadoPor = :U "
                            "WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N"),
             {Ahora(), Variant(CurrentUserNumber()), Variant(CurrentCompany()), Variant(kEjercicio), Variant(numero)});
}

template <class C>
void InsertarLinea(C& c, int numero, int linea, const QString& cuenta, const QString& concepto,
                   const QString& documento, const QString& signo, Money importe, const Variant& modeloLinea = Variant())
{
    Ejecutar(c,
             QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, Signo, "
                            "Importe, ModeloLinea, Punteo) VALUES (:E, :J, :N, :L, :C, :CO, :D, :S, :I, :ML, 0)"),
             {Variant(CurrentCompany()), Variant(kEjercicio), Variant(numero), Variant(linea), Variant(cuenta),
              concepto.isEmpty() ? Variant() : Variant(concepto), documento.isEmpty() ? Variant() : Variant(documento),
              Variant(signo), Variant(importe), modeloLinea});
}

// The typed line as plain statements: the text expanded, the account's
// title and balance read, the header stamped, the line inserted after the
// last one (known from the lines read when the entry opened), the totals
// read again.
TTotales RawLineRun(TRawSession& c, int n, int ultimaLinea, const QString& documento)
{
    const QString cuenta = accounting::ExpandirSubcuenta(TextoCuenta(CuentaTecleada(n)));
    const TCifrasCuenta cifras = LeerCuenta(c, cuenta);
    SellarCabecera(c, kAsientoLinea);
    InsertarLinea(c, kAsientoLinea, ultimaLinea + 10000, cuenta, cifras.Titulo, documento, QStringLiteral("D"), kImporteLinea);
    return LeerTotales(c, kAsientoLinea);
}

void BorrarLineasDesde(TkxConnection& c, int numero, int linea)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVAsientosLin WHERE Empresa = %4 AND Ejercicio = %1 AND Numero = %2 AND Linea >= %3")
                        .arg(kEjercicio)
                        .arg(numero)
                        .arg(linea)
                        .arg(CurrentCompany()));
}

constexpr int kUltimaLineaLinea = kLineasLinea * 10000;

// The name of the journal's size in a case's name: "" for the journal of
// 1,000,000 lines, "/0" for the company without one.
std::string Diario(int empresa) { return empresa == kEmpresaSinDiario ? "/0" : ""; }
void Line(benchmark::State& state, TkxBackend backend, int empresa);
void LineLleno(benchmark::State& state, TkxBackend backend) { Line(state, backend, 1); }
void LineVacio(benchmark::State& state, TkxBackend backend) { Line(state, backend, kEmpresaSinDiario); }

void Line(benchmark::State& state, TkxBackend backend, int empresa)
{
    TBenchDatabase* db = BaseTecleo(state, backend);
    if (!db) return;
    Session().CurrentCompany = empresa;
    TkxConnection& c = *db->conn;
    TRawSession& bruta = Bruta(*db);
    TEditor e(c);
    e.Ed.AbrirAsiento(kEjercicio, kAsientoLinea);
    const TTotales antes = LeerTotales(c, kAsientoLinea);
    // Once, before the clock: the figures the window shows are those the
    // plain statements read, the line is stored as typed and the totals
    // count it.
    {
        const QString cuenta = CuentaTecleada(0);
        const TCifrasCuenta cifras = LeerCuenta(bruta, cuenta);
        e.Lin()->Last();
        e.Lin()->Append();
        e.L("Cuenta")->SetText(TextoCuenta(cuenta));
        e.L("CALDebe")->SetText(kImporteTecleado);
        const bool figuras = e.L("Cuenta")->AsString() == cuenta &&
                             e.Ed.Variables()->FieldByName(QStringLiteral("CuentaTitulo"))->AsString() == cifras.Titulo &&
                             e.Ed.Variable(QStringLiteral("CuentaSaldo")) == cifras.Debe - cifras.Haber &&
                             e.Ed.Variable(QStringLiteral("TotalDebe")) == antes.Debe + kImporteLinea &&
                             (cifras.Debe != Money()) == (empresa == 1);
        e.Lin()->Post();
        const std::vector<TLinea> lineas = LeerLineas(c, kAsientoLinea);
        const bool guardada = lineas.size() == size_t(kLineasLinea + 1) && lineas.back().Cuenta == cuenta &&
                              lineas.back().Importe == kImporteLinea && lineas.back().Signo == QLatin1String("D") &&
                              lineas.back().Linea == kUltimaLineaLinea + 10000 &&
                              e.Ed.Variable(QStringLiteral("TotalDebe")) == antes.Debe + kImporteLinea;
        e.Lin()->Delete();
        if (!figuras || !guardada || e.Preguntas != 0 || LeerLineas(c, kAsientoLinea).size() != size_t(kLineasLinea))
            return state.SkipWithError("the typed line differs from the plain statements' figures");
    }
    const std::vector<TLinea> lineas = LeerLineas(bruta, kAsientoLinea);
    int n = 0;
    bool fallo = false;
    // The window's entry is opened again before each of its lines: the
    // baseline's line stamped the header since.
    MedirEnTurno(state,
                 {SideWithSetUp(
                      "RawLine/" + NombreMotor(backend) + Diario(empresa), {},
                      [&] {
                          const TTotales t = RawLineRun(bruta, n++, lineas.back().Linea, lineas.back().Documento);
                          fallo = fallo || t.Debe != antes.Debe + kImporteLinea;
                      },
                      [&] { BorrarLineasDesde(c, kAsientoLinea, kUltimaLineaLinea + 1); }),
                  SideWithSetUp(
                      "Line/" + NombreMotor(backend) + Diario(empresa), [&] { e.Ed.AbrirAsiento(kEjercicio, kAsientoLinea); },
                      [&] { LineRun(e, n++); }, [&] { e.Lin()->Delete(); })});
    if (fallo) state.SkipWithError("the plain statements' totals are wrong");
    if (e.Preguntas != 0 || LeerLineas(c, kAsientoLinea).size() != size_t(kLineasLinea))
        state.SkipWithError("a picker was asked for, or a typed line stayed");
}

// ---------------------------------------------------------------- Model

// The first line of the model as the window saves it: the model's first
// account, a debit of 1,000.00 after the entry's last line.
constexpr int kLineaPrimeraModelo = (kLineasModelo + 1) * 10000;
const Money kImportePrimeraModelo = Money::FromInt(1000);

void PrimeraLineaModelo(TkxConnection& c)
{
    InsertarLinea(c, kAsientoModelo, kLineaPrimeraModelo, SubcuentaSinCentro(1), QStringLiteral("Modelo"), QStringLiteral("DOC-M"),
                  QStringLiteral("D"), kImportePrimeraModelo, Variant(10000));
    c.ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosLin SET Modelo = %1 WHERE Empresa = 1 AND Ejercicio = %2 AND Numero = %3 "
                                   "AND Linea = %4")
                        .arg(kModelo)
                        .arg(kEjercicio)
                        .arg(kAsientoModelo)
                        .arg(kLineaPrimeraModelo));
}

// The model's lines after the first as plain statements: the model read,
// then for each line its formula evaluated on the entry's totals and the
// account's balance, the account's title read, the header stamped, the
// line inserted and the totals read again.
void RawModelRun(TRawSession& c)
{
    struct TLineaModelo {
        int Linea, Signo;
        QString Cuenta, Formula;
    };
    std::vector<TLineaModelo> modelo;
    Ejecutar(c, QStringLiteral("SELECT Linea, Cuenta, Signo, Importe FROM ZEVModelosAsientoLin WHERE Codigo = :M ORDER BY Linea"),
             {Variant(kModelo)}, [&](TRawPrepared& s) { modelo.push_back({int(s.Int(0)), int(s.Int(2)), s.Text(1), Texto(s, 3)}); });
    // The concept and document the window remembers: its first line's.
    const QString concepto = QStringLiteral("Concepto 1"), documento = QStringLiteral("DOC-%1").arg(kAsientoModelo);
    accounting::TModeloParser parser;
    parser.ShowErrors = false;
    TTotales t = LeerTotales(c, kAsientoModelo);
    int linea = kLineaPrimeraModelo;
    for (size_t i = 1; i < modelo.size(); ++i) {
        const TLineaModelo& m = modelo[i];
        const QString signo = m.Signo == 1 ? QStringLiteral("D") : QStringLiteral("H");
        parser.Reiniciar();
        parser.AstDebe = t.Debe;
        parser.AstHaber = t.Haber;
        parser.Lado = signo;
        const QString formula = accounting::FormulaConPunto(m.Formula.trimmed());
        Money importe;
        QString error;
        parser.Calcular(formula, importe, error);
        const TCifrasCuenta cifras = LeerCuenta(c, m.Cuenta);
        parser.CtaDebe = cifras.Debe;
        parser.CtaHaber = cifras.Haber;
        parser.Calcular(formula, importe, error);
        linea += 10000;
        SellarCabecera(c, kAsientoModelo);
        InsertarLinea(c, kAsientoModelo, linea, m.Cuenta, concepto, documento, signo,
                      RoundCurr(masters::RegistroEmpresaActiva().Decimales, importe), Variant(m.Linea));
        t = LeerTotales(c, kAsientoModelo);
    }
}

// The lines the model appended: "Linea|Cuenta|Signo|Importe".
QStringList LineasGeneradas(TkxConnection& c)
{
    QStringList out;
    for (const TLinea& l : LeerLineas(c, kAsientoModelo))
        if (l.Linea > kLineaPrimeraModelo)
            out << QStringLiteral("%1|%2|%3|%4").arg(l.Linea).arg(l.Cuenta, l.Signo, l.Importe.ToSqlText());
    return out;
}

bool ModeloCuadra(TkxConnection& c)
{
    const TTotales t = LeerTotales(c, kAsientoModelo);
    return t.Debe == t.Haber;
}

void Model(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseTecleo(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TRawSession& bruta = Bruta(*db);
    TEditor e(c);
    const auto antes = [&] {
        PrimeraLineaModelo(c);
        e.Ed.AbrirAsiento(kEjercicio, kAsientoModelo);
        e.Lin()->Last();
    };
    const auto despues = [&] { BorrarLineasDesde(c, kAsientoModelo, kLineaPrimeraModelo); };
    // Once, before the clock: both sides append the same lines, and the
    // entry balances.
    {
        antes();
        e.Ed.GenerarLineasModelo();
        const QStringList componente = LineasGeneradas(c);
        const bool cuadra = ModeloCuadra(c);
        despues();
        PrimeraLineaModelo(c);
        RawModelRun(bruta);
        const QStringList planas = LineasGeneradas(c);
        despues();
        if (componente != planas || componente.size() != kLineasDelModelo - 1 || !cuadra || e.Preguntas != 0)
            return state.SkipWithError("the model's lines differ from the plain statements' lines");
    }
    bool fallo = false;
    const auto comprobar = [&] {
        fallo = fallo || LineasGeneradas(c).size() != kLineasDelModelo - 1 || !ModeloCuadra(c);
        despues();
    };
    MedirEnTurno(state, {SideWithSetUp("RawModel/" + NombreMotor(backend), [&] { PrimeraLineaModelo(c); }, [&] { RawModelRun(bruta); }, comprobar),
                         SideWithSetUp("Model/" + NombreMotor(backend), antes, [&] { e.Ed.GenerarLineasModelo(); }, comprobar)});
    if (fallo || e.Preguntas != 0) state.SkipWithError("the model was not appended whole and balanced");
}

// ---------------------------------------------------------------- Open

// The window on the 500-line entry, from the factory to its first paint
// (offscreen): created by class name, given the entry's key, shown and
// drawn whole.
TkxModuleForm* OpenRun()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV521"));
    w->Link().InputValue = VarArrayOf({Variant(kEjercicio), Variant(kAsientoGrande)});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
    benchmark::DoNotOptimize(w->grab());
    return w;
}

// The same picture as plain statements and plain widgets: the header read
// by its key, the lines with their accounts' titles, the totals; the header
// in edit boxes, the lines in a table of the window's columns, the totals in
// labels; shown and drawn whole.
QWidget* RawOpenRun(TRawSession& c)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* cabecera = new QHBoxLayout;
    v->addLayout(cabecera);
    Ejecutar(c,
             QStringLiteral("SELECT Ejercicio, Numero, Fecha, Tipo, Mes, Estado, Diario, Justificante, Comentario "
                            "FROM ZEVAsientosCab WHERE Empresa = :E AND Ejercicio = :J AND Numero = :N"),
             {Variant(1), Variant(kEjercicio), Variant(kAsientoGrande)}, [&](TRawPrepared& s) {
                 for (int i = 0; i < 9; ++i) cabecera->addWidget(new QLineEdit(Texto(s, i)));
             });
    const QStringList columnas = {QStringLiteral("Cuenta"),   QStringLiteral("Título"), QStringLiteral("Centro"),
                                  QStringLiteral("Concepto"), QStringLiteral("Documento"), QStringLiteral("Debe"),
                                  QStringLiteral("Haber")};
    auto* tabla = new QTableWidget(0, int(columnas.size()));
    tabla->setHorizontalHeaderLabels(columnas);
    v->addWidget(tabla);
    Ejecutar(c,
             QStringLiteral("SELECT l.Cuenta, a.Titulo, l.Centro, l.Concepto, l.Documento, l.Debe, l.Haber "
                            "FROM ZEVAsientosLin l LEFT JOIN ZEVCuentas a ON a.Empresa = l.Empresa AND a.Cuenta = l.Cuenta "
                            "WHERE l.Empresa = :E AND l.Ejercicio = :J AND l.Numero = :N ORDER BY l.Linea"),
             {Variant(1), Variant(kEjercicio), Variant(kAsientoGrande)}, [&](TRawPrepared& s) {
                 const int fila = tabla->rowCount();
                 tabla->insertRow(fila);
                 for (int i = 0; i < 5; ++i) tabla->setItem(fila, i, new QTableWidgetItem(Texto(s, i)));
                 for (int i = 5; i < 7; ++i) tabla->setItem(fila, i, new QTableWidgetItem(s.Amount(i).Format()));
             });
    const TTotales t = LeerTotales(c, kAsientoGrande);
    auto* totales = new QHBoxLayout;
    v->addLayout(totales);
    for (const Money& m : {t.Debe, t.Haber, t.Debe - t.Haber}) totales->addWidget(new QLabel(m.Format()));
    w->resize(1000, 700);
    w->show();
    benchmark::DoNotOptimize(w->grab());
    return w;
}

void Open(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseTecleo(state, backend);
    if (!db) return;
    TRawSession& bruta = Bruta(*db);
    // Once, before the clock: the window shows the entry's 500 lines.
    {
        TkxModuleForm* w = OpenRun();
        auto* v = dynamic_cast<accounting::TqzZEV521*>(w);
        const bool todas = v && v->Edicion && v->Edicion->Lineas()->DataSet()->RecordCount() == kLineasGrande &&
                           v->Edicion->Cabecera()->FieldByName(QStringLiteral("Numero"))->AsInteger() == kAsientoGrande;
        FreeModule(w);
        QApplication::processEvents();
        if (!todas) return state.SkipWithError("the window does not show the entry's lines");
    }
    QWidget* plana = nullptr;
    TkxModuleForm* w = nullptr;
    bool fallo = false;
    MedirEnTurno(state, {SideWithSetUp("RawOpen/" + NombreMotor(backend), {}, [&] { plana = RawOpenRun(bruta); },
                                       [&] {
                                           fallo = fallo || plana->findChild<QTableWidget*>()->rowCount() != kLineasGrande;
                                           delete plana;
                                           QApplication::processEvents();
                                       }),
                         SideWithSetUp("Open/" + NombreMotor(backend), {}, [&] { w = OpenRun(); },
                                       [&] {
                                           FreeModule(w);
                                           QApplication::processEvents();
                                       })});
    if (fallo) state.SkipWithError("the plain window does not show every line");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &accounting::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Line/" + b + "/1000000", &LineLleno, backend, 200);
        RegistrarCaso("Line/" + b + "/0", &LineVacio, backend, 200);
        RegistrarCaso("Journal/" + b + "/500", &Journal, backend, 20);
        RegistrarCaso("Model/" + b + "/20", &Model, backend, 20);
        RegistrarCaso("Duplicate/" + b + "/500", &Duplicate, backend, 10);
        RegistrarCaso("Open/" + b + "/500", &Open, backend, 20);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const bool pg = b == "postgresql";
        Objetivo("Line", b, pg ? 40 : 20);
        // Flat in the journal's size: as near 1 as the plain statements'.
        const auto& m = Medidas();
        if (m.count("Line/" + b) && m.count("Line/" + b + "/0") && m.count("RawLine/" + b) && m.count("RawLine/" + b + "/0"))
            std::printf("%-28s %10.2f    (the plain statements: %.2f)\n", ("Line 1,000,000 / 0 lines, " + b).c_str(),
                        m.at("Line/" + b) / m.at("Line/" + b + "/0"), m.at("RawLine/" + b) / m.at("RawLine/" + b + "/0"));
        Objetivo("Journal", b, pg ? 600 : 300);
        Objetivo("Model", b, pg ? 400 : 200);
        Objetivo("Duplicate", b, pg ? 1000 : 500);
        Objetivo("Open", b, pg ? 250 : 150);
    }
    Brutas().clear();
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
