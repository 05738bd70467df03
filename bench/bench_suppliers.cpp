// The suppliers at size, on SQLite and PostgreSQL, in one run.
// - Import/<backend>/10000: "Importar Proveedores" (ImportarFicheroProveedores)
//   of 10,000 suppliers read from a file through a structure file: the
//   structure loaded and bound to the suppliers' component, each line
//   split, its supplier looked up by code (among the codes read once), a
//   new supplier appended with the component's defaults, its columns set,
//   its rules and stamps run and the row posted, the new rows written in
//   batches, in one transaction; then their 10,000 bank accounts (IBAN
//   and SWIFT) by "Importar Dir. Pago Proveedores" from a second file, in a
//   transaction of their own (the suppliers' structure holds no account).
// - ImportRaw/<backend>/10000: the same lines split by hand and the same
//   rows (the defaults and stamps a new row gets included) by one prepared
//   look-up and one prepared insert per line, in one transaction a file.
// Both sides start from empty suppliers and accounts tables (emptied with
// the clock paused) and are checked to store the same rows.
// - PriceSearch/<backend>/1000000: 10,000 calls of the purchase lines' price
//   search (TComunDocumentosCompras::BuscarTarifaCompra) over random
//   products, suppliers, quantities and units, on 100,000 suppliers,
//   200,000 products (a tenth with variant prices) and 1,000,000 supplier
//   tariff rows (five suppliers a product; the table keeps one row, one
//   break, per product and supplier).
// - PriceRaw/<backend>/1000000: the same answers worked out from one
//   prepared statement per call (the product joined to its variant's
//   prices and the supplier's tariff row) straight on sqlite3 and libpq;
//   checked to give the search's answer on every call.
// - Find/<backend>/100000: "Buscar Proveedores" (TqzPV010) over the same
//   100,000 suppliers, its quick text "mar tinez" (a supplier in fifty is a
//   "Transportes Martinez", the window's first 1,001 shown) and then a
//   seven-digit phone (one supplier's), each search checked against the
//   window's own statement run straight on the client library and against
//   the suppliers the data holds; the time is of the two searches.
// - CardOpen/<backend>/100000: the supplier card (TqzPV002) opened on a
//   blocked supplier with a warning text, as "Ficha" opens it from the find
//   window, until it shows the supplier and its information bar; checked to
//   show that supplier's name, its "BLOQUEADO" and its warning.
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/dmProveedores.h"
#include "products/productsSchema.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/puImportarProveedores.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"
#include "purchases/ui/purchasesUiLibrary.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV010.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QDateTime>
#include <QFile>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kProveedores = BenchSize(10000, 50);

QString FicheroProveedores() { return BenchFolder().filePath(QStringLiteral("proveedores.txt")); }
QString EstructuraProveedores() { return BenchFolder().filePath(QStringLiteral("proveedores.edd")); }
QString FicheroCuentas() { return BenchFolder().filePath(QStringLiteral("cuentas.txt")); }
QString EstructuraCuentas() { return BenchFolder().filePath(QStringLiteral("cuentas.edd")); }

// A Spanish IBAN of the 20-digit account: its two check digits are 98 less
// the remainder by 97 of the account followed by "ES00" as digits.
QString Iban(const QString& cuenta)
{
    int resto = 0;
    for (QChar ch : cuenta + QStringLiteral("142800")) resto = (resto * 10 + ch.digitValue()) % 97;
    return QStringLiteral("ES%1%2").arg(98 - resto, 2, 10, QLatin1Char('0')).arg(cuenta);
}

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
    QFile a(FicheroCuentas());
    a.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = 1; i <= kProveedores; ++i)
        a.write(QStringLiteral("%1;BANCO;%2;CAIXESBBXXX\r\n").arg(i).arg(Iban(QStringLiteral("2100%1").arg(i, 16, 10, QLatin1Char('0')))).toLatin1());
    QFile ae(EstructuraCuentas());
    ae.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ae.write("[Structure]\r\nOrigin=0\r\nFieldDelimiter=59\r\n[Fields]\r\n0=Proveedor,0\r\n1=Codigo,0\r\n2=NumeroCuenta,0\r\n3=Swift,0\r\n");
}

