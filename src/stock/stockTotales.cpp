#include "stock/stockTotales.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxRowTriggers.h"

#include <QDateTime>

namespace stock {

namespace {

const QString kTabla = QStringLiteral("VistaProductosStocks");

// The group columns, in the order of the table.
const QStringList kGrupo{QStringLiteral("Empresa"),      QStringLiteral("Almacen"),      QStringLiteral("Producto"),
                         QStringLiteral("Atributo1"),    QStringLiteral("Atributo2"),    QStringLiteral("Atributo3"),
                         QStringLiteral("UnidadMedida"), QStringLiteral("NumeroSerie"),  QStringLiteral("FechaCaducidad"),
                         QStringLiteral("Tipo")};
// Those that may be null.
const QStringList kNulables{QStringLiteral("Atributo1"),    QStringLiteral("Atributo2"),   QStringLiteral("Atributo3"),
                            QStringLiteral("UnidadMedida"), QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad")};

// What stands for a null in the unique key: a text longer than any code
// the columns hold, and a date no movement has, so that no value meets it.
const QString kNulo = QStringLiteral("'(sin valor)##########'");
QString FechaNula(const TkxDialect& d) { return d.DateTimeLiteral(QDateTime(QDate(1000, 1, 1), QTime(0, 0))); }

// A group column as the unique key has it (prefix: "NEW." and the like).
QString EnClave(const TkxDialect& d, const QString& columna, const QString& prefijo = QString())
{
    if (!kNulables.contains(columna)) return prefijo + columna;
    return QStringLiteral("COALESCE(%1%2, %3)")
        .arg(prefijo, columna, columna == QLatin1String("FechaCaducidad") ? FechaNula(d) : kNulo);
}

// The unique key: company, product and warehouse first (the readers seek
// by them), then the rest of the group.
QStringList OrdenClave()
{
    return {QStringLiteral("Empresa"),      QStringLiteral("Producto"),    QStringLiteral("Almacen"),
            QStringLiteral("Atributo1"),    QStringLiteral("Atributo2"),   QStringLiteral("Atributo3"),
            QStringLiteral("UnidadMedida"), QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad"),
            QStringLiteral("Tipo")};
}

QString Clave(const TkxDialect& d)
{
    QStringList out;
    for (const QString& c : OrdenClave()) out << EnClave(d, c);
    return out.join(QStringLiteral(", "));
}

// The row of the group of the movement `fila` (NEW or OLD).
QString MismoGrupo(const TkxDialect& d, const QString& fila)
{
    QStringList out;
    for (const QString& c : OrdenClave()) out << EnClave(d, c) + QStringLiteral(" = ") + EnClave(d, c, fila + u'.');
    return out.join(QStringLiteral(" AND "));
}

QString Columnas() { return kGrupo.join(QStringLiteral(", ")) + QStringLiteral(", Unidades, Cantidad, NumMovi"); }

// The movement NEW added to its group, the row made when it is the first
// (the row's own figures named by the table: PostgreSQL would not tell
// them from those of the new one).
QString Sumar(const TkxDialect& d)
{
    QStringList valores;
    for (const QString& c : kGrupo) valores << QStringLiteral("NEW.") + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, NEW.Unidades, COALESCE(NEW.Cantidad, 0), 1) ON CONFLICT (%4) "
                          "DO UPDATE SET Unidades = %5, Cantidad = %6, NumMovi = %1.NumMovi + 1;")
        .arg(kTabla, Columnas(), valores.join(QStringLiteral(", ")), Clave(d),
             d.AddMoney(kTabla + QStringLiteral(".Unidades"), QStringLiteral("excluded.Unidades")),
             d.AddMoney(kTabla + QStringLiteral(".Cantidad"), QStringLiteral("excluded.Cantidad")));
}

// The movement OLD taken from its group; the row goes with its last one.
QString Restar(const TkxDialect& d)
{
    const QString grupo = MismoGrupo(d, QStringLiteral("OLD"));
    return QStringLiteral("UPDATE %1 SET Unidades = %2, Cantidad = %3, NumMovi = NumMovi - 1 WHERE %4; "
                          "DELETE FROM %1 WHERE %4 AND NumMovi <= 0;")
        .arg(kTabla, d.AddMoney(QStringLiteral("Unidades"), QStringLiteral("-OLD.Unidades")),
             d.AddMoney(QStringLiteral("Cantidad"), QStringLiteral("-COALESCE(OLD.Cantidad, 0)")), grupo);
}

const QString kIndicePendientes = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS IX_Movimientos_Pendientes ON Movimientos (Empresa, Producto, Almacen, Fecha) WHERE Recalcular = 1");

// A changed movement waits for the cost recalculation.
const QString kMarcarRecalcular = QStringLiteral("UPDATE Movimientos SET Recalcular = 1 WHERE Numero = NEW.Numero AND Recalcular <> 1;");

// The columns whose change moves a movement between groups or changes its
// figures: the kept totals follow.
QStringList ColumnasTotales()
{
    return kGrupo + QStringList{QStringLiteral("Unidades"), QStringLiteral("Cantidad")};
}

// Whether one of `columnas` changed.
QString Cambia(const QStringList& columnas, const QString& distinto)
{
    QStringList out;
    for (const QString& c : columnas) out << QStringLiteral("OLD.%1 %2 NEW.%1").arg(c, distinto);
    return out.join(QStringLiteral(" OR "));
}

// What the cost of a movement stands on besides its figures.
const QStringList kColumnasCoste{QStringLiteral("Fecha"), QStringLiteral("PrecioNeto"), QStringLiteral("Importe")};

// The columns whose change counts: the group, the figures and what the
// cost of the movement stands on.
QString Cambia(const QString& distinto)
{
    return Cambia(ColumnasTotales() + kColumnasCoste, distinto);
}

// A change of date, price or amount alone that leaves the movement marked
// pending (a document line re-priced, whose write marks it itself) has
// nothing left to do: only one that leaves it unmarked is marked.
QString SinMarcar(const QString& distinto)
{
    return QStringLiteral("NEW.Recalcular %1 1").arg(distinto);
}

// A movement whose date, price or amount alone changes (a document line
// re-priced) leaves the kept totals as they are: it only waits for the cost
// recalculation. The change triggers of an earlier version (the first took
// every change through the totals, the second marked a movement its own
// write had marked already) are made again.
QStringList SqliteTriggers(const TkxDialect& d)
{
    const QString distinto = QStringLiteral("IS NOT");
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_I AFTER INSERT ON Movimientos BEGIN %2 END").arg(kTabla, Sumar(d)),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_D AFTER DELETE ON Movimientos BEGIN %2 END").arg(kTabla, Restar(d)),
            QStringLiteral("DROP TRIGGER IF EXISTS %1_U").arg(kTabla),
            QStringLiteral("CREATE TRIGGER %1_U AFTER UPDATE ON Movimientos WHEN %2 BEGIN %3 %4 %5 END")
                .arg(kTabla, Cambia(ColumnasTotales(), distinto), Sumar(d), Restar(d), kMarcarRecalcular),
            QStringLiteral("DROP TRIGGER IF EXISTS %1_UP").arg(kTabla),
            QStringLiteral("CREATE TRIGGER %1_UP AFTER UPDATE ON Movimientos WHEN (%2) AND NOT (%3) AND %4 BEGIN %5 END")
                .arg(kTabla, Cambia(kColumnasCoste, distinto), Cambia(ColumnasTotales(), distinto), SinMarcar(distinto),
                     kMarcarRecalcular)};
}

