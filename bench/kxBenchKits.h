// The kit structures the kit benchmarks run on, built before the clock in
// a bench database (kxBenchDatabase.h); bench_kits.cpp uses them.
// - FillWhereUsed: the component "C0" that 2,000 kits contain at up to six
//   levels: 500 kits hold C0 directly (level 1), then 500, 400, 300, 200 and
//   100 kits each hold one kit of the level below (levels 2 to 6); every kit
//   also holds seven of 100 filler products "F001".."F100".
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "products/productsSchema.h"

#include "kxBenchDatabase.h"

#include <QStringList>

namespace kxBenchKits {

// Kits per level of the where-used structure (2,000 in all).
inline const QList<int>& WhereUsedLevels()
{
    static const QList<int> levels{500, 500, 400, 300, 200, 100};
    return levels;
}

inline QString KitCode(int level, int n)
{
    return QStringLiteral("K%1-%2").arg(level).arg(n, 4, 10, QChar(u'0'));
}

inline void FillWhereUsed(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables() + products::ProductsTables());
    RunInTransaction(c, [&] {
        QStringList products{QStringLiteral("(1, 'C0', 'Componente', 0, 'Mercaderias')")};
        for (int f = 1; f <= 100; ++f)
            products << QStringLiteral("(1, 'F%1', 'Relleno %1', 0, 'Mercaderias')").arg(f, 3, 10, QChar(u'0'));
        const QList<int>& levels = WhereUsedLevels();
        for (int level = 1; level <= levels.size(); ++level)
            for (int n = 0; n < levels[level - 1]; ++n)
                products << QStringLiteral("(1, '%1', 'Conjunto %1', %2, 'Mercaderias')").arg(KitCode(level, n)).arg(n % 10 == 0 ? 1 : 0);
        for (qsizetype i = 0; i < products.size(); i += 500)
            c.ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Estatus, GrupoContable) VALUES ") +
                            products.mid(i, 500).join(u','));
        QStringList lines;
        for (int level = 1; level <= levels.size(); ++level) {
            for (int n = 0; n < levels[level - 1]; ++n) {
                const QString kit = KitCode(level, n);
                const QString below = level == 1 ? QStringLiteral("C0") : KitCode(level - 1, n % levels[level - 2]);
                lines << QStringLiteral("(1, '%1', 10000, '%2', %3)").arg(kit, below).arg(1 + n % 3);
                for (int k = 1; k <= 7; ++k)
                    lines << QStringLiteral("(1, '%1', %2, 'F%3', 1)").arg(kit).arg((k + 1) * 10000).arg((n + k * 13) % 100 + 1, 3, 10, QChar(u'0'));
            }
        }
        for (qsizetype i = 0; i < lines.size(); i += 500)
            c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES ") +
                            lines.mid(i, 500).join(u','));
    });
    // The statistics the server would gather by itself soon after.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

} // namespace kxBenchKits
