/*
 * Fills the print options of a sales document from its series and customer, then passes the chosen
 * format and number to the report; the order's class supplies the copies and the report.
 */
#include "sales/ui/qzVE202B.h"

#include "framework/data/kxDBConnection.h"
#include "sales/dmClientes.h"
#include "sales/qmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrDocumentosVentas.h"

namespace sales {

void TqzImprimirDocumentoVenta::LeerParte(int serie, int cliente)
{
    TqzGetFormatoDocumento formato(nullptr, Connection());
    formato.Execute(serie, cliente);
    SetFormato(formato.Formato());
    // The second address is used only when the first is empty; with both empty the field stays
    // empty.
    EmailAddress = !formato.EMail1().isEmpty() ? formato.EMail1() : formato.EMail2();
    Language = formato.Idioma();
    AddressLookup = [](QObject* owner) { return new TluEmailClientesContactos(owner); };
    AddressLookupKey = Variant(cliente);
}

void TqzImprimirDocumentoVenta::PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero)
{
    // The unchecked cast holds because CrearInforme is narrowed to return a TqrDocumentosVentas.
    auto* documento = static_cast<TqrDocumentosVentas*>(informe);
    documento->Options.FindByName(QStringLiteral("Formato"))->SetValue(Variant(formato));
    documento->Numero = numero;
}

int TqzVE202B::CopiasDocumento() const { return SalesOptions().CopiasPedidosVentas; }

TqrDocumentosVentas* TqzVE202B::CrearInforme() { return new TqrPedidosVentas(this, Connection()); }

} // namespace sales
