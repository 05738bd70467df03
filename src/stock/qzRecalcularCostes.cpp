#include "stock/qzRecalcularCostes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "stock/dmDiarios.h"
#include "stock/dmTraspasos.h"
#include "stock/qzStock.h"

#include <QDir>
#include <QThread>
#include <QMap>
#include <QTextStream>

namespace stock {

const QString kRecalculoCancelado = QStringLiteral("Recalculo de costes cancelado por el usuario.");
const QString kRecalcularStocks = QStringLiteral("RecalcularStocks");

namespace costes {

QString MakeAcumuladosKey(const QString& producto, const QString& almacen)
{
    return producto.trimmed().toUpper() + u'\t' + almacen.trimmed().toUpper();
}

Money CosteMedioPonderado(Money stock, Money coste, Money unidades, Money precio)
{
    const Money despues = stock + unidades;
    if (!(stock > Money()) || !(despues > Money())) return precio;
    // Exact to the last unit before the one rounding: the products are of
    // scale 10^8, the quotient of scale 10^4.
    const __int128 numerador =
        static_cast<__int128>(stock.Units()) * coste.Units() + static_cast<__int128>(unidades.Units()) * precio.Units();
    const __int128 denominador = despues.Units();
    const bool negativo = numerador < 0;
    const __int128 absoluto = negativo ? -numerador : numerador;
    const __int128 cociente = (absoluto * 2 / denominador + 1) / 2; // halves away from zero
    return Money::FromUnits(static_cast<int64_t>(negativo ? -cociente : cociente));
}

void TAcumulados::Reset(const QString& producto, const QString& almacen)
{
    Producto = producto;
    Almacen = almacen;
    Key = producto.isNull() && almacen.isNull() ? QString() : MakeAcumuladosKey(producto, almacen);
    Stock = Money();
    Coste = Money();
    Count = 0;
}

void TAcumulados::Add(int origen, int tipo, Money precio, Money unidades)
{
    ++Count;
    if (tipo != 0) {
        Stock -= unidades;
        return;
    }
    if (!(origen == 1 && unidades < Money())) Coste = CosteMedioPonderado(Stock, Coste, unidades, precio);
    Stock += unidades;
}

} // namespace costes

Money CalcPrecioLinea(const QString& unidadMedida, Money cantPorUnidadMedida, Money coste, Money unidades)
{
    if (unidades.IsZero()) return Money();
    if (!unidadMedida.isEmpty() && !cantPorUnidadMedida.IsZero()) return coste * cantPorUnidadMedida;
    return coste;
}

namespace {

// The times a product's transaction is tried when it had to give way.
constexpr int kIntentosProducto = 40;

struct TRegistroReprecio {
    QMap<QPair<int, int>, TReprecioMovimiento> Reglas;
    QMap<QString, TCierreRecalculoCostes> Cierres;
};

TRegistroReprecio& Registro()
{
    static TRegistroReprecio registro;
    return registro;
}

Money AbsCoste(Money value) { return value < Money() ? -value : value; }

Money ComoDinero(const Variant& v)
{
    if (v.IsEmpty()) return Money();
    try {
        return v.ToMoney();
    } catch (const std::exception&) {
        return Money();
    }
}

// The movements of one product and warehouse, in the order of the
// recalculation (from a date on when given).
const QString kSqlMovimientos = QStringLiteral(
    "SELECT Numero, Producto, Almacen, Tipo, Unidades, PrecioNeto, CosteMedio, Stock, Recalcular, Origen, Documento, "
    "DocumentoLin, Fecha, NumeroSerie, FechaCaducidad\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Producto = :PRODUCTO AND Almacen = :ALMACEN%1\n"
    "ORDER BY Fecha, Tipo, Origen, Numero");

// The products and warehouses with movements, with their number of rows.
const QString kSqlGrupos = QStringLiteral(
    "SELECT Producto, Almacen, COUNT(*)\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND (Producto IS NOT NULL AND Producto <> '')\n"
    "GROUP BY Producto, Almacen\n"
    "ORDER BY Producto, Almacen");

// TqzQueryMovimientosPendientesRecalcular.
const QString kSqlPendientes = QStringLiteral(
    "SELECT Producto, Almacen, MIN(Fecha) AS Fecha\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Recalcular = 1 AND (Producto IS NOT NULL AND Producto <> '')\n"
    "GROUP BY Producto, Almacen\n"
    "ORDER BY Producto, Almacen");

// TqzQueryProductoFechaUltimoMovimientoRecalculado.
const QString kSqlUltimoRecalculado = QStringLiteral(
    "SELECT MAX(Fecha)\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Recalcular = 0 AND (Producto = :PRODUCTO AND Almacen = :ALMACEN)\n"
    "AND Fecha < :FECHA");

// TqzQueryGetCosteLote: the entries of a batch, whose average price is
// summed here exactly.
const QString kSqlLote = QStringLiteral(
    "SELECT Unidades, PrecioNeto\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Tipo = 0\n"
    "AND Producto = :PRODUCTO AND Almacen = :ALMACEN\n"
    "AND NumeroSerie = :NUMERO_SERIE AND FechaCaducidad = :FECHA_CADUCIDAD");

// TqzUpdateMovimiento.
const QString kSqlUpdateMovimiento = QStringLiteral(
    "UPDATE Movimientos SET CosteMedio = :COSTE_MEDIO, Stock = :STOCK, Recalcular = 0 WHERE Empresa = :EMPRESA and Numero = :NUMERO");

// TqzUpdateCosteMedio.
const QString kSqlUpdateCosteMedio = QStringLiteral(
    "UPDATE ProductosStocks SET CosteMedio = :COSTE_MEDIO WHERE Empresa = :EMPRESA and Producto = :PRODUCTO and Almacen = :ALMACEN");
const QString kSqlInsertCosteMedio = QStringLiteral(
    "INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (:EMPRESA, :PRODUCTO, :ALMACEN, :COSTE_MEDIO)");

bool TieneLote(const TMovimientoRecalculo& m)
{
    return !m.NumeroSerie.trimmed().isEmpty() && m.FechaCaducidad.isValid() &&
           m.FechaCaducidad.date() > QDate(1899, 12, 30);
}

QString Texto(Money m) { return m.Format(4); }

} // namespace

void RegisterReprecioMovimiento(int origen, int tipo, TReprecioMovimiento regla)
{
    if (regla) Registro().Reglas.insert({origen, tipo}, std::move(regla));
    else Registro().Reglas.remove({origen, tipo});
}

void RegisterCierreRecalculoCostes(const QString& nombre, TCierreRecalculoCostes cierre)
{
    if (cierre) Registro().Cierres.insert(nombre, std::move(cierre));
    else Registro().Cierres.remove(nombre);
}

TqzRecalcularCostes::TqzRecalcularCostes(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : new TkxConnection(this))
{
    m_traspasos = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    m_traspasos->NoValidar = true;
    m_diarios = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    m_diarios->NoValidar = true;
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
}

TqzRecalcularCostes::~TqzRecalcularCostes() = default;

QString TqzRecalcularCostes::DefaultDebugLogPath()
{
    return WindowsFolder() + QStringLiteral("/Debug Recalculo.Log");
}

bool TqzRecalcularCostes::SameCoste(Money a, Money b)
{
    return AbsCoste(a - b) <= Money::FromUnits(100);
}

void TqzRecalcularCostes::SetFase(const QString& fase)
{
    Fase = fase;
    Procesando.clear();
    if (Progreso.Fase) Progreso.Fase(fase);
}

void TqzRecalcularCostes::Tarea(const QString& texto)
{
    if (Progreso.Tarea) Progreso.Tarea(texto);
}

void TqzRecalcularCostes::WriteDebugLog(const QString& texto)
{
    if (!m_debug.isOpen()) return;
    const QString linea = QStringLiteral("%1\t%2\r\n").arg(CurrentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")), texto);
    m_debug.write(linea.toUtf8());
}

void TqzRecalcularCostes::ComprobarBucles()
{
    if (Bucles <= MaxBucles) return;
    QStringList cambiados(m_cambiados.begin(), m_cambiados.end());
    cambiados.sort();
    RaiseStop(QStringLiteral("El recálculo de costes no termina tras %1 bucles; siguen cambiando: %2")
                  .arg(MaxBucles)
                  .arg(cambiados.join(QStringLiteral(", "))));
}

void TqzRecalcularCostes::ComprobarCancelado()
{
    if (Progreso.Cancelado && Progreso.Cancelado()) RaiseStop(kRecalculoCancelado);
}

void TqzRecalcularCostes::Execute(int empresa, bool completo)
{
    SetFase();
    Bucles = 0;
    Procesados = 0;
    Modificados = 0;
    m_connection->Open();
    m_empresa = empresa;
    const QString ruta = DebugLogPath.isEmpty() ? DefaultDebugLogPath() : DebugLogPath;
    m_debug.close();
    m_debug.setFileName(ruta);
    if (!m_debug.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EkxBase(QStringLiteral("No se puede crear el fichero ") + QDir::toNativeSeparators(ruta) + QStringLiteral(": ") +
                      m_debug.errorString());
    m_fechaProtegida = m_periodo->GetFecha(empresa);
    Tarea(QStringLiteral("Recalculando Costes"));
    m_cambios = false;
    try {
        for (;;) {
            ++Bucles;
            ComprobarBucles();
            m_cambiados.clear();
            Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
            WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle ") + QString::number(Bucles));
            SetFase(QStringLiteral("Recalculando Costes"));
            if (completo) PasadaCompleta();
            while (CicloPendientes()) {
            }
            if (!m_cambios) break;
            WriteDebugLog(QStringLiteral("Recalculando Bucle Todos ") + QString::number(Bucles));
            m_cambios = false;
        }
        SetFase(QStringLiteral("Actualizando Costes en Ventas"));
        Tarea(QString());
        UpdateCostesVentas();
    } catch (...) {
        m_debug.close();
        throw;
    }
    m_debug.close();
}

void TqzRecalcularCostes::EnTransaccion(const std::function<void()>& trabajo)
{
    const qint64 procesados = Procesados, modificados = Modificados;
    const bool cambios = m_cambios;
    const QDateTime protegida = m_fechaProtegida;
    for (int intento = 1;; ++intento) {
        try {
            RunInTransaction(*m_connection, [&] {
                // On PostgreSQL a row another program holds is waited for a
                // short while only: the recalculation gives way (its
                // product is done again) rather than ever be the other
                // half of a deadlock that would reach that program's user.
                if (m_connection->Backend() == TkxBackend::PostgreSQL)
                    m_connection->ExecuteDirect(QStringLiteral("SET LOCAL lock_timeout = '100ms'"));
                trabajo();
            });
            return;
        } catch (const std::exception& e) {
            const QString texto = QString::fromUtf8(e.what());
            // Another program's rows waited for too long, or a line it
            // changed or deleted since it was read.
            const bool espera = texto.contains(QStringLiteral("lock timeout"), Qt::CaseInsensitive) ||
                                texto.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive) ||
                                dynamic_cast<const EDBRowNotFound*>(&e) != nullptr;
            if (!espera || intento >= kIntentosProducto) throw;
            Procesados = procesados;
            Modificados = modificados;
            m_cambios = cambios;
            m_fechaProtegida = protegida;
            QThread::msleep(static_cast<unsigned long>(20 * intento));
        }
    }
}

void TqzRecalcularCostes::PasadaCompleta()
{
    QList<TGrupo> grupos;
    int total = 0;
    for (const VariantList& r : KxPreparedRows(*m_connection, kSqlGrupos, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}})) {
        grupos << TGrupo{r.value(0).ToString(), r.value(1).ToString(), r.value(2).ToInt()};
        total += grupos.last().Filas;
    }
    if (Progreso.Pasos) Progreso.Pasos(total);
    m_acumulados.Reset(QString(), QString());
    // The groups whose keys differ only in case or surrounding blanks go on
    // with one accumulator, in one transaction.
    int i = 0;
    while (i < grupos.size()) {
        ComprobarCancelado();
        const QString key = costes::MakeAcumuladosKey(grupos[i].Producto, grupos[i].Almacen);
        int fin = i + 1;
        while (fin < grupos.size() && costes::MakeAcumuladosKey(grupos[fin].Producto, grupos[fin].Almacen) == key) ++fin;
        EnTransaccion([&] {
            m_acumulados.Reset(grupos[i].Producto, grupos[i].Almacen);
            SetFase(QStringLiteral("Recalculando Producto: ") + grupos[i].Producto + QStringLiteral(" (") + grupos[i].Almacen +
                    u')');
            for (int g = i; g < fin; ++g)
                ProcesarMovimientos(LeerMovimientos(grupos[g].Producto, grupos[g].Almacen, QDateTime()), 0, true);
            SaveCosteMedio();
        });
        i = fin;
    }
    m_acumulados.Reset(QString(), QString());
}

