/*
 * Reads the VAT books, the collections on their invoices and the cash received per document, and
 * turns them into the records of the form 340 declaration. TNURModelo340::Abrir loads all of it
 * into memory within one snapshot. Generar then walks the loaded rows and fills m_estructura,
 * ComprobarIncidencias validates those records and CrearArchivo has the structure write them. The
 * calls must come in that order: Generar uses the cash object that Abrir creates, and the last two
 * work on what Generar left. After Abrir, Generar itself goes back to the database only for
 * country codes, which m_paises caches.
 */
#include "tax/qzNURM340.h"

#include "accounting/nurSaldos.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/taxCampos.h"
#include "tax/taxPeriodos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

#include <algorithm>
#include <exception>
#include <map>
#include <thread>
#include <unordered_map>

namespace tax {

namespace {

using accounting::LeerFilas;
using T = TFieldType;


// The invoice's columns every reader yields first, in order, then (from
// kColumnasIVA on) its VAT line's.
const QString kColumnasCab = QStringLiteral(
    "ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Numero, ZEVFacturasCab.Fecha, "
    "ZEVFacturasCab.Documento, ZEVFacturasCab.HastaDocumento, ZEVFacturasCab.Cuenta, ZEVFacturasCab.Nombre, "
    "ZEVFacturasCab.NIF, ZEVCuentas.NIF AS NIFCuenta, ZEVCuentas.Pais AS PaisCuenta, ZEVFacturasCab.Tipo, "
    "ZEVFacturasCab.Comentario, ZEVFacturasCab.FechaEmision, ZEVFacturasCab.ImporteMetalico, "
    "ZEVFacturasCab.Pais, ZEVFacturasCab.CriterioIVA, ZEVFacturasCab.Naturaleza, ZEVFacturasCab.TipoNIF");
// One type for each column of kColumnasCab, in the same order. LeerCabecera reads by index, so a
// column added in the middle means changing the text, this list and the indexes together.
const std::vector<T> kTiposCab = {T::Integer, T::Integer, T::DateTime, T::String,  T::String, T::String,
                                  T::String,  T::String,  T::String,   T::String,  T::Integer, T::String,
                                  T::DateTime, T::BCD,    T::String,   T::Integer, T::Integer, T::Integer};
// The invoice takes columns 0 to 17, so in the collections query the VAT line starts at 18. It has
// to grow with kColumnasCab.
const int kColumnasIVA = 18;
const QString kColumnasLinea = QStringLiteral(
    "ZEVFacturasIVA.Lin, ZEVFacturasIVA.Base, ZEVFacturasIVA.PorcIVA, ZEVFacturasIVA.CuotaIVA, ZEVFacturasIVA.PorcRE, "
    "ZEVFacturasIVA.CuotaRE");
// The types of kColumnasLinea in its order, the line number first and then five amounts.
const std::vector<T> kTiposLinea = {T::Integer, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD};

// The values of the row a reader stands on: a null value as an empty
// text, 0, no amount or no date.
struct TValores {
    // Refers to the live statement, so the values are good only while the reader stands on that
    // row; anything kept must be copied out, as LeerCabecera does.
    const TkxDbStatement& st;
    QString Texto(int c) const { return st.Value(c).ToString(); }
    Money Importe(int c) const { return st.Value(c).ToMoney(); }
    int Entero(int c) const { return st.Value(c).ToInt(); }
    QDate Fecha(int c) const { return st.DateValue(c); }
    bool Nulo(int c) const { return st.Value(c).IsEmpty(); }
};

// The invoice's values, from the columns of kColumnasCab.
void LeerCabecera(const TValores& v, TFilaLibroIVA340& f)
{
    f.Ejercicio = v.Entero(0);
    f.Numero = v.Entero(1);
    f.Fecha = v.Fecha(2);
    f.Documento = v.Texto(3);
    f.HastaDocumento = v.Texto(4);
    f.Cuenta = v.Texto(5);
    f.Nombre = v.Texto(6);
    // Upper case and trimmed here, so that Generar can compare it with "T" directly: " t " is read
    // as "T".
    f.NIF = v.Texto(7).toUpper().trimmed();
    f.NIFCuenta = v.Texto(8);
    // The invoice's own country wins over the account's. If both are blank the result is empty,
    // which CodigoPaisFiscal later takes as "ES".
    const QString paisFactura = v.Texto(14).trimmed();
    f.Pais = paisFactura.isEmpty() ? v.Texto(9).trimmed() : paisFactura;
    f.Tipo = v.Entero(10);
    f.Comentario = v.Texto(11);
    f.FechaEmision = v.Fecha(12);
    f.ImporteMetalico = v.Importe(13);
    f.CriterioIVA = v.Entero(15);
    f.Naturaleza = v.Entero(16);
    // 0 to 6, anything else 0.
    const int tipoNIF = v.Entero(17);
    // A value of 9 becomes 0, and Identificacion then falls back to 6 for a foreign party.
    f.TipoNIF = tipoNIF >= 0 && tipoNIF <= 6 ? tipoNIF : 0;
}

// One VAT line: its number and amounts from the columns of kColumnasLinea,
// the first at `c`.
struct TLineaIVA {
    int Lin = 0;
    Money Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE;
};

// The first column is a parameter because the two queries differ: it is 2 after a year and number,
// and kColumnasIVA after a whole invoice. The braces fill TLineaIVA in the order its members are
// declared.
TLineaIVA LeerLinea(const TValores& v, int c)
{
    return {v.Entero(c), v.Importe(c + 1), v.Importe(c + 2), v.Importe(c + 3), v.Importe(c + 4), v.Importe(c + 5)};
}

// Touches only the VAT part of the row, so a copy of the invoice's row keeps its heading values.
void PonerLinea(TFilaLibroIVA340& f, const TLineaIVA& l)
{
    f.Lin = l.Lin;
    f.Base = l.Base;
    f.PorcIVA = l.PorcIVA;
    f.CuotaIVA = l.CuotaIVA;
    f.PorcRE = l.PorcRE;
    f.CuotaRE = l.CuotaRE;
}

// Every row of the statement, read one at a time.
void Recorrer(TkxConnection& conn, const QStringList& sql, const TkxSQLParamList& params, const std::vector<T>& tipos,
              const std::function<void(const TValores&)>& fila)
{
    KxPreparedEachRow(conn, sql.join(u'\n'), params, tipos, [&](const TkxDbStatement& st) { fila(TValores{st}); });
}

// "WHERE (Empresa = .. AND Libro = .. AND the period)" on `tabla`, the
// values bound.
QString Donde(TkxConnection& conn, const QString& tabla, const QString& tablaFecha, int libro, const QString& periodo,
              TkxSQLParamList& params)
{
    // Add binds the value and returns the text that stands for it in the SQL. The parameters thus
    // enter the list in the order they appear in the condition.
    QString w = QStringLiteral("WHERE (") + tabla + QStringLiteral(".Empresa = ") + params.Add(Variant(CurrentCompany())) +
                QStringLiteral(" AND ") + tabla + QStringLiteral(".Libro = ") + params.Add(Variant(libro));
    // When the period yields no date condition, company and book alone filter, and the whole book
    // is read.
    const QString fecha = DateCondition(conn.Dialect(), periodo, tablaFecha, params);
    if (!fecha.isEmpty()) w += QStringLiteral(" AND ") + fecha;
    return w + u')';
}

} // namespace

// ------------------------------------------------------------ readers

TNURLibrosFacturasIVA::TNURLibrosFacturasIVA(QObject* owner, TkxConnection* connection, int libro)
    : QObject(owner), m_conexion(std::make_unique<accounting::TNURSaldosConexion>(connection)), m_libro(libro)
{
}

TNURLibrosFacturasIVA::~TNURLibrosFacturasIVA() = default;

// While AbrirEn runs, the borrowed connection takes the place of the reader's own, so Abrir needs
// no parameter for it.
TkxConnection& TNURLibrosFacturasIVA::Connection() const { return m_lectura ? *m_lectura : m_conexion->Connection(); }

// Reads the book over a connection lent by the caller. TNURModelo340::Abrir uses it to read the
// issued side on a second thread.
void TNURLibrosFacturasIVA::AbrirEn(TkxConnection& lectura, const QString& periodo)
{
    m_lectura = &lectura;
    try {
        Abrir(periodo);
    } catch (...) {
        // The pointer is cleared on failure as well as on success. The lent connection may be
        // destroyed soon afterwards, and a pointer left behind would be used by the next Abrir.
        m_lectura = nullptr;
        throw;
    }
    m_lectura = nullptr;
}

void TNURLibrosFacturasIVA::Abrir(const QString& periodo)
{
    // Emptied before reading, so a query that fails leaves no rows of the previous period behind.
    m_filas.clear();
    m_actual = 0;
    // The invoices of the period in the book's order, then their VAT lines
    // by key, each invoice's in the order of Lin: the rows of the invoices
    // joined with their lines (an invoice without lines a row of its own),
    // without repeating every invoice's values on each line of it.
    const QString orden = m_libro == 0 ? QStringLiteral("ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Fecha, ZEVFacturasCab.Numero")
                                       : QStringLiteral("ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Fecha, ZEVFacturasCab.Documento, "
                                                        "ZEVFacturasCab.Numero");
    // Each invoice's first line in `lineas` and the count of them.
    struct TFactura {
        TFilaLibroIVA340 fila;
        // An index into `lineas`, meaningful only when cuantas is above 0.
        size_t primera = 0;
        size_t cuantas = 0;
    };
    std::vector<TFactura> facturas;
    // Holds positions in `facturas`, not pointers, because the vector moves its elements as it
    // grows.
    std::unordered_map<int64_t, size_t> porClave; // Ejercicio and Numero
    // The numbers of the invoices read, per year.
    std::map<int, std::pair<int, int>> numeros;
    // The year fills the upper 32 bits and the number the lower ones: year 2 and number 5 give
    // 8589934597. The unsigned cast keeps a negative number from spreading its sign into the year.
    const auto clave = [](int ejercicio, int numero) { return (int64_t(ejercicio) << 32) | uint32_t(numero); };
    std::vector<TLineaIVA> lineas;
    // Invoices and lines come from separate queries, so they share a snapshot; otherwise a line
    // could belong to a later state of the book than its invoice.
    RunInReadSnapshot(Connection(), [&] {
        TkxSQLParamList params(QStringLiteral("m340"));
        const QStringList sql = {
            QStringLiteral("SELECT ") + kColumnasCab,
            QStringLiteral("FROM ZEVFacturasCab"),
            QStringLiteral("LEFT JOIN ZEVCuentas ON (ZEVFacturasCab.Empresa = ZEVCuentas.Empresa) AND "
                           "(ZEVFacturasCab.Cuenta = ZEVCuentas.Cuenta)"),
            Donde(Connection(), QStringLiteral("ZEVFacturasCab"), QStringLiteral("ZEVFacturasCab"), m_libro, periodo, params),
            QStringLiteral("ORDER BY ") + orden,
        };
        Recorrer(Connection(), sql, params, kTiposCab, [&](const TValores& v) {
            // This reference is used only within this call, since the next emplace_back may move
            // the vector's contents.
            TFactura& f = facturas.emplace_back();
            LeerCabecera(v, f.fila);
            porClave.emplace(clave(f.fila.Ejercicio, f.fila.Numero), facturas.size() - 1);
            // Keeps the lowest and highest number of each year. Numbers 7, 3 and 12 take the pair
            // from (7, 7) to (3, 7) and then (3, 12).
            const auto [it, nuevo] = numeros.try_emplace(f.fila.Ejercicio, f.fila.Numero, f.fila.Numero);
            if (!nuevo) {
                it->second.first = std::min(it->second.first, f.fila.Numero);
                it->second.second = std::max(it->second.second, f.fila.Numero);
            }
        });
        // The lines of the numbers between the first and the last invoice
        // of each year: those of an invoice not read are passed over.
        lineas.reserve(facturas.size() * 2);
        // Year and number come before the line's own columns, which is why LeerLinea starts at
        // column 2 below.
        std::vector<T> tiposLineas = {T::Integer, T::Integer};
        tiposLineas.insert(tiposLineas.end(), kTiposLinea.begin(), kTiposLinea.end());
        // One query per year with a range of numbers keeps the statement short however many
        // invoices the period has.
        for (const auto& [ejercicio, desdeHasta] : numeros) {
            TkxSQLParamList params(QStringLiteral("m340l"));
            const QStringList sqlLineas = {
                QStringLiteral("SELECT ZEVFacturasIVA.Ejercicio, ZEVFacturasIVA.Numero, ") + kColumnasLinea,
                QStringLiteral("FROM ZEVFacturasIVA"),
                QStringLiteral("WHERE (ZEVFacturasIVA.Empresa = ") + params.Add(Variant(CurrentCompany())) +
                    QStringLiteral(") AND (ZEVFacturasIVA.Ejercicio = ") + params.Add(Variant(ejercicio)) +
                    QStringLiteral(") AND (ZEVFacturasIVA.Libro = ") + params.Add(Variant(m_libro)) +
                    QStringLiteral(") AND (ZEVFacturasIVA.Numero >= ") + params.Add(Variant(desdeHasta.first)) +
                    QStringLiteral(") AND (ZEVFacturasIVA.Numero <= ") + params.Add(Variant(desdeHasta.second)) + u')',
                QStringLiteral("ORDER BY ZEVFacturasIVA.Ejercicio, ZEVFacturasIVA.Numero, ZEVFacturasIVA.Lin"),
            };
            Recorrer(Connection(), sqlLineas, params, tiposLineas, [&](const TValores& v) {
                const auto it = porClave.find(clave(v.Entero(0), v.Entero(1)));
                // A number inside the range may belong to an invoice outside the period, which has
                // no entry here.
                if (it == porClave.end()) return;
                TFactura& f = facturas[it->second];
                // The query is ordered by year, number and line, so the lines of an invoice are
                // stored side by side and a start and a count are enough to find them.
                if (f.cuantas == 0) f.primera = lineas.size();
                ++f.cuantas;
                lineas.push_back(LeerLinea(v, 2));
            });
        }
    });
    size_t filas = 0;
    // An invoice without lines still takes one row: invoices with 0, 1 and 3 lines make 5 rows.
    for (const TFactura& f : facturas) filas += std::max<size_t>(f.cuantas, 1);
    m_filas.reserve(filas);
    for (const TFactura& f : facturas) {
        if (f.cuantas == 0) {
            // The VAT fields of this row keep their initial values, as no line is copied into it.
            m_filas.push_back(f.fila);
            continue;
        }
        // Each row starts as a full copy of the invoice, and PonerLinea then fills in its own VAT
        // line.
        for (size_t i = f.primera; i < f.primera + f.cuantas; ++i) PonerLinea(m_filas.emplace_back(f.fila), lineas[i]);
    }
}

// Starts from the collections and joins their invoices, so the period applies to the date of
// collection and an invoice of an earlier period can appear. The join with the VAT lines does not
// use the line number: one collection on an invoice with two VAT lines gives two rows, each with
// the whole collected amount.
void TNURLibrosFacturasIVACaja::Abrir(const QString& periodo)
{
    m_filas.clear();
    m_actual = 0;
    TkxSQLParamList params(QStringLiteral("m340c"));
    std::vector<T> tipos = kTiposCab;
    tipos.insert(tipos.end(), kTiposLinea.begin(), kTiposLinea.end());
    // Date, amount, means and account of the collection, in the order they close the SELECT list.
    for (T t : {T::DateTime, T::BCD, T::Integer, T::String}) tipos.push_back(t);
    const QStringList sql = {
        QStringLiteral("SELECT ") + kColumnasCab + QStringLiteral(", ") + kColumnasLinea +
            QStringLiteral(", ZEVFacturasIVACaja.Fecha AS FechaCobro, ZEVFacturasIVACaja.Importe AS ImporteCobro, "
                           "ZEVFacturasIVACaja.Medio, ZEVFacturasIVACaja.IBAN"),
        QStringLiteral("FROM ZEVFacturasIVACaja"),
        QStringLiteral("LEFT JOIN ZEVFacturasCab ON (ZEVFacturasIVACaja.Empresa = ZEVFacturasCab.Empresa) AND "
                       "(ZEVFacturasIVACaja.Ejercicio = ZEVFacturasCab.Ejercicio) AND (ZEVFacturasIVACaja.Libro = ZEVFacturasCab.Libro) AND "
                       "(ZEVFacturasIVACaja.Numero = ZEVFacturasCab.Numero)"),
        QStringLiteral("LEFT JOIN ZEVFacturasIVA ON (ZEVFacturasIVACaja.Empresa = ZEVFacturasIVA.Empresa) AND "
                       "(ZEVFacturasIVACaja.Ejercicio = ZEVFacturasIVA.Ejercicio) AND (ZEVFacturasIVACaja.Libro = ZEVFacturasIVA.Libro) AND "
                       "(ZEVFacturasIVACaja.Numero = ZEVFacturasIVA.Numero)"),
        QStringLiteral("LEFT JOIN ZEVCuentas ON (ZEVFacturasCab.Empresa = ZEVCuentas.Empresa) AND "
                       "(ZEVFacturasCab.Cuenta = ZEVCuentas.Cuenta)"),
        Donde(Connection(), QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("ZEVFacturasIVACaja"), m_libro, periodo, params),
        QStringLiteral("ORDER BY ZEVFacturasIVACaja.Ejercicio, ZEVFacturasIVACaja.Fecha, ZEVFacturasCab.Documento, "
                       "ZEVFacturasIVACaja.Numero, ZEVFacturasIVACaja.Lin"),
    };
    Recorrer(Connection(), sql, params, tipos, [&](const TValores& v) {
        TFilaLibroIVA340& f = m_filas.emplace_back();
        LeerCabecera(v, f);
        PonerLinea(f, LeerLinea(v, kColumnasIVA));
        // The first collection column: 18 for the invoice plus 6 for the VAT line makes 24.
        const int c = kColumnasIVA + int(kTiposLinea.size());
        f.FechaCobro = v.Fecha(c);
        f.ImporteCobro = v.Importe(c + 1);
        // A null means would read as 0 and be taken for "C"; as -1 it falls to "O" with the other
        // unlisted values.
        const int medio = v.Nulo(c + 2) ? -1 : v.Entero(c + 2);
        f.Medio = medio == 0 ? QStringLiteral("C") : medio == 1 ? QStringLiteral("T") : QStringLiteral("O");
        f.IBAN = v.Texto(c + 3);
    });
}

// ------------------------------------------------------------ cash per document

TMovimientosEfectivoCajaPorFraVentasPeriodo::TMovimientosEfectivoCajaPorFraVentasPeriodo(QObject* owner, const QString& condicion,
                                                                                         const TkxSQLParamList& params,
                                                                                         TkxConnection* connection)
    : QObject(owner), m_conexion(std::make_unique<accounting::TNURSaldosConexion>(connection)), m_condicion(condicion),
      m_params(params)
{
}

TMovimientosEfectivoCajaPorFraVentasPeriodo::~TMovimientosEfectivoCajaPorFraVentasPeriodo() = default;

// Reads over the object's own connection; the overload below lets the caller choose one, as the
// second thread does.
void TMovimientosEfectivoCajaPorFraVentasPeriodo::Abrir() { Abrir(m_conexion->Connection()); }

void TMovimientosEfectivoCajaPorFraVentasPeriodo::Abrir(TkxConnection& conn)
{
    m_importes.clear();
    // Works on a copy. m_condicion already refers to the parameters in m_params, so those have to
    // be present, while the company added next must not pile up there each time Abrir is called.
    TkxSQLParamList params = m_params;
    const QString empresa = params.Add(Variant(CurrentCompany()));
    const QStringList sql = {
        QStringLiteral("SELECT CajasMovimientosDocumentos.Documento, ") +
            conn.Dialect().SumMoney(QStringLiteral("CASE CajasMovimientosFormasPago.TipoOperacion WHEN 0 THEN "
                                                   "CajasMovimientosFormasPago.Importe ELSE -CajasMovimientosFormasPago.Importe END")) +
            QStringLiteral(" AS Importe"),
        QStringLiteral("FROM CajasMovimientos"),
        QStringLiteral("LEFT JOIN CajasMovimientosDocumentos ON (CajasMovimientos.Empresa = CajasMovimientosDocumentos.Empresa) AND "
                       "(CajasMovimientos.Numero = CajasMovimientosDocumentos.Numero)"),
        QStringLiteral("LEFT JOIN CajasMovimientosFormasPago ON (CajasMovimientos.Empresa = CajasMovimientosFormasPago.Empresa) AND "
                       "(CajasMovimientos.Numero = CajasMovimientosFormasPago.Numero)"),
        QStringLiteral("LEFT JOIN CajasFormasPago ON (CajasMovimientos.Empresa = CajasFormasPago.Empresa) AND "
                       "(CajasMovimientosFormasPago.FormaPago = CajasFormasPago.Codigo)"),
        QStringLiteral("WHERE (CajasMovimientos.Empresa = ") + empresa + QStringLiteral(") AND") +
            (m_condicion.isEmpty() ? QString() : QStringLiteral(" (") + m_condicion + QStringLiteral(") AND")) +
            QStringLiteral(" (CajasMovimientos.TipoMovimiento = 0) AND (CajasFormasPago.Tipo = 0) AND (CajasMovimientos.Estado = 1)"),
        QStringLiteral("GROUP BY CajasMovimientosDocumentos.Documento"),
    };
    // Documents that differ only in case are grouped apart or together depending on the database.
    // Adding under the upper-case text gives one total either way.
    Recorrer(conn, sql, params, {T::String, T::BCD},
             [&](const TValores& v) { m_importes[v.Texto(0).toUpper()] += v.Importe(1); });
}

Money TMovimientosEfectivoCajaPorFraVentasPeriodo::ImporteDocumento(const QString& documento) const
{
    // Uses the same upper-case key as Abrir. A document without cash movements gives a zero
    // amount, not an error.
    return m_importes.value(documento.toUpper());
}

// ------------------------------------------------------------ countries

QString CodigoPaisFiscal(TkxConnection& connection, const QString& pais, QHash<QString, QString>* cache)
{
    if (pais.isEmpty()) return QStringLiteral("ES");
    const QString codigo = pais.toUpper();
    // The cache is optional. Its key is the upper-case code, so "fr" and "FR" share an entry.
    if (cache) {
        const auto it = cache->constFind(codigo);
        if (it != cache->cend()) return *it;
    }
    // The code itself stands as the answer when the country has no row or its fiscal code is
    // blank.
    QString resultado = codigo;
    TkxSQLParamList params(QStringLiteral("pf"));
    const QString p = params.Add(Variant(pais));
    LeerFilas(connection, {QStringLiteral("SELECT CodigoFiscal FROM Paises WHERE Codigo = ") + p}, params, {T::String},
              [&](TkxQuery& q) {
                  const QString fiscal = campos::Texto(q.Fields()[0]).trimmed().toUpper();
                  if (!fiscal.isEmpty()) resultado = fiscal;
              });
    // The fallback is stored too, so a country without a fiscal code is asked for only once.
    if (cache) cache->insert(codigo, resultado);
    return resultado;
}

// ------------------------------------------------------------ the builder

TNURModelo340::TNURModelo340(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(std::make_unique<accounting::TNURSaldosConexion>(connection)),
      m_estructura(new TEstructuraModelo340(this)),
      m_recibidas(new TNURLibrosFacturasRecibidas(this, &m_conexion->Connection())),
      m_expedidas(new TNURLibrosFacturasExpedidas(this, &m_conexion->Connection())),
      m_cajaRecibidas(new TNURLibrosFacturasIVACaja(this, &m_conexion->Connection(), 0)),
      m_cajaExpedidas(new TNURLibrosFacturasIVACaja(this, &m_conexion->Connection(), 1))
{
}

TNURModelo340::~TNURModelo340() = default;

void TNURModelo340::Abrir(const QString& periodo)
{
    // What the last declaration held is let go of before anything new is
    // read.
    m_estructura->Limpiar();
    // The casts bring the four readers to one common type, which the list in the loop needs.
    for (TNURLibrosFacturasIVA* lector : {static_cast<TNURLibrosFacturasIVA*>(m_recibidas), static_cast<TNURLibrosFacturasIVA*>(m_expedidas),
                                          static_cast<TNURLibrosFacturasIVA*>(m_cajaRecibidas),
                                          static_cast<TNURLibrosFacturasIVA*>(m_cajaExpedidas)})
        lector->Cerrar();
    m_efectivo.reset();
    TkxSQLParamList params(QStringLiteral("m340e"));
    const QString condicion = DateCondition(m_conexion->Connection().Dialect(), periodo, QStringLiteral("CajasMovimientos"), params);
    // Created without a QObject parent because the unique_ptr owns it; a parent would try to
    // delete it as well.
    m_efectivo = std::make_unique<TMovimientosEfectivoCajaPorFraVentasPeriodo>(nullptr, condicion, params, &m_conexion->Connection());
    // The books, the collections and the cash read in one snapshot: an
    // invoice posted meanwhile by another desktop is in every reading or
    // in none. The issued book is read on a connection of its own, on
    // another thread, beside the received one, both in one snapshot; where
    // there can be no such connection, one after the other.
    TkxConnection& conn = m_conexion->Connection();
    // Null when no second connection can join the snapshot. It is a local, so the second
    // connection ends with this call; that is why AbrirEn must not keep it.
    const std::unique_ptr<TkxConnection> otra = OpenSnapshotPartner(conn);
    if (!otra) {
        // With a single connection the same five readings run one after another.
        RunInReadSnapshot(conn, [&] {
            m_recibidas->Abrir(periodo);
            m_expedidas->Abrir(periodo);
            m_cajaRecibidas->Abrir(periodo);
            m_cajaExpedidas->Abrir(periodo);
            m_efectivo->Abrir();
        });
    } else {
        // Each connection serves one thread only: `otra` the issued side and the cash, `conn` the
        // received side.
        RunInSharedReadSnapshot(conn, *otra, [&] {
            std::exception_ptr error;
            std::thread emitidas([&] {
                // An exception that left the thread's function would end the program, so it is
                // caught here and carried over to the calling thread.
                try {
                    m_expedidas->AbrirEn(*otra, periodo);
                    m_cajaExpedidas->AbrirEn(*otra, periodo);
                    m_efectivo->Abrir(*otra);
                } catch (...) {
                    error = std::current_exception();
                }
            });
            try {
                m_recibidas->Abrir(periodo);
                m_cajaRecibidas->Abrir(periodo);
            } catch (...) {
                // The thread must be joined before this block is left, since destroying a running
                // std::thread ends the program and the thread still uses locals of this function.
                // If both sides fail, the error of the received side is the one reported.
                emitidas.join();
                throw;
            }
            emitidas.join();
            // Read only after the join, when the other thread can no longer write it.
            if (error) std::rethrow_exception(error);
        });
    }
    // Country codes are looked up afresh for the new declaration, so a change made in Paises since
    // the last one is seen.
    m_paises.clear();
}

// Chooses the identification key and which of two fields receives the NIF. The invoice's type is
// tested before the country, so an invoice of type 3 gets key 6 and NIFPaisResidencia even when
// its country is "ES".
void TNURModelo340::Identificacion(TM340FacturasLin& l, const TFilaLibroIVA340& f, int libro)
{
    l.CodigoPais = CodigoPaisFiscal(m_conexion->Connection(), f.Pais, &m_paises);
    // The lines of one invoice follow each other: its NIF is cleaned once.
    if (f.NIF != m_ultimoNIF) {
        m_ultimoNIF = f.NIF;
        m_ultimoNIFLimpio = StripToAlphanumeric(f.NIF);
    }
    const QString& nif = m_ultimoNIFLimpio;
    // The same key comes from a different type in each book: type 2 in the received one (0) and
    // type 4 in the issued one (1).
    if ((libro == 0 && f.Tipo == 2) || (libro == 1 && f.Tipo == 4)) {
        l.ClaveIdentificacion = 2;
        l.NIFPaisResidencia = nif;
    } else if (f.Tipo == 3) {
        l.ClaveIdentificacion = 6;
        l.NIFPaisResidencia = nif;
    } else if (l.CodigoPais != QLatin1String("ES")) {
        // The NIF type of the invoice is used when it has one. LeerCabecera has already limited it
        // to 0 to 6, and 0 means 6 here.
        l.ClaveIdentificacion = f.TipoNIF != 0 ? f.TipoNIF : 6;
        l.NIFPaisResidencia = nif;
    } else {
        l.ClaveIdentificacion = 1;
        l.NIFDeclarado = nif;
    }
}

namespace {

// Shared by the book records and, through Cobro, by the collections. The operation date is the one
// the book is filtered and sorted by, the issue date a separate one.
void Importes(TM340FacturasLin& l, const TFilaLibroIVA340& f)
{
    l.Ejercicio = f.Ejercicio;
    l.Numero = f.Numero;
    l.Nombre = f.Nombre;
    l.FechaExpedicion = f.FechaEmision;
    l.FechaOperacion = f.Fecha;
    l.TipoImpositivo = f.PorcIVA;
    l.BaseImponible = f.Base;
    l.CuotaImpuesto = f.CuotaIVA;
    l.IdentificacionFactura = f.Documento;
    l.NumeroFacturas = 1;
    l.NumeroRegistros = 1;
    l.TipoRecargo = f.PorcRE;
    l.CuotaRecargo = f.CuotaRE;
}

// Identificacion is not used for a collection: its key is 1 and its NIF goes to NIFDeclarado
// whatever the type or country. The caller looks up the country because this function has no
// connection.
void Cobro(TM340FacturasLin& l, const TFilaLibroIVA340& f, int tipoLibro, const QString& pais)
{
    Importes(l, f);
    l.TipoLibro = tipoLibro;
    l.ClaveOperacion = 12;
    l.CodigoPais = pais;
    l.ClaveIdentificacion = 1;
    l.NIFDeclarado = StripToAlphanumeric(f.NIF);
    l.FechaCobro = f.FechaCobro;
    l.ImporteCobro = f.ImporteCobro;
    l.Medio = f.Medio;
    l.CuentaMedio = f.IBAN;
}

} // namespace

// Needs Abrir first. It adds the book rows and then the collections to each list, numbering the
// records of received and issued invoices separately.
void TNURModelo340::Generar(int numeroSecuencia, int ejercicio, const QString& telefono, const QString& personaContacto,
                            const QString& nombreDeclarante, const QString& nifDeclarante, const QString& periodo)
{
    // Only rows of the two books count as steps, as `avanzar` is not called for collections. With
    // 3 received and 2 issued rows the progress ends at 5 of 5.
    const int pasos = m_recibidas->RecordCount() + m_expedidas->RecordCount();
    const QString fase = QStringLiteral("Fase 1 de 3");
    const QString tarea = QStringLiteral("Generando Modelo 340");
    int paso = 0;
    const auto avanzar = [&] {
        if (OnProgreso) OnProgreso(fase, tarea, ++paso, pasos);
    };
    if (OnProgreso) OnProgreso(fase, tarea, 0, pasos);
    TEstructuraModelo340& e = *m_estructura;
    // Cleared here as well as in Abrir, so that calling Generar twice on the same readings does
    // not double the records.
    e.Limpiar();
    e.Ejercicio = ejercicio;
    e.NIF = StripToAlphanumeric(nifDeclarante);
    e.Nombre = nombreDeclarante;
    e.TipoSoporte = 1;
    e.Telefono = telefono;
    e.PersonaContacto = personaContacto;
    e.SetPeriodo(periodo);
    e.NumeroSecuencia = numeroSecuencia;
    // Book rows and collections end in the same list, so room is made for both. For the issued
    // book this is an upper bound, since some types are skipped.
    e.FacturasRecibidas.Reserve(m_recibidas->RecordCount() + m_cajaRecibidas->RecordCount());
    e.FacturasEmitidas.Reserve(m_expedidas->RecordCount() + m_cajaExpedidas->RecordCount());

    // The received book.
    int contador = 0;
    for (m_recibidas->First(); !m_recibidas->Eof(); m_recibidas->Next()) {
        const TFilaLibroIVA340& f = m_recibidas->Fila();
        TM340FacturasLin& l = e.FacturasRecibidas.Add();
        // The counter runs on into the collections below: after 5 book records the first
        // collection is number 6.
        l.NumeroRegistro = ++contador;
        l.TipoLibro = 2;
        // The type wins over the nature: type 7 with nature 1 gives 12, and nature 1 gives 4 only
        // for types other than 6 and 7.
        l.ClaveOperacion = f.Tipo == 6 ? 8 : f.Tipo == 7 ? 12 : f.Naturaleza == 1 ? 4 : 0;
        Importes(l, f);
        Identificacion(l, f, 0);
        // An invoice of type 1 deducts nothing; otherwise the whole VAT amount of the line is
        // deductible.
        l.CuotaDeducible = f.Tipo == 1 ? Money() : f.CuotaIVA;
        avanzar();
    }
    for (m_cajaRecibidas->First(); !m_cajaRecibidas->Eof(); m_cajaRecibidas->Next()) {
        const TFilaLibroIVA340& f = m_cajaRecibidas->Fila();
        TM340FacturasLin& l = e.FacturasRecibidas.Add();
        l.NumeroRegistro = ++contador;
        Cobro(l, f, 2, CodigoPaisFiscal(m_conexion->Connection(), f.Pais, &m_paises));
        l.CuotaDeducible = f.CuotaIVA;
    }

    // The issued book, its own counter.
    contador = 0;
    for (m_expedidas->First(); !m_expedidas->Eof(); m_expedidas->Next()) {
        const TFilaLibroIVA340& f = m_expedidas->Fila();
        // Called before the skip below, so that invoices left out still count and the progress
        // reaches its total.
        avanzar();
        // Types 2 and 6 of the issued book are not declared. They are skipped before the counter
        // moves, so the record numbers have no gaps.
        if (f.Tipo == 2 || f.Tipo == 6) continue;
        TM340FacturasLin& l = e.FacturasEmitidas.Add();
        l.NumeroRegistro = ++contador;
        l.TipoLibro = 0;
        const QString hasta = f.HastaDocumento.trimmed();
        // The first match decides. Type 5 gives 8 here, where the received book uses type 6; an
        // invoice with a last document or with NIF "T" gives 9 unless its type was 5 or 7.
        l.ClaveOperacion = f.Tipo == 5                                        ? 8
                           : f.Tipo == 7                                      ? 12
                           : !hasta.isEmpty() || f.NIF == QLatin1String("T") ? 9
                           : f.Naturaleza == 1                                ? 4
                                                                              : 0;
        Importes(l, f);
        // A record with key 9 names no party, so Identificacion is passed over and the name that
        // Importes copied is removed.
        if (l.ClaveOperacion == 9) {
            l.ClaveIdentificacion = 0;
            l.Nombre.clear();
        } else {
            Identificacion(l, f, 1);
        }
        // A range is written only when both ends differ, ignoring case and outer spaces: "A1" to
        // "A9" fills both fields, "A1" to "a1" fills neither, though its operation key is still 9.
        if (!hasta.isEmpty() && hasta.toUpper() != f.Documento.trimmed().toUpper()) {
            l.FacturaInicial = f.Documento;
            l.FacturaFinal = hasta;
        }
        // An amount entered on the invoice takes precedence, and the cash movements are used only
        // when it is zero. Each VAT line of an invoice gets a record, and each carries the same
        // amount.
        l.ImporteMetalico = !f.ImporteMetalico.IsZero() ? f.ImporteMetalico : m_efectivo->ImporteDocumento(f.Documento);
    }
    for (m_cajaExpedidas->First(); !m_cajaExpedidas->Eof(); m_cajaExpedidas->Next()) {
        const TFilaLibroIVA340& f = m_cajaExpedidas->Fila();
        TM340FacturasLin& l = e.FacturasEmitidas.Add();
        l.NumeroRegistro = ++contador;
        Cobro(l, f, 0, CodigoPaisFiscal(m_conexion->Connection(), f.Pais, &m_paises));
    }
}

// Returns the number of faults only if the user chose to see them. The result is 0 both when there
// are none and when the user declined, so it does not tell those cases apart.
int TNURModelo340::ComprobarIncidencias()
{
    // Created without a parent, so the unique_ptr alone frees it on each way out.
    std::unique_ptr<TkxMemoryDataSet> lista(CrearListaIncidencias(nullptr));
    int n = 0;
    const auto revisar = [&](const TM340Facturas& libro, int numeroLibro) {
        for (int i = 0; i < libro.Count(); ++i) {
            const TM340FacturasLin& l = libro.Items(i);
            const QString texto = ValidarLinea340(l);
            // An empty text from ValidarLinea340 means the record has nothing to report.
            if (texto.isEmpty()) continue;
            // Year, book and number let the list point back to the invoice; the book is 0 for
            // received and 1 for issued, as in Identificacion.
            AnadirIncidencia(lista.get(), l.Ejercicio, numeroLibro, texto, QDateTime(l.FechaOperacion, QTime()), l.Numero);
            ++n;
        }
    };
    revisar(m_estructura->FacturasRecibidas, 0);
    revisar(m_estructura->FacturasEmitidas, 1);
    if (n == 0) return 0;
    if (!ConfirmYesNo(QStringLiteral("Hay ") + QString::number(n) + QStringLiteral(" Indidencia(s) \n") +
                      QStringLiteral("¿Desea ver las incidencias?")))
        return 0;
    MostrarIncidencias(lista.get());
    return n;
}

bool TNURModelo340::CrearArchivo(const QString& carpeta, QString& justificante, QString& fichero)
{
    // The structure writes the file, so it gets the same progress callback that Generar used.
    m_estructura->OnProgreso = OnProgreso;
    fichero = m_estructura->CrearArchivo(carpeta);
    justificante = m_estructura->Justificante();
    // There is no false result here; a failure in the structure can only reach the caller as an
    // exception.
    return true;
}

} // namespace tax
