/*
 * Finds the one promotion that fits a product, customer, date and variant, and copies it into the
 * public fields. Execute clears those fields, then runs up to two prepared queries, the one for
 * selected customers before the one for everyone. After each run Choose orders the rows in memory,
 * picks the first that fits and loads it; a hit ends the search. The fields therefore hold either
 * one whole promotion or the cleared values.
 */
#include "sales/qmPromocionesVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sales {

namespace {

// The statement of one of the two searches: for selected customers (with
// the join of PromocionesClientes) or for every customer. The order the
// database gives is not used: the rows are ordered below, alike on every
// backend.
QStringList PromotionStatement(bool selected)
{
    QStringList lines{
        QStringLiteral("SELECT"),
        QStringLiteral("   Promociones.Codigo, Promociones.Descripcion, Promociones.TipoPromocion, Promociones.Precio, "),
        QStringLiteral("   Promociones.Dto1, Promociones.Dto2, Promociones.UnidadesCalculoSinCargo, Promociones.UnidadesSinCargo, "),
        QStringLiteral("   Promociones.UnidadesPedidoMinimo, Promociones.MostrarMensajeAviso, Promociones.Dto3 "),
        QStringLiteral(",    PromocionesProductos.Atributo1, PromocionesProductos.Atributo2, PromocionesProductos.Atributo3"),
        QStringLiteral("FROM"),
        QStringLiteral("   Promociones"),
        QStringLiteral("LEFT JOIN PromocionesProductos ON (Promociones.Empresa = PromocionesProductos.Empresa) AND"),
        QStringLiteral("   (Promociones.Codigo = PromocionesProductos.Codigo)"),
    };
    if (selected)
        lines << QStringLiteral("LEFT JOIN PromocionesClientes ON (Promociones.Empresa = PromocionesClientes.Empresa) AND")
              << QStringLiteral("   (Promociones.Codigo = PromocionesClientes.Codigo)");
    lines << QStringLiteral("WHERE") << QStringLiteral("       (Promociones.Empresa = :PARAM_EMPRESA) AND")
          << QStringLiteral("       (Promociones.Estado = 0) AND")
          << QStringLiteral("       (Promociones.Clientes = %1) AND").arg(selected ? 1 : 0);
    // PARAM_CLIENTE exists only in this variant, so Execute binds it for m_selected alone. The
    // conditions on the customer and on the product reject rows without a match, which makes the
    // left joins act as inner joins.
    if (selected) lines << QStringLiteral("       (PromocionesClientes.Cliente = :PARAM_CLIENTE) AND");
    lines << QStringLiteral("       (PromocionesProductos.Producto = :PARAM_PRODUCTO) AND")
          << QStringLiteral("       (:PARAM_FECHA BETWEEN Promociones.FechaInicio and Promociones.FechaFin)");
    return lines;
}

// The sort keys of one row, with Index as its position in the query result: after sorting, Choose
// needs it to find the way back to the full row.
struct TPromotionRow {
    std::array<QString, 3> Atributos; // trimmed
    QString Codigo;
    int Index = 0;
};

bool PromotionWithoutAttributes(const TPromotionRow& r)
{
    return r.Atributos[0].isEmpty() && r.Atributos[1].isEmpty() && r.Atributos[2].isEmpty();
}

// Rows without attributes first; then by the attributes without letter
// case (an empty one first); last by the code.
bool PromotionBefore(const TPromotionRow& a, const TPromotionRow& b)
{
    // For example, a row without attributes comes before one for "Blue", and that one before one
    // for "red"; two rows for "red" and "RED" are equal here and go by their code.
    if (PromotionWithoutAttributes(a) != PromotionWithoutAttributes(b)) return PromotionWithoutAttributes(a);
    for (int i = 0; i < 3; ++i) {
        const int c = a.Atributos[i].compare(b.Atributos[i], Qt::CaseInsensitive);
        if (c != 0) return c < 0;
    }
    return a.Codigo < b.Codigo;
}

bool PromotionMatches(const TPromotionRow& r, const std::array<QString, 3>& line)
{
    // An empty attribute in the row fits any value: a row with only "Red" matches Red in every
    // size. The row's attributes were trimmed when loaded; the line's are trimmed here.
    for (int i = 0; i < 3; ++i)
        if (!r.Atributos[i].isEmpty() && r.Atributos[i].compare(line[i].trimmed(), Qt::CaseInsensitive) != 0) return false;
    return true;
}

} // namespace

