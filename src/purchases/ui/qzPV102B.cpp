#include "purchases/ui/qzPV102B.h"

#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/purchasesOptions.h"
#include "purchases/qmProveedores.h"
#include "purchases/ui/qrPedidosCompras.h"

namespace purchases {

int TqzPV102B::CopiasDocumento() const { return PurchasesOptions().CopiasPedidosCompras; }

TqrPedidosCompras* TqzPV102B::Informe() const { return static_cast<TqrPedidosCompras*>(InformeDocumento()); }

void TqzPV102B::LeerParte(int serie, int proveedor)
{
    TqzGetFormatoDocumento formato(nullptr, Connection());
    formato.Execute(serie, QString::number(proveedor));
    SetFormato(formato.Formato());
    EmailAddress = !formato.Email2().isEmpty() ? formato.Email2() : formato.Email1();
    Language = formato.Idioma();
    AddressLookup = [](QObject* owner) { return new TluEmailProveedoresContactos(owner); };
    AddressLookupKey = Variant(proveedor);
}

TkxQueryPageReport* TqzPV102B::CrearInforme()
{
    auto* informe = new TqrPedidosCompras(this, Connection());
    informe->SetTipoDoc(kTipoDocPresupuestoCompra);
    return informe;
}

void TqzPV102B::PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero)
{
    auto* pedidos = static_cast<TqrPedidosCompras*>(informe);
    pedidos->SetFormato(formato);
    pedidos->Numero = numero;
}

} // namespace purchases