// The tables of the suppliers and their prices, purchases after the
// payment methods its documents name.
void CrearTablas(TkxConnection& c)
{
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, {portfolio::Table(QStringLiteral("FormasPago"))});
    CreateTables(c, purchases::PurchasesTables());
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
        CrearTablas(c);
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
    for (const VariantList& row : KxPreparedRows(
             c, QStringLiteral("SELECT Proveedor, Codigo, NumeroCuenta, Swift, Operador FROM ProveedoresCtaPago ORDER BY Proveedor, Codigo"), {})) {
        QStringList cells;
        for (const Variant& v : row) cells << v.ToString();
        filas << cells.join(u'|');
    }
    return filas.join(u'\n');
}

// Both tables emptied (with the clock paused).
void Vaciar(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM ProveedoresCtaPago"));
    c.ExecuteDirect(QStringLiteral("DELETE FROM Proveedores"));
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
        Vaciar(c);
        state.ResumeTiming();
        const int n = purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::Proveedores, FicheroProveedores(),
                                                            EstructuraProveedores());
        const int m = purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::CuentasPago, FicheroCuentas(),
                                                            EstructuraCuentas());
        if (n != kProveedores || m != kProveedores) state.SkipWithError("not every supplier or account was imported");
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
        Vaciar(c);
        purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::Proveedores, FicheroProveedores(),
                                              EstructuraProveedores());
        purchases::ImportarFicheroProveedores(&c, purchases::TImportacionProveedores::CuentasPago, FicheroCuentas(), EstructuraCuentas());
        programa = Filas(c);
    }
    const QString buscarCuenta =
        QStringLiteral("SELECT Codigo FROM ProveedoresCtaPago WHERE Empresa = :E AND Proveedor = :P AND Codigo = :C");
    const QString insertarCuenta = QStringLiteral(
        "INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta, Swift, Actualizado, Operador) "
        "VALUES (:E, :P, :C, :N, :S, :U, :O)");
    const QString buscar = QStringLiteral("SELECT Codigo FROM Proveedores WHERE Empresa = :E AND Codigo = :C");
    const QString insertar = QStringLiteral(
        "INSERT INTO Proveedores (Empresa, Codigo, Nombre, Telefono1, FormaPago, TipoNIF, TTelefono3, AplicarIPV, FechaAlta, "
        "Actualizado, Operador) VALUES (:E, :C, :N, :T, :F, 1, 6, 0, :A, :U, :O)");
    for (auto _ : state) {
        state.PauseTiming();
        Vaciar(c);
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
        QFile fc(FicheroCuentas());
        fc.open(QIODevice::ReadOnly);
        const QStringList cuentas = FromWindows1252(fc.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        RunInTransaction(c, [&] {
            for (const QString& linea : cuentas) {
                const QStringList v = linea.split(u';');
                const Variant proveedor(static_cast<long long>(v[0].toInt()));
                if (!KxPreparedRows(c, buscarCuenta,
                                    {{QStringLiteral("E"), Variant(1)}, {QStringLiteral("P"), proveedor}, {QStringLiteral("C"), Variant(v[1])}})
                         .isEmpty())
                    continue;
                KxPreparedExecute(c, insertarCuenta,
                                  {{QStringLiteral("E"), Variant(1)}, {QStringLiteral("P"), proveedor}, {QStringLiteral("C"), Variant(v[1])},
                                   {QStringLiteral("N"), Variant(v[2])}, {QStringLiteral("S"), Variant(v[3])},
                                   {QStringLiteral("U"), Variant(QDateTime::currentDateTime())},
                                   {QStringLiteral("O"), Variant(CurrentUserNumber())}});
            }
        });
    }
    if (Filas(c) != programa) state.SkipWithError("the raw rows differ from the import's");
    state.SetItemsProcessed(state.iterations() * kProveedores);
}


// ---- The price search -------------------------------------------------

const int kPvProveedores = BenchSize(100000, 1000);
const int kPvProductos = BenchSize(200000, 2000);
const int kPvTarifas = kPvProductos * 5; // 1,000,000
const int kPvLlamadas = BenchSize(10000, 200);
const int kPvTelefono = BenchSize(12345, 345); // the supplier whose phone is searched
const int kPvFicha = BenchSize(54321, 543);    // the supplier the card opens on