bool TqzRecalcularCostes::CicloPendientes()
{
    const QList<VariantList> pendientes =
        KxPreparedRows(*m_connection, kSqlPendientes, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}});
    if (pendientes.isEmpty()) return false;
    ++Bucles;
    ComprobarBucles();
    m_cambiados.clear();
    Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
    WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle %1. Productos Pendientes: %2").arg(Bucles).arg(pendientes.size()));
    SetFase(QStringLiteral("Recalculando Pendientes"));
    if (Progreso.Pasos) Progreso.Pasos(int(pendientes.size()));
    for (const VariantList& p : pendientes) {
        ComprobarCancelado();
        const QString producto = p.value(0).ToString();
        const QString almacen = p.value(1).ToString();
        const QDateTime primera = p.value(2).IsEmpty() ? QDateTime() : p.value(2).ToDateTime();
        SetFase(QStringLiteral("Recalculando Producto: ") + producto + QStringLiteral(" (") + almacen + u')');
        if (almacen.isEmpty()) {
            Procesando = producto + QStringLiteral(" - ") + almacen;
            RaiseStop(QStringLiteral("Debe Indicar el Almacen"));
        }
        EnTransaccion([&] {
            QDateTime desde;
            if (primera.isValid()) {
                const QList<VariantList> r = KxPreparedRows(*m_connection, kSqlUltimoRecalculado,
                                                            {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                             {QStringLiteral("PRODUCTO"), Variant(producto)},
                                                             {QStringLiteral("ALMACEN"), Variant(almacen)},
                                                             {QStringLiteral("FECHA"), Variant(primera)}});
                if (!r.isEmpty() && !r[0].value(0).IsEmpty()) desde = r[0].value(0).ToDateTime();
            }
            const QList<TMovimientoRecalculo> filas = LeerMovimientos(producto, almacen, desde);
            Procesando = producto + QStringLiteral(" - ") + almacen;
            m_acumulados.Reset(producto, almacen);
            // The stored state of the last recalculated movement before the
            // first pending one is where the average starts again.
            int i = 0;
            for (; i < filas.size() && filas[i].Recalcular != 1; ++i) {
                m_acumulados.Stock = filas[i].Stock;
                m_acumulados.Coste = filas[i].CosteMedio;
                ++Procesados;
            }
            ProcesarMovimientos(filas, i, false);
            SaveCosteMedio();
        });
        if (Progreso.Paso) Progreso.Paso();
    }
    SetFase(QStringLiteral("Recalculando Pendientes"));
    return true;
}

