/*
 * Proposes suppliers and an open purchase order for a sales order, then puts its pending lines on
 * a purchase order. ProveedoresProducto builds the supplier entries, CodigoProveedorDe takes the
 * code back out of one, and ProponerPedidoCompra uses that code to look for an order to continue.
 * CrearPedidosCompra does the writing: it loads the sales order into m_cab and its lines into
 * m_lin, and hands each pending line to m_pv295. Ejecutar is the same run inside a transaction.
 */
#include "sales/pcPedidoCompraPedido.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "products/dmProductos.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/qzPV295.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

const QString kPedidoCompraNuevo = QStringLiteral("NUEVO");
const QString kNadaPendienteDeCrear = QStringLiteral("No hay nada pendiente de Crear");

namespace {

TField* PcF(const TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name)); }
// A null date becomes an invalid QDateTime, which ProponerPedidoCompra tests for and the run
// passes on as the delivery date.
QDateTime PcFecha(const TkxDataComponent* dc, const char* name)
{
    TField* f = PcF(dc, name);
    return f->IsNull() ? QDateTime() : f->AsDateTime();
}

} // namespace

QString CodigoProveedorDe(const QString& entrada)
{
    // Trimming comes first so that the first blank found is the one behind the code: " 12 Maderas
    // (Habitual)" gives "12".
    const QString texto = entrada.trimmed();
    const qsizetype blanco = texto.indexOf(u' ');
    return (blanco < 0 ? texto : texto.left(blanco)).trimmed();
}

QString PedidoCompraDeTexto(const QString& texto, bool& vaciarProveedor)
{
    // Set on both paths, so a value left over in the caller's variable cannot survive.
    vaciarProveedor = false;
    if (!texto.startsWith(QStringLiteral("2;"))) return texto;
    vaciarProveedor = true;
    // Skips the two characters of the prefix: "2;A100 Tablas" gives "A100", while "A100 Tablas"
    // has already been returned whole.
    const QString resto = texto.mid(2);
    const qsizetype blanco = resto.indexOf(u' ');
    return blanco < 0 ? resto : resto.left(blanco);
}

TpcPedidoCompraPedido::TpcPedidoCompraPedido(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection)
{
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, connection);
    m_cab->SetTipoDoc(kTipoDocPedido);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_proveedores = CreateDataComponent<purchases::TdcProveedores>(this, connection);
    m_compras = CreateDataComponent<purchases::TdcDocumentosComprasCab>(this, connection);
    m_compras->SetTipoDoc(purchases::kTipoDocPedidoCompra);
    m_pv295 = new purchases::TqzPV295(this, connection);
}

TpcPedidoCompraPedido::~TpcPedidoCompraPedido() = default;

QStringList TpcPedidoCompraPedido::ProveedoresProducto(const QString& producto, QString& porDefecto)
{
    QStringList lista;
    porDefecto.clear();
    if (producto.isEmpty() || !m_productos->SelectByPK(Variant(producto))) return lista;
    // The order of this table decides the default, because each supplier found overwrites
    // porDefecto. With 12 as usual and 30 as last supplier, both are listed and 30 is the default;
    // if 30 has no record, 12 stays.
    const std::pair<const char*, QString> fuentes[] = {{"PreveedorHabitual", QStringLiteral(" (Habitual)")},
                                                      {"ProveedorUltimo", QString::fromUtf8(" (Último)")}};
    for (const auto& [campo, marca] : fuentes) {
        const int codigo = PcF(m_productos, campo)->AsInteger();
        // Code 0 and a code without a supplier record are passed over without an error.
        if (codigo == 0 || !m_proveedores->SelectByPK(Variant(codigo))) continue;
        porDefecto = QString::number(codigo) + u' ' + PcF(m_proveedores, "Nombre")->AsString() + marca;
        lista << porDefecto;
    }
    return lista;
}