TqzPromocionesVentas::TqzPromocionesVentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_selected(new TkxQuery(this)), m_everyone(new TkxQuery(this))
{
    TkxConnection* c = connection ? connection : MainConnection();
    m_selected->SetConnection(c);
    m_everyone->SetConnection(c);
    m_selected->SetSQL(PromotionStatement(true));
    m_everyone->SetSQL(PromotionStatement(false));
}

TqzPromocionesVentas::~TqzPromocionesVentas() = default;

void TqzPromocionesVentas::Clear()
{
    Codigo.clear();
    Descripcion.clear();
    TipoPromocion = 2;
    Precio = Dto1 = Dto2 = Dto3 = Money();
    UnidadesCalculoSinCargo = UnidadesSinCargo = UnidadesPedidoMinimo = Money();
    TipoUnidadesRegalo = 0;
}

bool TqzPromocionesVentas::Choose(TkxQuery& q, int dimVariantes, const QString& a1, const QString& a2, const QString& a3)
{
    std::vector<TPromotionRow> rows;
    int index = 0;
    for (q.First(); !q.Eof(); q.Next(), ++index) {
        TPromotionRow r;
        for (int i = 0; i < 3; ++i) r.Atributos[i] = q.FieldByName(QStringLiteral("Atributo%1").arg(i + 1))->AsString().trimmed();
        r.Codigo = q.FieldByName(QStringLiteral("Codigo"))->AsString();
        r.Index = index;
        rows.push_back(r);
    }
    // Sorting touches only the copies. The query is afterwards moved again from its first row to
    // the chosen Index, so its rows must not change in between.
    std::stable_sort(rows.begin(), rows.end(), PromotionBefore);
    const std::array<QString, 3> line{a1, a2, a3};
    const auto chosen = std::find_if(rows.begin(), rows.end(),
                                     [&](const TPromotionRow& r) { return dimVariantes <= 0 || PromotionMatches(r, line); });
    // With dimVariantes at zero or less the first row in order is taken whatever its attributes,
    // so this is reached only by an empty result or by a variant that no row fits.
    if (chosen == rows.end()) return false;
    q.First();
    for (int i = 0; i < chosen->Index; ++i) q.Next();
    const auto amount = [&](const char* name) { return q.FieldByName(QString::fromLatin1(name))->AsCurrency(); };
    Codigo = q.FieldByName(QStringLiteral("Codigo"))->AsString();
    Descripcion = q.FieldByName(QStringLiteral("Descripcion"))->AsString();
    const int tipo = q.FieldByName(QStringLiteral("TipoPromocion"))->AsInteger();
    // Any other stored value leaves the 2 that Clear set. MostrarMensajeAviso below is filtered
    // the same way, with 0 as the value left.
    if (tipo == 0 || tipo == 1) TipoPromocion = tipo;
    Precio = amount("Precio");
    Dto1 = amount("Dto1");
    Dto2 = amount("Dto2");
    Dto3 = amount("Dto3");
    UnidadesCalculoSinCargo = amount("UnidadesCalculoSinCargo");
    UnidadesSinCargo = amount("UnidadesSinCargo");
    UnidadesPedidoMinimo = amount("UnidadesPedidoMinimo");
    const int regalo = q.FieldByName(QStringLiteral("MostrarMensajeAviso"))->AsInteger();
    if (regalo == 0 || regalo == 1) TipoUnidadesRegalo = regalo;
    return true;
}

bool TqzPromocionesVentas::Execute(int cliente, const QString& producto, const QDateTime& fecha, int dimVariantes,
                                   const QString& atributo1, const QString& atributo2, const QString& atributo3)
{
    Clear();
    if (producto.trimmed().isEmpty()) return false;
    // The order gives precedence: a promotion that lists the customer hides one for everyone, and
    // the second query is not even run then.
    for (TkxQuery* q : {m_selected, m_everyone}) {
        q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
        q->ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(Variant(fecha));
        if (q == m_selected) q->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(cliente);
        RerunQuery(*q);
        if (Choose(*q, dimVariantes, atributo1, atributo2, atributo3)) return true;
    }
    return false;
}

} // namespace sales
