// Packing a delivery note and duplicating it, on SQLite and PostgreSQL.
// The input, built before any clock and kept for the program's run: company
// 1 (two decimals, GS1 prefix "NumeroEANFabricante" 1234567) with the VAT
// type G21, the warehouse "ALM", the centre "CEN", the payment method "CON",
// customer 1; 200 products "A0001" ... "A0200" with a stock row in "ALM" and
// an entry of 1,000,000 units; the counters of the notes (kind 9, series 1)
// and of the SSCC serials (kind 28, series 0); the note "N0001" of 200
// product lines of 1 to 3 containers, every tenth line a kit of two
// components.
// - Pack/<backend>/200: the note packed into 20 packages through the
//   packages window's "Asignar Líneas Albarán", one "Confirmar" timed per
//   iteration: the first ten lines still to pack ticked, then the package
//   made with a new SSCC and its ten content rows and the lines left read
//   again. The packages are removed and the counter put back before the
//   run and after every 20, outside the clock.
// - Duplicate/<backend>/200: the note duplicated (sales::TpuDuplicarAlbaran,
//   with its stock checks and kit components) and committed; the copy is
//   removed, the counter and the source's comment put back outside the clock.
// - PackingList/<backend>/200: the packing list of the 20 packages and 200
//   lines (qzVE303PL::TqrPackingListBase) written to a PDF file.
// - Labels/<backend>/20: the 20 package labels (qzVE303E::TqrEmbalajesEtiquetas)
//   written to a PDF file.
// Each case's result is checked once before the clock. The targets are
// printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEmbalajesAlbaran.h"
#include "sales/puDuplicarAlbaran.h"
#include "sales/salesLibrary.h"
#include "sales/salesSSCC.h"
#include "sales/ui/qzVE303.h"
#include "sales/ui/qzVE303CE.h"
#include "sales/ui/qzVE303E.h"
#include "sales/ui/salesUiLibrary.h"
#include "sales/ui/qzVE303PL.h"
#include "stock/stockLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchVentas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const QString kNombre = QStringLiteral("packing");
const QString kNota = QStringLiteral("N0001");
constexpr int kLineas = 200;
constexpr int kEmbalajes = 20;
constexpr int kLineasEmbalaje = kLineas / kEmbalajes;
constexpr int kProductos = 200;

QString Producto(int i) { return KxProductoBench(i); }
QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
int Envases(int linea) { return 1 + linea % 3; }