// What the writers of one product's stock queue for on PostgreSQL before
// they touch its rows (a transaction lock of the schema, company and
// product of the movement `fila`): two programs changing lines of the same
// product (one's batch from L1 to L2, the other's from L2 to L1; a line's
// two movements deleted in whatever order the table holds them) wait for
// each other instead of each holding a row the other needs. A change of
// product takes its two locks in the order of their keys.
QString Ancla(const QString& fila)
{
    return QStringLiteral("hashtext(concat_ws('|', current_schema(), %1.Empresa, %1.Producto))").arg(fila);
}
const QString kEsperar = QStringLiteral(
    "IF TG_OP <> 'DELETE' THEN a := %1; END IF; IF TG_OP <> 'INSERT' THEN b := %2; END IF; "
    "PERFORM pg_advisory_xact_lock(49, LEAST(a, b)); "
    "IF a <> b THEN PERFORM pg_advisory_xact_lock(49, GREATEST(a, b)); END IF;")
                             .arg(Ancla(QStringLiteral("NEW")), Ancla(QStringLiteral("OLD")));

// Those locks stay until the commit, one per product, in the server's
// shared lock table: a transaction moving more products than it holds (an
// inventory, a cost recalculation lot or an import over the whole
// catalogue) would fail with it full, and every other session's locks
// with it. Past kProductLocksBound products a transaction takes no more of
// them and goes on writing the totals (the rows' own locks keep them
// exact; two writers of a product crossing each other then meet the
// server's deadlock detection). The trigger's calls are counted in a
// setting of the transaction, and every kProductLocksCheckStep calls the
// locks held are counted (in pg_locks, a look at the whole lock table:
// not before the calls could have taken the bound, two locks a call, so
// that a document of a few hundred movements never looks): a run
// repeating a few products keeps queueing for them however long it is.
// The count is -1 once the bound is met.
const QString kLlamadas = QStringLiteral("kx.stock_llamadas");
const QString kEsperarAcotado =
    QStringLiteral("n := COALESCE(NULLIF(current_setting('%1', true), ''), '0')::integer; "
                   "IF n >= 0 THEN n := n + 1; "
                   "IF n % %2 = 0 AND n >= %5 THEN IF (SELECT COUNT(*) FROM pg_locks WHERE pid = pg_backend_pid() AND "
                   "locktype = 'advisory' AND classid = 49 AND objsubid = 2) >= %3 THEN n := -1; END IF; END IF; "
                   "PERFORM set_config('%1', n::text, true); "
                   "IF n >= 0 THEN %4 END IF; END IF;")
        .arg(kLlamadas)
        .arg(kProductLocksCheckStep)
        .arg(kProductLocksBound)
        .arg(kEsperar)
        .arg(kProductLocksBound / 2);