QString TpcPedidoCompraPedido::ProponerPedidoCompra(const QString& proveedor)
{
    bool esNumero = false;
    const int codigo = CodigoProveedorDe(proveedor).toInt(&esNumero);
    // An empty entry or one such as "abc" ends here, before any query.
    if (!esNumero) return kPedidoCompraNuevo;
    m_compras->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("ComProveedor"), QStringLiteral("Estado")}, 1,
                           QStringLiteral("Fecha DESC"),
                           VarArrayOf({Variant(purchases::kTipoDocPedidoCompra), Variant(codigo), Variant(0)}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    if (m_compras->IsEmpty()) return kPedidoCompraNuevo;
    const QDateTime fecha = PcFecha(m_compras, "Fecha");
    // An order dated 7 days ago is proposed, one dated 8 days ago is not. A later date than today
    // gives a negative count and is proposed too; an order without a date is not.
    if (!fecha.isValid() || fecha.date().daysTo(CurrentDate()) >= kDiasPropuestaPedidoCompra) return kPedidoCompraNuevo;
    return PcF(m_compras, "Numero")->AsString();
}

QString TpcPedidoCompraPedido::CrearPedidosCompra(int proveedor, const QString& pedidoCompra, bool todasLasLineas)
{
    const QString elegido = pedidoCompra.trimmed();
    // An empty number is how AddLineaPedido is asked for a new order, so "NUEVO" and blank text
    // both come down to it. Any other text is taken as the number of an existing order.
    QString numero = elegido == kPedidoCompraNuevo ? QString() : elegido;
    m_cab->SelectByPKOrRaise(VarArrayOf({Variant(kTipoDocPedido), Variant(NumeroPedido)}));
    const Variant tipo = PcF(m_cab, "TipoDoc")->Value();
    const Variant documento = PcF(m_cab, "Numero")->Value();
    if (todasLasLineas)
        m_lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({tipo, documento}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    else
        m_lin->SelectByPK(VarArrayOf({tipo, documento, Variant(Linea)}));
    // These header values are the same for each line, so they are read once before the loop.
    const QString almacen = PcF(m_cab, "Almacen")->AsString();
    const QString centro = PcF(m_cab, "Centro")->AsString();
    const QString proyecto = PcF(m_cab, "Proyecto")->AsString();
    const QDateTime entrega = PcFecha(m_cab, "FechaEntrega");
    const int serie = PcF(m_cab, "Serie")->AsInteger();
    QString usado;
    for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
        // Lines that already carry a purchase order are left alone, so a repeated run takes just
        // what is still pending.
        if (!PcF(m_lin, "PedidoCompraNumero")->AsString().trimmed().isEmpty() || PcF(m_lin, "Cantidad")->AsCurrency() <= Money())
            continue;
        const purchases::TLineaVentaCompra linea = purchases::LineaVentaCompraDe(*m_lin);
        // The number returned goes into the next call, which keeps the run on one order. With
        // "NUEVO" and three pending lines, the first call gets an empty number and the other two
        // get the number it returned.
        numero = m_pv295->AddLineaPedido(numero, proveedor, QString(), QString(), Money(), &linea, PcF(m_lin, "Producto")->AsString(),
                                         almacen, centro, proyecto, entrega, CurrentDate(), serie);
        // Kept apart from numero, which may hold the chosen order from the start: if no line is
        // pending, the result must be empty and not that number.
        usado = numero;
        m_lin->Edit();
        PcF(m_lin, "PedidoCompraNumero")->SetAsString(numero);
        m_lin->Post();
    }
    return usado;
}

QString TpcPedidoCompraPedido::Ejecutar(int proveedor, const QString& pedidoCompra, bool todasLasLineas)
{
    QString numero;
    RunInTransaction(*m_connection, [&] { numero = CrearPedidosCompra(proveedor, pedidoCompra, todasLasLineas); });
    return numero;
}

} // namespace sales
