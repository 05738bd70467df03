/*
 * Binds the parameters of a package statement by the prefix of their names, and adds values up
 * into a grand total and a list of totals per unit.
 */
#include "stock/stockEmbalajes.h"

#include "framework/data/kxDBQuery.h"

namespace stock {

void TSQLEmbalaje::Aplicar(TkxQuery& query) const
{
    query.SetSQLText(SQL);
    // The parameters are walked by position, so a statement may carry several for either value.
    for (int i = 0; i < query.Params().Count(); ++i) {
        TkxParam& p = query.Params().Item(i);
        if (p.Name().startsWith(QLatin1String("PEMPRESA")))
            p.SetAsInteger(Empresa);
        else
            p.SetAsString(Numero);
    }
}

void AddTotalEmbalaje(const QString& unidad, Money valor, TTotalesEmbalaje& totales)
{
    totales.Total += valor;
    for (TTotalEmbalaje& t : totales.Unidades) {
        if (t.Unidad.compare(unidad, Qt::CaseInsensitive) == 0) {
            t.Total += valor;
            return;
        }
    }
    if (totales.Unidades.size() >= kMaxUnidadesEmbalaje) return;
    totales.Unidades.append({unidad, valor});
}

} // namespace stock
