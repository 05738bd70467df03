// Another company's sales delivery notes copied as purchase delivery notes
// in one run, on SQLite and PostgreSQL. The input, built before any clock
// and kept for the program's run: company 2 sells to company 1; both hold
// the VAT type G21, the warehouse "ALM", the centre "CEN", the payment
// method "CON", the business group "NAC", the product group "GC" and the
// 100 products "B001" ... (so every product copy finds its product); company
// 2 holds 1,000 sales notes "V000001" ... of five lines each (units 1 to 5
// of five products at 2.00 to 6.00 with 5 % off the first), company 1 the
// supplier 1 and its purchase-note counter (kind 5, series 1).
// - CopyRaw/<backend>/1000: the same copy by prepared statements in one
//   transaction on the client library (kxBenchRaw.h): per note the company,
//   the sales header and the supplier read, the purchase header written,
//   the sales lines read and each product's rows of the copy read once a
//   run (the product in the destination, its tariffs, variants and units of
//   measure in both companies), the purchase lines written with their
//   amounts; the counter read once and written once.
// - Copy/<backend>/1000: the copy through TpuCopiarAlbaran, as the wizard
//   "Importar Albaranes Venta" runs it over the ticked notes.
// Before the clock both sides are checked against a GROUP BY over the sales
// lines (count and sum of the amounts); the notes made go again outside
// the clock.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/puCopiarAlbaran.h"
#include "sales/salesLibrary.h"

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <string>
#include <vector>