void Rellenar(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, false);
    TkxConnection& c = *db.conn;
    {
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, &c));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B11111111"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        e->FieldByName(QStringLiteral("Parametros"))->SetAsString(QStringLiteral("NumeroEANFabricante=1234567"));
        e->Post();
    }
    const Variant uno(1);
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, RegimenIVA, FormaPago, NIF, TipoNIF, "
                                       "GrupoContable) VALUES (1, 1, 'Cliente 1', 1, 0, 'CON', '12345678Z', 0, 'GC')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 9, 1, %1, "
                                       "'00000'), (1, %2, 0, %1, '0')")
                            .arg(c.Dialect().DateTimeLiteral(Dia(2000, 1, 1)))
                            .arg(int(sales::kContadorSSCC)));
        KxProductosConStock(c, kProductos);
        TkxBulkInserter cab(c, QStringLiteral("AlbaranesVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"),
                             QStringLiteral("Estado"), QStringLiteral("VenCliente"), QStringLiteral("VenNombre"), QStringLiteral("FraCliente"),
                             QStringLiteral("Almacen"), QStringLiteral("Centro"), QStringLiteral("FormaPago"), QStringLiteral("RegimenIVA"),
                             QStringLiteral("MonedaDecimales"), QStringLiteral("Cotizacion"), QStringLiteral("PreciosConIVAIncluido"),
                             QStringLiteral("GrupoContable")});
        cab.Add({uno, Variant(kNota), uno, Variant(Dia(2026, 3, 2)), Variant(0), uno, Variant(QStringLiteral("Cliente 1")), uno,
                 Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CEN")), Variant(QStringLiteral("CON")), Variant(0), Variant(2),
                 Variant(1.0), Variant(0), Variant(QStringLiteral("GC"))});
        cab.Flush();
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesVentasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                             QStringLiteral("Descripcion"), QStringLiteral("Almacen"), QStringLiteral("Cantidad"), QStringLiteral("Unidades"),
                             QStringLiteral("Envases"), QStringLiteral("CantAFacturar"), QStringLiteral("CantPorEnvase"),
                             QStringLiteral("UnidadMedida"), QStringLiteral("PrecioVenta"), QStringLiteral("Importe"),
                             QStringLiteral("ImporteConIVA"), QStringLiteral("TipoIVA"), QStringLiteral("IVA"), QStringLiteral("RE"),
                             QStringLiteral("GrupoContable")});
        TkxBulkInserter comp(c, QStringLiteral("AlbaranesVentasLinComponentes"),
                             {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("LineaComponente"),
                              QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Cantidad"),
                              QStringLiteral("PrecioCoste"), QStringLiteral("PrecioVenta"), QStringLiteral("Importe")});
        for (int l = 1; l <= kLineas; ++l) {
            const int producto = 1 + (l - 1) % kProductos;
            const Money q = Money::FromInt(Envases(l)), precio = Money::FromInt(10), importe = q * precio;
            lin.Add({uno, Variant(kNota), Variant(l * 10000), Variant(Producto(producto)), Variant(Producto(producto)),
                     Variant(QStringLiteral("ALM")), Variant(q), Variant(q), Variant(double(Envases(l))), Variant(q), Variant(1.0),
                     Variant(QStringLiteral("UD")), Variant(precio), Variant(importe),
                     Variant(importe + importe * Money::FromInt(21) / 100), Variant(QStringLiteral("G21")), Variant(Money::FromInt(21)),
                     Variant(Money()), Variant(QStringLiteral("GC"))});
            if (l % 10 == 0)
                for (int k = 1; k <= 2; ++k)
                    comp.Add({uno, Variant(kNota), Variant(l * 10000), Variant(k * 10000), Variant(Producto(1 + (l + k) % kProductos)),
                              Variant(QStringLiteral("Pieza")), Variant(Money::FromInt(k)), Variant(Money::FromInt(1)),
                              Variant(Money::FromInt(2)), Variant(Money::FromInt(2 * k))});
        }
        lin.Flush();
        comp.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    return KxBaseVentas(state, backend, kNombre, &Rellenar);
}

// The note without packages and the SSCC counter at its start.
void SinEmbalajes(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasEmbalajesContenido"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasEmbalajes"));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '0' WHERE Empresa = 1 AND Codigo = %1 AND Serie = 0")
                            .arg(int(sales::kContadorSSCC)));
    });
}

// The containers of package k (0-based): every container of its ten lines.
QList<sales::TLineaEmbalaje> LineasDelEmbalaje(int k)
{
    QList<sales::TLineaEmbalaje> lineas;
    for (int l = k * kLineasEmbalaje + 1; l <= (k + 1) * kLineasEmbalaje; ++l)
        lineas.append({l * 10000, Money::FromInt(Envases(l))});
    return lineas;
}

std::string ComprobarEmpaquetado(TkxConnection& c, int embalajes)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasEmbalajes WHERE Numero = '%1'").arg(kNota)) != embalajes)
        return "the packages were not made";
    if (Contar(c, QStringLiteral("SELECT COUNT(DISTINCT EAN) FROM AlbaranesVentasEmbalajes WHERE LENGTH(EAN) = 18")) != embalajes)
        return "the packages do not carry distinct SSCCs";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasEmbalajesContenido")) != embalajes * kLineasEmbalaje)
        return "the packages do not hold their lines";
    return {};
}

