#include "stock/qzStock.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "stock/stockSchema.h"

namespace stock {

const QString kStockProductoBloqueado = QStringLiteral("Producto Bloqueado. No se permiten movimientos para este Producto");
const QString kStockLoteObligatorio = QStringLiteral("El campo \"Lote\" no puede quedarse sin rellenar");
const QString kStockCaducidadObligatoria = QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar");
const QString kStockLoteInsuficiente = QStringLiteral("No hay Stock Suficiente del Lote ");
const QString kStockInsuficiente = QStringLiteral("Stock Insuficiente");
const QString kStockCero = QStringLiteral("El stock sera cero después de este movimiento");
const QString kStockBajoMinimo = QStringLiteral("El Stock esta por debajo del Mínimo");
const QString kStockPeriodoBloqueado = QStringLiteral(
    "Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con fecha inferior al ");

namespace {

const QString kStkCrLf = QStringLiteral("\r\n");

TkxQuery* StkQuery(QObject* owner, TkxConnection* connection, const QString& sql)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQLText(sql);
    return query;
}

void StkParam(TkxQuery& q, const char* name, const QString& value) { q.ParamByName(QString::fromLatin1(name)).SetAsString(value); }

void StkEmpresa(TkxQuery& q) { q.ParamByName(QStringLiteral("E")).SetAsInteger(CurrentCompany()); }

bool StkSame(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A stock figure as the user reads it: in the company's stock format when
// it has one.
QString StkTexto(const Money& value)
{
    const QString& fmt = masters::RegistroEmpresaActiva().FmtStocks;
    return fmt.isEmpty() ? value.ToSqlText() : FormatFloat(fmt, value.ToDouble());
}

// The sum of the first column over the rows (a NULL sum is 0).
Money StkSuma(TkxQuery& q)
{
    RerunQuery(q);
    Money total;
    for (q.First(); !q.Eof(); q.Next()) total += q.Fields()[0]->AsCurrency();
    return total;
}

const QString kStkCosteVenta = QStringLiteral("SELECT S.CosteMedio, P.UltimoCoste FROM ProductosStocks S "
                                              "JOIN Productos P ON (P.Empresa = S.Empresa AND P.Codigo = S.Producto) "
                                              "WHERE S.Empresa = :E AND S.Producto = :P AND S.Almacen = :A");

// The sale cost read by a query of kStkCosteVenta: the average cost's
// absolute value, else the last cost's.
Money StkCosteVenta(TkxQuery& q, int empresa, const QString& producto, const QString& almacen)
{
    q.ParamByName(QStringLiteral("E")).SetAsInteger(empresa);
    StkParam(q, "P", producto);
    StkParam(q, "A", almacen);
    RerunQuery(q);
    if (q.IsEmpty()) return {};
    const Money medio = Money::FromDouble(std::abs(q.Fields()[0]->AsFloat()));
    if (!medio.IsZero()) return medio;
    const Money ultimo = q.Fields()[1]->AsCurrency();
    return ultimo < Money() ? -ultimo : ultimo;
}

const QString kStkSumaStock = QStringLiteral("SELECT %1 FROM VistaProductosStocks WHERE Empresa = :E AND Producto = :P AND "
                                             "Almacen = :A");

} // namespace

TqzStock::TqzStock(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection)
{
    TkxConnection* c = connection;
    m_producto = StkQuery(this, c,
                          QStringLiteral("SELECT Nombre, Bloqueado, Trazabilidad FROM Productos WHERE Empresa = :E AND Codigo = :P"));
    m_almacen = StkQuery(this, c, QStringLiteral("SELECT Activo FROM Almacenes WHERE Empresa = :E AND Codigo = :A"));
    m_lote = StkQuery(this, c,
                      QStringLiteral("SELECT Bloqueado FROM ProductosLotes WHERE Empresa = :E AND Producto = :P AND Lote = :L"));
    m_stock = StkQuery(this, c, kStkSumaStock.arg(kStockSum));
    m_minimo = StkQuery(this, c,
                        QStringLiteral("SELECT StockMinimo FROM ProductosStocks WHERE Empresa = :E AND Producto = :P AND "
                                       "Almacen = :A"));
    m_costeVenta = StkQuery(this, c, kStkCosteVenta);
    m_costeNeto = StkQuery(this, c,
                           QStringLiteral("SELECT Trazabilidad, ") + products::kCosteNetoColumnas +
                               QStringLiteral(" FROM Productos WHERE Empresa = :E AND Codigo = :P"));
}

TqzStock::~TqzStock() = default;

void TqzStock::CheckFecha(const QDate& fecha)
{
    const QDate protegido = ProtectedPeriodDate();
    if (protegido.isValid() && fecha.isValid() && fecha < protegido)
        throw EStop(kStockPeriodoBloqueado + DateToShortText(protegido));
}

bool TqzStock::CheckAlmacenActivo(const QString& almacen, bool raise)
{
    if (almacen.trimmed().isEmpty()) return true;
    StkEmpresa(*m_almacen);
    StkParam(*m_almacen, "A", almacen);
    RerunQuery(*m_almacen);
    // A code of no warehouse is the foreign key's to refuse.
    if (m_almacen->IsEmpty() || m_almacen->Fields()[0]->AsInteger() != 0) return true;
    m_mensaje = QStringLiteral("Almacén Inactivo. ") + kStkCrLf + kStkCrLf + QStringLiteral("No se permiten movimientos en el Almacén: ") +
                almacen + QStringLiteral(".");
    if (raise) throw EStop(m_mensaje);
    return false;
}

bool TqzStock::CheckMovimiento(const QString& producto, const QString& almacen, bool checkStock, bool report,
                               const QDate& fecha, const Money& unidades, const QDate& fechaCaducidad,
                               const QString& atributo1, const QString& atributo2, const QString& atributo3,
                               const QString& lote)
{
    m_mensaje.clear();
    m_rechazado = false;
    if (producto.trimmed().isEmpty()) return true;
    StkEmpresa(*m_producto);
    StkParam(*m_producto, "P", producto);
    RerunQuery(*m_producto);
    const bool existe = !m_producto->IsEmpty();
    const QString nombre = existe ? m_producto->Fields()[0]->AsString() : QString();
    const bool bloqueado = existe && m_producto->Fields()[1]->AsInteger() == 1;
    const bool trazable = existe && m_producto->Fields()[2]->AsInteger() == 1;
    const bool sale = unidades > Money();
    const masters::TqzRegistroEmpresaActiva& registro = masters::RegistroEmpresaActiva();

    QString texto;
    bool rechazo = true;
    // The units of the line as it was, given back to what it took from.
    const auto anterior = [&](bool porLote) {
        if (!m_hayAnterior || !StkSame(m_anterior.Producto, producto) || !StkSame(m_anterior.Almacen, almacen)) return Money();
        if (porLote && !StkSame(m_anterior.Lote, lote)) return Money();
        return m_anterior.Unidades;
    };

    // 1. A blocked batch.
    if (!lote.trimmed().isEmpty()) {
        StkEmpresa(*m_lote);
        StkParam(*m_lote, "P", producto);
        StkParam(*m_lote, "L", lote);
        RerunQuery(*m_lote);
        for (m_lote->First(); !m_lote->Eof() && texto.isEmpty(); m_lote->Next())
            if (m_lote->Fields()[0]->AsInteger() == 1)
                texto = QStringLiteral("El Lote ") + lote + QStringLiteral(" esta Bloqueado. No se permiten movimientos de este Lote");
    }
    // 2. The protected period (raises), 3. an inactive warehouse.
    if (texto.isEmpty()) CheckFecha(fecha);
    if (texto.isEmpty() && !CheckAlmacenActivo(almacen, false)) texto = m_mensaje;
    // 4. A blocked product; 5. a traceable product's batch and expiry date.
    if (texto.isEmpty() && bloqueado) texto = kStockProductoBloqueado;
    if (texto.isEmpty() && trazable && lote.trimmed().isEmpty()) texto = kStockLoteObligatorio;
    if (texto.isEmpty() && trazable && !fechaCaducidad.isValid()) texto = kStockCaducidadObligatoria;
    // 6. The batch's stock, for goods that leave.
    if (texto.isEmpty() && checkStock && sale && !lote.trimmed().isEmpty()) {
        TkxQuery* q = StkQuery(nullptr, m_connection, kStkSumaStock.arg(kStockSum) + QStringLiteral(" AND NumeroSerie = :L"));
        std::unique_ptr<TkxQuery> own(q);
        StkEmpresa(*q);
        StkParam(*q, "P", producto);
        StkParam(*q, "A", almacen);
        StkParam(*q, "L", lote);
        const Money disponible = StkSuma(*q) + anterior(true);
        if (disponible - unidades < Money()) {
            texto = kStockLoteInsuficiente + lote + QStringLiteral(" (Stock Actual:  ") + StkTexto(disponible) + QStringLiteral(")");
            rechazo = !registro.PermiteSalidaStockNegativo;
        }
    }
    // 7. An expired batch: a warning.
    if (texto.isEmpty() && !lote.trimmed().isEmpty() && fechaCaducidad.isValid() && fecha.isValid() && fechaCaducidad < fecha) {
        texto = QStringLiteral("El Lote ") + lote + QStringLiteral(" esta caducado");
        rechazo = false;
    }
    // 8. The stock left, for goods that leave while the company warns.
    if (texto.isEmpty() && checkStock && sale && registro.AvisaStockNegativo) {
        StkEmpresa(*m_stock);
        StkParam(*m_stock, "P", producto);
        StkParam(*m_stock, "A", almacen);
        const Money disponible = StkSuma(*m_stock) + anterior(false);
        const Money despues = disponible - unidades;
        StkEmpresa(*m_minimo);
        StkParam(*m_minimo, "P", producto);
        StkParam(*m_minimo, "A", almacen);
        RerunQuery(*m_minimo);
        const Money minimo = m_minimo->IsEmpty() ? Money() : m_minimo->Fields()[0]->AsCurrency();
        if (despues < Money()) {
            texto = kStockInsuficiente + QStringLiteral(" (Stock Actual:  ") + StkTexto(disponible) + QStringLiteral(")");
            rechazo = !registro.PermiteSalidaStockNegativo;
        } else if (despues == Money()) {
            texto = kStockCero;
            rechazo = false;
        } else if (despues < minimo) {
            texto = kStockBajoMinimo;
            rechazo = false;
        }
    }
    if (texto.isEmpty()) {
        m_mensaje.clear();
        return true;
    }

    QString variante = (atributo1.trimmed() + u' ' + atributo2.trimmed() + u' ' + atributo3.trimmed()).simplified();
    m_mensaje = texto + kStkCrLf + kStkCrLf + QStringLiteral("Producto: ") + producto + QStringLiteral(" - ") + nombre +
                (variante.isEmpty() ? QString() : u' ' + variante) + kStkCrLf + QStringLiteral("Almacen: ") + almacen;
    m_rechazado = rechazo;
    TkxConnection* connection = m_connection ? m_connection : MainConnection();
    const bool enTransaccion = connection && connection->InTransaction();
    if ((rechazo && report) || enTransaccion) throw EStop(m_mensaje);
    if (rechazo) return false;
    TkxOptionsRequest ask;
    ask.kind = TMsgDlgType::mtWarning;
    ask.message = m_mensaje;
    ask.caption = ResolveMessageCaption(QString());
    ask.options = {QStringLiteral("&Ver Stocks"), QStringLiteral("&Cancelar"), QStringLiteral("&Continuar con la salida")};
    ask.optionIndex = 1;
    switch (AskOptions(ask)) {
    case 0:
        if (VerStocksHook()) VerStocksHook()(producto);
        else if (TkxLookUpList::OpenModuleHook()) TkxLookUpList::OpenModuleHook()(QStringLiteral("TqzPR032"), Variant(producto));
        throw EAbort(QString());
    case 2: return true;
    default: throw EAbort(QString());
    }
}

Money TqzStock::GetCosteMovimiento(const QString& producto, const QString& almacen, const QDate& fechaCaducidad,
                                   const QString& lote)
{
    if (producto.trimmed().isEmpty()) return {};
    StkEmpresa(*m_costeNeto);
    StkParam(*m_costeNeto, "P", producto);
    RerunQuery(*m_costeNeto);
    if (m_costeNeto->IsEmpty()) return {};
    const bool trazable = m_costeNeto->Fields()[0]->AsInteger() == 1;
    // The batch's cost: what its entries cost, by their units.
    if (trazable && !lote.trimmed().isEmpty()) {
        QString sql = QStringLiteral("SELECT %1 AS Importe, SUM(Unidades) AS Cantidad FROM Movimientos WHERE Empresa = :E "
                                     "AND Producto = :P AND NumeroSerie = :L AND Tipo = 0")
                          .arg((m_connection ? m_connection : MainConnection())->Dialect().SumMoney(QStringLiteral("Unidades * PrecioNeto")));
        if (fechaCaducidad.isValid()) sql += QStringLiteral(" AND FechaCaducidad = :F");
        std::unique_ptr<TkxQuery> q(StkQuery(nullptr, m_connection, sql));
        StkEmpresa(*q);
        StkParam(*q, "P", producto);
        StkParam(*q, "L", lote);
        if (fechaCaducidad.isValid()) q->ParamByName(QStringLiteral("F")).SetValue(Variant(QDateTime(fechaCaducidad, QTime(0, 0))));
        RerunQuery(*q);
        if (!q->IsEmpty() && !q->Fields()[1]->IsNull()) {
            const Money importe = q->Fields()[0]->AsCurrency(), unidades = q->Fields()[1]->AsCurrency();
            if (!unidades.IsZero()) return importe / unidades;
        }
    }
    const Money venta = StkCosteVenta(*m_costeVenta, CurrentCompany(), producto, almacen);
    if (!venta.IsZero()) return venta;
    return products::CosteNetoProducto(*m_costeNeto);
}

void TqzStock::SetLineaAnterior(const QString& producto, const QString& almacen, const Money& unidades,
                                const QDate& fechaCaducidad, const QString& atributo1, const QString& atributo2,
                                const QString& atributo3, const QString& lote)
{
    m_anterior = {producto, almacen, unidades, fechaCaducidad, atributo1, atributo2, atributo3, lote};
    m_hayAnterior = true;
}

void TqzStock::ClearLineaAnterior()
{
    m_anterior = {};
    m_hayAnterior = false;
}

TqzStock::TVerStocksHook& TqzStock::VerStocksHook()
{
    static TVerStocksHook hook;
    return hook;
}

Money GetCosteVenta(TkxConnection* connection, int empresa, const QString& producto, const QString& almacen)
{
    TkxQuery q;
    q.SetConnection(connection ? connection : MainConnection());
    q.SetSQLText(kStkCosteVenta);
    return StkCosteVenta(q, empresa, producto, almacen);
}

} // namespace stock