QList<TMovimientoRecalculo> TqzRecalcularCostes::LeerMovimientos(const QString& producto, const QString& almacen,
                                                                 const QDateTime& desde)
{
    QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                   {QStringLiteral("PRODUCTO"), Variant(producto)},
                                   {QStringLiteral("ALMACEN"), Variant(almacen)}};
    QString sql = kSqlMovimientos.arg(desde.isValid() ? QStringLiteral(" AND Fecha >= :FECHA") : QString());
    if (desde.isValid()) params.insert(QStringLiteral("FECHA"), Variant(desde));
    QList<TMovimientoRecalculo> filas;
    for (const VariantList& r : KxPreparedRows(*m_connection, sql, params)) {
        TMovimientoRecalculo m;
        m.Numero = r.value(0).ToInt64();
        m.Producto = r.value(1).ToString();
        m.Almacen = r.value(2).ToString();
        m.Tipo = r.value(3).ToInt();
        m.Unidades = ComoDinero(r.value(4));
        m.PrecioNeto = ComoDinero(r.value(5));
        m.CosteMedio = ComoDinero(r.value(6));
        m.Stock = ComoDinero(r.value(7));
        m.Recalcular = r.value(8).IsEmpty() ? 0 : r.value(8).ToInt();
        m.Origen = r.value(9).ToInt();
        m.Documento = r.value(10).ToString();
        m.DocumentoLin = r.value(11).IsEmpty() ? 0 : r.value(11).ToInt();
        m.Fecha = r.value(12).IsEmpty() ? QDateTime() : r.value(12).ToDateTime();
        m.NumeroSerie = r.value(13).ToString();
        m.FechaCaducidad = r.value(14).IsEmpty() ? QDateTime() : r.value(14).ToDateTime();
        filas << std::move(m);
    }
    return filas;
}