void Pack(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    std::unique_ptr<masters::TdcContadores> contadores(CreateDataComponent<masters::TdcContadores>(nullptr, &c));
    // The check: the whole note packed once, untimed.
    SinEmbalajes(c);
    for (int k = 0; k < kEmbalajes; ++k)
        if (sales::CrearEmbalaje(&c, contadores.get(), kNota, LineasDelEmbalaje(k)) != (k + 1) * 10000)
            return state.SkipWithError("a package was not made at its position");
    if (std::string e = ComprobarEmpaquetado(c, kEmbalajes); !e.empty()) return state.SkipWithError(e.c_str());
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasEmbalajesContenido WHERE Pos = %1 AND Linea = %2")
                      .arg(kEmbalajes * 10000)
                      .arg(kLineas * 10000)) != 1)
        return state.SkipWithError("the last line is not in the last package");
    // The run, through the windows: "Embalajes" on the note and its
    // "Asignar Líneas Albarán"; each iteration ticks the first ten lines
    // still to pack and runs "Confirmar", which makes the package and reads
    // the lines left again.
    SinEmbalajes(c);
    auto* embalajes = dynamic_cast<sales::TqzVE303*>(CreateModule(QStringLiteral("TqzVE303")));
    if (!embalajes) return state.SkipWithError("no packages window");
    embalajes->Link().InputValue = Variant(kNota);
    embalajes->ShowModule();
    auto* asignar = new sales::TqzVE303CE(embalajes->dcEmbalajes);
    asignar->SetClassName(QStringLiteral("TqzVE303CE"));
    asignar->AfterConstruction();
    asignar->Link().InputValue = Variant(kNota);
    asignar->ShowModule();
    QApplication::processEvents();
    TDataSet* filas = asignar->GetGridDataSet();
    int siguiente = 0;
    std::string error;
    Medir(
        state, "Pack/" + NombreMotor(backend),
        [&] {
            if (siguiente == kEmbalajes) {
                SinEmbalajes(c);
                asignar->OpenData();
                siguiente = 0;
            }
        },
        [&] {
            filas->First();
            for (int l = 0; l < kLineasEmbalaje && !filas->Eof(); ++l, filas->Next()) asignar->ToggleCurrentRow();
            asignar->Confirmar();
            ++siguiente;
        },
        [&] {
            if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasEmbalajes")) != siguiente) error = "no package was made";
        });
    FreeModule(asignar);
    FreeModule(embalajes);
    QApplication::processEvents();
    if (!error.empty()) state.SkipWithError(error.c_str());
}

// The note packed into its 20 packages, outside any clock.
void Empaquetada(TkxConnection& c)
{
    SinEmbalajes(c);
    std::unique_ptr<masters::TdcContadores> contadores(CreateDataComponent<masters::TdcContadores>(nullptr, &c));
    for (int k = 0; k < kEmbalajes; ++k) sales::CrearEmbalaje(&c, contadores.get(), kNota, LineasDelEmbalaje(k));
}

// The text of a PDF file (pdftotext), empty when it cannot be read.
QString TextoPDF(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every package's SSCC is in the text.
std::string ComprobarCodigos(TkxConnection& c, const QString& texto)
{
    const TFilas codigos = Leer(c, QStringLiteral("SELECT EAN FROM AlbaranesVentasEmbalajes WHERE Numero = '%1'").arg(kNota));
    if (codigos.Filas.size() != size_t(kEmbalajes)) return "the note is not packed";
    for (const auto& f : codigos.Filas)
        if (!texto.contains(f.front().ToString())) return "a package's code is not printed: " + f.front().ToString().toStdString();
    return {};
}

// A page report of the note to the PDF file `archivo` in the bench folder.
void APDF(TkxQueryPageReport& r, const QString& tabla, const QString& archivo)
{
    r.Filters.Add(tabla, QStringLiteral("Numero"))->Expression = kNota;
    r.Output = TkxPageReportOutput::proPDF;
    r.AskFileName = false;
    r.OpenPDF = false;
    r.EmailMode = 0;
    r.PDFFolder = BenchFolder().path();
    r.DocumentName = archivo;
}

template <class TInforme>
void Informe(benchmark::State& state, TkxBackend backend, const char* caso, const QString& tabla, const QString& archivo,
             const char* esperado)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    Empaquetada(c);
    const QString pdf = BenchFolder().filePath(archivo + QStringLiteral(".pdf"));
    const auto imprimir = [&] {
        TInforme r(nullptr, &c);
        APDF(r, tabla, archivo);
        r.Execute();
    };
    QFile::remove(pdf);
    imprimir();
    if (!QFileInfo::exists(pdf)) return state.SkipWithError("no PDF was written");
    const QString texto = TextoPDF(pdf);
    if (std::string e = ComprobarCodigos(c, texto); !e.empty()) return state.SkipWithError(e.c_str());
    if (!texto.contains(QString::fromUtf8(esperado))) return state.SkipWithError("the PDF does not hold what it should");
    Medir(state, caso + NombreMotor(backend), [&] { QFile::remove(pdf); }, imprimir, {});
}

