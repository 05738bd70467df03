// Typing one delivery note of 200 lines, on SQLite and PostgreSQL. The
// input, built before any clock and kept for the program's run: company 1
// with two decimals, the VAT type G21 (21 %), the warehouse "ALM", the
// centre "CEN", the payment method "CON"; 200 products "A0001" ... "A0200"
// at 21 % with a standard price, a cost, prices in the tariffs "T1" and
// "T2", a unit of measure "CAJA" of 12 (every tenth product is sold by it),
// a stock row in "ALM" and an entry of 100,000 units; customer 1 on tariff
// "T1" with special prices (and a 5 % discount) for every second product,
// customer 2 on tariff "T2", both billing to themselves with a credit limit
// of 100,000,000; and 500 older notes of 20 lines each. The lines' stock
// movements are the database's row triggers'.
// - Lines/<backend>/200: 200 product lines typed one after another into an
//   empty stored note of customer 1 through the editing component
//   (sales::TpcEdicionAlbaranesVentas) as the window drives it: a new line,
//   the product code typed (the field's text), the quantity set, the line
//   posted with every check, the totals record recomputed after each post.
//   The note's lines are deleted and the note opened again outside the
//   clock. Besides the whole note, the median of one line's post and the
//   median of lines 1-10 and 191-200 are printed.
// - LinesWindow/<backend>/200: the window against the component alone, in
//   turn within the case: the same 200 lines typed through the component of
//   the window TqzVE302 (offscreen, shown on its note, the lines grid bound
//   and its cell editor open) and through a component of its own, on two
//   notes alike; after every post both sides let the program handle its
//   pending events (the window paints what the post changed). Checked
//   before the clock: every posted line is in sight and its row painted,
//   and the rows the window shows are those a whole paint draws. Under
//   callgrind, KX_BENCH_CALLGRIND=window (or component) counts one side's
//   timed typings alone.
// - Raw/<backend>/200: the baseline: the 200 rows the component stored,
//   read once, each inserted by one bare prepared statement straight on the
//   client library, followed by the note's grouped totals query (the one
//   the component runs after each post), read whole.
// - Rewrite/<backend>/200: the customer change of the 200-line note that
//   prices every line again (one transaction): customer 1 to 2 and back on
//   alternate iterations, both questions answered Yes.
// - Open/<backend>/200: the window TqzVE302 opened on the 200-line note
//   (header, lines, totals) and drawn whole; closed outside the clock.
// Each case's result is checked once before the clock (every line stored
// with its price, the totals record equal to the lines' sums, the prices of
// the new customer after a change). The medians, the targets and the ratio
// Lines / Raw are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchVentas.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kxBenchRaw;

const QString kNombre = QStringLiteral("delivery");
constexpr int kLineas = 200;
constexpr int kProductos = 200;
constexpr int kNotasViejas = 500;
constexpr int kLineasViejas = 20;
// The notes: typed by the component, by the window, by the bare statements.
const QString kNotaLineas = QStringLiteral("L00001");
const QString kNotaVentana = QStringLiteral("W00001");
const QString kNotaRaw = QStringLiteral("R00001");