// The supplier of the k-th (0 to 4) tariff row of a product: five apart.
QString ProveedorDeTarifa(const QString& producto, const QString& k)
{
    return QStringLiteral("(1 + ((%1) * 7 + (%2) * 20011) % %3)").arg(producto, k).arg(kPvProveedores);
}

// 100,000 suppliers, 200,000 products, every tenth with variants (its
// prices on one variant "ROJO": half of them with a cost, half with none,
// which leaves the search to the tariff), 1,000,000 tariff rows.
void LlenarPrecios(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = c.Backend();
    CrearTablas(c);
    const QString x = QStringLiteral("CAST(x AS VARCHAR(12))");
    const QString producto = QStringLiteral("(1 + (x - 1) / 5)");
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, Telefono1, Poblacion) "
                                       "SELECT 1, x, CASE WHEN x % 50 = 0 THEN 'Transportes Martinez ' ELSE 'Proveedor ' END || %1, "
                                       "'Proveedor Fiscal ' || %1, '96' || %2, 'Valencia' FROM %3")
                            .arg(x,
                                 b == TkxBackend::PostgreSQL ? QStringLiteral("lpad(x::text, 7, '0')") : QStringLiteral("printf('%07d', x)"),
                                 Series(b, kPvProveedores)));
        c.ExecuteDirect(QStringLiteral("UPDATE Proveedores SET Bloqueado = 1, MensajeAviso = 'Pagar solo por transferencia' "
                                       "WHERE Codigo = %1")
                            .arg(kPvFicha));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Referencia, CodBarras, PreveedorHabitual, "
                                       "TCCosteEstandard, TCDto1, TCDto2, UltimoCoste, DimVariantes) "
                                       "SELECT 1, 'P' || %1, 'Producto ' || %1, 'REF' || %1, '84' || %1, "
                                       "CASE WHEN x % 3 = 0 THEN NULL ELSE %2 END, 2 + (x % 50) * 0.25, (x % 4) * 2.5, (x % 3) * 0.5, "
                                       "1 + (x % 20) * 0.75, CASE WHEN x % 10 = 0 THEN 1 ELSE 0 END FROM %3")
                            .arg(x, ProveedorDeTarifa(QStringLiteral("x"), QStringLiteral("0")), Series(b, kPvProductos)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, Referencia, CodBarras, "
                                       "PrecioCoste, DtoCoste1, DtoCoste2) SELECT 1, 'P' || %1, 'ROJO', "
                                       "CASE WHEN x % 30 = 0 THEN 'VR' || %1 ELSE NULL END, 'VB' || %1, "
                                       "CASE WHEN x % 20 = 0 THEN 3 + (x % 7) * 0.5 ELSE 0 END, CASE WHEN x % 20 = 0 THEN 5 ELSE 0 END, 0 "
                                       "FROM %2 WHERE x % 10 = 0")
                            .arg(x, Series(b, kPvProductos)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, CantMinima, Referencia, "
                                       "TCCosteEstandard, TCDto1, TCDto2) SELECT 1, 'P' || CAST(%1 AS VARCHAR(12)), %2, "
                                       "(x % 4) * 5, CASE WHEN x % 2 = 0 THEN 'PR' || %3 ELSE NULL END, 1 + (x % 400) * 0.25, "
                                       "(x % 5) * 1.5, (x % 2) * 2 FROM %4")
                            .arg(producto, ProveedorDeTarifa(producto, QStringLiteral("(x - 1) % 5")), x, Series(b, kPvTarifas)));
    });
    AnalyzeBenchTables(c);
}

TBenchDatabase& BaseDePrecios(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("supplierprices"), LlenarPrecios);
}

// One call of the search, drawn before the clock.
struct TLlamadaPrecio {
    QString Producto, Atributo1;
    Money CantPorUnidad, Cantidad;
    int Proveedor = 0;
};