void TqzRecalcularCostes::ProcesarMovimientos(const QList<TMovimientoRecalculo>& filas, int desde, bool conPasos)
{
    for (int i = desde; i < filas.size(); ++i) {
        if (conPasos && Progreso.Paso) Progreso.Paso();
        ProcesarFila(filas[i]);
    }
}

void TqzRecalcularCostes::ProcesarFila(const TMovimientoRecalculo& fila)
{
    ++Procesados;
    Procesando = fila.Producto + QStringLiteral(" - ") + fila.Almacen + QStringLiteral(" (") + QString::number(fila.Numero) + u')';
    m_acumulados.Add(fila.Origen, fila.Tipo, fila.PrecioNeto, fila.Unidades);
    const Money coste = m_acumulados.Coste;
    if (m_fechaProtegida.isValid() && fila.Fecha.isValid() && fila.Fecha < m_fechaProtegida) {
        if (fila.Recalcular == 0) return;
        m_fechaProtegida = QDateTime();
    }
    if (Reprecio(fila, coste)) {
        MarcarCambio();
        return;
    }
    if (!SameCoste(coste, fila.CosteMedio) || fila.Stock != m_acumulados.Stock || fila.Recalcular != 0) {
        UpdateMovimiento(fila);
        MarcarCambio();
    }
}