// One function for the three events, written again at every preparation
// (a database of an earlier version gets the writers' wait above, and its
// bound); each trigger is made only when missing, and the change trigger
// again when it is that of an earlier version (without the condition on
// the mark).
QStringList PgTriggers(const TkxDialect& d)
{
    const QString funcion =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_Mover() RETURNS trigger LANGUAGE plpgsql %2 AS $kxv$ DECLARE a integer; b integer; n integer; "
                       "BEGIN %7 %6 IF TG_OP <> 'DELETE' THEN %3 END IF; IF TG_OP <> 'INSERT' THEN %4 END IF; "
                       "IF TG_OP = 'UPDATE' THEN %5 END IF; RETURN NULL; END $kxv$")
            .arg(kTabla, QLatin1String(kKeyedTriggerFunctionSettings), Sumar(d), Restar(d), kMarcarRecalcular, kEsperarAcotado,
                 // A change of date, price or amount alone: only marked,
                 // the totals and their writers' wait left alone.
                 QStringLiteral("IF TG_OP = 'UPDATE' THEN IF NOT (%1) THEN %2 RETURN NULL; END IF; END IF;")
                     .arg(Cambia(ColumnasTotales(), QStringLiteral("IS DISTINCT FROM")), kMarcarRecalcular));
    // `senal`: a text of the trigger's definition as the server gives it
    // back, without which it is made again.
    const auto trigger = [&](const char* sufijo, const char* evento, const QString& cuando, const QString& senal) {
        const QString nombre = kTabla + QLatin1String(sufijo);
        return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass('movimientos') AND "
                              "tgname = lower('%1')%5) THEN DROP TRIGGER IF EXISTS %1 ON Movimientos; "
                              "CREATE TRIGGER %1 AFTER %2 ON Movimientos FOR EACH ROW%3 EXECUTE FUNCTION %4_Mover(); END IF;")
            .arg(nombre, QLatin1String(evento), cuando, kTabla,
                 senal.isEmpty() ? QString() : QStringLiteral(" AND pg_get_triggerdef(oid) ILIKE '%%1%'").arg(senal));
    };
    const QString distinto = QStringLiteral("IS DISTINCT FROM");
    const QString cambio = QStringLiteral(" WHEN ((%1) OR ((%2) AND %3))")
                               .arg(Cambia(ColumnasTotales(), distinto), Cambia(kColumnasCoste, distinto), SinMarcar(distinto));
    return {QStringLiteral("DO $kxdo$ BEGIN %1; %2 %3 %4 END $kxdo$")
                .arg(funcion, trigger("_I", "INSERT", QString(), QString()),
                     trigger("_U", "UPDATE", cambio, SinMarcar(distinto).toLower()), trigger("_D", "DELETE", QString(), QString()))};
}

QString Rellenar(const TkxDialect& d, const QString& donde)
{
    return QStringLiteral("INSERT INTO %1 (%2) %3").arg(kTabla, Columnas(), SumasMovimientosSQL(d, donde));
}

} // namespace

QString SumasMovimientosSQL(const TkxDialect& dialect, const QString& donde)
{
    const QString grupo = kGrupo.join(QStringLiteral(", "));
    return QStringLiteral("SELECT %1, %2, %3, COUNT(*) FROM Movimientos%4 GROUP BY %1")
        .arg(grupo, dialect.SumMoney(QStringLiteral("Unidades")), dialect.SumMoney(QStringLiteral("COALESCE(Cantidad, 0)")),
             donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde);
}

QStringList VistaProductosStocksStatements(const TkxDialect& dialect)
{
    QStringList out;
    out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_inx ON %1 (%2)").arg(kTabla, Clave(dialect));
    out << (dialect.Backend() == TkxBackend::SQLite ? SqliteTriggers(dialect) : PgTriggers(dialect));
    // The movements the triggers mark pending, for the cost recalculation's
    // question of the products and warehouses waiting (it reads only
    // those, not every movement of the company).
    out << kIndicePendientes;
    // The movements already there (a database upgraded to the table), once
    // the triggers keep those that come.
    out << Rellenar(dialect, QStringLiteral("NOT EXISTS (SELECT 1 FROM %1)").arg(kTabla));
    return out;
}

void RebuildVistaProductosStocks(TkxConnection& connection)
{
    const TkxDialect& d = connection.Dialect();
    RunInTransaction(connection, [&] {
        // The writers of movements wait until the rows are made again
        // (SQLite has one writer at a time already); the readers go on
        // reading the old rows.
        if (d.Backend() != TkxBackend::SQLite)
            connection.ExecuteDirect(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(kTabla));
        connection.ExecuteDirect(QStringLiteral("DELETE FROM %1").arg(kTabla));
        connection.ExecuteDirect(Rellenar(d, QString()));
    });
}

} // namespace stock