std::vector<TLlamadaPrecio> Llamadas()
{
    std::mt19937 rnd(79);
    std::vector<TLlamadaPrecio> llamadas;
    const Money unidades[] = {Money(), Money::FromInt(1), Money::FromInt(6)};
    for (int i = 0; i < kPvLlamadas; ++i) {
        TLlamadaPrecio l;
        const int producto = 1 + int(rnd() % unsigned(kPvProductos));
        l.Producto = QStringLiteral("P%1").arg(producto);
        if (producto % 10 == 0 && rnd() % 4 != 0) l.Atributo1 = QStringLiteral("ROJO");
        // Most calls ask one of the product's suppliers, the rest anyone.
        l.Proveedor = rnd() % 10 < 7 ? 1 + int((producto * 7LL + (rnd() % 5) * 20011LL) % kPvProveedores)
                                     : 1 + int(rnd() % unsigned(kPvProveedores));
        l.CantPorUnidad = unidades[rnd() % 3];
        l.Cantidad = Money::FromInt(1 + int(rnd() % 20));
        llamadas.push_back(l);
    }
    return llamadas;
}

// The fields of an answer both sides are compared on.
QString Respuesta(const purchases::TTarifaCompra& t)
{
    return QStringList{t.Clave.IsEmpty() ? QStringLiteral("-") : QStringLiteral("tarifa"), t.CantMinima.ToSqlText(), t.Precio.ToSqlText(),
                       t.Dto1.ToSqlText(), t.Dto2.ToSqlText(), t.Referencia, t.UnidadMedida, t.CantPorUnidadMedida.ToSqlText(),
                       QString::number(t.VariosTramos), QString::number(t.PrecioVariante), t.CodEAN}
        .join(u'|');
}

