#include "sales/pcEmbalajesAlbaran.h"

#include "framework/data/kxDBQuery.h"

namespace sales {

namespace {

// The containers packed per line of the note.
const char* const kEmbalado = "(SELECT Linea, SUM(Cantidad) AS Embalado FROM AlbaranesVentasEmbalajesContenido"
                              " WHERE Empresa = :PEMPRESA2 AND Numero = :PNUMERO2 GROUP BY Linea) E";

} // namespace

void TSQLLineasEmbalaje::Aplicar(TkxQuery& query) const
{
    query.SetSQLText(SQL);
    for (int i = 0; i < query.Params().Count(); ++i) {
        TkxParam& p = query.Params().Item(i);
        if (p.Name().startsWith(QLatin1String("PEMPRESA")))
            p.SetAsInteger(Empresa);
        else
            p.SetAsString(Numero);
    }
}

TSQLLineasEmbalaje BuildSQLLineasPdtesEmbalar(int empresa, const QString& numero)
{
    TSQLLineasEmbalaje r;
    r.Empresa = empresa;
    r.Numero = numero;
    r.SQL = QStringLiteral("SELECT L.*, COALESCE(E.Embalado, 0) AS CALEnvasesAsignados,\n"
                           " COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) AS CALEnvasesPendientes\n"
                           "FROM AlbaranesVentasLin L LEFT JOIN %1 ON E.Linea = L.Linea\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) <> 0\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           "ORDER BY L.CantPorEnvase DESC, L.Envases DESC")
                .arg(QLatin1String(kEmbalado));
    return r;
}

TSQLLineasEmbalaje BuildSQLLineasNoEmbaladas(int empresa, const QString& numero)
{
    TSQLLineasEmbalaje r;
    r.Empresa = empresa;
    r.Numero = numero;
    r.SQL = QStringLiteral("SELECT L.* FROM AlbaranesVentasLin L\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           " AND L.Linea NOT IN (SELECT L2.Linea FROM AlbaranesVentasLin L2 LEFT JOIN %1\n"
                           "  ON E.Linea = L2.Linea WHERE L2.Empresa = :PEMPRESA3 AND L2.Numero = :PNUMERO3\n"
                           "  AND L2.Envases = E.Embalado)\n"
                           "ORDER BY L.Linea")
                .arg(QLatin1String(kEmbalado));
    return r;
}

int SiguientePosEmbalaje(TkxConnection* connection, int empresa, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT MAX(Pos) AS Ultima FROM AlbaranesVentasEmbalajes"
                                " WHERE Empresa = :PEMPRESA AND Numero = :PNUMERO"));
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    q.Open();
    const int ultima = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("Ultima"))->AsInteger();
    q.Close();
    return ultima + 10000;
}

void AddTotalEnbalaje(const QString& unidad, Money valor, TTotalesEmbalaje& totales)
{
    totales.Total += valor;
    for (TTotalEnbalaje& t : totales.Unidades) {
        if (t.Unidad.compare(unidad, Qt::CaseInsensitive) == 0) {
            t.Total += valor;
            return;
        }
    }
    if (totales.Unidades.size() >= kMaxUnidadesEmbalaje) return;
    totales.Unidades.append({unidad, valor});
}

} // namespace sales
