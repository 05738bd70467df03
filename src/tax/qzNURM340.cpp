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

namespace tax {

namespace {

using accounting::LeerFilas;
using T = TFieldType;


// The columns every reader yields first, in order.
const QString kColumnasLibro = QStringLiteral(
    "ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Numero, ZEVFacturasIVA.Lin, ZEVFacturasCab.Fecha, "
    "ZEVFacturasCab.Documento, ZEVFacturasCab.HastaDocumento, ZEVFacturasCab.Cuenta, ZEVFacturasCab.Nombre, "
    "ZEVFacturasCab.NIF, ZEVFacturasIVA.Base, ZEVFacturasIVA.PorcIVA, ZEVFacturasIVA.CuotaIVA, "
    "ZEVFacturasIVA.PorcRE, ZEVFacturasIVA.CuotaRE, ZEVCuentas.NIF AS NIFCuenta, ZEVCuentas.Pais AS PaisCuenta, ZEVFacturasCab.Tipo, "
    "ZEVFacturasCab.Comentario, ZEVFacturasCab.FechaEmision, ZEVFacturasCab.ImporteMetalico, "
    "ZEVFacturasCab.Pais, ZEVFacturasCab.CriterioIVA, ZEVFacturasCab.Naturaleza, ZEVFacturasCab.TipoNIF");
const std::vector<T> kTiposLibro = {T::Integer, T::Integer, T::Integer, T::DateTime, T::String, T::String,
                                    T::String,  T::String,  T::String,  T::BCD,      T::BCD,    T::BCD,
                                    T::BCD,     T::BCD,     T::String,  T::String,   T::Integer, T::String,
                                    T::DateTime, T::BCD,    T::String,  T::Integer,  T::Integer, T::Integer};

// The values of the row a reader stands on: a null value as an empty
// text, 0, no amount or no date.
struct TValores {
    const TkxDbStatement& st;
    QString Texto(int c) const { return st.Value(c).ToString(); }
    Money Importe(int c) const { return st.Value(c).ToMoney(); }
    int Entero(int c) const { return st.Value(c).ToInt(); }
    QDate Fecha(int c) const { return st.Value(c).ToDateTime().date(); }
    bool Nulo(int c) const { return st.Value(c).IsEmpty(); }
    // 0 to 6, anything else 0.
    int TipoNIF(int c) const
    {
        const int t = Entero(c);
        return t >= 0 && t <= 6 ? t : 0;
    }
};

void LeerFilaLibro(const TValores& v, TFilaLibroIVA340& f)
{
    f.Ejercicio = v.Entero(0);
    f.Numero = v.Entero(1);
    f.Lin = v.Entero(2);
    f.Fecha = v.Fecha(3);
    f.Documento = v.Texto(4);
    f.HastaDocumento = v.Texto(5);
    f.Cuenta = v.Texto(6);
    f.Nombre = v.Texto(7);
    f.NIF = v.Texto(8).toUpper().trimmed();
    f.Base = v.Importe(9);
    f.PorcIVA = v.Importe(10);
    f.CuotaIVA = v.Importe(11);
    f.PorcRE = v.Importe(12);
    f.CuotaRE = v.Importe(13);
    f.NIFCuenta = v.Texto(14);
    const QString paisFactura = v.Texto(20).trimmed();
    f.Pais = paisFactura.isEmpty() ? v.Texto(15).trimmed() : paisFactura;
    f.Tipo = v.Entero(16);
    f.Comentario = v.Texto(17);
    f.FechaEmision = v.Fecha(18);
    f.ImporteMetalico = v.Importe(19);
    f.CriterioIVA = v.Entero(21);
    f.Naturaleza = v.Entero(22);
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
    QString w = QStringLiteral("WHERE (") + tabla + QStringLiteral(".Empresa = ") + params.Add(Variant(CurrentCompany())) +
                QStringLiteral(" AND ") + tabla + QStringLiteral(".Libro = ") + params.Add(Variant(libro));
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

TkxConnection& TNURLibrosFacturasIVA::Connection() const { return m_conexion->Connection(); }

void TNURLibrosFacturasIVA::Abrir(const QString& periodo)
{
    m_filas.clear();
    m_actual = 0;
    TkxSQLParamList params(QStringLiteral("m340"));
    const QString orden =
        m_libro == 0 ? QStringLiteral("ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Fecha, ZEVFacturasCab.Numero, ZEVFacturasIVA.Lin, "
                                      "ZEVFacturasCab.Documento")
                     : QStringLiteral("ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Fecha, ZEVFacturasCab.Documento, "
                                      "ZEVFacturasCab.Numero, ZEVFacturasIVA.Lin");
    const QStringList sql = {
        QStringLiteral("SELECT ") + kColumnasLibro,
        QStringLiteral("FROM ZEVFacturasCab"),
        QStringLiteral("LEFT JOIN ZEVFacturasIVA ON (ZEVFacturasCab.Empresa = ZEVFacturasIVA.Empresa) AND "
                       "(ZEVFacturasCab.Ejercicio = ZEVFacturasIVA.Ejercicio) AND (ZEVFacturasCab.Libro = ZEVFacturasIVA.Libro) AND "
                       "(ZEVFacturasCab.Numero = ZEVFacturasIVA.Numero)"),
        QStringLiteral("LEFT JOIN ZEVCuentas ON (ZEVFacturasCab.Empresa = ZEVCuentas.Empresa) AND "
                       "(ZEVFacturasCab.Cuenta = ZEVCuentas.Cuenta)"),
        Donde(Connection(), QStringLiteral("ZEVFacturasCab"), QStringLiteral("ZEVFacturasCab"), m_libro, periodo, params),
        QStringLiteral("ORDER BY ") + orden,
    };
    Recorrer(Connection(), sql, params, kTiposLibro, [&](const TValores& v) {
        TFilaLibroIVA340& f = m_filas.emplace_back();
        LeerFilaLibro(v, f);
        f.TipoNIF = v.TipoNIF(23);
    });
}

void TNURLibrosFacturasIVACaja::Abrir(const QString& periodo)
{
    m_filas.clear();
    m_actual = 0;
    TkxSQLParamList params(QStringLiteral("m340c"));
    QString columnas = kColumnasLibro;
    columnas.replace(QStringLiteral(", ZEVFacturasCab.TipoNIF"), QString());
    std::vector<T> tipos(kTiposLibro.begin(), kTiposLibro.end() - 1);
    for (T t : {T::DateTime, T::BCD, T::Integer, T::String, T::Integer}) tipos.push_back(t);
    const QStringList sql = {
        QStringLiteral("SELECT ") + columnas +
            QStringLiteral(", ZEVFacturasIVACaja.Fecha AS FechaCobro, ZEVFacturasIVACaja.Importe AS ImporteCobro, "
                           "ZEVFacturasIVACaja.Medio, ZEVFacturasIVACaja.IBAN, ZEVFacturasCab.TipoNIF"),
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
        LeerFilaLibro(v, f);
        f.FechaCobro = v.Fecha(23);
        f.ImporteCobro = v.Importe(24);
        const int medio = v.Nulo(25) ? -1 : v.Entero(25);
        f.Medio = medio == 0 ? QStringLiteral("C") : medio == 1 ? QStringLiteral("T") : QStringLiteral("O");
        f.IBAN = v.Texto(26);
        f.TipoNIF = v.TipoNIF(27);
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

void TMovimientosEfectivoCajaPorFraVentasPeriodo::Abrir()
{
    m_importes.clear();
    TkxConnection& conn = m_conexion->Connection();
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
    Recorrer(conn, sql, params, {T::String, T::BCD},
             [&](const TValores& v) { m_importes[v.Texto(0).toUpper()] += v.Importe(1); });
}

Money TMovimientosEfectivoCajaPorFraVentasPeriodo::ImporteDocumento(const QString& documento) const
{
    return m_importes.value(documento.toUpper());
}

// ------------------------------------------------------------ countries

QString CodigoPaisFiscal(TkxConnection& connection, const QString& pais, QHash<QString, QString>* cache)
{
    if (pais.isEmpty()) return QStringLiteral("ES");
    const QString codigo = pais.toUpper();
    if (cache) {
        const auto it = cache->constFind(codigo);
        if (it != cache->cend()) return *it;
    }
    QString resultado = codigo;
    TkxSQLParamList params(QStringLiteral("pf"));
    const QString p = params.Add(Variant(pais));
    LeerFilas(connection, {QStringLiteral("SELECT CodigoFiscal FROM Paises WHERE Codigo = ") + p}, params, {T::String},
              [&](TkxQuery& q) {
                  const QString fiscal = campos::Texto(q.Fields()[0]).trimmed().toUpper();
                  if (!fiscal.isEmpty()) resultado = fiscal;
              });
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
    m_efectivo.reset();
    TkxSQLParamList params(QStringLiteral("m340e"));
    const QString condicion = DateCondition(m_conexion->Connection().Dialect(), periodo, QStringLiteral("CajasMovimientos"), params);
    m_efectivo = std::make_unique<TMovimientosEfectivoCajaPorFraVentasPeriodo>(nullptr, condicion, params, &m_conexion->Connection());
    // The books, the collections and the cash read in one snapshot: an
    // invoice posted meanwhile by another desktop is in every reading or
    // in none.
    RunInReadSnapshot(m_conexion->Connection(), [&] {
        m_recibidas->Abrir(periodo);
        m_expedidas->Abrir(periodo);
        m_cajaRecibidas->Abrir(periodo);
        m_cajaExpedidas->Abrir(periodo);
        m_efectivo->Abrir();
    });
    m_paises.clear();
}

void TNURModelo340::Identificacion(TM340FacturasLin& l, const TFilaLibroIVA340& f, int libro)
{
    l.CodigoPais = CodigoPaisFiscal(m_conexion->Connection(), f.Pais, &m_paises);
    const QString nif = StripToAlphanumeric(f.NIF);
    if ((libro == 0 && f.Tipo == 2) || (libro == 1 && f.Tipo == 4)) {
        l.ClaveIdentificacion = 2;
        l.NIFPaisResidencia = nif;
    } else if (f.Tipo == 3) {
        l.ClaveIdentificacion = 6;
        l.NIFPaisResidencia = nif;
    } else if (l.CodigoPais != QLatin1String("ES")) {
        l.ClaveIdentificacion = f.TipoNIF != 0 ? f.TipoNIF : 6;
        l.NIFPaisResidencia = nif;
    } else {
        l.ClaveIdentificacion = 1;
        l.NIFDeclarado = nif;
    }
}

namespace {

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

void TNURModelo340::Generar(int numeroSecuencia, int ejercicio, const QString& telefono, const QString& personaContacto,
                            const QString& nombreDeclarante, const QString& nifDeclarante, const QString& periodo)
{
    const int pasos = m_recibidas->RecordCount() + m_expedidas->RecordCount();
    const QString fase = QStringLiteral("Fase 1 de 3");
    const QString tarea = QStringLiteral("Generando Modelo 340");
    int paso = 0;
    const auto avanzar = [&] {
        if (OnProgreso) OnProgreso(fase, tarea, ++paso, pasos);
    };
    if (OnProgreso) OnProgreso(fase, tarea, 0, pasos);
    TEstructuraModelo340& e = *m_estructura;
    e.Limpiar();
    e.Ejercicio = ejercicio;
    e.NIF = StripToAlphanumeric(nifDeclarante);
    e.Nombre = nombreDeclarante;
    e.TipoSoporte = 1;
    e.Telefono = telefono;
    e.PersonaContacto = personaContacto;
    e.SetPeriodo(periodo);
    e.NumeroSecuencia = numeroSecuencia;

    // The received book.
    int contador = 0;
    for (m_recibidas->First(); !m_recibidas->Eof(); m_recibidas->Next()) {
        const TFilaLibroIVA340& f = m_recibidas->Fila();
        TM340FacturasLin& l = e.FacturasRecibidas.Add();
        l.NumeroRegistro = ++contador;
        l.TipoLibro = 2;
        l.ClaveOperacion = f.Tipo == 6 ? 8 : f.Tipo == 7 ? 12 : f.Naturaleza == 1 ? 4 : 0;
        Importes(l, f);
        Identificacion(l, f, 0);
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
        avanzar();
        if (f.Tipo == 2 || f.Tipo == 6) continue;
        TM340FacturasLin& l = e.FacturasEmitidas.Add();
        l.NumeroRegistro = ++contador;
        l.TipoLibro = 0;
        const QString hasta = f.HastaDocumento.trimmed();
        l.ClaveOperacion = f.Tipo == 5                                        ? 8
                           : f.Tipo == 7                                      ? 12
                           : !hasta.isEmpty() || f.NIF == QLatin1String("T") ? 9
                           : f.Naturaleza == 1                                ? 4
                                                                              : 0;
        Importes(l, f);
        if (l.ClaveOperacion == 9) {
            l.ClaveIdentificacion = 0;
            l.Nombre.clear();
        } else {
            Identificacion(l, f, 1);
        }
        if (!hasta.isEmpty() && hasta.toUpper() != f.Documento.trimmed().toUpper()) {
            l.FacturaInicial = f.Documento;
            l.FacturaFinal = hasta;
        }
        l.ImporteMetalico = !f.ImporteMetalico.IsZero() ? f.ImporteMetalico : m_efectivo->ImporteDocumento(f.Documento);
    }
    for (m_cajaExpedidas->First(); !m_cajaExpedidas->Eof(); m_cajaExpedidas->Next()) {
        const TFilaLibroIVA340& f = m_cajaExpedidas->Fila();
        TM340FacturasLin& l = e.FacturasEmitidas.Add();
        l.NumeroRegistro = ++contador;
        Cobro(l, f, 0, CodigoPaisFiscal(m_conexion->Connection(), f.Pais, &m_paises));
    }
}

int TNURModelo340::ComprobarIncidencias()
{
    std::unique_ptr<TkxMemoryDataSet> lista(CrearListaIncidencias(nullptr));
    int n = 0;
    const auto revisar = [&](const TM340Facturas& libro, int numeroLibro) {
        for (int i = 0; i < libro.Count(); ++i) {
            const TM340FacturasLin& l = libro.Items(i);
            const QString texto = ValidarLinea340(l);
            if (texto.isEmpty()) continue;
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
    m_estructura->OnProgreso = OnProgreso;
    fichero = m_estructura->CrearArchivo(carpeta);
    justificante = m_estructura->Justificante();
    return true;
}

} // namespace tax
