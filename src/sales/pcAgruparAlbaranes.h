// How the invoicing of many delivery notes splits them into invoices: the
// notes whose invoicing data agree field by field share an invoice, unless
// their grouping choice (AgrupaAlbaranes) asks for one invoice per note
// (1), or per ship-to address (2). The fields are compared one by one, never
// as their texts run together, so that two different payment methods or
// accounts can never look alike.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sales {

// AgrupaAlbaranes of the customer and the note.
enum : int { kAgruparSi = 0, kAgruparNo = 1, kAgruparPorDireccion = 2 };

// The fields of a delivery-note header that must agree on one invoice.
struct TClaveFacturacion {
    int Serie = 0;
    int FraCliente = 0;
    QString FormaPago;
    QString CtaPago;
    int RegimenIVA = 0;
    QString Moneda;
    int AgrupaAlbaranes = kAgruparSi;
    QString GrupoContable;
    QString Proyecto;
    bool PreciosConIVAIncluido = false;
    QString TipoIRPF;
    QString EnvCodigo;
};

// A delivery note to invoice with its key.
struct TAlbaranAFacturar {
    QString Numero;
    TClaveFacturacion Clave;
};

// True when two notes may share an invoice: every field of the key equal
// (texts trimmed, letter case kept), the project only when
// porProyecto, the ship-to address only when the grouping is by address,
// and never when the grouping choice is one invoice per note.
bool MismaFactura(const TClaveFacturacion& a, const TClaveFacturacion& b, bool porProyecto);

// The notes split into invoices, each a list of note numbers. The groups
// come in the order of their keys (series, invoiced customer, payment
// method ...; texts without regard to letter case); inside a group the
// notes keep the order given. porProyecto is the company's
// "FacturacionAgrupaAlbaranesPorProyecto".
QList<QStringList> AgruparAlbaranes(const QList<TAlbaranAFacturar>& albaranes, bool porProyecto);

} // namespace sales