QString Producto(int i) { return QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')); }
// The quantity of the i-th line: 1 to 7.
Money Cantidad(int i) { return Money::FromInt(1 + i % 7); }

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// ---------------------------------------------------------------- the input

void InsertarFila(TkxConnection& c, const QString& tabla, const QStringList& columnas, const VariantList& valores)
{
    TkxBulkInserter ins(c, tabla, columnas);
    ins.Add(valores);
    ins.Flush();
}

void Cabecera(TkxConnection& c, const QString& numero, int cliente)
{
    InsertarFila(c, QStringLiteral("AlbaranesVentasCab"),
                 {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Centro"),
                  QStringLiteral("Fecha"), QStringLiteral("Estado"), QStringLiteral("VenCliente"), QStringLiteral("VenNombre"),
                  QStringLiteral("FraCliente"), QStringLiteral("Almacen"), QStringLiteral("FormaPago"), QStringLiteral("Tarifa"),
                  QStringLiteral("RegimenIVA"), QStringLiteral("MonedaDecimales"), QStringLiteral("Cotizacion"),
                  QStringLiteral("PreciosConIVAIncluido"), QStringLiteral("GrupoContable")},
                 {Variant(1), Variant(numero), Variant(1), Variant(QStringLiteral("CEN")), Variant(QDateTime(QDate(2026, 3, 2), QTime(0, 0))),
                  Variant(0), Variant(cliente), Variant(QStringLiteral("Cliente %1").arg(cliente)), Variant(cliente),
                  Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CON")), Variant(cliente == 2 ? QStringLiteral("T2") : QStringLiteral("T1")),
                  Variant(0), Variant(2), Variant(1.0), Variant(0), Variant(QStringLiteral("GC"))});
}

void RellenarNotas(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, true);
    TkxConnection& c = *db.conn;
    const Variant uno(1);
    RunInTransaction(c, [&] {
        for (int cliente : {1, 2})
            InsertarFila(c, QStringLiteral("Clientes"),
                         {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("FacturarA"),
                          QStringLiteral("RegimenIVA"), QStringLiteral("Tarifa"), QStringLiteral("FormaPago"), QStringLiteral("NIF"),
                          QStringLiteral("DirFiscal1"), QStringLiteral("Poblacion"), QStringLiteral("LimiteCredito"), QStringLiteral("TipoNIF"),
                          QStringLiteral("GrupoContable")},
                         {uno, Variant(cliente), Variant(QStringLiteral("Cliente %1").arg(cliente)), Variant(cliente), Variant(0),
                          Variant(cliente == 2 ? QStringLiteral("T2") : QStringLiteral("T1")), Variant(QStringLiteral("CON")),
                          Variant(QStringLiteral("12345678Z")), Variant(QStringLiteral("Calle 1")), Variant(QStringLiteral("Valencia")),
                          Variant(Money::FromInt(100000000)), Variant(0), Variant(QStringLiteral("GC"))});
        TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                                   QStringLiteral("TVTarifaVenta"), QStringLiteral("TCCosteEstandard"), QStringLiteral("DimVariantes"),
                                   QStringLiteral("UnidadMedidaVenta"), QStringLiteral("GrupoContable")});
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosTarifas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Tarifa"), QStringLiteral("PrecioVenta")});
        TkxBulkInserter unidades(c, QStringLiteral("ProductosUnidadesMed"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("UnidadMedida"), QStringLiteral("Cantidad")});
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
        TkxBulkInserter entradas(c, QStringLiteral("Movimientos"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("Fecha"),
                                  QStringLiteral("Tipo"), QStringLiteral("Origen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad"),
                                  QStringLiteral("CosteMedio")});
        TkxBulkInserter especiales(c, QStringLiteral("ClientesPrecios"),
                                   {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Producto"), QStringLiteral("Precio"),
                                    QStringLiteral("Dto1")});
        const auto precioDe = [](int i) { return Money::FromUnits(100000 + 2500 * i); }; // 10.25, 10.50 ...
        const auto costeDe = [](int i) { return Money::FromUnits(60000 + 1500 * i); };
        for (int i = 1; i <= kProductos; ++i)
            productos.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("Producto ") + Producto(i)), Variant(QStringLiteral("G21")),
                           Variant(precioDe(i)), Variant(costeDe(i)), Variant(0),
                           i % 10 == 0 ? Variant(QStringLiteral("CAJA")) : Variant(), Variant(QStringLiteral("GC"))});
        productos.Flush();
        for (int i = 1; i <= kProductos; ++i) {
            const QString p = Producto(i);
            const Money precio = precioDe(i);
            const Money coste = costeDe(i);
            tarifas.Add({uno, Variant(p), Variant(QStringLiteral("T1")), Variant(precio - Money::FromInt(1))});
            tarifas.Add({uno, Variant(p), Variant(QStringLiteral("T2")), Variant(precio - Money::FromInt(2))});
            unidades.Add({uno, Variant(p), Variant(QStringLiteral("CAJA")), Variant(Money::FromInt(12))});
            stocks.Add({uno, Variant(p), Variant(QStringLiteral("ALM")), Variant(coste.ToDouble())});
            entradas.Add({uno, Variant(p), Variant(QStringLiteral("ALM")), Variant(QDateTime(QDate(2026, 1, 1), QTime(0, 0))), Variant(0),
                          Variant(1), Variant(100000.0), Variant(100000.0), Variant(coste.ToDouble())});
            if (i % 2 == 0) especiales.Add({uno, Variant(1), Variant(p), Variant(precio - Money::FromInt(3)), Variant(Money::FromInt(5))});
        }
        tarifas.Flush();
        unidades.Flush();
        stocks.Flush();
        entradas.Flush();
        especiales.Flush();
        // The older notes, of customer 1, with their lines.
        for (int n = 1; n <= kNotasViejas; ++n) Cabecera(c, QStringLiteral("V%1").arg(n, 5, 10, QLatin1Char('0')), 1);
        TkxBulkInserter lineas(c, QStringLiteral("AlbaranesVentasLin"),
                               {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                                QStringLiteral("Descripcion"), QStringLiteral("Almacen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad"),
                                QStringLiteral("PrecioVenta"), QStringLiteral("Importe"), QStringLiteral("ImporteConIVA"), QStringLiteral("TipoIVA"),
                                QStringLiteral("IVA"), QStringLiteral("RE")});
        for (int n = 1; n <= kNotasViejas; ++n)
            for (int l = 1; l <= kLineasViejas; ++l) {
                const int i = 1 + (n * kLineasViejas + l) % kProductos;
                lineas.Add({uno, Variant(QStringLiteral("V%1").arg(n, 5, 10, QLatin1Char('0'))), Variant(l * 10000), Variant(Producto(i)),
                            Variant(Producto(i)), Variant(QStringLiteral("ALM")), Variant(Money::FromInt(2)), Variant(Money::FromInt(2)),
                            Variant(Money::FromInt(10)), Variant(Money::FromInt(20)), Variant(M("24.2")), Variant(QStringLiteral("G21")),
                            Variant(Money::FromInt(21)), Variant(Money())});
            }
        lineas.Flush();
        for (const QString& nota : {kNotaLineas, kNotaVentana, kNotaRaw}) Cabecera(c, nota, 1);
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

