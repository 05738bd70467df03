/*
 * Turns one sales order line into a production order, with several data components working on one
 * connection. Ejecutar only adds the transaction; CrearOrdenProduccion loads the order and the
 * line and turns away lines with nothing to produce. CrearComponentesOP then decides whether an
 * order is due and has CrearCabeceraOP make it. The private steps take no records as arguments:
 * they read m_cab and m_lin where CrearOrdenProduccion left them, so they cannot run on their own.
 * The number travels by reference and stays empty until a header is made.
 */
#include "sales/pcOrdenProduccionPedido.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "production/dmProduccion.h"
#include "products/dmProductos.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

const QString kSinConjuntosPendientesOP = QStringLiteral("No hay Conjuntos Pendientes de Producir para esta OP");

namespace {

constexpr uint8_t kContadorOrdenProduccion = 20;

TField* OpF(const TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name)); }
// The source comes first and the destination second. The value passes as a Variant, so one helper
// serves text, numbers and dates.
void OpCopiar(const TkxDataComponent* de, const char* desde, const TkxDataComponent* a, const char* hacia)
{
    OpF(a, hacia)->SetValue(OpF(de, desde)->Value());
}

} // namespace

TpcOrdenProduccionPedido::TpcOrdenProduccionPedido(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
    FechaOP = CurrentDate();
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, connection);
    m_cab->SetTipoDoc(kTipoDocPedido);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, connection);
    m_componentes = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_op = CreateDataComponent<production::TdcOrdenesProduccionCab>(this, connection);
    m_opComponentes = CreateDataComponent<production::TdcOrdenesProduccionCabComponentes>(this, connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, connection);
}

TpcOrdenProduccionPedido::~TpcOrdenProduccionPedido() = default;

QString TpcOrdenProduccionPedido::Ejecutar()
{
    QString numero;
    RunInTransaction(*m_connection, [&] { numero = CrearOrdenProduccion(); });
    return numero;
}

QString TpcOrdenProduccionPedido::CrearOrdenProduccion()
{
    QString numero;
    // A missing order raises, while a missing line just ends with an empty number.
    m_cab->SelectByPKOrRaise(VarArrayOf({Variant(kTipoDocPedido), Variant(NumeroPedido)}));
    if (!m_lin->SelectByPK(VarArrayOf({OpF(m_cab, "TipoDoc")->Value(), OpF(m_cab, "Numero")->Value(), Variant(Linea)})))
        return numero;
    // Blanks count as empty in both texts. The NumeroOP test keeps a second run on the same line
    // from making a second order.
    if (OpF(m_lin, "Producto")->AsString().trimmed().isEmpty() || !OpF(m_lin, "NumeroOP")->AsString().trimmed().isEmpty() ||
        OpF(m_lin, "Unidades")->AsCurrency() <= Money())
        return numero;
    CrearComponentesOP(numero);
    return numero;
}

void TpcOrdenProduccionPedido::CrearComponentesOP(QString& numero)
{
    m_componentes->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")}, 0,
                               QStringLiteral("LineaComponente"),
                               VarArrayOf({OpF(m_lin, "TipoDoc")->Value(), OpF(m_lin, "Numero")->Value(), OpF(m_lin, "Linea")->Value()}),
                               VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    // Component rows on the line are enough for an order, whatever the product record says; the
    // product is asked only when there are none.
    if (!m_componentes->IsEmpty()) {
        // The header comes first because each component row needs its number.
        CrearCabeceraOP(numero);
        m_opComponentes->SelectByPK(VarArrayOf({Variant(numero), Variant(-1)}));
        for (m_componentes->First(); !m_componentes->Eof(); m_componentes->Next()) {
            m_opComponentes->AppendRecord();
            // Numero is set apart from the copied fields, since in the source row it is the sales
            // order's number. LineaComponente is copied, so the rows keep their numbering.
            OpF(m_opComponentes, "Numero")->SetAsString(numero);
            for (const char* campo : {"LineaComponente", "Producto", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4",
                                      "UnidadMedida", "Cantidad", "AccesoRestringido", "Imprimir", "Explosionar", "Comentario"})
                OpCopiar(m_componentes, campo, m_opComponentes, campo);
            m_opComponentes->Post();
        }
        return;
    }
    const QString producto = OpF(m_lin, "Producto")->AsString();
    // A product that is not found ends like one that is no kit: no order and an empty number.
    if (m_productos->SelectByPK(Variant(producto)) && m_productos->IsConjunto()) CrearCabeceraOP(numero);
}

void TpcOrdenProduccionPedido::CrearCabeceraOP(QString& numero)
{
    // Only an empty number makes a header; with a number already given, the method would just
    // write it on the line.
    if (numero.isEmpty()) {
        m_op->SelectByPK(Variant(QString()));
        m_op->AppendRecord();
        OpCopiar(m_cab, "Serie", m_op, "Serie");
        OpF(m_op, "Fecha")->SetAsDateTime(QDateTime(FechaOP, QTime(0, 0)));
        OpCopiar(m_cab, "Centro", m_op, "Centro");
        OpF(m_op, "TipoDocumento")->SetAsInteger(production::kOrigenOPPedidoVentas);
        OpCopiar(m_cab, "Numero", m_op, "Documento");
        OpCopiar(m_cab, "VenCliente", m_op, "Cliente");
        OpCopiar(m_cab, "VenNombre", m_op, "Descripcion");
        OpCopiar(m_cab, "Proyecto", m_op, "Proyecto");
        OpCopiar(m_lin, "Producto", m_op, "CodConjunto");
        OpCopiar(m_lin, "Descripcion", m_op, "DescripcionConjunto");
        // Without a chosen warehouse the field keeps what the new record came with.
        if (!Almacen.isEmpty()) OpF(m_op, "AlmacenProduccion")->SetAsString(Almacen);
        // A line with Unidades 3 and Cantidad 12 gives an order with Cantidad 3 and Unidades 12.
        OpCopiar(m_lin, "Unidades", m_op, "Cantidad");
        OpCopiar(m_lin, "Cantidad", m_op, "Unidades");
        OpCopiar(m_lin, "UnidadMedida", m_op, "UnidadMedida");
        for (const char* atributo : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) OpCopiar(m_lin, atributo, m_op, atributo);
        // A missing product does not stop the order; Precio is then left as the new record has it.
        if (m_productos->SelectByPK(OpF(m_lin, "Producto")->Value()))
            OpF(m_op, "Precio")->SetAsCurrency(OpF(m_productos, "CALCosteNeto")->AsCurrency());
        m_op->CalcImporte();
        // Drawn after the other fields are filled, so an error in those steps comes before the
        // counter is touched. The series is read back from the new record.
        numero = m_contadores->GetNextNumber(kContadorOrdenProduccion, OpF(m_op, "Serie")->AsInteger(), FechaOP);
        OpF(m_op, "Numero")->SetAsString(numero);
        m_op->Post();
    }
    // Runs in the same transaction as the header, so the order and the line's reference to it are
    // kept or undone together.
    m_lin->Edit();
    OpF(m_lin, "NumeroOP")->SetAsString(numero);
    m_lin->Post();
}

} // namespace sales