void TqzRecalcularCostes::MarcarCambio()
{
    m_cambios = true;
    ++Modificados;
    m_cambiados.insert(m_acumulados.Producto + QStringLiteral(" (") + m_acumulados.Almacen + u')');
}

bool TqzRecalcularCostes::Reprecio(const TMovimientoRecalculo& fila, Money coste)
{
    const int lin = fila.DocumentoLin;
    switch (fila.Origen) {
    case 2:
        if (fila.Tipo != 1) return false;
        if (!m_traspasos->SelectByPKForCompany(m_empresa, VarArrayOf({Variant(fila.Documento), Variant(lin)}))) return false;
        return ReglaA(m_traspasos, fila, coste, QStringLiteral("Traspaso"),
                      m_traspasos->FieldByName(QStringLiteral("AlmacenOrigen"))->AsString());
    case 1:
    case 0: {
        if (!m_diarios->SelectByPKForCompany(m_empresa, VarArrayOf({Variant(fila.Origen), Variant(fila.Documento), Variant(lin)})))
            return false;
        const QString etiqueta = fila.Origen == 1 ? QString::fromUtf8("Regularización")
                                 : fila.Tipo == 1 ? QStringLiteral("Salida")
                                                  : QStringLiteral("Entrada");
        return ReglaA(m_diarios, fila, coste, etiqueta, fila.Almacen);
    }
    default:
        break;
    }
    const auto regla = Registro().Reglas.constFind({fila.Origen, fila.Tipo});
    if (regla == Registro().Reglas.constEnd()) return false;
    return (*regla)(*m_connection, m_empresa, fila, TieneLote(fila) ? GetCosteLote(fila, coste) : coste);
}

bool TqzRecalcularCostes::ReglaA(TkxDataComponent* linea, const TMovimientoRecalculo& fila, Money coste,
                                 const QString& etiqueta, const QString& almacenLog)
{
    const Money anterior = linea->FieldByName(QStringLiteral("PrecioNeto"))->AsCurrency();
    const Money objetivo = TieneLote(fila) ? GetCosteLote(fila, coste) : coste;
    if (SameCoste(anterior, objetivo)) return false;
    Money nuevo;
    linea->Edit();
    try {
        linea->FieldByName(QStringLiteral("Precio"))
            ->SetAsCurrency(CalcPrecioLinea(linea->FieldByName(QStringLiteral("UnidadMedida"))->AsString(),
                                            linea->FieldByName(QStringLiteral("CantPorUnidadMedida"))->AsCurrency(), objetivo,
                                            linea->FieldByName(QStringLiteral("Unidades"))->AsCurrency()));
        if (auto* t = dynamic_cast<TdcTraspasosProductosLin*>(linea)) t->CalcImporte();
        else static_cast<TdcDiarioMovProductosLin*>(linea)->CalcImporte();
        nuevo = linea->FieldByName(QStringLiteral("PrecioNeto"))->AsCurrency();
        if (nuevo == anterior) {
            linea->Cancel();
            return false;
        }
        // A line whose write fails leaves no edit behind (the product's
        // transaction may be tried again).
        linea->Post();
    } catch (...) {
        linea->Cancel();
        throw;
    }
    LogCambioLinea(etiqueta, fila, almacenLog, nuevo, anterior);
    return true;
}

