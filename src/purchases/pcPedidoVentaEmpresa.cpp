/*
 * Copies a purchase order into a sales order through a creator function registered from outside.
 * The run first checks the creator, the target company and the user's right on it, and only then
 * opens the transaction. Inside, it gathers header and lines into one structure, calls the creator
 * with the current company switched, and writes the returned number back to the purchase order.
 * The order of these steps matters, because the reads and the link belong to the original company
 * and only the creation to the target.
 */
#include "purchases/pcPedidoVentaEmpresa.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmEmpresa.h"
#include "purchases/dmDocumentosCompras.h"

#include <QObject>

#include <memory>

namespace purchases {

namespace {

TCreadorPedidoVenta& Creador()
{
    static TCreadorPedidoVenta creador;
    return creador;
}

TField* Campo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

// The current company switched for as long as it lives, given back also
// when the work fails.
class TEmpresaCambiada {
public:
    // The initialiser saves the old company before the body overwrites it.
    explicit TEmpresaCambiada(int empresa) : m_anterior(Session().CurrentCompany) { Session().CurrentCompany = empresa; }
    ~TEmpresaCambiada() { Session().CurrentCompany = m_anterior; }
    // A copy would restore the company a second time, possibly over a later switch, so copying is
    // ruled out.
    TEmpresaCambiada(const TEmpresaCambiada&) = delete;
    TEmpresaCambiada& operator=(const TEmpresaCambiada&) = delete;

private:
    int m_anterior;
};

} // namespace

void RegisterCreadorPedidoVenta(TCreadorPedidoVenta creador) { Creador() = std::move(creador); }

const TCreadorPedidoVenta& CreadorPedidoVenta() { return Creador(); }

QString PedidoVentaEmpresaSinPermiso(int empresa, const QString& nombre)
{
    // The trim removes the blank left at the end when the company has no name.
    return QStringLiteral("No tiene permiso para acceder a la empresa: %1 %2").arg(empresa).arg(nombre).trimmed();
}

QString CrearPedidoVentaEmpresa(TkxConnection& connection, const QString& pedido, const TOpcionesPedidoVentaEmpresa& opciones)
{
    const TCreadorPedidoVenta& creador = Creador();
    // Checked before any record is read, so a program without a creator stops at once.
    if (!creador.Crear) throw EStop(QStringLiteral("No se pueden crear Pedidos de Venta"));
    // Resolved to a real number here, because the right check, the refusal message and the switch
    // below all use it.
    const int empresa = opciones.EmpresaDestino != 0 ? opciones.EmpresaDestino : CurrentCompany();

    // Owns the components created below, and they are freed with it on return or on an exception.
    QObject owner;
    auto* empresas = CreateDataComponent<masters::TdcEmpresa>(&owner, &connection);
    empresas->SelectByPKOrRaise(Variant(empresa));
    // A sales order goes only into a company the user's group may work in.
    if (!DataActionRefusal(TkxDataAction::New, nullptr, empresa).isEmpty())
        throw EkxException(PedidoVentaEmpresaSinPermiso(empresa, Campo(*empresas, "Nombre")->AsString()));

    auto* cab = CreateDataComponent<TdcDocumentosComprasCab>(&owner, &connection);
    cab->SetTipoDoc(kTipoDocPedidoCompra);
    auto* lin = CreateDataComponent<TdcDocumentosComprasLin>(&owner, &connection);
    // Serves as the header's key and again as the values of the line filter, so its order has to
    // match TipoDoc, Numero in both places.
    const Variant clave = VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(pedido)});

    // Declared outside the lambda so that the number outlives the transaction.
    QString numero;
    RunInTransaction(connection, [&] {
        // The order and its lines as they are inside the transaction.
        cab->SelectByPKOrRaise(clave);
        TPedidoVentaDesdeCompra datos;
        datos.Cliente = opciones.Cliente;
        datos.Fecha = opciones.Fecha;
        datos.Serie = opciones.Serie;
        datos.Almacen = opciones.Almacen;
        datos.Centro = Campo(*cab, "Centro")->AsString();
        datos.FechaEntrega = Campo(*cab, "FechaEntrega")->AsDateTime();
        datos.Moneda = Campo(*cab, "Moneda")->AsString();
        datos.Cotizacion = Campo(*cab, "Cotizacion")->AsFloat();
        datos.MonedaDecimales = Campo(*cab, "MonedaDecimales")->AsInteger();
        datos.Comentario = Campo(*cab, "Comentario")->AsString();
        datos.SuReferencia = pedido;
        lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), clave,
                         VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        // An order without lines leaves Lineas empty and is still passed to the creator.
        for (lin->DataSet()->First(); !lin->DataSet()->Eof(); lin->DataSet()->Next()) {
            TPedidoVentaDesdeCompra::Linea l;
            l.Producto = Campo(*lin, "Producto")->AsString();
            l.Atributo1 = Campo(*lin, "Atributo1")->AsString();
            l.Atributo2 = Campo(*lin, "Atributo2")->AsString();
            l.Atributo3 = Campo(*lin, "Atributo3")->AsString();
            l.Descripcion = Campo(*lin, "Descripcion")->AsString();
            l.Unidades = Campo(*lin, "Unidades")->AsCurrency();
            l.CantAFacturar = Campo(*lin, "CantAFacturar")->AsCurrency();
            l.Cantidad = Campo(*lin, "Cantidad")->AsCurrency();
            l.PrecioCompra = Campo(*lin, "PrecioCompra")->AsCurrency();
            l.FechaEntrega = Campo(*lin, "FechaEntrega")->AsDateTime();
            datos.Lineas << l;
        }
        {
            // The inner block ends the switch before the purchase order is edited. Without it the
            // link would be saved while the target is still the current company. If Crear throws,
            // the destructor restores the company as the exception leaves the block.
            TEmpresaCambiada cambio(empresa);
            numero = creador.Crear(&owner, connection, datos);
        }
        // The link, in the order's own company.
        cab->Edit();
        // Written in the same transaction as the sales order, so neither is kept without the
        // other.
        Campo(*cab, "NReferencia")->SetAsString(numero);
        cab->Post();
    });
    // Reached only when the transaction has finished without an exception.
    return numero;
}

} // namespace purchases
