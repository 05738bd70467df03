// Typing one sales order of 200 lines, on SQLite and PostgreSQL. The input,
// built before any clock: company 1 with two decimals, the VAT type G21
// (21 %), the warehouse "ALM", the centre "CEN", the payment method "CON";
// 200 products "A0001" ... "A0200" at 21 % with a standard price, a cost, a
// price in the tariff "T1" and a stock row in "ALM"; customer 1 on tariff
// "T1" with a credit limit of 100,000,000; and an empty stored order.
// - Lines/<backend>/200: 200 product lines typed one after another into the
//   order through the editing component (sales::TpcEdicionDocumentosVentas)
//   as the window drives it: a new line, the product code typed (the
//   field's text), the quantity set, the line posted with every check, the
//   totals record recomputed after each post. The order's lines are
//   deleted and the order opened again outside the clock. The median of
//   one line's post and of lines 1-10 and 191-200 are printed against the
//   targets (a line within 10 ms on SQLite, 20 ms on PostgreSQL; the last
//   lines within 1.5 x the first).
// The result is checked once before the clock: every line stored with its
// price, and the totals record equal to the lines' sums.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchVentas.h"
#include "kxBenchPosting.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const QString kNombre = QStringLiteral("orders_lines");
constexpr int kLineas = 200;
const QString kPedido = QStringLiteral("L00001");

QString Producto(int i) { return QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')); }
// The quantity of the i-th line: 1 to 7.
Money Cantidad(int i) { return Money::FromInt(1 + i % 7); }

void Rellenar(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, true);
    TkxConnection& c = *db.conn;
    const Variant uno(1);
    RunInTransaction(c, [&] {
        TkxBulkInserter clientes(c, QStringLiteral("Clientes"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("FacturarA"),
                                  QStringLiteral("RegimenIVA"), QStringLiteral("Tarifa"), QStringLiteral("FormaPago"), QStringLiteral("NIF"),
                                  QStringLiteral("LimiteCredito"), QStringLiteral("GrupoContable")});
        clientes.Add({uno, uno, Variant(QStringLiteral("Cliente 1")), uno, Variant(0), Variant(QStringLiteral("T1")),
                      Variant(QStringLiteral("CON")), Variant(QStringLiteral("12345678Z")), Variant(Money::FromInt(100000000)),
                      Variant(QStringLiteral("GC"))});
        clientes.Flush();
        TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                                   QStringLiteral("TVTarifaVenta"), QStringLiteral("TCCosteEstandard"), QStringLiteral("DimVariantes"),
                                   QStringLiteral("GrupoContable")});
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosTarifas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Tarifa"), QStringLiteral("PrecioVenta")});
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
        for (int i = 1; i <= kLineas; ++i) {
            const Money precio = Money::FromUnits(100000 + 2500 * i); // 10.25, 10.50 ...
            const Money coste = Money::FromUnits(60000 + 1500 * i);
            productos.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("Producto ") + Producto(i)), Variant(QStringLiteral("G21")),
                           Variant(precio), Variant(coste), Variant(0), Variant(QStringLiteral("GC"))});
            tarifas.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("T1")), Variant(precio - Money::FromInt(1))});
            stocks.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("ALM")), Variant(coste.ToDouble())});
        }
        productos.Flush();
        tarifas.Flush();
        stocks.Flush();
        TkxBulkInserter contador(c, QStringLiteral("Contadores"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Serie"),
                                  QStringLiteral("FechaInicio"), QStringLiteral("UltimoUsado")});
        contador.Add({uno, Variant(8), uno, Variant(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), Variant(QStringLiteral("00001"))});
        contador.Flush();
        TkxBulkInserter cab(c, QStringLiteral("DocumentosVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Serie"),
                             QStringLiteral("Centro"), QStringLiteral("Fecha"), QStringLiteral("FechaEntrega"), QStringLiteral("Estado"),
                             QStringLiteral("VenCliente"), QStringLiteral("FraCliente"), QStringLiteral("Almacen"), QStringLiteral("FormaPago"),
                             QStringLiteral("Tarifa"), QStringLiteral("RegimenIVA"), QStringLiteral("MonedaDecimales"),
                             QStringLiteral("Cotizacion"), QStringLiteral("PreciosConIVAIncluido"), QStringLiteral("GrupoContable")});
        const Variant dia(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        cab.Add({uno, Variant(sales::kTipoDocPedido), Variant(kPedido), uno, Variant(QStringLiteral("CEN")), dia, dia, Variant(0), uno,
                 uno, Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CON")), Variant(QStringLiteral("T1")), Variant(0),
                 Variant(2), Variant(1.0), Variant(0), Variant(QStringLiteral("GC"))});
        cab.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    Session().CurrentCentre = QStringLiteral("CEN");
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.Decimales = 2;
    r.TipoIVA = QStringLiteral("G21");
    r.GrupoContableProd = QStringLiteral("GC");
    r.GrupoContableNego = QStringLiteral("GC");
    return db;
}