namespace {

const QString kNombre = QStringLiteral("purchasenotescopy");
// The two sizes keep the spread of products whole: 20 notes of five lines use each of the 100
// products once, 1,000 notes use each 50 times. The size also ends the names of the registered
// cases.
const int kNotas = BenchSize(1000, 20);
constexpr int kLineasNota = 5;
constexpr int kProductos = 100;

// Padded to three digits: 7 gives "B007", 100 gives "B100".
QString Producto(int i) { return QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')); }
QString Nota(int n) { return QStringLiteral("V%1").arg(n, 6, 10, QLatin1Char('0')); }
QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The numbers in the order Rellenar wrote them. Both cases copy this same list, so each sales note
// is copied once a run.
QStringList Notas()
{
    QStringList l;
    for (int n = 1; n <= kNotas; ++n) l << Nota(n);
    return l;
}

// Fills an empty database: tables and row triggers first, then every row in one transaction, then
// the tables analysed with their rows in place. The inserts thus run with the triggers present. It
// makes no purchase notes, so whatever company 1 holds in those tables comes from a run.
void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, DeclaredTables());
    CreateRowTriggers(c);
    RunInTransaction(c, [&] {
        for (int e : {1, 2}) {
            // QString::arg replaces every place of the marker at once, so one arg(e) fills all of
            // a statement: for 2 the first gives (2, 'Empresa 2', 'B00000002', 2). None of these
            // texts may hold another marker.
            for (const QString& sql :
                 {QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (%1, 'Empresa %1', 'B0000000%1', 2)"),
                  QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (%1, 'G21', 21, 5.2)"),
                  QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (%1, 'ALM', 'Almacén')"),
                  QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (%1, 'CEN', 'Central', 'ALM', 1)"),
                  QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, 'CON', 'Contado')"),
                  QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (%1, 'NAC', 'Nacional')"),
                  QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (%1, 'GC', 'General')")})
                c.ExecuteDirect(sql.arg(e));
            TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                      {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                                       QStringLiteral("GrupoContable"), QStringLiteral("DimVariantes")});
            for (int p = 1; p <= kProductos; ++p)
                productos.Add({Variant(e), Variant(Producto(p)), Variant(QStringLiteral("Producto ") + Producto(p)), Variant(QStringLiteral("G21")),
                               Variant(QStringLiteral("GC")), Variant(0)});
            productos.Flush();
        }
        // The two companies name each other: customer 1 of company 2 is company 1, and supplier 1
        // of company 1 is company 2. The sales headers below carry that customer, both copies that
        // supplier.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormaPago) VALUES (2, 1, 'Empresa 1', 'CON')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Empresa 2', 'CON')"));
        // The counter holds the last number used, so the first copied note is "AC000001". Its
        // start date lies before the date of every note. Reponer writes the same 'AC000000' back;
        // the two must agree.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 5, 1, %1, 'AC000000')")
                            .arg(c.Dialect().DateTimeLiteral(Dia(2000, 1, 1))));
        TkxBulkInserter cab(c, QStringLiteral("AlbaranesVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"),
                             QStringLiteral("Estado"), QStringLiteral("VenCliente"), QStringLiteral("Almacen"), QStringLiteral("Centro"),
                             QStringLiteral("GrupoContable"), QStringLiteral("FormaPago"), QStringLiteral("Cotizacion"),
                             QStringLiteral("MonedaDecimales"), QStringLiteral("SuReferencia")});
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesVentasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                             QStringLiteral("Descripcion"), QStringLiteral("Almacen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad"),
                             QStringLiteral("CantAFacturar"), QStringLiteral("PrecioVenta"), QStringLiteral("DtoLinea1"), QStringLiteral("Importe"),
                             QStringLiteral("TipoIVA"), QStringLiteral("IVA"), QStringLiteral("GrupoContable")});
        for (int n = 1; n <= kNotas; ++n) {
            // The integer division spreads the notes over 300 days without going back in time: of
            // 1,000 notes, the first three fall on 1 January, the fourth on the 2nd and the last
            // on 28 October.
            const QDateTime fecha = Dia(2026, 1, 1).addDays(n * 300 / kNotas);
            cab.Add({Variant(2), Variant(Nota(n)), Variant(1), Variant(fecha), Variant(0), Variant(1), Variant(QStringLiteral("ALM")),
                     Variant(QStringLiteral("CEN")), Variant(QStringLiteral("NAC")), Variant(QStringLiteral("CON")), Variant(1.0), Variant(2),
                     Variant(QStringLiteral("Pedido %1").arg(n))});
        }
        // The headers before their lines.
        cab.Flush();
        for (int n = 1; n <= kNotas; ++n) {
            for (int l = 1; l <= kLineasNota; ++l) {
                // Line l has l units at l + 1, so the amounts can be worked out by hand: 1.90
                // (2.00 less 5 %), 6, 12, 20 and 30, or 69.90 a note and 69,900 for 1,000 notes.
                const Money cantidad = Money::FromInt(l), precio = Money::FromInt(l + 1);
                const Money dto = l == 1 ? Money::FromInt(5) : Money();
                const Money bruto = cantidad * precio;
                const Money importe = bruto - bruto * dto / Money::FromInt(100);
                // Each note takes the next five products, so none repeats within a note: note 1
                // has "B007" to "B011", and note 19 wraps round to end on "B001". After 20 notes
                // every product has been used, and the cycle starts again.
                const QString producto = Producto(1 + (n * kLineasNota + l) % kProductos);
                // Lines are numbered in steps of 10000, as CopyRaw numbers those it writes. Units,
                // quantity and quantity to invoice are equal, so an amount comes out the same from
                // any of them.
                lin.Add({Variant(2), Variant(Nota(n)), Variant(l * 10000), Variant(producto), Variant(producto), Variant(QStringLiteral("ALM")),
                         Variant(cantidad), Variant(cantidad), Variant(cantidad), Variant(precio), Variant(dto), Variant(importe),
                         Variant(QStringLiteral("G21")), Variant(Money::FromInt(21)), Variant(QStringLiteral("GC"))});
            }
        }
        lin.Flush();
    });
    AnalyzeBenchTables(c);
}

// Null when BaseDeCaso gives no database; both cases then return without measuring. The session
// and the active company's decimals live in the program and not in the tables, so they are set
// here for each case; the 2 matches Empresa.Decimales in Rellenar.
TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    masters::RegistroEmpresaActiva().Decimales = 2;
    return db;
}

// What the bare connection needs to reach the same rows as db.conn: the database of SQLite, the
// schema on PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// The purchase notes of the run gone (their movements with them) and the
// counter back.
void Reponer(TkxConnection& c)
{
    // Lines go before the headers they belong to. With the counter back at zero each run makes the
    // same numbers again, "AC000001" onwards, and so does the same work as the one before. On a
    // database without copied notes it changes nothing, so it can also run first.
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesComprasLin WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesComprasCab WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = 'AC000000', FechaUltUsado = NULL WHERE Empresa = 1 AND Codigo = 5"));
    });
}