// The session the rules run in: the database's connection as the
// program's, company 1 with two decimals and G21 its VAT type, centre "CEN".
void Sesion(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    Session().CurrentCentre = QStringLiteral("CEN");
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.Decimales = 2;
    r.TipoIVA = QStringLiteral("G21");
    r.GrupoContableProd = QStringLiteral("GC");
    r.GrupoContableNego = QStringLiteral("GC");
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &RellenarNotas);
    if (db) Sesion(*db);
    return db;
}

void BorrarLineas(TkxConnection& c, const QString& nota)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1'").arg(nota));
}

// Every question answered Yes and counted.
struct TPreguntas {
    int Preguntas = 0;
    QStringList Textos;
    TkxMessagePresenter Anterior;
    TPreguntas()
    {
        Anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
            ++Preguntas;
            if (Textos.size() < 5) Textos << r.message;
            return r.buttons & TMsgDlgBtn::mbYes ? mrYes : mrOk;
        });
    }
    ~TPreguntas() { SetMessagePresenter(Anterior); }
    TPreguntas(const TPreguntas&) = delete;
    TPreguntas& operator=(const TPreguntas&) = delete;
};

// ---------------------------------------------------------------- typing lines

// One line typed as the grid types it: a new line, the product code, the
// quantity, the post. `despues` runs after the post (the window's paint).
void TeclearLinea(sales::TpcEdicionAlbaranesVentas& e, int i)
{
    e.Lin()->Append();
    e.Lin()->FieldByName(QStringLiteral("Producto"))->SetText(Producto(1 + (i - 1) % kProductos));
    e.Lin()->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Cantidad(i));
    e.Lin()->Post();
}

// The note's stored lines against what was typed: every line of its
// product with a price, and the totals record equal to the lines' sums.
std::string Comprobar(TkxConnection& c, sales::TpcEdicionAlbaranesVentas& e, const QString& nota)
{
    const TFilas f = Leer(c, QStringLiteral("SELECT Count(*), Sum(Importe), Min(PrecioVenta), Count(DISTINCT Producto) "
                                            "FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1'")
                                 .arg(nota));
    const VariantList& r = f.Filas.front();
    if (r[0].ToInt64() != kLineas) return "the note has " + std::to_string(r[0].ToInt64()) + " lines";
    if (r[3].ToInt64() != kProductos) return "the lines do not carry every product";
    if (r[2].ToMoney() <= Money()) return "a line has no price";
    if (e.Variable(QStringLiteral("SumaImportes")) != r[1].ToMoney())
        return "the totals record (" + e.Variable(QStringLiteral("SumaImportes")).ToSqlText().toStdString() + ") is not the lines' sum (" +
               r[1].ToMoney().ToSqlText().toStdString() + ")";
    return {};
}