void PriceSearch(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = BaseDePrecios(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    const std::vector<TLlamadaPrecio> llamadas = Llamadas();
    purchases::TComunDocumentosCompras comun(nullptr, db.conn.get());
    int conTarifa = 0;
    for (auto _ : state)
        for (const TLlamadaPrecio& l : llamadas) {
            const purchases::TTarifaCompra t =
                comun.BuscarTarifaCompra(l.Producto, l.Atributo1, QString(), QString(), l.CantPorUnidad, l.Cantidad, l.Proveedor);
            if (!t.Clave.IsEmpty()) ++conTarifa;
        }
    if (conTarifa == 0) state.SkipWithError("no call found a tariff row");
    state.SetItemsProcessed(state.iterations() * kPvLlamadas);
    state.counters["calls"] = kPvLlamadas;
}

// The search's answer worked out from the row of one statement, by the
// rules a purchase line's price follows: the product's card price for its
// usual supplier (or for anyone when it has none), in the line's unit; the
// variant's cost and discounts, when it has any, end the search; else the
// supplier's tariff row gives its price, discounts, reference and minimum.
class TPrecioRaw {
public:
    TPrecioRaw(kxBenchRaw::TRawConnection& conn)
        : m_st(conn, QStringLiteral(
                         "SELECT p.Referencia, p.CodBarras, p.PreveedorHabitual, p.TCCosteEstandard, p.TCDto1, p.TCDto2, p.DimVariantes, "
                         "v.CodProducto, v.PrecioCoste, v.DtoCoste1, v.DtoCoste2, v.CodBarras, v.Referencia, "
                         "r.Producto, r.CantMinima, r.TCCosteEstandard, r.TCDto1, r.TCDto2, r.Referencia, r.UnidadMedida "
                         "FROM Productos p LEFT JOIN ProductosVariantesPrecios v ON v.Empresa = p.Empresa AND v.CodProducto = p.Codigo "
                         "AND v.ClaveVariante = :K LEFT JOIN ProductosProveedores r ON r.Empresa = p.Empresa AND r.Producto = p.Codigo "
                         "AND r.Proveedor = :V WHERE p.Empresa = :E AND p.Codigo = :P"))
    {
    }
    purchases::TTarifaCompra Buscar(const TLlamadaPrecio& l)
    {
        purchases::TTarifaCompra t;
        t.CantPorUnidadMedida = l.CantPorUnidad;
        m_st.BindAll(l.Atributo1, l.Proveedor, 1, l.Producto);
        m_st.Execute();
        if (!m_st.Next()) return t;
        const auto texto = [this](int c) { return m_st.IsNull(c) ? QString() : m_st.Text(c); };
        t.Referencia = texto(0);
        t.CodEAN = texto(1);
        const int habitual = m_st.IsNull(2) ? 0 : int(m_st.Int(2));
        if (l.Proveedor == habitual || habitual == 0) {
            t.Precio = m_st.Amount(3);
            t.Dto1 = m_st.Amount(4);
            t.Dto2 = m_st.Amount(5);
        }
        if (l.CantPorUnidad > Money()) t.Precio = l.CantPorUnidad * t.Precio;
        if (t.Precio < Money()) t.Precio = -t.Precio;
        bool referenciaDeVariante = false;
        if (m_st.Int(6) >= 1 && !l.Atributo1.isEmpty() && !m_st.IsNull(7)) {
            bool encontrado = false;
            if (m_st.Amount(8) > Money()) {
                t.Precio = m_st.Amount(8);
                encontrado = true;
            }
            if (!m_st.Amount(9).IsZero()) {
                t.Dto1 = m_st.Amount(9);
                encontrado = true;
            }
            if (!m_st.Amount(10).IsZero()) {
                t.Dto2 = m_st.Amount(10);
                encontrado = true;
            }
            if (!texto(11).trimmed().isEmpty()) t.CodEAN = texto(11);
            if (!texto(12).trimmed().isEmpty()) {
                t.Referencia = texto(12);
                referenciaDeVariante = true;
            }
            if (encontrado) {
                t.PrecioVariante = true;
                return t;
            }
        }
        if (!m_st.IsNull(13)) {
            // One row: it applies whatever the quantity, and gives its minimum.
            t.Clave = Variant(1);
            t.CantMinima = Money::FromDouble(m_st.Double(14));
            t.Precio = m_st.Amount(15);
            t.Dto1 = m_st.Amount(16);
            t.Dto2 = m_st.Amount(17);
            if (!texto(18).trimmed().isEmpty() && !referenciaDeVariante) t.Referencia = texto(18);
            if (!texto(19).trimmed().isEmpty()) t.UnidadMedida = QStringLiteral("?"); // none are written
        }
        return t;
    }

private:
    kxBenchRaw::TRawPrepared m_st;
};

void PriceRaw(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = BaseDePrecios(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    const std::vector<TLlamadaPrecio> llamadas = Llamadas();
    kxBenchRaw::TRawConnection conn(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema);
    TPrecioRaw raw(conn);
    {
        // Every call answered as the search answers it.
        purchases::TComunDocumentosCompras comun(nullptr, db.conn.get());
        int variantes = 0, tarifas = 0, ficha = 0;
        for (const TLlamadaPrecio& l : llamadas) {
            const purchases::TTarifaCompra programa =
                comun.BuscarTarifaCompra(l.Producto, l.Atributo1, QString(), QString(), l.CantPorUnidad, l.Cantidad, l.Proveedor);
            const purchases::TTarifaCompra bare = raw.Buscar(l);
            if (Respuesta(programa) != Respuesta(bare)) {
                std::fprintf(stderr, "%s %d: %s / %s\n", qPrintable(l.Producto), l.Proveedor, qPrintable(Respuesta(programa)),
                             qPrintable(Respuesta(bare)));
                return state.SkipWithError("the raw answers differ from the price search's");
            }
            variantes += bare.PrecioVariante;
            tarifas += !bare.Clave.IsEmpty();
            ficha += !bare.PrecioVariante && bare.Clave.IsEmpty() && !bare.Precio.IsZero();
        }
        if (variantes == 0 || tarifas == 0 || ficha == 0) return state.SkipWithError("the calls miss a kind of answer");
    }
    int conTarifa = 0;
    for (auto _ : state)
        for (const TLlamadaPrecio& l : llamadas)
            if (!raw.Buscar(l).Clave.IsEmpty()) ++conTarifa;
    if (conTarifa == 0) state.SkipWithError("no call found a tariff row");
    state.SetItemsProcessed(state.iterations() * kPvLlamadas);
    state.counters["calls"] = kPvLlamadas;
}


// ---- The find window and the card --------------------------------------

// The codes the window shows for the text.
QList<int> BuscarEnVentana(purchases::TqzPV010& w, const QString& texto)
{
    w.edtTexto->setText(texto);
    w.Search();
    QList<int> codigos;
    TDataSet* ds = w.gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codigos << ds->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    return codigos;
}

void Find(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = BaseDePrecios(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    auto* w = dynamic_cast<purchases::TqzPV010*>(CreateModule(QStringLiteral("TqzPV010")));
    w->OpenData();
    w->SetSearchMode(true);
    const QString nombre = QStringLiteral("mar tinez");
    const QString telefono = QStringLiteral("%1").arg(kPvTelefono, 7, 10, QLatin1Char('0'));
    const QString where = backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema;
    // Each search's rows: the window's, its statement's run bare, and the
    // suppliers the data holds (every fiftieth a "Martinez", up to the
    // window's 1,001 rows; one phone).
    const auto comprobar = [&](const QString& texto, int esperados) {
        const QList<int> ventana = BuscarEnVentana(*w, texto);
        kxBenchRaw::TRawStatement raw(backend, where, w->QueryMaker()->GetQuery()->SQLText(),
                                      kxBenchRaw::ValuesOf(*w->QueryMaker()->GetQuery()));
        QList<int> bare;
        raw.Run([&] { bare << int(raw.Int(0)); });
        if (ventana != bare || ventana.size() != esperados) return false;
        for (int codigo : ventana)
            if (texto == telefono ? codigo != kPvTelefono : codigo % 50 != 0) return false;
        return true;
    };
    if (!comprobar(nombre, std::min(kPvProveedores / 50, 1001)) || !comprobar(telefono, 1)) {
        FreeModule(w);
        return state.SkipWithError("the window's rows differ from the suppliers searched");
    }
    for (auto _ : state) {
        BuscarEnVentana(*w, nombre);
        BuscarEnVentana(*w, telefono);
    }
    state.counters["searches"] = 2;
    FreeModule(w);
    SetMainConnection(nullptr);
}

void CardOpen(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = BaseDePrecios(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    const QString nombre = QStringLiteral("Proveedor %1").arg(kPvFicha);
    const QString barra = QStringLiteral("BLOQUEADO Pagar solo por transferencia");
    bool visto = true;
    for (auto _ : state) {
        auto* card = dynamic_cast<purchases::TqzPV002*>(CreateModule(QStringLiteral("TqzPV002")));
        card->Link().InputValue = Variant(kPvFicha);
        card->Link().SetInputKind(QStringLiteral("PK"));
        card->ShowModule();
        QCoreApplication::processEvents();
        state.PauseTiming();
        visto = visto && card->Codigo() == kPvFicha &&
                card->dcProveedores->FieldByName(QStringLiteral("Nombre"))->AsString() == nombre && card->GetInfoBarText().trimmed() == barra &&
                card->InfoBar()->isVisible();
        FreeModule(card);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!visto) state.SkipWithError("the card did not show the supplier and its bar");
    SetMainConnection(nullptr);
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

BENCHMARK_CAPTURE(PriceSearch, sqlite, TkxBackend::SQLite)->Name("PriceSearch/sqlite/1000000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(PriceRaw, sqlite, TkxBackend::SQLite)->Name("PriceRaw/sqlite/1000000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(PriceSearch, postgresql, TkxBackend::PostgreSQL)
    ->Name("PriceSearch/postgresql/1000000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(PriceRaw, postgresql, TkxBackend::PostgreSQL)
    ->Name("PriceRaw/postgresql/1000000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(Find, sqlite, TkxBackend::SQLite)->Name("Find/sqlite/100000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK_CAPTURE(CardOpen, sqlite, TkxBackend::SQLite)->Name("CardOpen/sqlite/100000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
BENCHMARK_CAPTURE(Find, postgresql, TkxBackend::PostgreSQL)->Name("Find/postgresql/100000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK_CAPTURE(CardOpen, postgresql, TkxBackend::PostgreSQL)
    ->Name("CardOpen/postgresql/100000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(20));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    RegisterLibraries({&purchases::UiLibrary()});
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    return BenchExitCode();
}