// The purchase notes against the sales notes: as many notes and lines, the
// same sum of amounts (no supplier discount), per a GROUP BY of each.
std::string Comprobar(TkxConnection& c)
{
    // One row of totals over all of a company's lines, joined as "notes|lines|sum", so one
    // comparison of texts covers the three. An empty table still gives a row, with counts of 0,
    // and so differs from the sales side.
    const auto fila = [&c](const char* tabla, int empresa) {
        QStringList v;
        for (const Variant& x : KxPreparedRows(c, QStringLiteral("SELECT COUNT(DISTINCT Numero), COUNT(*), SUM(Importe) FROM %1 WHERE Empresa = %2")
                                                      .arg(QLatin1String(tabla))
                                                      .arg(empresa),
                                               {})
                                    .value(0))
            v << x.ToString();
        return v.join(u'|');
    };
    const QString ventas = fila("AlbaranesVentasLin", 2);
    const QString compras = fila("AlbaranesComprasLin", 1);
    // The text returned becomes the error the case is skipped with; an empty one means that the
    // totals agree. They are totals of the whole copy: no line is compared with its own source.
    if (ventas != compras) return ("the copy gives " + compras + ", the sales notes " + ventas).toStdString();
    return {};
}

// Two connections share the data: `c` resets and checks, `raw` copies. Each has to end its
// transaction before the other begins, since neither sees the other's uncommitted rows and SQLite
// takes one writer at a time.
void CopyRaw(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QStringList notas = Notas();
    kxBenchRaw::TRawConnection raw(backend, Donde(*db));
    using kxBenchRaw::TRawPrepared;
    // The values read by this statement, `periodo`, `producto` and `filas` reach no written row;
    // they are there for the cost of the reads.
    TRawPrepared empresa(raw, QStringLiteral("SELECT ID, Nombre FROM Empresa WHERE ID = 2"));
    TRawPrepared periodo(raw, QStringLiteral("SELECT PeriodoProtegido FROM Empresa WHERE ID = 1"));
    TRawPrepared proveedor(raw, QStringLiteral("SELECT Nombre, NIF, FormaPago, RegimenIVA, Comprador FROM Proveedores WHERE Empresa = 1 AND Codigo = 1"));
    TRawPrepared contador(raw, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 5 AND Serie = 1"));
    TRawPrepared avanzar(raw, QStringLiteral("UPDATE Contadores SET UltimoUsado = :U WHERE Empresa = 1 AND Codigo = 5 AND Serie = 1"));
    // copiar takes these columns by position, Fecha as 0 up to FormaPago as 8, so a column added
    // or moved here changes the numbers there. The new header's payment method and Comprador come
    // from this row (8 and 4), not from the supplier's.
    TRawPrepared venta(raw, QStringLiteral("SELECT Fecha, Centro, GrupoContable, Almacen, Vendedor, SuReferencia, Comentario, DtoCliente, "
                                           "FormaPago FROM AlbaranesVentasCab WHERE Empresa = 2 AND Numero = :N"));
    // Sorted by line, because the copy numbers its lines afresh in the order they arrive.
    TRawPrepared lineas(raw, QStringLiteral("SELECT Producto, Descripcion, Almacen, Unidades, Cantidad, CantAFacturar, PrecioVenta, "
                                            "DtoLinea1, TipoIVA, IVA, GrupoContable FROM AlbaranesVentasLin WHERE Empresa = 2 AND Numero = :N "
                                            "ORDER BY Linea"));
    TRawPrepared producto(raw, QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = 1 AND Codigo = :P"));
    std::vector<std::unique_ptr<TRawPrepared>> filas;
    // Table and product column, parted by the bar, as the variants table names that column
    // differently. Three tables in two companies make six statements, prepared once and run with
    // each product's code.
    for (const char* t : {"ProductosTarifas|Producto", "ProductosVariantes|CodProducto", "ProductosUnidadesMed|Producto"}) {
        const QStringList tc = QString::fromLatin1(t).split(u'|');
        for (int e : {2, 1})
            filas.push_back(std::make_unique<TRawPrepared>(
                raw, QStringLiteral("SELECT * FROM %1 WHERE Empresa = %2 AND %3 = :P").arg(tc[0]).arg(e).arg(tc[1])));
    }
    // BindAll fills the markers in the order they stand in the text, so its arguments must follow
    // any change here. A value written twice has two markers, as :H and :H2. ProvAlbaran keeps the
    // number of the sales note that the header was copied from.
    TRawPrepared cabecera(
        raw, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Conforme, Centro, ComProveedor, ComNombre, "
                            "NIF, FrarProveedor, FormaPago, RegimenIVA, GrupoContable, Almacen, Comprador, NReferencia, Comentario, "
                            "DtoProveedor, Cotizacion, MonedaDecimales, ProvAlbaran, FechaCreado, FechaActualizado, Operador) VALUES (1, 1, :N, "
                            ":F, 0, 1, :CE, 1, :NO, :NIF, 1, :FP, :RI, :G, :A, :CO, :R, :CM, :D, 1, 2, :V, :H, :H2, 1)"));
    TRawPrepared linea(
        raw, QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, "
                            "CantAFacturar, PrecioCompra, DtoLinea1, DtoProveedor, TipoIVA, IVA, GrupoContable, Importe, ImporteDL, "
                            "ImporteDtos, PrecioNetoDL, ImporteConIVA, CantPorEnvase, DimVariantes) VALUES (1, :N, :L, :P, :DE, :A, :U, :C, "
                            ":CF, :PR, :D1, :DP, :T, :IV, :G, :I, :I2, :ID, :PN, :IC, 1, 0)"));
    const auto copiar = [&] {
        raw.InTransaction([&] {
            periodo.Execute();
            // The empty loop fetches the result to its end, so the read counts in full and the
            // statement is finished before it runs again. The other empty loops below do the same.
            while (periodo.Next()) {
            }
            contador.Execute();
            QString ultimo;
            while (contador.Next()) ultimo = contador.Text(0);
            // mid(2) drops the letters "AC": "AC000000" gives 0. Without a counter row the text is
            // empty and gives 0 too.
            int siguiente = ultimo.mid(2).toInt();
            // Made anew in each run, so every run pays for the product reads once: seven
            // statements for each of 100 products, 700 instead of the 35,000 that 5,000 lines
            // would take.
            QSet<QString> vistos;
            const QDateTime ahora = QDateTime::currentDateTime();
            for (const QString& nota : notas) {
                empresa.Execute();
                while (empresa.Next()) {
                }
                venta.BindAll(nota);
                venta.Execute();
                if (!venta.Next()) throw std::runtime_error("no sales note");
                // Taken out before the loop that ends the result, as the next call of Next leaves
                // this row.
                const QString fecha = venta.Text(0), centro = venta.Text(1), grupo = venta.Text(2), almacen = venta.Text(3),
                              vendedor = venta.Text(4), referencia = venta.Text(5), comentario = venta.Text(6), formaPago = venta.Text(8);
                const Money dto = venta.Amount(7);
                while (venta.Next()) {
                }
                proveedor.Execute();
                if (!proveedor.Next()) throw std::runtime_error("no supplier");
                const QString nombre = proveedor.Text(0), nif = proveedor.Text(1);
                const int64_t regimen = proveedor.Int(3);
                while (proveedor.Next()) {
                }
                // Raised before use, since the counter holds the last number given: 0 gives
                // "AC000001".
                const QString numero = QStringLiteral("AC%1").arg(++siguiente, 6, 10, QLatin1Char('0'));
                cabecera.BindAll(numero, fecha, centro, nombre, nif, formaPago, regimen, grupo, almacen, vendedor, referencia, comentario, dto,
                                 nota, Variant(ahora), Variant(ahora));
                cabecera.Execute();
                // The texts stand before the amounts, unlike in the SELECT, and the list that
                // fills the struct goes by this order: TipoIVA is column 8 and Grupo 10, then
                // Unidades follows with column 3.
                struct TLeida {
                    QString Producto, Descripcion, Almacen, TipoIVA, Grupo;
                    Money Unidades, Cantidad, AFacturar, Precio, Dto1, IVA;
                };
                // The note's lines are all read before the first is written, so the read is over
                // when the product reads and the inserts begin.
                std::vector<TLeida> leidas;
                lineas.BindAll(nota);
                lineas.Execute();
                while (lineas.Next())
                    leidas.push_back({lineas.Text(0), lineas.Text(1), lineas.Text(2), lineas.Text(8), lineas.Text(10), lineas.Amount(3),
                                      lineas.Amount(4), lineas.Amount(5), lineas.Amount(6), lineas.Amount(7), lineas.Amount(9)});
                // Starts again with each note: 10000, 20000 and so on.
                int n = 0;
                for (const TLeida& l : leidas) {
                    if (!vistos.contains(l.Producto)) {
                        vistos.insert(l.Producto);
                        producto.BindAll(l.Producto);
                        producto.Execute();
                        while (producto.Next()) {
                        }
                        for (auto& f : filas) {
                            f->BindAll(l.Producto);
                            f->Execute();
                            while (f->Next()) {
                            }
                        }
                    }
                    const Money bruto = l.AFacturar * l.Precio;
                    // The note's discount applies to what the line's own leaves, not to the gross:
                    // 2.00 with 5 % and then 10 % gives 0.10 + 0.19 = 0.29 off, not 0.30. With no
                    // note discount the second part is zero and the amount is 1.90, as in the
                    // sales line.
                    const Money dtos = bruto * l.Dto1 / Money::FromInt(100) + (bruto - bruto * l.Dto1 / Money::FromInt(100)) * dto / Money::FromInt(100);
                    const Money importe = bruto - dtos;
                    const Money conIVA = importe + importe * l.IVA / Money::FromInt(100);
                    linea.BindAll(numero, (++n) * 10000, l.Producto, l.Descripcion, l.Almacen, l.Unidades, l.Cantidad, l.AFacturar, l.Precio,
                                  l.Dto1, dto, l.TipoIVA, l.IVA, l.Grupo, importe, importe, dtos, importe / l.Cantidad, conIVA);
                    linea.Execute();
                }
            }
            // Written once with the last number given, "AC001000" after 1,000 notes, in the same
            // transaction as the notes, so that counter and notes are stored together.
            avanzar.BindAll(QStringLiteral("AC%1").arg(siguiente, 6, 10, QLatin1Char('0')));
            avanzar.Execute();
        });
    };
    // Reset first, so that notes left by an earlier case do not count. The run that follows is
    // outside the clock, and it is the one whose totals are checked.
    Reponer(c);
    copiar();
    if (std::string e = Comprobar(c); !e.empty()) return state.SkipWithError(e.c_str());
    // Measured under "RawCopy/", while the case is registered as "CopyRaw/"; the report looks up
    // this name. The reset runs before the copy and not after it, so the last run's notes remain
    // until the Reponer below.
    Medir(state, "RawCopy/" + NombreMotor(backend), [&] { Reponer(c); }, copiar, {});
    Reponer(c);
}