void PackingList(benchmark::State& state, TkxBackend backend)
{
    Informe<sales::qzVE303PL::TqrPackingListBase>(state, backend, "PackingList/", QStringLiteral("AlbaranesVentasCab"),
                                                  QStringLiteral("packing"), "PACKING LIST");
}

void Labels(benchmark::State& state, TkxBackend backend)
{
    Informe<sales::qzVE303E::TqrEmbalajesEtiquetas>(state, backend, "Labels/", QStringLiteral("AlbaranesVentasEmbalajes"),
                                                    QStringLiteral("etiquetas"), "(00)");
}

// The copy of the note and what it wrote removed, the counter and the
// source's comment put back.
void QuitarCopias(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        for (const char* t : {"AlbaranesVentasLinComponentes", "AlbaranesVentasLin", "AlbaranesVentasCab"})
            c.ExecuteDirect(QStringLiteral("DELETE FROM %1 WHERE Empresa = 1 AND Numero <> '%2'").arg(QString::fromLatin1(t), kNota));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Empresa = 1 AND Codigo = 9 AND Serie = 1"));
        // Each copy notes its number on the source's comment: cleared, or the
        // comment outgrows its 100 characters after a few runs.
        c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Comentario = NULL WHERE Empresa = 1 AND Numero = '%1'").arg(kNota));
    });
}

void Duplicate(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    sales::TpuDuplicarAlbaran proceso(nullptr, &c);
    proceso.NumeroOrigen = kNota;
    proceso.Fecha = QDate(2026, 3, 20);
    std::string error;
    const auto duplicar = [&] {
        if (proceso.Ejecutar()) return;
        error = "the copy was not committed";
        for (int i = 0; i < proceso.Incidencias().Count(); ++i)
            if (!proceso.Incidencias().GetItem(i).Text.isEmpty()) error += ": " + proceso.Incidencias().GetItem(i).Text.toStdString();
    };
    QuitarCopias(c);
    duplicar();
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const QString copia = proceso.NuevoNumero;
    if (copia.isEmpty() || copia == kNota) return state.SkipWithError("the copy has no number of its own");
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Numero = '%1'").arg(copia)) != kLineas)
        return state.SkipWithError("the copy does not carry the note's lines");
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLinComponentes WHERE Numero = '%1'").arg(copia)) !=
        2 * kLineas / 10)
        return state.SkipWithError("the copy does not carry the kits' components");
    Medir(state, "Duplicate/" + NombreMotor(backend), [&] { QuitarCopias(c); }, duplicar, {});
    QuitarCopias(c);
    if (!error.empty()) state.SkipWithError(error.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &sales::UiLibrary(), &stock::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Pack/" + b + "/200", &Pack, backend, kEmbalajes);
        RegistrarCaso("PackingList/" + b + "/200", &PackingList, backend, 5);
        RegistrarCaso("Labels/" + b + "/20", &Labels, backend, 5);
        RegistrarCaso("Duplicate/" + b + "/200", &Duplicate, backend, 10);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const bool pg = b == "postgresql";
        Objetivo("Pack", b, pg ? 150 : 100);
        Objetivo("PackingList", b, 1500);
        Objetivo("Labels", b, 1000);
        Objetivo("Duplicate", b, pg ? 1000 : 500);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
