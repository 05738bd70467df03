/*
 * Raises prices by a percentage in two process units and supplies the pick-list texts, rounding
 * and permission check they rely on. A run starts in BeforeProcess, which checks the permission,
 * resets the counter and creates the main data component on first use, so it has to come before
 * ProcessStep. The product unit cuts its codes into batches, loads the rows a batch needs, indexes
 * them by product code and then walks the codes in the given order, moving the shared datasets by
 * record number. The supplier unit selects its rows one at a time by key. Errors in the work on a
 * product are rethrown with its code in front, which ends the run.
 */
#include "products/puAumentarTarifas.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "products/kxPrecios.h"

#include <QSet>

#include <algorithm>

namespace products {

QString TarifasCambiadasText(int count)
{
    return kTarifasCambiadas + QString::number(count) + kTarifasCambiadasProductos;
}

QStringList OpcionesTarifaAumentar(TkxConnection* connection)
{
    // The order is fixed: an entry's position is the value TpuAumentarTarifas takes as Tarifa, so
    // these three must stay at 0, 1 and 2, with the special tariffs from 3 on.
    QStringList entries{QStringLiteral("Tarifa Coste Estandard"), QStringLiteral("Tarifa Venta Estandard"),
                        QStringLiteral("Tarifa Venta en Tabla Precios por Cantidad")};
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT Codigo FROM Tarifas WHERE Empresa = :PARAM_EMPRESA"));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(CurrentCompany());
    q.Open();
    // The quotes around the code are what TarifaDeOpcion looks for to get it back from the chosen
    // entry.
    for (; !q.Eof(); q.Next()) entries << QStringLiteral("Tarifa Venta \"") + q.Fields()[0]->AsString() + u'"';
    return entries;
}

// For the entry Tarifa Venta "A1" the quotes are at 13 and 16, so mid(14, 2) gives A1. The three
// fixed entries have no quotes and give an empty code.
QString TarifaDeOpcion(const QString& entry)
{
    const qsizetype open = entry.indexOf(u'"');
    if (open < 0) return QString();
    const qsizetype close = entry.indexOf(u'"', open + 1);
    if (close < 0) return QString();
    return entry.mid(open + 1, close - open - 1);
}

const QStringList& OpcionesRedondeoProveedor()
{
    static const QStringList texts{QStringLiteral("No"),          QStringLiteral("0 Decimales"), QStringLiteral("1 Decimal"),
                                   QStringLiteral("2 Decimales"), QStringLiteral("3 Decimales"), QStringLiteral("4 Decimales")};
    return texts;
}

Money AumentarTarifa(Money value, Money percent, int mode)
{
    // The clamp comes before the narrowing to uint8_t; a raw 256 would otherwise wrap to 0 and
    // pass for another mode.
    return RoundByMode(uint8_t(ClampRedondeo(mode)), CalcAumentoPct(value, percent));
}

Money AumentarCosteProveedor(Money value, Money percent, int choice)
{
    const Money raised = CalcAumentoPct(value, percent);
    // The choice is an index into OpcionesRedondeoProveedor, one above the number of decimals:
    // 12.3456 raised by 10 is 13.5802, and choice 3 makes it 13.58. Zero or a negative index
    // leaves the raised value as it is.
    return choice > 0 ? RoundCurr(choice - 1, raised) : raised;
}

void CheckPermisoCambiarTarifas()
{
    const TkxSession& session = Session();
    // With no user logged in there are no rights to test, so the run is allowed.
    if (!session.UserLoggedIn) return;
    if (session.UserProductsRight != 0) throw EkxException(kSinPermisoProductos);
    if (!session.UserCanChangePrices) throw EkxException(kSinPermisoPrecios);
}

namespace {

// Runs one product's or row's work; an error stops the run with the
// product named.
template <class F> void ForProducto(const QString& codigo, F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        QString message = KxExceptionMessage(e);
        if (message.isEmpty()) message = QStringLiteral("Proceso interrumpido");
        throw EkxException(QStringLiteral("Producto ") + codigo + QStringLiteral(": ") + message);
    }
}

} // namespace

// ------------------------------------------------------------ TpuAumentarTarifas

TpuAumentarTarifas::TpuAumentarTarifas(QObject* owner, TkxConnection* connection) : TkxProcessUnit(owner)
{
    ProcessConnection = connection;
    ProcessName = QStringLiteral("Aumentar Tarifas Productos");
}

