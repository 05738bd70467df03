/*
 * Splits delivery notes into invoices by sorting them on their invoicing key and cutting the
 * sorted list wherever two neighbours may not share an invoice. Sorting and matching use the same
 * field comparison, so notes that belong together are adjacent and one pass is enough.
 */
#include "sales/pcAgruparAlbaranes.h"

#include <algorithm>

namespace sales {

namespace {

// The key's fields in their order, each compared by cmp(a, b) -> <0, 0, >0.
template <typename Cmp>
int CompararClaves(const TClaveFacturacion& a, const TClaveFacturacion& b, bool porProyecto, Cmp texto)
{
    // Compares instead of subtracting, which could overflow for distant values.
    const auto numero = [](int x, int y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = numero(a.Serie, b.Serie)) return c;
    if (int c = numero(a.FraCliente, b.FraCliente)) return c;
    if (int c = texto(a.FormaPago, b.FormaPago)) return c;
    if (int c = texto(a.CtaPago, b.CtaPago)) return c;
    if (int c = numero(a.RegimenIVA, b.RegimenIVA)) return c;
    if (int c = texto(a.Moneda, b.Moneda)) return c;
    if (int c = numero(a.AgrupaAlbaranes, b.AgrupaAlbaranes)) return c;
    if (int c = texto(a.GrupoContable, b.GrupoContable)) return c;
    if (porProyecto)
        if (int c = texto(a.Proyecto, b.Proyecto)) return c;
    if (int c = numero(a.PreciosConIVAIncluido ? 1 : 0, b.PreciosConIVAIncluido ? 1 : 0)) return c;
    if (int c = texto(a.TipoIRPF, b.TipoIRPF)) return c;
    // Testing a alone is enough: AgrupaAlbaranes was compared above, so both keys hold the same
    // value here.
    if (a.AgrupaAlbaranes == kAgruparPorDireccion)
        if (int c = texto(a.EnvCodigo, b.EnvCodigo)) return c;
    return 0;
}

int TextoExacto(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseSensitive); }

// The order of the groups: texts without regard to case, then exactly, so
// that keys equal field by field lie side by side.
int Orden(const TClaveFacturacion& a, const TClaveFacturacion& b, bool porProyecto)
{
    if (int c = CompararClaves(a, b, porProyecto, [](const QString& x, const QString& y) {
            return x.trimmed().compare(y.trimmed(), Qt::CaseInsensitive);
        }))
        return c;
    // Breaks ties of letter case. Without it "EUR", "eur", "EUR" would keep that order, and the
    // two equal notes would land on separate invoices.
    return CompararClaves(a, b, porProyecto, TextoExacto);
}

} // namespace

bool MismaFactura(const TClaveFacturacion& a, const TClaveFacturacion& b, bool porProyecto)
{
    // Such a note does not match even one with an identical key, so it gets its own invoice.
    if (a.AgrupaAlbaranes == kAgruparNo || b.AgrupaAlbaranes == kAgruparNo) return false;
    return CompararClaves(a, b, porProyecto, TextoExacto) == 0;
}

QList<QStringList> AgruparAlbaranes(const QList<TAlbaranAFacturar>& albaranes, bool porProyecto)
{
    QList<TAlbaranAFacturar> ordenados = albaranes;
    // Stability keeps notes with equal keys in the order given.
    std::stable_sort(ordenados.begin(), ordenados.end(), [porProyecto](const TAlbaranAFacturar& a, const TAlbaranAFacturar& b) {
        return Orden(a.Clave, b.Clave, porProyecto) < 0;
    });
    QList<QStringList> grupos;
    const TClaveFacturacion* anterior = nullptr;
    for (const TAlbaranAFacturar& a : ordenados) {
        if (anterior && MismaFactura(*anterior, a.Clave, porProyecto)) grupos.last() << a.Numero;
        else grupos.append(QStringList{a.Numero});
        // Points into ordenados, which must not change during the loop.
        anterior = &a.Clave;
    }
    return grupos;
}

} // namespace sales
