// What the tests of the stock kept in totals compare: the kept rows of
// VistaProductosStocks and the movements grouped as they are kept, the
// grouping computed here (independent of the triggers and the rebuild),
// one row a line, the three figures written alike whatever the type the
// backend gives them.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMoney.h"
#include "support/kxTestConnection.h"

#include <string>

inline const QString kStockTotalesGrupo = QStringLiteral("Empresa, Almacen, Producto, Atributo1, Atributo2, Atributo3, "
                                                         "UnidadMedida, NumeroSerie, FechaCaducidad, Tipo");

// The rows with their last three columns as Money texts.
inline QStringList StockTotalesNormalizadas(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows) {
        QStringList f = row.split(u'|');
        for (qsizetype i = f.size() - 3; i < f.size(); ++i)
            if (const auto m = Money::FromSqlText(f[i])) f[i] = m->ToSqlText();
        out << f.join(u'|');
    }
    return out;
}

inline std::string StockTotalesLineas(TkxConnection& c, const QString& sql)
{
    return StockTotalesNormalizadas(KxQueryRows(c, sql, true)).join(u'\n').toStdString();
}

inline std::string StockTotalesGuardadas(TkxConnection& c)
{
    return StockTotalesLineas(
        c, QStringLiteral("SELECT %1, Unidades, Cantidad, NumMovi FROM VistaProductosStocks ORDER BY %1").arg(kStockTotalesGrupo));
}

inline std::string StockTotalesAgrupadas(TkxConnection& c)
{
    return StockTotalesLineas(c, QStringLiteral("SELECT %1, %2 AS Unidades, %3 AS Cantidad, COUNT(*) AS NumMovi FROM Movimientos "
                                                "GROUP BY %1 ORDER BY %1")
                                     .arg(kStockTotalesGrupo, c.Dialect().SumMoney(QStringLiteral("Unidades")),
                                          c.Dialect().SumMoney(QStringLiteral("COALESCE(Cantidad, 0)"))));
}