void TpuAumentarTarifas::BeforeProcess()
{
    CheckPermisoCambiarTarifas();
    m_cambiados = 0;
    // Created on the first run and kept for later ones, so the choice between the two component
    // types is made once per unit.
    if (!m_productos) {
        // The price columns of each product, unless a customer's script,
        // which may read any column, runs on the products or their special
        // tariffs: then the whole row.
        m_productos = CreateDataComponent<TdcProductosPrecios>(this, ProcessConnection);
        if (m_productos->HasCustomEvents() || m_productos->TarifasEspeciales()->HasCustomEvents()) {
            delete m_productos;
            m_productos = CreateDataComponent<TdcProductos>(this, ProcessConnection);
        }
    }
}

void TpuAumentarTarifas::ProcessStep()
{
    // At least 1, since a step of 0 would never advance the loop. With 1200 codes and a size of
    // 500 the batches start at 0, 500 and 1000, and mid cuts the last to 200.
    const int size = std::max(1, BatchSize);
    for (qsizetype from = 0; from < Productos.size(); from += size) ProcessBatch(Productos.mid(from, size));
    m_productos->ClearTarifasEspecialesCargadas();
}

// Reads and writes the field of the current record; the caller must have called Edit and must Post
// afterwards.
void TpuAumentarTarifas::Raise(TkxDataComponent& dc, const QString& field)
{
    TField* f = dc.FieldByName(field);
    f->SetAsCurrency(AumentarTarifa(f->AsCurrency(), Porcentaje, Redondeo));
}

// The index gives the first record number and the row count of a product: (4, 3) means records 4,
// 5 and 6, so a product's rows must be contiguous. The result tells whether the product has rows
// in the batch; rows skipped for a zero price do not alter it.
bool TpuAumentarTarifas::RaiseRows(TkxDataComponent& dc, const QHash<QString, QPair<int, int>>& rows, const QString& codigo,
                                   bool skipZero)
{
    const auto found = rows.constFind(codigo);
    if (found == rows.constEnd()) return false;
    TField* precio = dc.FieldByName(QStringLiteral("PrecioVenta"));
    for (int n = 0; n < found->second; ++n) {
        dc.DataSet()->SetRecNo(found->first + n);
        if (skipZero && precio->AsCurrency().IsZero()) continue;
        dc.Edit();
        Raise(dc, QStringLiteral("PrecioVenta"));
        dc.Post();
    }
    return true;
}