// The times of each line of every run, for the line figures.
std::map<std::string, std::vector<std::vector<double>>>& TiemposLinea()
{
    static std::map<std::string, std::vector<std::vector<double>>> m;
    return m;
}

// Types the 200 lines, each timed.
void Teclear200(sales::TpcEdicionAlbaranesVentas& e, std::vector<double>& lineas, const std::function<void()>& despues)
{
    lineas.clear();
    for (int i = 1; i <= kLineas; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        TeclearLinea(e, i);
        if (despues) despues();
        lineas.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

void Lines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TPreguntas preguntas;
    sales::TpcEdicionAlbaranesVentas e(nullptr, &c);
    const auto abrir = [&] {
        BorrarLineas(c, kNotaLineas);
        e.AbrirAlbaran(Variant(kNotaLineas));
    };
    std::vector<double> lineas;
    // Once, before the clock: the note typed whole and checked.
    abrir();
    Teclear200(e, lineas, {});
    if (std::string d = Comprobar(c, e, kNotaLineas); !d.empty()) return state.SkipWithError(d.c_str());
    const std::string caso = "Lines/" + NombreMotor(backend);
    auto& porLinea = TiemposLinea()[caso];
    porLinea.clear();
    Medir(state, caso, abrir, [&] { Teclear200(e, lineas, {}); }, [&] { porLinea.push_back(lineas); });
    state.counters["questions"] = preguntas.Preguntas;
    if (preguntas.Preguntas) std::printf("%s: %d questions, the first: %s\n", caso.c_str(), preguntas.Preguntas,
                                         qPrintable(preguntas.Textos.join(QStringLiteral(" | "))));
}

// The window on the note, offscreen and shown.
struct TVentana {
    sales::TqzVE302* W = nullptr;
    explicit TVentana(const QString& nota)
    {
        W = dynamic_cast<sales::TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
        if (!W) throw std::runtime_error("no delivery-note window");
        W->Link().InputValue = Variant(nota);
        W->Link().SetInputKind(QStringLiteral("PK"));
        W->ShowModule();
        QApplication::processEvents();
        benchmark::DoNotOptimize(W->grab());
    }
    ~TVentana()
    {
        FreeModule(W);
        QApplication::processEvents();
    }
    TVentana(const TVentana&) = delete;
    TVentana& operator=(const TVentana&) = delete;
};

// What the lines grid of the window painted: the region of every paint of
// its rows since the last look.
class TPintadoRejilla : public QObject {
public:
    explicit TPintadoRejilla(TkxDBGrid* rejilla) : m_rejilla(rejilla) { rejilla->viewport()->installEventFilter(this); }
    ~TPintadoRejilla() override
    {
        if (m_rejilla) m_rejilla->viewport()->removeEventFilter(this);
    }
    TPintadoRejilla(const TPintadoRejilla&) = delete;
    TPintadoRejilla& operator=(const TPintadoRejilla&) = delete;
    QRegion Pintado;
    // The part of the current line's row that is inside the grid and was
    // not painted since the last look (empty: it was drawn whole), and
    // whether the row is in sight at all.
    QRegion SinPintar(bool& aLaVista)
    {
        const int fila = m_rejilla->currentIndex().row();
        const QRect r = QRect(0, m_rejilla->rowViewportPosition(fila), m_rejilla->viewport()->width(), m_rejilla->rowHeight(fila)) &
                        m_rejilla->viewport()->rect();
        aLaVista = fila >= 0 && !r.isEmpty();
        // The cell editor lies over its cell: the grid does not paint under it.
        QRegion falta = QRegion(r) - Pintado;
        if (QWidget* editor = m_rejilla->InplaceEditor(); editor && editor->isVisible())
            falta -= QRect(m_rejilla->viewport()->mapFromGlobal(editor->mapToGlobal(QPoint())), editor->size());
        Pintado = QRegion();
        return falta;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) Pintado += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TkxDBGrid> m_rejilla;
};

// Whether what the window shows of the grid's rows (its backing store) is
// what a whole paint of the grid draws, but under the cell editor (its
// text cursor blinks).
bool FilasComoPintadasEnteras(TkxDBGrid* rejilla)
{
    QWidget* ventana = rejilla->window();
    const QImage mostrada = rejilla->screen()->grabWindow(ventana->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage entera = rejilla->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint enVentana = rejilla->mapTo(ventana, QPoint());
    QRegion filas = QRect(rejilla->viewport()->mapTo(rejilla, QPoint()), rejilla->viewport()->size());
    if (QWidget* editor = rejilla->InplaceEditor(); editor && editor->isVisible())
        filas -= QRect(editor->mapTo(rejilla, QPoint()), editor->size());
    for (const QRect& r : filas)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPoint p = QPoint(x, y) + enVentana;
                if (!mostrada.rect().contains(p) || mostrada.pixel(p) != entera.pixel(x, y)) return false;
            }
    return true;
}

// Under valgrind --tool=callgrind --collect-atstart=no, KX_BENCH_CALLGRIND
// set to "window" or "component" counts the instructions of that side's
// timed typings alone (its lines and the events handled after each post),
// so that the two sides are counted apart; outside valgrind, or unset, it
// does nothing.
bool LadoContado(const std::string& lado)
{
    const char* v = std::getenv("KX_BENCH_CALLGRIND");
    return v && lado == v;
}

void ContarInstrucciones()
{
#if __has_include(<valgrind/callgrind.h>)
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

// The window against the component alone, in turn within the case: the
// component's side types the note kNotaLineas through its own editing
// component, the window's side the note kNotaVentana through the
// window's; both notes of customer 1, emptied and opened again outside the
// clock. After each post both sides let the program handle its pending
// events, as the event loop does after a key: the component's side has
// nothing to do there, the window's paints what the post changed. Before
// the clock the window's side is checked: every line posted is in sight
// and its row was painted whole after its post.
void LinesWindow(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TPreguntas preguntas;
    sales::TpcEdicionAlbaranesVentas componente(nullptr, &c);
    BorrarLineas(c, kNotaVentana);
    TVentana v(kNotaVentana);
    sales::TpcEdicionAlbaranesVentas& e = *v.W->Edicion;
    TkxDBGrid* rejilla = v.W->Rejilla();
    if (!rejilla) return state.SkipWithError("the window has no lines grid");
    TPintadoRejilla pintado(rejilla);
    const auto abrirComponente = [&] {
        BorrarLineas(c, kNotaLineas);
        componente.AbrirAlbaran(Variant(kNotaLineas));
        QApplication::processEvents();
    };
    const auto abrirVentana = [&] {
        BorrarLineas(c, kNotaVentana);
        e.AbrirAlbaran(Variant(kNotaVentana));
        v.W->DataChanged();
        QApplication::processEvents();
    };
    const auto eventos = [] { QApplication::processEvents(); };
    int fuera = 0, aMedias = 0, distintas = 0;
    const auto eventosComprobados = [&] {
        QApplication::processEvents();
        bool aLaVista = false;
        const bool entera = pintado.SinPintar(aLaVista).isEmpty();
        if (!aLaVista) ++fuera;
        else if (!entera) ++aMedias;
        if (!FilasComoPintadasEnteras(rejilla)) ++distintas;
    };
    std::vector<double> lineasComponente, lineasVentana;
    // Once, before the clock: both notes typed whole and checked.
    abrirComponente();
    Teclear200(componente, lineasComponente, eventos);
    if (std::string d = Comprobar(c, componente, kNotaLineas); !d.empty()) return state.SkipWithError(d.c_str());
    abrirVentana();
    Teclear200(e, lineasVentana, eventosComprobados);
    if (std::string d = Comprobar(c, e, kNotaVentana); !d.empty()) return state.SkipWithError(d.c_str());
    if (fuera || aMedias || distintas)
        return state.SkipWithError(("the window left " + std::to_string(fuera) + " posted lines out of sight, " +
                                    std::to_string(aMedias) + " not painted whole and showed its rows unlike a whole paint after " +
                                    std::to_string(distintas))
                                       .c_str());
    const std::string b = NombreMotor(backend);
    auto& porLineaComponente = TiemposLinea()["LinesWindow/" + b + " (component)"];
    auto& porLineaVentana = TiemposLinea()["LinesWindow/" + b + " (window)"];
    porLineaComponente.clear();
    porLineaVentana.clear();
    std::vector<double> componenteS, ventanaS;
    const auto lado = [](std::string nombre, std::function<void()> abrir, sales::TpcEdicionAlbaranesVentas& ed, std::vector<double>& lineas,
                         std::function<void()> despues, std::vector<std::vector<double>>& porLinea, std::vector<double>& tiempos) {
        const bool contado = LadoContado(nombre);
        return TBenchSide{std::move(nombre), [abrir, &ed, &lineas, despues, &porLinea, &tiempos, contado](TBenchClock& clock) {
                              abrir();
                              clock.Start();
                              if (contado) ContarInstrucciones();
                              Teclear200(ed, lineas, despues);
                              if (contado) ContarInstrucciones();
                              clock.Stop();
                              porLinea.push_back(lineas);
                              tiempos.push_back(clock.Seconds());
                          }};
    };
    RunAlternating(state, lado("component", abrirComponente, componente, lineasComponente, eventos, porLineaComponente, componenteS),
                   lado("window", abrirVentana, e, lineasVentana, eventos, porLineaVentana, ventanaS), false);
    Medidas()["LinesWindow/" + b + " (component)"] = BenchMedian(componenteS);
    Medidas()["LinesWindow/" + b] = BenchMedian(ventanaS);
    state.counters["questions"] = preguntas.Preguntas;
}

// ---------------------------------------------------------------- the bare statements

// An INSERT of a whole row prepared once on the client library, run with
// each row's texts (NULL for a null column).
class TInsercionRaw {
public:
    TInsercionRaw(TkxBackend backend, const QString& donde, const QString& tabla, const QStringList& columnas)
    {
        QStringList marcas;
        for (int i = 1; i <= columnas.size(); ++i) marcas << (backend == TkxBackend::SQLite ? QStringLiteral("?") : QStringLiteral("$%1").arg(i));
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, columnas.join(u','), marcas.join(u',')).toUtf8();
        m_n = int(columnas.size());
        if (backend == TkxBackend::SQLite) {
            m_lite = OpenSqlite(donde);
            sqlite3_prepare_v3(m_lite, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        } else {
            m_pg = OpenPg(donde.toStdString());
            PQclear(PQprepare(m_pg, "ins", sql.constData(), m_n, nullptr));
        }
    }
    ~TInsercionRaw()
    {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    TInsercionRaw(const TInsercionRaw&) = delete;
    TInsercionRaw& operator=(const TInsercionRaw&) = delete;
    void Run(const std::vector<std::optional<std::string>>& fila)
    {
        if (m_lite) {
            for (int k = 0; k < m_n; ++k) {
                const auto& v = fila[size_t(k)];
                if (v) sqlite3_bind_text(m_stmt, k + 1, v->data(), int(v->size()), SQLITE_STATIC);
                else sqlite3_bind_null(m_stmt, k + 1);
            }
            if (sqlite3_step(m_stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m_lite));
            sqlite3_reset(m_stmt);
            return;
        }
        std::vector<const char*> valores;
        for (const auto& v : fila) valores.push_back(v ? v->c_str() : nullptr);
        PGresult* r = PQexecPrepared(m_pg, "ins", m_n, valores.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        std::string error = ok ? std::string() : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error(error);
    }

private:
    int m_n = 0;
    sqlite3* m_lite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    PGconn* m_pg = nullptr;
};

// The rows the component stored for the typed note, as the client library
// gives their texts, with the note's number changed.
struct TFilasRaw {
    QStringList Columnas;
    std::vector<std::vector<std::optional<std::string>>> Filas;
};

TFilasRaw FilasTecleadas(TkxBackend backend, const QString& donde)
{
    TFilasRaw out;
    const QByteArray sql = QStringLiteral("SELECT * FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1' ORDER BY Linea")
                               .arg(kNotaLineas)
                               .toUtf8();
    int numero = -1;
    if (backend == TkxBackend::SQLite) {
        sqlite3* db = OpenSqlite(donde);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        for (int i = 0; i < sqlite3_column_count(st); ++i) out.Columnas << QString::fromUtf8(sqlite3_column_name(st, i));
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> fila;
            for (int i = 0; i < out.Columnas.size(); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_NULL) fila.emplace_back();
                else fila.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), size_t(sqlite3_column_bytes(st, i))));
            }
            out.Filas.push_back(std::move(fila));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    } else {
        PGconn* pg = OpenPg(donde.toStdString());
        PGresult* r = PQexec(pg, sql.constData());
        for (int i = 0; i < PQnfields(r); ++i) out.Columnas << QString::fromUtf8(PQfname(r, i));
        for (int f = 0; f < PQntuples(r); ++f) {
            std::vector<std::optional<std::string>> fila;
            for (int i = 0; i < out.Columnas.size(); ++i) {
                if (PQgetisnull(r, f, i)) fila.emplace_back();
                else fila.emplace_back(std::string(PQgetvalue(r, f, i), size_t(PQgetlength(r, f, i))));
            }
            out.Filas.push_back(std::move(fila));
        }
        PQclear(r);
        PQfinish(pg);
    }
    for (int i = 0; i < out.Columnas.size(); ++i)
        if (out.Columnas[i].compare(QStringLiteral("Numero"), Qt::CaseInsensitive) == 0) numero = i;
    for (auto& fila : out.Filas) fila[size_t(numero)] = kNotaRaw.toStdString();
    return out;
}

