/*
 * Prepares the printing of purchase quotes and orders. LeerParte loads the supplier's settings for
 * the series, CrearInforme makes the report for the subclass's TipoDoc, and PrepararDocumento
 * gives it the format and number to print.
 */
#include "purchases/ui/qzPV102B.h"

#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/purchasesOptions.h"
#include "purchases/qmProveedores.h"
#include "purchases/ui/qrPedidosCompras.h"

namespace purchases {

int TqzImprimirDocumentoCompra::CopiasDocumento() const { return PurchasesOptions().CopiasPedidosCompras; }

// The cast relies on CrearInforme making a TqrPedidosCompras; an override must keep to that type
// or one derived from it.
TqrPedidosCompras* TqzImprimirDocumentoCompra::Informe() const { return static_cast<TqrPedidosCompras*>(InformeDocumento()); }

void TqzImprimirDocumentoCompra::LeerParte(int serie, int proveedor)
{
    TqzGetFormatoDocumento formato(nullptr, Connection());
    formato.Execute(serie, QString::number(proveedor));
    SetFormato(formato.Formato());
    EmailAddress = DireccionEmail(formato.Email1(), formato.Email2());
    Language = formato.Idioma();
    // Only a maker is stored; the contact lookup is created when it is called, under the owner
    // given then, and keyed by the supplier's code.
    AddressLookup = [](QObject* owner) { return new TluEmailProveedoresContactos(owner); };
    AddressLookupKey = Variant(proveedor);
}

TkxQueryPageReport* TqzImprimirDocumentoCompra::CrearInforme()
{
    auto* informe = new TqrPedidosCompras(this, Connection());
    informe->SetTipoDoc(TipoDoc());
    return informe;
}

void TqzImprimirDocumentoCompra::PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero)
{
    auto* documento = static_cast<TqrPedidosCompras*>(informe);
    documento->SetFormato(formato);
    documento->Numero = numero;
}

int TqzPV102B::TipoDoc() const { return kTipoDocPresupuestoCompra; }

// With both addresses filled the second wins; with the second empty the first is returned, which
// may be empty too.
QString TqzPV102B::DireccionEmail(const QString& email1, const QString& email2) const { return !email2.isEmpty() ? email2 : email1; }

} // namespace purchases
