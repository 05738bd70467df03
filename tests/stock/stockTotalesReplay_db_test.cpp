// The stock kept in totals under 5,000 random operations on transfers and
// stock journals, replayed from a fixed seed, once per backend: lines
// typed, changed in any column the movements take (product, variant, batch,
// expiry date, unit, warehouses, kind, units, quantity), deleted; several
// transfer lines changed by one statement; transfers added, renumbered
// (their lines moved to the new number), redated and deleted with their
// lines; journals added, renumbered or given the other kind (their lines
// following by their key), redated and deleted; and now and then a rebuild
// of the totals. After every operation the kept rows of VistaProductosStocks
// equal the GROUP BY over Movimientos; every 250 operations and at the end
// they equal the totals a model of the transfers kept here works out on its
// own (an exit from the origin warehouse and an entry into the destination
// for every transfer line with a product, units and the warehouse; an
// entry or an exit of its warehouse for every such journal line, grouped
// as the totals are kept), so that both backends end with the same totals.
#include "stock/stockTotales.h"
#include "stockTotalesCheck.h"
#include "stockTotalesConcurrenciaDb.h"

#include "framework/data/kxDBPrepared.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

namespace {

// splitmix64: the same numbers on every platform and library.
class TAzar {
public:
    explicit TAzar(uint64_t semilla) : m_estado(semilla) {}
    uint64_t Siguiente()
    {
        uint64_t z = (m_estado += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Hasta(int n) { return static_cast<int>(Siguiente() % static_cast<uint64_t>(n)); }
    template <class T, size_t N>
    const T& De(const T (&opciones)[N])
    {
        return opciones[Hasta(static_cast<int>(N))];
    }

private:
    uint64_t m_estado;
};

using Texto = std::optional<QString>;

// A transfer line as the model keeps it; a journal line keeps its
// warehouse in Origen and its kind (0 entry, 1 exit) in Tipo.
struct TLinea {
    Texto Producto, Atributo1, Lote, Unidad, Origen, Destino;
    std::optional<QDate> Caducidad;
    Money Unidades, Cantidad;
    int Tipo = 0;
};
// A journal: its kind and number; a journal line: those and its number.
using TDiario = std::pair<int, QString>;
using TLineaDiario = std::tuple<int, QString, int>;

// The group of a kept row, its columns as texts ("<null>" for none, dates
// as yyyy-MM-dd), in the order of kStockTotalesGrupo.
using TGrupo = std::tuple<QString, QString, QString, QString, QString, QString, QString, QString, QString, int>;
struct TSuma {
    Money Unidades, Cantidad;
    int64_t Movimientos = 0;
    bool operator==(const TSuma& o) const { return Unidades == o.Unidades && Cantidad == o.Cantidad && Movimientos == o.Movimientos; }
};
using TTotales = std::map<TGrupo, TSuma>;

QString Nulo(const Texto& t) { return t ? *t : QStringLiteral("<null>"); }

std::string Escribir(const TTotales& t)
{
    std::string out;
    for (const auto& [g, s] : t)
        out += QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13\n")
                   .arg(std::get<0>(g), std::get<1>(g), std::get<2>(g), std::get<3>(g), std::get<4>(g), std::get<5>(g),
                        std::get<6>(g), std::get<7>(g), std::get<8>(g))
                   .arg(std::get<9>(g))
                   .arg(s.Unidades.ToSqlText(), s.Cantidad.ToSqlText())
                   .arg(s.Movimientos)
                   .toStdString();
    return out;
}

const char* const kProductos[] = {"P1", "P2", "P3", "P4", ""};
const char* const kAlmacenes[] = {"ALM", "TPV", "CEN", ""};
const char* const kVariantes[] = {nullptr, "ROJO", "AZUL"};
const char* const kLotes[] = {nullptr, nullptr, "L1", "L2", "L3"};
const char* const kUnidades[] = {nullptr, "CAJA"};

Texto Opcion(const char* v) { return v ? Texto(QString::fromLatin1(v)) : std::nullopt; }

class StockTotalesReplay : public StockTotalesDatabase {
protected:
    void SetUp() override
    {
        StockTotalesDatabase::SetUp();
        for (const char* producto : kProductos)
            if (*producto) AltaProducto(QLatin1String(producto));
    }

    // Runs one statement with its values bound, in one transaction.
    void Ejecutar(const QString& sql, const QHash<QString, Variant>& valores = {})
    {
        RunInTransaction(*conn, [&] { KxPreparedExecute(*conn, sql, valores); });
    }

    static Variant V(const Texto& t) { return t ? Variant(*t) : Variant(); }
    static Variant V(const std::optional<QDate>& d) { return d ? Variant(QDateTime(*d, QTime(0, 0))) : Variant(); }

    // The totals the model's lines give.
    TTotales Modelo() const
    {
        TTotales out;
        for (const auto& [clave, l] : lineas) {
            if (!l.Producto || l.Producto->isEmpty() || l.Unidades == Money()) continue;
            const auto mover = [&](const Texto& almacen, int tipo) {
                if (!almacen || almacen->isEmpty()) return;
                const TGrupo g{QStringLiteral("1"),
                               *almacen,
                               *l.Producto,
                               Nulo(l.Atributo1),
                               QStringLiteral("<null>"),
                               QStringLiteral("<null>"),
                               Nulo(l.Unidad),
                               Nulo(l.Lote),
                               l.Caducidad ? l.Caducidad->toString(Qt::ISODate) : QStringLiteral("<null>"),
                               tipo};
                TSuma& s = out[g];
                s.Unidades += l.Unidades;
                s.Cantidad += l.Cantidad;
                ++s.Movimientos;
            };
            mover(l.Origen, 1);
            mover(l.Destino, 0);
        }
        for (const auto& [clave, l] : lineasDiario) {
            if (!l.Producto || l.Producto->isEmpty() || l.Unidades == Money() || !l.Origen || l.Origen->isEmpty()) continue;
            TSuma& s = out[{QStringLiteral("1"), *l.Origen, *l.Producto, Nulo(l.Atributo1), QStringLiteral("<null>"),
                            QStringLiteral("<null>"), Nulo(l.Unidad), Nulo(l.Lote),
                            l.Caducidad ? l.Caducidad->toString(Qt::ISODate) : QStringLiteral("<null>"), l.Tipo}];
            s.Unidades += l.Unidades;
            s.Cantidad += l.Cantidad;
            ++s.Movimientos;
        }
        return out;
    }

    // The kept rows, read as the model writes them.
    TTotales Guardados()
    {
        TTotales out;
        for (const VariantList& f : KxPreparedRows(
                 *conn, QStringLiteral("SELECT %1, Unidades, Cantidad, NumMovi FROM VistaProductosStocks").arg(kStockTotalesGrupo), {})) {
            const auto t = [&](int i) { return f[i].IsNull() ? QStringLiteral("<null>") : f[i].ToString(); };
            const TGrupo g{t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7),
                           f[8].IsNull() ? QStringLiteral("<null>") : f[8].ToDateTime().date().toString(Qt::ISODate), f[9].ToInt()};
            out[g] = {f[10].ToMoney(), f[11].ToMoney(), f[12].ToInt64()};
        }
        return out;
    }

    QHash<QString, Variant> Valores(const QString& numero, int linea, const TLinea& l) const
    {
        return {{QStringLiteral("NUMERO"), Variant(numero)},      {QStringLiteral("LINEA"), Variant(linea)},
                {QStringLiteral("PRODUCTO"), V(l.Producto)},      {QStringLiteral("ATRIBUTO1"), V(l.Atributo1)},
                {QStringLiteral("LOTE"), V(l.Lote)},              {QStringLiteral("CADUCIDAD"), V(l.Caducidad)},
                {QStringLiteral("UNIDAD"), V(l.Unidad)},          {QStringLiteral("ORIGEN"), V(l.Origen)},
                {QStringLiteral("DESTINO"), V(l.Destino)},        {QStringLiteral("UNIDADES"), Variant(l.Unidades)},
                {QStringLiteral("CANTIDAD"), Variant(l.Cantidad)}};
    }

    TLinea LineaAlAzar()
    {
        TLinea l;
        l.Producto = Opcion(azar.De(kProductos));
        l.Atributo1 = Opcion(azar.De(kVariantes));
        l.Lote = Opcion(azar.De(kLotes));
        const QDate caducidades[] = {QDate(), QDate(2027, 1, 31), QDate(2027, 6, 30)};
        const QDate c = azar.De(caducidades);
        if (c.isValid()) l.Caducidad = c;
        l.Unidad = Opcion(azar.De(kUnidades));
        l.Origen = Opcion(azar.De(kAlmacenes));
        l.Destino = Opcion(azar.De(kAlmacenes));
        // Units from -3 to 8 in quarters (0 moves nothing), the quantity
        // apart.
        l.Unidades = Money::FromUnits(static_cast<int64_t>(azar.Hasta(45) - 12) * 2500);
        l.Cantidad = Money::FromUnits(static_cast<int64_t>(azar.Hasta(2000)) * 37);
        l.Tipo = azar.Hasta(2);
        return l;
    }

    // Some columns of a line drawn again (the units when none is):
    // product, variant, batch, expiry date, unit, warehouses, kind, units;
    // the quantity now and then.
    void CambiarAlAzar(TLinea& l)
    {
        const TLinea otra = LineaAlAzar();
        const int cambios = azar.Hasta(512);
        if (cambios & 1) l.Producto = otra.Producto;
        if (cambios & 2) l.Atributo1 = otra.Atributo1;
        if (cambios & 4) l.Lote = otra.Lote;
        if (cambios & 8) l.Caducidad = otra.Caducidad;
        if (cambios & 16) l.Unidad = otra.Unidad;
        if (cambios & 32) l.Origen = otra.Origen;
        if (cambios & 64) l.Destino = otra.Destino;
        if (cambios & 128) l.Tipo = otra.Tipo;
        if (cambios & 256 || cambios == 0) l.Unidades = otra.Unidades;
        if (cambios % 3 == 0) l.Cantidad = otra.Cantidad;
    }

    // The values of a journal line's statement.
    QHash<QString, Variant> ValoresDiario(const TLineaDiario& clave, const TLinea& l) const
    {
        QHash<QString, Variant> v = Valores(std::get<1>(clave), std::get<2>(clave), l);
        v.insert(QStringLiteral("COD"), Variant(std::get<0>(clave)));
        v.insert(QStringLiteral("TIPO"), Variant(l.Tipo));
        return v;
    }

    // One operation on the journals, drawn at random; its name.
    QString OperacionDiario()
    {
        const int r = azar.Hasta(100);
        const auto fecha = [&] { return Variant(QDateTime(QDate(2026, 5, 1 + azar.Hasta(28)), QTime(0, 0))); };
        if (diarios.isEmpty() || r < 3) {
            const TDiario d{azar.Hasta(2), QStringLiteral("D%1").arg(++ultimoDiario)};
            Ejecutar(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, FechaCreado) "
                                    "VALUES (1, :COD, :NUMERO, :FECHA, :FECHA)"),
                     {{QStringLiteral("COD"), Variant(d.first)}, {QStringLiteral("NUMERO"), Variant(d.second)}, {QStringLiteral("FECHA"), fecha()}});
            diarios << d;
            return QStringLiteral("new journal");
        }
        const TDiario diario = diarios.at(azar.Hasta(static_cast<int>(diarios.size())));
        const QHash<QString, Variant> deDiario{{QStringLiteral("COD"), Variant(diario.first)},
                                               {QStringLiteral("NUMERO"), Variant(diario.second)}};
        if (lineasDiario.empty() || r < 40) {
            const TLineaDiario clave{diario.first, diario.second, ++ultimaLinea * 10};
            const TLinea l = LineaAlAzar();
            Ejecutar(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Atributo1, "
                                    "NumeroSerie, FechaCaducidad, UnidadMedida, Almacen, Tipo, Unidades, Cantidad) VALUES "
                                    "(1, :COD, :NUMERO, :LINEA, :PRODUCTO, :ATRIBUTO1, :LOTE, :CADUCIDAD, :UNIDAD, :ORIGEN, :TIPO, "
                                    ":UNIDADES, :CANTIDAD)"),
                     ValoresDiario(clave, l));
            lineasDiario[clave] = l;
            return QStringLiteral("journal line typed");
        }
        auto it = lineasDiario.begin();
        std::advance(it, azar.Hasta(static_cast<int>(lineasDiario.size())));
        const TLineaDiario clave = it->first;
        if (r < 70) {
            TLinea& l = it->second;
            CambiarAlAzar(l);
            Ejecutar(QStringLiteral("UPDATE DiarioMovProductosLin SET Producto = :PRODUCTO, Atributo1 = :ATRIBUTO1, NumeroSerie = :LOTE, "
                                    "FechaCaducidad = :CADUCIDAD, UnidadMedida = :UNIDAD, Almacen = :ORIGEN, Tipo = :TIPO, "
                                    "Unidades = :UNIDADES, Cantidad = :CANTIDAD WHERE Empresa = 1 AND CodDiario = :COD AND "
                                    "Numero = :NUMERO AND Linea = :LINEA"),
                     ValoresDiario(clave, l));
            return QStringLiteral("journal line changed");
        }
        if (r < 82) {
            Ejecutar(QStringLiteral("DELETE FROM DiarioMovProductosLin WHERE Empresa = 1 AND CodDiario = :COD AND Numero = :NUMERO "
                                    "AND Linea = :LINEA"),
                     ValoresDiario(clave, it->second));
            lineasDiario.erase(it);
            return QStringLiteral("journal line deleted");
        }
        if (r < 90) {
            QHash<QString, Variant> v = deDiario;
            v.insert(QStringLiteral("FECHA"), fecha());
            Ejecutar(QStringLiteral("UPDATE DiarioMovProductosCab SET Fecha = :FECHA WHERE Empresa = 1 AND CodDiario = :COD AND Numero = :NUMERO"), v);
            return QStringLiteral("journal redated");
        }
        if (r < 96) {
            // A new number, or the other kind: the lines follow by their key.
            const TDiario nuevo = r % 2 ? TDiario{diario.first, QStringLiteral("D%1").arg(++ultimoDiario)}
                                        : TDiario{1 - diario.first, diario.second};
            QHash<QString, Variant> v = deDiario;
            v.insert(QStringLiteral("NUEVOCOD"), Variant(nuevo.first));
            v.insert(QStringLiteral("NUEVO"), Variant(nuevo.second));
            Ejecutar(QStringLiteral("UPDATE DiarioMovProductosCab SET CodDiario = :NUEVOCOD, Numero = :NUEVO WHERE Empresa = 1 AND "
                                    "CodDiario = :COD AND Numero = :NUMERO"),
                     v);
            diarios.removeOne(diario);
            diarios << nuevo;
            std::map<TLineaDiario, TLinea> movidas;
            for (auto i = lineasDiario.begin(); i != lineasDiario.end();)
                if (std::get<0>(i->first) == diario.first && std::get<1>(i->first) == diario.second) {
                    movidas[{nuevo.first, nuevo.second, std::get<2>(i->first)}] = i->second;
                    i = lineasDiario.erase(i);
                } else {
                    ++i;
                }
            lineasDiario.merge(movidas);
            return r % 2 ? QStringLiteral("journal renumbered") : QStringLiteral("journal of the other kind");
        }
        if (r < 99) {
            Ejecutar(QStringLiteral("DELETE FROM DiarioMovProductosCab WHERE Empresa = 1 AND CodDiario = :COD AND Numero = :NUMERO"), deDiario);
            diarios.removeOne(diario);
            std::erase_if(lineasDiario, [&](const auto& e) {
                return std::get<0>(e.first) == diario.first && std::get<1>(e.first) == diario.second;
            });
            return QStringLiteral("journal deleted");
        }
        stock::RebuildVistaProductosStocks(*conn);
        return QStringLiteral("rebuild");
    }

    void NuevoTraspaso()
    {
        const QString numero = QStringLiteral("T%1").arg(++ultimoTraspaso);
        Ejecutar(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, :NUMERO, :FECHA, :FECHA)"),
                 {{QStringLiteral("NUMERO"), Variant(numero)},
                  {QStringLiteral("FECHA"), Variant(QDateTime(QDate(2026, 3, 1 + azar.Hasta(28)), QTime(0, 0)))}});
        traspasos << numero;
    }

    QString TraspasoAlAzar() { return traspasos.at(azar.Hasta(static_cast<int>(traspasos.size()))); }

    std::pair<QString, int> LineaExistente()
    {
        auto it = lineas.begin();
        std::advance(it, azar.Hasta(static_cast<int>(lineas.size())));
        return it->first;
    }

    // One operation drawn at random, on the transfers or the journals; its
    // name, for the trace.
    QString Operacion()
    {
        if (azar.Hasta(2)) return OperacionDiario();
        const int r = azar.Hasta(100);
        if (traspasos.isEmpty() || r < 3) {
            NuevoTraspaso();
            return QStringLiteral("new transfer");
        }
        if (lineas.empty() || r < 40) {
            const QString numero = TraspasoAlAzar();
            const int linea = ++ultimaLinea * 10;
            const TLinea l = LineaAlAzar();
            Ejecutar(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Atributo1, NumeroSerie, "
                                    "FechaCaducidad, UnidadMedida, AlmacenOrigen, AlmacenDestino, Unidades, Cantidad) VALUES "
                                    "(1, :NUMERO, :LINEA, :PRODUCTO, :ATRIBUTO1, :LOTE, :CADUCIDAD, :UNIDAD, :ORIGEN, :DESTINO, "
                                    ":UNIDADES, :CANTIDAD)"),
                     Valores(numero, linea, l));
            lineas[{numero, linea}] = l;
            return QStringLiteral("line typed");
        }
        if (r < 70) {
            // A line changed: some of its columns drawn again.
            const auto clave = LineaExistente();
            TLinea& l = lineas[clave];
            CambiarAlAzar(l);
            Ejecutar(QStringLiteral("UPDATE TraspasosProductosLin SET Producto = :PRODUCTO, Atributo1 = :ATRIBUTO1, NumeroSerie = :LOTE, "
                                    "FechaCaducidad = :CADUCIDAD, UnidadMedida = :UNIDAD, AlmacenOrigen = :ORIGEN, "
                                    "AlmacenDestino = :DESTINO, Unidades = :UNIDADES, Cantidad = :CANTIDAD "
                                    "WHERE Empresa = 1 AND Numero = :NUMERO AND Linea = :LINEA"),
                     Valores(clave.first, clave.second, l));
            return QStringLiteral("line changed");
        }
        if (r < 82) {
            const auto clave = LineaExistente();
            Ejecutar(QStringLiteral("DELETE FROM TraspasosProductosLin WHERE Empresa = 1 AND Numero = :NUMERO AND Linea = :LINEA"),
                     {{QStringLiteral("NUMERO"), Variant(clave.first)}, {QStringLiteral("LINEA"), Variant(clave.second)}});
            lineas.erase(clave);
            return QStringLiteral("line deleted");
        }
        if (r < 86) {
            // Every line of a transfer sent from another warehouse by one
            // statement.
            const QString numero = TraspasoAlAzar();
            const Texto origen = Opcion(azar.De(kAlmacenes));
            Ejecutar(QStringLiteral("UPDATE TraspasosProductosLin SET AlmacenOrigen = :ORIGEN WHERE Empresa = 1 AND Numero = :NUMERO"),
                     {{QStringLiteral("NUMERO"), Variant(numero)}, {QStringLiteral("ORIGEN"), V(origen)}});
            for (auto& [clave, l] : lineas)
                if (clave.first == numero) l.Origen = origen;
            return QStringLiteral("lines of a transfer changed at once");
        }
        if (r < 92) {
            Ejecutar(QStringLiteral("UPDATE TraspasosProductosCab SET Fecha = :FECHA WHERE Empresa = 1 AND Numero = :NUMERO"),
                     {{QStringLiteral("NUMERO"), Variant(TraspasoAlAzar())},
                      {QStringLiteral("FECHA"), Variant(QDateTime(QDate(2026, 4, 1 + azar.Hasta(28)), QTime(0, 0)))}});
            return QStringLiteral("transfer redated");
        }
        if (r < 96) {
            // Renumbered: the transfer under its new number, its lines moved
            // to it, the old number gone, in one transaction.
            const QString viejo = TraspasoAlAzar();
            const QString nuevo = QStringLiteral("T%1").arg(++ultimoTraspaso);
            RunInTransaction(*conn, [&] {
                const QHash<QString, Variant> v{{QStringLiteral("VIEJO"), Variant(viejo)}, {QStringLiteral("NUEVO"), Variant(nuevo)}};
                KxPreparedExecute(*conn,
                                  QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) SELECT Empresa, "
                                                 ":NUEVO, Fecha, FechaCreado FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = :VIEJO"),
                                  v);
                KxPreparedExecute(*conn, QStringLiteral("UPDATE TraspasosProductosLin SET Numero = :NUEVO WHERE Empresa = 1 AND Numero = :VIEJO"), v);
                KxPreparedExecute(*conn, QStringLiteral("DELETE FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = :VIEJO"), v);
            });
            traspasos.removeOne(viejo);
            traspasos << nuevo;
            std::map<std::pair<QString, int>, TLinea> movidas;
            for (auto it = lineas.begin(); it != lineas.end();)
                if (it->first.first == viejo) {
                    movidas[{nuevo, it->first.second}] = it->second;
                    it = lineas.erase(it);
                } else {
                    ++it;
                }
            lineas.merge(movidas);
            return QStringLiteral("transfer renumbered");
        }
        if (r < 98) {
            const QString numero = TraspasoAlAzar();
            Ejecutar(QStringLiteral("DELETE FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = :NUMERO"),
                     {{QStringLiteral("NUMERO"), Variant(numero)}});
            traspasos.removeOne(numero);
            std::erase_if(lineas, [&](const auto& e) { return e.first.first == numero; });
            return QStringLiteral("transfer deleted");
        }
        stock::RebuildVistaProductosStocks(*conn);
        return QStringLiteral("rebuild");
    }

    TAzar azar{20261218};
    QStringList traspasos;
    std::map<std::pair<QString, int>, TLinea> lineas;
    QList<TDiario> diarios;
    std::map<TLineaDiario, TLinea> lineasDiario;
    int ultimoTraspaso = 0;
    int ultimoDiario = 0;
    int ultimaLinea = 0;
};

TEST_F(StockTotalesReplay, FiveThousandRandomOperationsKeepTheTotalsOfTheMovements)
{
    constexpr int kOperaciones = 5000;
    for (int n = 1; n <= kOperaciones; ++n) {
        const QString op = Operacion();
        const std::string guardadas = StockTotalesGuardadas(*conn);
        const std::string agrupadas = StockTotalesAgrupadas(*conn);
        ASSERT_EQ(guardadas, agrupadas) << "after operation " << n << ": " << op.toStdString();
        if (n % 250 == 0 || n == kOperaciones) ASSERT_EQ(Escribir(Guardados()), Escribir(Modelo())) << "after operation " << n;
    }
    // The run moved stock: lines and groups of every kind are there.
    EXPECT_GT(lineas.size(), 50u);
    EXPECT_GT(lineasDiario.size(), 50u);
    EXPECT_GT(Modelo().size(), 100u);
}

} // namespace