const QString kSqlTotales = QStringLiteral(
    "SELECT Importe, IVA, RE, Suplidos, ImporteConIVA, Coste FROM VistaAlbaranesVentasTotales "
    "WHERE (Empresa = :E) AND (Numero = :N) ORDER BY IVA, RE");

void Raw(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QString donde = Donde(*db);
    TFilasRaw filas = FilasTecleadas(backend, donde);
    if (int(filas.Filas.size()) != kLineas)
        return state.SkipWithError("the component's note is not there: run Lines first");
    TInsercionRaw insertar(backend, donde, QStringLiteral("AlbaranesVentasLin"), filas.Columnas);
    TRawStatement totales(backend, donde, kSqlTotales, {Variant(1), Variant(kNotaRaw)});
    Money suma;
    const auto run = [&] {
        for (const auto& fila : filas.Filas) {
            insertar.Run(fila);
            suma = Money();
            totales.Run([&] { suma += totales.Amount(0); });
        }
    };
    // Once, before the clock: the same rows and the same sum as the note typed.
    BorrarLineas(c, kNotaRaw);
    run();
    const Money esperado = Leer(c, QStringLiteral("SELECT Sum(Importe) FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1'")
                                       .arg(kNotaLineas))
                               .Filas.front()
                               .front()
                               .ToMoney();
    if (suma != esperado) return state.SkipWithError("the bare statements' totals differ from the note typed");
    Medir(state, "Raw/" + NombreMotor(backend), [&] { BorrarLineas(c, kNotaRaw); }, run, {});
}