void TpuAumentarTarifas::ProcessBatch(const QStringList& codigos)
{
    // A negative choice, such as -1 for no selection, counts as the standard cost.
    const int choice = std::max(0, Tarifa);
    const QString codigo = QStringLiteral("Codigo");
    // The batch's products, and what the choice reads besides, at once.
    SelectWhereIn(*m_productos, codigo, codigos, codigo);
    QHash<QString, QPair<int, int>> productos = IndexRowsBy(*m_productos, codigo);
    QSet<QString> conjuntos;
    QHash<QString, QPair<int, int>> filas;
    if (choice == kAumentarCosteEstandard) {
        conjuntos = m_productos->ConjuntosEntre(codigos);
        m_productos->CargarTarifasEspeciales(codigos);
    } else if (choice == kAumentarPreciosCantidad) {
        if (!m_dtosVenta) m_dtosVenta = CreateDataComponent<TdcProductosDtosVenta>(this, ProcessConnection);
        // Sorted by product first to keep its rows together, and not by price, so posting a raised
        // price does not disturb the order the record numbers rest on.
        SelectWhereIn(*m_dtosVenta, QStringLiteral("Producto"), codigos, QStringLiteral("Producto, CantMinima"));
        filas = IndexRowsBy(*m_dtosVenta, QStringLiteral("Producto"));
    } else if (choice >= kAumentarTarifaEspecial) {
        if (!m_tarifas) {
            m_tarifas = CreateDataComponent<TdcProductosTarifas>(this, ProcessConnection);
            // The link stays valid because m_productos is replaced only in BeforeProcess, while it
            // is first being created.
            m_tarifas->SetProductos(m_productos);
        }
        SelectWhereIn(*m_tarifas, QStringLiteral("Producto"), codigos, QStringLiteral("Producto, Contador"),
                      QStringLiteral("Tarifa = :PARAM_TARIFA"), {{QStringLiteral("PARAM_TARIFA"), Variant(CodigoTarifa)}});
        filas = IndexRowsBy(*m_tarifas, QStringLiteral("Producto"));
    }

    for (int i = 0; i < codigos.size(); ++i) {
        const QString& producto = codigos[i];
        // Outside ForProducto, so an exception thrown here gets no product code put in front.
        DoProgress();
        ForProducto(producto, [&] {
            const auto row = productos.constFind(producto);
            if (row == productos.constEnd()) {
                // Gone since it was ticked: the missing-key message; should
                // it be back, the rest of the batch is read again after it.
                m_productos->SelectByPKOrRaise(Variant(producto));
                // The single select has replaced the batch's rows, so the indexed record numbers
                // no longer apply. The empty index is also the signal tested after the lambda.
                productos.clear();
            } else {
                m_productos->DataSet()->SetRecNo(row->first);
            }
            if (OnProducto) OnProducto(producto);
            switch (choice) {
            case kAumentarCosteEstandard:
                // Leaves the lambda, not the batch: a kit is neither edited nor counted, and the
                // loop goes on with the next product.
                if (conjuntos.contains(producto)) return;
                m_productos->Edit();
                Raise(*m_productos, QStringLiteral("TCCosteEstandard"));
                // Between Edit and Post, so what it sets on the product is saved together with the
                // raised cost.
                m_productos->RecalcTarifaVenta(false, false);
                m_productos->Post();
                m_productos->RecalcTarifasEspeciales(false);
                ++m_cambiados;
                // After the Post and on the same connection, so the procedure works with the cost
                // just raised.
                if (RecalcularEscandallos) {
                    TkxDBStoredProc proc;
                    proc.SetConnection(ProcessConnection);
                    proc.SetProcedureName(kRecalcularCosteConjuntosDelElemento);
                    proc.AddParameter(QStringLiteral("@Empresa"), Variant(m_productos->FieldByName(QStringLiteral("Empresa"))->AsInteger()));
                    proc.AddParameter(QStringLiteral("@Elemento"), Variant(producto));
                    proc.ExecProc();
                }
                break;
            case kAumentarTarifaVenta:
                m_productos->Edit();
                Raise(*m_productos, QStringLiteral("TVTarifaVenta"));
                m_productos->Post();
                ++m_cambiados;
                break;
            case kAumentarPreciosCantidad:
                if (RaiseRows(*m_dtosVenta, filas, producto, true)) ++m_cambiados;
                break;
            default:
                if (RaiseRows(*m_tarifas, filas, producto, false)) ++m_cambiados;
                break;
            }
        });
        // If the product at index 9 of 500 had to be read singly, the other 490 go through a new
        // call with fresh indexes. The list shrinks with each call, so the recursion ends; after
        // the last code there is nothing left to read.
        if (productos.isEmpty() && i + 1 < codigos.size()) {
            ProcessBatch(codigos.mid(i + 1));
            return;
        }
    }
}

// ------------------------------------------------------------ TpuAumentarTarifasProveedores

TpuAumentarTarifasProveedores::TpuAumentarTarifasProveedores(QObject* owner, TkxConnection* connection)
    : TkxProcessUnit(owner)
{
    ProcessConnection = connection;
    ProcessName = QStringLiteral("Aumentar Tarifas Proveedores");
}

void TpuAumentarTarifasProveedores::BeforeProcess()
{
    CheckPermisoCambiarTarifas();
    m_cambiados = 0;
    if (!m_proveedores) m_proveedores = CreateDataComponent<TdcProductosProveedores>(this, ProcessConnection);
}

void TpuAumentarTarifasProveedores::ProcessStep()
{
    for (const QPair<QString, int>& fila : Filas) {
        // Plain names, not structured bindings, for the lambda below to capture.
        const QString& producto = fila.first;
        const int proveedor = fila.second;
        DoProgress();
        ForProducto(producto, [&] {
            // The key order is product, then supplier. A row that no longer exists raises here and
            // ends the run.
            m_proveedores->SelectByPKOrRaise(VarArrayOf({Variant(producto), Variant(proveedor)}));
            if (OnFila) OnFila(QString::number(proveedor) + QStringLiteral(" - ") + producto);
            TField* coste = m_proveedores->FieldByName(QStringLiteral("TCCosteEstandard"));
            m_proveedores->Edit();
            coste->SetAsCurrency(AumentarCosteProveedor(coste->AsCurrency(), Porcentaje, Redondeo));
            m_proveedores->Post();
            // Counts rows, so a product listed with two suppliers adds 2.
            ++m_cambiados;
        });
    }
}

} // namespace products