void Copy(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QStringList notas = Notas();
    // One object serves the checked run and all the measured ones, so making it and giving it the
    // list of notes stay outside the clock.
    sales::TpuCopiarAlbaran proceso(nullptr, &c);
    proceso.ShowIncidencesAtEnd = false;
    proceso.EmpresaOrigen = 2;
    proceso.ProveedorDestino = 1;
    RecorrerAlbaranes(proceso, notas);
    std::string error;
    // A failed run leaves its incidences as one text in `error`. A later good run does not clear
    // it, so a failure in any measured run that gave a text is still there after Medir.
    const auto copiar = [&] {
        if (!proceso.Execute(false)) {
            QStringList textos;
            for (int i = 0; i < proceso.Incidences().Count(); ++i) textos << proceso.Incidences().GetItem(i).Text;
            error = textos.join(u' ').toStdString();
        }
    };
    Reponer(c);
    copiar();
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (std::string e = Comprobar(c); !e.empty()) return state.SkipWithError(e.c_str());
    Medir(state, "Copy/" + NombreMotor(backend), [&] { Reponer(c); }, copiar, {});
    Reponer(c);
    // The measured runs are judged by what Execute returned; the totals were compared for the
    // first run only.
    if (!error.empty()) state.SkipWithError(error.c_str());
}

} // namespace

// Four cases, the bare copy before the process on each backend. The program's main declares this
// function and the report itself, so a change of signature has to be made there too.
void RegisterPurchaseNotesCopyBenchmarks()
{
    const std::string n = std::to_string(kNotas);
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("CopyRaw/" + b + "/" + n, &CopyRaw, backend, 5);
        RegistrarCaso("Copy/" + b + "/" + n, &Copy, backend, 5);
    }
}

void ReportPurchaseNotesCopyBenchmarks()
{
    Objetivo("Copy", "sqlite", 5000);
    const auto& m = Medidas();
    // A case left out of the run has no measure, and at() would throw for it, so each name is
    // looked up first. The measures are in seconds: 3.0 against 1.5 prints 3000.00 ms and 2.00 x.
    // Without the bare measure the ratio prints as 0.00.
    if (m.count("Copy/postgresql"))
        std::printf("%-28s %10.2f ms   %6.2f x the bare statements\n", "Copy, postgresql", m.at("Copy/postgresql") * 1e3,
                    m.count("RawCopy/postgresql") ? m.at("Copy/postgresql") / m.at("RawCopy/postgresql") : 0.0);
}