// ---------------------------------------------------------------- the customer change

void Rewrite(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TPreguntas preguntas;
    sales::TpcEdicionAlbaranesVentas e(nullptr, &c);
    // The typed note of customer 1, with its 200 lines.
    e.AbrirAlbaran(Variant(kNotaLineas));
    if (e.Lin()->DataSet()->RecordCount() != kLineas) return state.SkipWithError("the component's note is not there: run Lines first");
    if (e.Cab()->FieldByName(QStringLiteral("VenCliente"))->AsInteger() != 1) {
        e.Cab()->Edit();
        e.Cab()->FieldByName(QStringLiteral("VenCliente"))->SetAsInteger(1);
    }
    int cliente = 1;
    const auto cambiar = [&] {
        cliente = cliente == 1 ? 2 : 1;
        e.Cab()->Edit();
        e.Cab()->FieldByName(QStringLiteral("VenCliente"))->SetAsInteger(cliente);
    };
    // A line's price for the customer: A0001 has no special price, so the
    // customer's tariff: 10.25 - 1 (T1) or 10.25 - 2 (T2).
    const auto precio = [&] {
        return Leer(c, QStringLiteral("SELECT PrecioVenta FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1' AND Producto = 'A0001'")
                           .arg(kNotaLineas))
            .Filas.front()
            .front()
            .ToMoney();
    };
    // Once, before the clock: to customer 2, every line priced on "T2".
    cambiar();
    if (precio() != M("8.25")) return state.SkipWithError(("the change did not price the lines again: " + precio().ToSqlText().toStdString()).c_str());
    const std::string caso = "Rewrite/" + NombreMotor(backend);
    preguntas.Preguntas = 0;
    Medir(state, caso, {}, cambiar, {});
    if (preguntas.Preguntas != 2 * int(state.iterations())) std::printf("%s: %d questions in %d changes\n", caso.c_str(), preguntas.Preguntas, int(state.iterations()));
    // Back to customer 1 for the cases after.
    if (cliente != 1) cambiar();
}

