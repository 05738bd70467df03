// The text import of suppliers at size, on SQLite and PostgreSQL, in one
// run: 10,000 suppliers read from a file through a structure file.
// - Import/<backend>/10000: "Importar Proveedores" (ImportarFicheroProveedores):
//   the structure loaded and bound to the suppliers' component, each line
//   split, its supplier looked up by code, a new supplier appended with the
//   component's defaults, its columns set, its rules and stamps run and the
//   row posted, in one transaction.
// - ImportRaw/<backend>/10000: the same lines split by hand and the same
//   rows (the defaults and stamps a new supplier gets included) by one
//   prepared look-up and one prepared insert per line, in one transaction.
// Both sides start from an empty suppliers table (emptied with the clock
// paused) and are checked to store the same rows.
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "products/productsSchema.h"
#include "purchases/puImportarProveedores.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"

#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <map>
#include <memory>

namespace {

const int kProveedores = BenchSize(10000, 50);

QString FicheroProveedores() { return BenchFolder().filePath(QStringLiteral("proveedores.txt")); }
QString EstructuraProveedores() { return BenchFolder().filePath(QStringLiteral("proveedores.edd")); }

// The file and its structure, written once before the clock.
void EscribirFicheros()
{
    static bool written = false;
    if (written) return;
    written = true;
    QFile f(FicheroProveedores());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = 1; i <= kProveedores; ++i)
        f.write(ToWindows1252(QStringLiteral("%1;Proveedor Peña %1;9%2;CON\r\n").arg(i).arg(i, 8, 10, QLatin1Char('0'))));
    QFile e(EstructuraProveedores());
    e.open(QIODevice::WriteOnly | QIODevice::Truncate);
    e.write("[Structure]\r\nOrigin=0\r\nFieldDelimiter=59\r\n[Fields]\r\n0=Codigo,0\r\n1=Nombre,0\r\n2=Telefono1,0\r\n3=FormaPago,0\r\n");
}

TBenchDatabase* Database(TkxBackend backend)
{
    static std::map<TkxBackend, std::unique_ptr<TBenchDatabase>> made;
    auto& slot = made[backend];
    if (slot) return slot.get();
    slot = std::make_unique<TBenchDatabase>();
    try {
        OpenEmptyBenchDatabase(*slot, backend, QStringLiteral("suppliers"));
        ConnectBenchDatabase(*slot);
        TkxConnection& c = *slot->conn;
        CreateTables(c, FrameworkTables());
        CreateTables(c, masters::MastersTables());
        CreateTables(c, products::ProductsTables());
        CreateTables(c, purchases::PurchasesTables());
    } catch (const std::exception& e) {
        slot->error = e.what();
    }
    return slot.get();
}

// The rows stored, as one text to compare the sides by (the stamps apart).
QString Filas(TkxConnection& c)
{
    QStringList filas;
    for (const VariantList& row :
         KxPreparedRows(c,
                        QStringLiteral("SELECT Codigo, Nombre, Telefono1, FormaPago, TipoNIF, TTelefono3, AplicarIPV FROM Proveedores "
                                       "ORDER BY Codigo"),
                        {})) {
        QStringList cells;
        for (const Variant& v : row) cells << v.ToString();
        filas << cells.join(u'|');
    }
    return filas.join(u'\n');
}

// The database and the files of a case; null (the case skipped) when the
// database could not be made.
TkxConnection* Preparar(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Database(backend);
    if (!db->error.empty()) {
        state.SkipWithError(db->error.c_str());
        return nullptr;
    }
    EscribirFicheros();
    return db->conn.get();
}

void Import(benchmark::State& state, TkxBackend backend)
{
    TkxConnection* conexion = Preparar(state, backend);
    if (!conexion) return;
    TkxConnection& c = *conexion;
    for (auto _ : state) {
        state.PauseTiming();
        c.ExecuteDirect(QStringLiteral("DELETE FROM Proveedores"));
        state.ResumeTiming();
        const int n = purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::Proveedores, FicheroProveedores(),
                                                            EstructuraProveedores());
        if (n != kProveedores) state.SkipWithError("not every supplier was imported");
    }
    state.SetItemsProcessed(state.iterations() * kProveedores);
}

// The same rows without the import: each line split, its supplier looked
// up, the new row inserted with the defaults and stamps.
void ImportRaw(benchmark::State& state, TkxBackend backend)
{
    TkxConnection* conexion = Preparar(state, backend);
    if (!conexion) return;
    TkxConnection& c = *conexion;
    QString programa;
    {
        c.ExecuteDirect(QStringLiteral("DELETE FROM Proveedores"));
        purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::Proveedores, FicheroProveedores(),
                                              EstructuraProveedores());
        programa = Filas(c);
    }
    const QString buscar = QStringLiteral("SELECT Codigo FROM Proveedores WHERE Empresa = :E AND Codigo = :C");
    const QString insertar = QStringLiteral(
        "INSERT INTO Proveedores (Empresa, Codigo, Nombre, Telefono1, FormaPago, TipoNIF, TTelefono3, AplicarIPV, FechaAlta, "
        "Actualizado, Operador) VALUES (:E, :C, :N, :T, :F, 1, 6, 0, :A, :U, :O)");
    for (auto _ : state) {
        state.PauseTiming();
        c.ExecuteDirect(QStringLiteral("DELETE FROM Proveedores"));
        state.ResumeTiming();
        QFile f(FicheroProveedores());
        f.open(QIODevice::ReadOnly);
        const QStringList lineas = FromWindows1252(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        RunInTransaction(c, [&] {
            const Variant alta(QDateTime(CurrentDate(), QTime(0, 0)));
            for (const QString& linea : lineas) {
                const QStringList v = linea.split(u';');
                const Variant codigo(static_cast<long long>(v[0].toInt()));
                if (!KxPreparedRows(c, buscar, {{QStringLiteral("E"), Variant(1)}, {QStringLiteral("C"), codigo}}).isEmpty()) continue;
                KxPreparedExecute(c, insertar,
                                  {{QStringLiteral("E"), Variant(1)}, {QStringLiteral("C"), codigo}, {QStringLiteral("N"), Variant(v[1])},
                                   {QStringLiteral("T"), Variant(v[2])}, {QStringLiteral("F"), Variant(v[3])}, {QStringLiteral("A"), alta},
                                   {QStringLiteral("U"), Variant(QDateTime::currentDateTime())},
                                   {QStringLiteral("O"), Variant(CurrentUserNumber())}});
            }
        });
    }
    if (Filas(c) != programa) state.SkipWithError("the raw rows differ from the import's");
    state.SetItemsProcessed(state.iterations() * kProveedores);
}

BENCHMARK_CAPTURE(Import, sqlite, TkxBackend::SQLite)->Name("Import/sqlite/10000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(ImportRaw, sqlite, TkxBackend::SQLite)->Name("ImportRaw/sqlite/10000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(Import, postgresql, TkxBackend::PostgreSQL)
    ->Name("Import/postgresql/10000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(ImportRaw, postgresql, TkxBackend::PostgreSQL)
    ->Name("ImportRaw/postgresql/10000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    RegisterLibraries({&purchases::Library()});
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    return BenchExitCode();
}