// Every question answered Yes (or OK) and counted.
struct TPreguntas {
    int Preguntas = 0;
    QString Primera;
    TkxMessagePresenter Anterior;
    TPreguntas()
    {
        Anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
            if (Preguntas++ == 0) Primera = r.message;
            return r.buttons & TMsgDlgBtn::mbYes ? mrYes : mrOk;
        });
    }
    ~TPreguntas() { SetMessagePresenter(Anterior); }
    TPreguntas(const TPreguntas&) = delete;
    TPreguntas& operator=(const TPreguntas&) = delete;
};

void Teclear200(sales::TpcEdicionDocumentosVentas& e, std::vector<double>& lineas)
{
    lineas.clear();
    for (int i = 1; i <= kLineas; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        e.Lin()->Append();
        e.Lin()->FieldByName(QStringLiteral("Producto"))->SetText(Producto(i));
        e.Lin()->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Cantidad(i));
        e.Lin()->Post();
        lineas.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// The order's stored lines against what was typed.
std::string Comprobar(TkxConnection& c, sales::TpcEdicionDocumentosVentas& e)
{
    const TFilas f = Leer(c, QStringLiteral("SELECT Count(*), Sum(Importe), Min(PrecioVenta) FROM DocumentosVentasLin "
                                            "WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '%1'")
                                 .arg(kPedido));
    const VariantList& r = f.Filas.front();
    if (r[0].ToInt64() != kLineas) return "the order has " + std::to_string(r[0].ToInt64()) + " lines";
    if (r[2].ToMoney() <= Money()) return "a line has no price";
    if (e.Variable(QStringLiteral("SumaImportes")) != r[1].ToMoney()) return "the totals record is not the lines' sum";
    return {};
}

std::vector<std::vector<double>>& TiemposLinea()
{
    static std::vector<std::vector<double>> v;
    return v;
}

void Lines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TPreguntas preguntas;
    sales::TpcEdicionDocumentosVentas e(nullptr, &c);
    e.Cab()->SetTipoDoc(sales::kTipoDocPedido);
    const auto abrir = [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '%1'").arg(kPedido));
        e.AbrirDocumento(VariantList{Variant(sales::kTipoDocPedido), Variant(kPedido)});
    };
    std::vector<double> lineas;
    abrir();
    Teclear200(e, lineas);
    if (std::string d = Comprobar(c, e); !d.empty()) return state.SkipWithError(d.c_str());
    TiemposLinea().clear();
    Medir(state, "Lines/" + NombreMotor(backend), abrir, [&] { Teclear200(e, lineas); },
          [&] { TiemposLinea().push_back(lineas); });
    state.counters["questions"] = preguntas.Preguntas;
    if (preguntas.Preguntas)
        std::printf("%d questions, the first: %s\n", preguntas.Preguntas, qPrintable(preguntas.Primera));
    // The figures of this backend, printed at once (the next backend reuses the store).
    const auto& runs = TiemposLinea();
    std::vector<double> todas, primeras, ultimas;
    for (const auto& r : runs) {
        todas.insert(todas.end(), r.begin(), r.end());
        double p = 0, u = 0;
        for (int i = 0; i < 10; ++i) {
            p += r[size_t(i)];
            u += r[size_t(kLineas - 10 + i)];
        }
        primeras.push_back(p / 10);
        ultimas.push_back(u / 10);
    }
    if (todas.empty()) return;
    const double objetivo = backend == TkxBackend::SQLite ? 10 : 20;
    const double p = BenchMedian(primeras) * 1e3, u = BenchMedian(ultimas) * 1e3;
    std::printf("Lines/%-22s line post median %6.2f ms (<= %.0f ms); lines 1-10 %6.2f ms, 191-200 %6.2f ms: %4.2f x (<= 1.5)\n",
                NombreMotor(backend).c_str(), BenchMedian(todas) * 1e3, objetivo, p, u, p > 0 ? u / p : 0);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &stock::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL})
        RegistrarCaso("Lines/" + NombreMotor(backend) + "/200", &Lines, backend, 5);
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