Money TqzRecalcularCostes::GetCosteLote(const TMovimientoRecalculo& fila, Money porDefecto)
{
    Money unidades;
    __int128 importe = 0;
    for (const VariantList& r : KxPreparedRows(*m_connection, kSqlLote,
                                               {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                {QStringLiteral("PRODUCTO"), Variant(m_acumulados.Producto)},
                                                {QStringLiteral("ALMACEN"), Variant(m_acumulados.Almacen)},
                                                {QStringLiteral("NUMERO_SERIE"), Variant(fila.NumeroSerie)},
                                                {QStringLiteral("FECHA_CADUCIDAD"), Variant(fila.FechaCaducidad)}})) {
        const Money u = ComoDinero(r.value(0));
        unidades += u;
        importe += static_cast<__int128>(u.Units()) * ComoDinero(r.value(1)).Units();
    }
    if (!(unidades > Money())) return porDefecto;
    const __int128 absoluto = importe < 0 ? -importe : importe;
    return Money::FromUnits(static_cast<int64_t>((absoluto * 2 / unidades.Units() + 1) / 2));
}

void TqzRecalcularCostes::UpdateMovimiento(const TMovimientoRecalculo& fila)
{
    KxPreparedExecute(*m_connection, kSqlUpdateMovimiento,
                      {{QStringLiteral("COSTE_MEDIO"), Variant(m_acumulados.Coste.ToDouble())},
                       {QStringLiteral("STOCK"), Variant(m_acumulados.Stock)},
                       {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                       {QStringLiteral("NUMERO"), Variant(static_cast<long long>(fila.Numero))}});
}

void TqzRecalcularCostes::SaveCosteMedio()
{
    if (m_acumulados.Key.isEmpty()) return;
    const Money coste = m_acumulados.Stock.IsZero() ? Money() : m_acumulados.Coste;
    const QHash<QString, Variant> params{{QStringLiteral("COSTE_MEDIO"), Variant(coste.ToDouble())},
                                         {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                         {QStringLiteral("PRODUCTO"), Variant(m_acumulados.Producto)},
                                         {QStringLiteral("ALMACEN"), Variant(m_acumulados.Almacen)}};
    if (KxPreparedExecute(*m_connection, kSqlUpdateCosteMedio, params) == 0)
        KxPreparedExecute(*m_connection, kSqlInsertCosteMedio, params);
}

void TqzRecalcularCostes::UpdateCostesVentas()
{
    for (auto it = Registro().Cierres.constBegin(); it != Registro().Cierres.constEnd(); ++it) {
        RunInTransaction(*m_connection, [&] { it.value()(*m_connection, m_empresa, [this](const QString& t) { Tarea(t); }); });
    }
}

void TqzRecalcularCostes::LogCambioLinea(const QString& etiqueta, const TMovimientoRecalculo& fila, const QString& almacen,
                                         Money nuevo, Money anterior)
{
    QString texto = QStringLiteral("%1;%2;%3;%4;%5;%6;%7; Coste Nuevo=;%8; Coste Anterior=;%9")
                        .arg(etiqueta, fila.Documento, QString::number(fila.DocumentoLin), fila.Producto, almacen,
                             fila.NumeroSerie,
                             fila.FechaCaducidad.isValid() ? fila.FechaCaducidad.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                             Texto(nuevo), Texto(anterior));
    if (nuevo == anterior) texto += QStringLiteral(";Error porque son iguales");
    WriteDebugLog(texto);
}

} // namespace stock