// ---------------------------------------------------------------- opening the window

void Open(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TPreguntas preguntas;
    {
        TVentana v(kNotaLineas);
        if (v.W->Edicion->Lin()->DataSet()->RecordCount() != kLineas)
            return state.SkipWithError("the window did not load the note's 200 lines: run Lines first");
        if (v.W->Edicion->Variable(QStringLiteral("SumaImportes")) <= Money()) return state.SkipWithError("the window has no totals");
    }
    std::unique_ptr<TVentana> v;
    Medir(state, "Open/" + NombreMotor(backend), {}, [&] { v = std::make_unique<TVentana>(kNotaLineas); }, [&] { v.reset(); });
}

// The median over the runs of the mean time of lines [desde, hasta].
double TramoMs(const std::vector<std::vector<double>>& runs, int desde, int hasta)
{
    std::vector<double> medias;
    for (const auto& r : runs) {
        if (int(r.size()) < hasta) continue;
        double s = 0;
        for (int i = desde; i <= hasta; ++i) s += r[size_t(i - 1)];
        medias.push_back(s / (hasta - desde + 1));
    }
    return medias.empty() ? 0 : BenchMedian(medias) * 1e3;
}

void FigurasLinea(const std::string& caso, double objetivoMs)
{
    const auto it = TiemposLinea().find(caso);
    if (it == TiemposLinea().end() || it->second.empty()) return;
    std::vector<double> todas;
    for (const auto& r : it->second) todas.insert(todas.end(), r.begin(), r.end());
    const double primeras = TramoMs(it->second, 1, 10), ultimas = TramoMs(it->second, 191, 200);
    std::printf("%-36s line post median %6.2f ms (<= %.0f ms); lines 1-10 %6.2f ms, 191-200 %6.2f ms: %4.2f x (<= 1.5)\n",
                caso.c_str(), BenchMedian(todas) * 1e3, objetivoMs, primeras, ultimas, primeras > 0 ? ultimas / primeras : 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &stock::Library(), &sales::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Lines/" + b + "/200", &Lines, backend, 5);
        RegistrarCaso("Raw/" + b + "/200", &Raw, backend, 5);
        RegistrarCaso("LinesWindow/" + b + "/200", &LinesWindow, backend, 5);
        RegistrarCaso("Rewrite/" + b + "/200", &Rewrite, backend, 4);
        RegistrarCaso("Open/" + b + "/200", &Open, backend, 10);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const bool pg = b == "postgresql";
        const auto& m = Medidas();
        if (m.count("Lines/" + b)) {
            std::printf("%-28s %10.2f ms", ("Lines, " + b).c_str(), m.at("Lines/" + b) * 1e3);
            if (m.count("Raw/" + b))
                std::printf("   %6.2f x the bare statements (%.2f ms)", m.at("Lines/" + b) / m.at("Raw/" + b), m.at("Raw/" + b) * 1e3);
            std::printf("\n");
        }
        FigurasLinea("Lines/" + b, pg ? 20 : 10);
        FigurasLinea("LinesWindow/" + b + " (component)", pg ? 20 : 10);
        FigurasLinea("LinesWindow/" + b + " (window)", pg ? 20 : 10);
        Ratio(("LinesWindow, window / component, " + b).c_str(), "LinesWindow/" + b, "LinesWindow/" + b + " (component)", "<= 1.3");
        Objetivo("Rewrite", b, pg ? 2000 : 1000);
        Objetivo("Open", b, 100);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
