#include "accounting/zevSubcuentasSaldos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxRowTriggers.h"

namespace accounting {

namespace {

// What stands for a null centre, project or account in the unique key: a
// text longer than any code the columns hold, so that no code meets it.
const QString kNulo = QStringLiteral("'(sin valor)##########'");

// The group columns, in key order.
const QStringList kGrupo{QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Estado"),
                         QStringLiteral("Cuenta"),  QStringLiteral("Centro"),    QStringLiteral("Proyecto"),
                         QStringLiteral("Mes")};

const QString kColumnas = QStringLiteral("Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber, Apuntes");
const QString kGrupoTexto = QStringLiteral("Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes");

// The sums per sub-account and period alone (no centre, no project), kept
// from the summary rows by triggers on them: the trial balance that
// filters neither reads a tenth of the rows.
const QString kMes = QStringLiteral("ZEVSubcuentasSaldosMes");
const QString kColumnasMes = QStringLiteral("Empresa, Ejercicio, Estado, Cuenta, Mes, Debe, Haber, Apuntes");
const QString kGrupoMes = QStringLiteral("Empresa, Ejercicio, Estado, Cuenta, Mes");

// Where a run keeps the movements of the sums aside (TSaldosAplazados): a
// table of the database on SQLite (whose writer works alone), a table of
// the session on PostgreSQL.
const QString kPendientesSqlite = QStringLiteral("ZEVSubcuentasSaldosPendientes");
const QString kPendientesPg = QStringLiteral("pg_temp.kx_saldos_pendientes");
// The setting that names the schema whose runs keep them aside, for the
// transaction.
const QString kAplazadosPg = QStringLiteral("kx.saldos_aplazados");

// The group of a row as the unique index has it: nulls as one value each.
QString Clave(const QString& prefijo = QString())
{
    const QString p = prefijo.isEmpty() ? QString() : prefijo + u'.';
    return QStringLiteral("%1Empresa, %1Ejercicio, %1Estado, COALESCE(%1Cuenta, %2), COALESCE(%1Centro, %2), "
                          "COALESCE(%1Proyecto, %2), COALESCE(%1Mes, -1)")
        .arg(p, kNulo);
}

// The group of a row of the sums per sub-account and period, as its unique
// index has it.
QString ClaveMes()
{
    return QStringLiteral("Empresa, Ejercicio, Estado, COALESCE(Cuenta, %1), COALESCE(Mes, -1)").arg(kNulo);
}

QString MismaClaveMes(const QString& s, const QString& v)
{
    return QStringLiteral("%1.Empresa = %2.Empresa AND %1.Ejercicio = %2.Ejercicio AND %1.Estado = %2.Estado AND "
                          "COALESCE(%1.Cuenta, %3) = COALESCE(%2.Cuenta, %3) AND COALESCE(%1.Mes, -1) = COALESCE(%2.Mes, -1)")
        .arg(s, v, kNulo);
}

// The same group of the summary row s and of the values v (a trigger's NEW).
QString MismaClave(const QString& s, const QString& v)
{
    return QStringLiteral("%1.Empresa = %2.Empresa AND %1.Ejercicio = %2.Ejercicio AND %1.Estado = %2.Estado AND "
                          "COALESCE(%1.Cuenta, %3) = COALESCE(%2.Cuenta, %3) AND COALESCE(%1.Centro, %3) = COALESCE(%2.Centro, %3) "
                          "AND COALESCE(%1.Proyecto, %3) = COALESCE(%2.Proyecto, %3) AND COALESCE(%1.Mes, -1) = COALESCE(%2.Mes, -1)")
        .arg(s, v, kNulo);
}

// The lines (alias l) joined to their headers (alias c).
const QString kUnion = QStringLiteral("c.Empresa = l.Empresa AND c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero");

// The sums of the lines in a GROUP BY over them and their headers (of
// those the condition `donde` leaves, when given).
QString Sumas(const TkxDialect& d, const QString& donde = QString())
{
    return QStringLiteral("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, %1, %2, COUNT(*) "
                          "FROM ZEVAsientosLin l JOIN ZEVAsientosCab c ON %3%4 "
                          "GROUP BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes")
        .arg(d.SumMoney(QStringLiteral("l.Debe")), d.SumMoney(QStringLiteral("l.Haber")), kUnion,
             donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde);
}

// A line's columns that the summary reads: a change of another (the
// ticking of a statement, a text) leaves it alone.
QString LineaCambia(const QString& distinto)
{
    QStringList c;
    for (const char* n : {"Empresa", "Ejercicio", "Numero", "Cuenta", "Centro", "Proyecto", "Debe", "Haber"})
        c << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QString::fromLatin1(n), distinto);
    return c.join(QStringLiteral(" OR "));
}

QString CabeceraCambia(const QString& distinto)
{
    QStringList c;
    for (const char* n : {"Empresa", "Ejercicio", "Numero", "Estado", "Mes"})
        c << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QString::fromLatin1(n), distinto);
    return c.join(QStringLiteral(" OR "));
}

// ---- SQLite: row triggers that pass each movement (a group and the
// amounts and count to add, negative to subtract) to the view
// ZEVSubcuentasSaldos_Mov, whose INSTEAD OF trigger adds it to its row.
// The amounts are added as the dialect adds money (exactly, to the fourth
// decimal: a double added to a double row after row would drift); the
// former trigger, which added them as doubles, is replaced.

QStringList SqliteStatements(const TkxDialect& d)
{
    QStringList out;
    out << QStringLiteral("CREATE VIEW IF NOT EXISTS ZEVSubcuentasSaldos_Mov AS SELECT %1 FROM ZEVSubcuentasSaldos WHERE 0")
               .arg(kColumnas);
    out << QStringLiteral("DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_Mov");
    // The movements a run keeps aside (TSaldosAplazados): while the table
    // holds a row (the run's first is a movement of nothing), each movement
    // goes there instead of to its summary row.
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 AS SELECT %2 FROM ZEVSubcuentasSaldos WHERE 0").arg(kPendientesSqlite, kColumnas);
    out << QStringLiteral("DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_Suma");
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_Aparta INSTEAD OF INSERT ON ZEVSubcuentasSaldos_Mov "
                          "WHEN EXISTS (SELECT 1 FROM %1) BEGIN INSERT INTO %1 (%2) VALUES (NEW.Empresa, NEW.Ejercicio, "
                          "NEW.Estado, NEW.Cuenta, NEW.Centro, NEW.Proyecto, NEW.Mes, NEW.Debe, NEW.Haber, NEW.Apuntes); END")
               .arg(kPendientesSqlite, kColumnas);
    out << QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_Sumar INSTEAD OF INSERT ON ZEVSubcuentasSaldos_Mov "
               "WHEN NOT EXISTS (SELECT 1 FROM %6) BEGIN "
               "INSERT INTO ZEVSubcuentasSaldos (%1) VALUES (NEW.Empresa, NEW.Ejercicio, NEW.Estado, NEW.Cuenta, NEW.Centro, "
               "NEW.Proyecto, NEW.Mes, NEW.Debe, NEW.Haber, NEW.Apuntes) ON CONFLICT (%2) DO UPDATE SET "
               "Debe = %4, Haber = %5, Apuntes = Apuntes + excluded.Apuntes; "
               "DELETE FROM ZEVSubcuentasSaldos WHERE %3 AND Apuntes = 0; END")
               .arg(kColumnas, Clave(), MismaClave(QStringLiteral("ZEVSubcuentasSaldos"), QStringLiteral("NEW")),
                    d.AddMoney(QStringLiteral("Debe"), QStringLiteral("excluded.Debe")),
                    d.AddMoney(QStringLiteral("Haber"), QStringLiteral("excluded.Haber")), kPendientesSqlite);
    // One line, of the header it has (none: nothing).
    const auto linea = [](const QString& fila, const QString& signo) {
        return QStringLiteral("INSERT INTO ZEVSubcuentasSaldos_Mov SELECT %1.Empresa, %1.Ejercicio, c.Estado, %1.Cuenta, "
                              "%1.Centro, %1.Proyecto, c.Mes, %2%1.Debe, %2%1.Haber, %2 1 FROM ZEVAsientosCab c "
                              "WHERE c.Empresa = %1.Empresa AND c.Ejercicio = %1.Ejercicio AND c.Numero = %1.Numero;")
            .arg(fila, signo);
    };
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_LinI AFTER INSERT ON ZEVAsientosLin BEGIN %1 END")
               .arg(linea(QStringLiteral("NEW"), QString()));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_LinD AFTER DELETE ON ZEVAsientosLin BEGIN %1 END")
               .arg(linea(QStringLiteral("OLD"), QStringLiteral("-")));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_LinU AFTER UPDATE ON ZEVAsientosLin WHEN %1 "
                          "BEGIN %2 %3 END")
               .arg(LineaCambia(QStringLiteral("IS NOT")), linea(QStringLiteral("OLD"), QStringLiteral("-")),
                    linea(QStringLiteral("NEW"), QString()));
    // Every line of one header, at its state and period. The company and
    // year are the header's; the account comes last in the grouping, or
    // SQLite reads the lines through the (Empresa, Cuenta) index, every
    // line of the company for each header, instead of the primary key.
    const auto cabecera = [&d](const QString& fila, const QString& signo) {
        return QStringLiteral("INSERT INTO ZEVSubcuentasSaldos_Mov SELECT l.Empresa, l.Ejercicio, %1.Estado, l.Cuenta, "
                              "l.Centro, l.Proyecto, %1.Mes, %2%3, %2%4, %2COUNT(*) FROM ZEVAsientosLin l "
                              "WHERE l.Empresa = %1.Empresa AND l.Ejercicio = %1.Ejercicio AND l.Numero = %1.Numero "
                              "GROUP BY l.Centro, l.Proyecto, l.Cuenta;")
            .arg(fila, signo, d.SumMoney(QStringLiteral("l.Debe")), d.SumMoney(QStringLiteral("l.Haber")));
    };
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_CabI AFTER INSERT ON ZEVAsientosCab BEGIN %1 END")
               .arg(cabecera(QStringLiteral("NEW"), QString()));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_CabD AFTER DELETE ON ZEVAsientosCab BEGIN %1 END")
               .arg(cabecera(QStringLiteral("OLD"), QStringLiteral("-")));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_CabU AFTER UPDATE ON ZEVAsientosCab WHEN %1 "
                          "BEGIN %2 %3 END")
               .arg(CabeceraCambia(QStringLiteral("IS NOT")), cabecera(QStringLiteral("OLD"), QStringLiteral("-")),
                    cabecera(QStringLiteral("NEW"), QString()));
    return out;
}

// The sums per sub-account and period kept from the summary rows: each
// change of a summary row passes its movement to the view
// ZEVSubcuentasSaldosMes_Mov, whose INSTEAD OF trigger adds it to its row.
QStringList SqliteMesTriggers(const TkxDialect& d)
{
    QStringList out;
    out << QStringLiteral("CREATE VIEW IF NOT EXISTS %1_Mov AS SELECT %2 FROM %1 WHERE 0").arg(kMes, kColumnasMes);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Suma INSTEAD OF INSERT ON %1_Mov BEGIN "
                          "INSERT INTO %1 (%2) VALUES (NEW.Empresa, NEW.Ejercicio, NEW.Estado, NEW.Cuenta, NEW.Mes, NEW.Debe, "
                          "NEW.Haber, NEW.Apuntes) ON CONFLICT (%3) DO UPDATE SET Debe = %4, Haber = %5, "
                          "Apuntes = Apuntes + excluded.Apuntes; DELETE FROM %1 WHERE %6 AND Apuntes = 0; END")
               .arg(kMes, kColumnasMes, ClaveMes(), d.AddMoney(QStringLiteral("Debe"), QStringLiteral("excluded.Debe")),
                    d.AddMoney(QStringLiteral("Haber"), QStringLiteral("excluded.Haber")), MismaClaveMes(kMes, QStringLiteral("NEW")));
    const auto fila = [](const QString& f, const QString& signo) {
        return QStringLiteral("INSERT INTO %1_Mov (%2) VALUES (%3.Empresa, %3.Ejercicio, %3.Estado, %3.Cuenta, %3.Mes, "
                              "%4%3.Debe, %4%3.Haber, %4%3.Apuntes);")
            .arg(kMes, kColumnasMes, f, signo);
    };
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_I AFTER INSERT ON ZEVSubcuentasSaldos BEGIN %2 END")
               .arg(kMes, fila(QStringLiteral("NEW"), QString()));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_D AFTER DELETE ON ZEVSubcuentasSaldos BEGIN %2 END")
               .arg(kMes, fila(QStringLiteral("OLD"), QStringLiteral("-")));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_U AFTER UPDATE ON ZEVSubcuentasSaldos BEGIN %2 %3 END")
               .arg(kMes, fila(QStringLiteral("OLD"), QStringLiteral("-")), fila(QStringLiteral("NEW"), QString()));
    return out;
}

// ---- PostgreSQL: the movements of a statement (the CTE "d": group,
// amounts, count) summed per group and added to the summary rows in key
// order; the rows left without lines are deleted.

QString PgAplicar(const QString& movimientos)
{
    return QStringLiteral(
               "WITH d AS (%1), up AS (INSERT INTO ZEVSubcuentasSaldos AS s (%2) "
               "SELECT %3, SUM(Debe), SUM(Haber), SUM(Apuntes) FROM d GROUP BY %3 "
               "HAVING SUM(Apuntes) <> 0 OR SUM(Debe) <> 0 OR SUM(Haber) <> 0 ORDER BY %3 "
               "ON CONFLICT (%4) DO UPDATE SET Debe = s.Debe + EXCLUDED.Debe, Haber = s.Haber + EXCLUDED.Haber, "
               "Apuntes = s.Apuntes + EXCLUDED.Apuntes RETURNING s.ctid AS fila, s.Apuntes AS quedan) "
               "SELECT array_agg(fila) INTO ceros FROM up WHERE quedan = 0; "
               "IF ceros IS NOT NULL THEN DELETE FROM ZEVSubcuentasSaldos WHERE ctid = ANY(ceros); END IF;")
        .arg(movimientos, kColumnas, kGrupoTexto, Clave());
}

// The movements of a trigger's statement: kept aside, summed per group,
// while the transaction's run keeps them aside in this schema, else added
// to the summary rows at once.
QString PgMover(const QString& movimientos)
{
    return QStringLiteral("IF current_setting('%1', true) IS NOT DISTINCT FROM current_schema() THEN "
                          "INSERT INTO %2 (%3) SELECT %4, SUM(Debe), SUM(Haber), SUM(Apuntes) FROM (%5) d GROUP BY %4; "
                          "ELSE %6 END IF;")
        .arg(kAplazadosPg, kPendientesPg, kColumnas, kGrupoTexto, movimientos, PgAplicar(movimientos));
}

// The lock of the fiscal-year rows of those (Empresa, Ejercicio) pairs, in key order.
QString PgBloquearEjercicios(const QString& pares)
{
    return QStringLiteral("PERFORM 1 FROM ZEVEjercicios e WHERE (e.Empresa, e.Ejercicio) IN (%1) "
                          "ORDER BY e.Empresa, e.Ejercicio FOR NO KEY UPDATE;")
        .arg(pares);
}

QString PgLineas(const QString& tabla, const QString& signo)
{
    return QStringLiteral("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, %1l.Debe AS Debe, "
                          "%1l.Haber AS Haber, %1 1 AS Apuntes FROM %2 l JOIN ZEVAsientosCab c ON %3")
        .arg(signo, tabla, kUnion);
}

QString PgLinea(const QString& fila, const QString& signo)
{
    return QStringLiteral("SELECT %1.Empresa, %1.Ejercicio, c.Estado, %1.Cuenta, %1.Centro, %1.Proyecto, c.Mes, "
                          "%2%1.Debe AS Debe, %2%1.Haber AS Haber, %2 1 AS Apuntes FROM ZEVAsientosCab c "
                          "WHERE c.Empresa = %1.Empresa AND c.Ejercicio = %1.Ejercicio AND c.Numero = %1.Numero")
        .arg(fila, signo);
}

QString PgCabecera(const QString& fila, const QString& signo)
{
    return QStringLiteral("SELECT l.Empresa, l.Ejercicio, %1.Estado, l.Cuenta, l.Centro, l.Proyecto, %1.Mes, "
                          "%2l.Debe AS Debe, %2l.Haber AS Haber, %2 1 AS Apuntes FROM ZEVAsientosLin l "
                          "WHERE l.Empresa = %1.Empresa AND l.Ejercicio = %1.Ejercicio AND l.Numero = %1.Numero")
        .arg(fila, signo);
}

// The lines of the headers of the transition table `tabla` (alias h), at
// their state and period, negated by `signo`. A header whose key stands in
// `otra` at the same state and period is left out: an update that changes
// neither (a comment, the stamps) subtracts and adds the same sums, so
// neither side reads its lines.
QString PgCabeceras(const QString& tabla, const QString& otra, const QString& signo)
{
    return QStringLiteral("SELECT l.Empresa, l.Ejercicio, h.Estado, l.Cuenta, l.Centro, l.Proyecto, h.Mes, %1l.Debe AS Debe, "
                          "%1l.Haber AS Haber, %1 1 AS Apuntes FROM %2 h JOIN ZEVAsientosLin l ON l.Empresa = h.Empresa "
                          "AND l.Ejercicio = h.Ejercicio AND l.Numero = h.Numero WHERE NOT EXISTS (SELECT 1 FROM %3 x "
                          "WHERE x.Empresa = h.Empresa AND x.Ejercicio = h.Ejercicio AND x.Numero = h.Numero "
                          "AND x.Estado IS NOT DISTINCT FROM h.Estado AND x.Mes IS NOT DISTINCT FROM h.Mes)")
        .arg(signo, tabla, otra);
}

// Creates a trigger unless one of that name is on the table already.
QString PgTrigger(const QString& nombre, const QString& tabla, const QString& definicion)
{
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass('%2') AND tgname = lower('%1')) "
                          "THEN CREATE TRIGGER %1 %3; END IF;")
        .arg(nombre, tabla.toLower(), definicion);
}

// The functions read their tables in the schema they were made in, not in
// the search path of the session whose statement fires them (a program
// connected to another schema that writes this one's entries).
const QString kSchemaOfCreation = QStringLiteral("SET search_path FROM CURRENT");

QStringList PgStatements()
{
    const QString lineas =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Lineas() RETURNS trigger LANGUAGE plpgsql %7 AS $kxl$ "
                       "DECLARE ceros tid[]; BEGIN "
                       "IF TG_LEVEL = 'ROW' THEN %1 %2 "
                       "ELSIF TG_OP = 'INSERT' THEN %3 %4 "
                       "ELSE %5 %6 END IF; RETURN NULL; END $kxl$")
            .arg(PgBloquearEjercicios(QStringLiteral("(OLD.Empresa, OLD.Ejercicio), (NEW.Empresa, NEW.Ejercicio)")),
                 PgMover(PgLinea(QStringLiteral("OLD"), QStringLiteral("-")) + QStringLiteral(" UNION ALL ") +
                           PgLinea(QStringLiteral("NEW"), QString())),
                 PgBloquearEjercicios(QStringLiteral("SELECT Empresa, Ejercicio FROM nuevas")),
                 PgMover(PgLineas(QStringLiteral("nuevas"), QString())),
                 PgBloquearEjercicios(QStringLiteral("SELECT Empresa, Ejercicio FROM viejas")),
                 PgMover(PgLineas(QStringLiteral("viejas"), QStringLiteral("-"))), kSchemaOfCreation);
    const QString cabecera =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Cabecera() RETURNS trigger LANGUAGE plpgsql %3 AS $kxc$ "
                       "DECLARE ceros tid[]; BEGIN "
                       // A new header without lines (the engine writes the header first) changes nothing.
                       "IF TG_OP = 'INSERT' AND NOT EXISTS (SELECT 1 FROM ZEVAsientosLin l WHERE l.Empresa = NEW.Empresa "
                       "AND l.Ejercicio = NEW.Ejercicio AND l.Numero = NEW.Numero) THEN RETURN NULL; END IF; "
                       "%1 %2 RETURN NULL; END $kxc$")
            .arg(PgBloquearEjercicios(QStringLiteral("(OLD.Empresa, OLD.Ejercicio), (NEW.Empresa, NEW.Ejercicio)")),
                 PgMover(PgCabecera(QStringLiteral("OLD"), QStringLiteral("-")) + QStringLiteral(" UNION ALL ") +
                           PgCabecera(QStringLiteral("NEW"), QString())),
                 kSchemaOfCreation);
    // The headers an UPDATE statement changed, all at once: their lines
    // leave the sums of their former state and period and join those of
    // the new. A row trigger adds to the same few summary rows (the month's
    // sales and VAT accounts) once per header: a run marking its 10,000
    // entries for the journal changed each of them 10,000 times in one
    // transaction, and each change found its row at the end of a longer
    // chain of the row's own former versions (a time that grew with the
    // square of the entries). The lines are read by key, whatever the size
    // of the statement the session's plan was first made for.
    const QString cabeceras =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Cabeceras() RETURNS trigger LANGUAGE plpgsql %3 AS $kxs$ "
                       "DECLARE ceros tid[]; BEGIN %1 %2 RETURN NULL; END $kxs$")
            .arg(PgBloquearEjercicios(QStringLiteral("SELECT Empresa, Ejercicio FROM viejas UNION SELECT Empresa, Ejercicio FROM nuevas")),
                 PgMover(PgCabeceras(QStringLiteral("viejas"), QStringLiteral("nuevas"), QStringLiteral("-")) +
                           QStringLiteral(" UNION ALL ") +
                           PgCabeceras(QStringLiteral("nuevas"), QStringLiteral("viejas"), QString())),
                 QString::fromLatin1(kKeyedTriggerFunctionSettings));
    const QString lin = QStringLiteral("ZEVAsientosLin");
    const QString cab = QStringLiteral("ZEVAsientosCab");
    QStringList triggers;
    triggers << PgTrigger(QStringLiteral("ZEVSubcuentasSaldos_LinI"), lin,
                          QStringLiteral("AFTER INSERT ON ZEVAsientosLin REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT "
                                         "EXECUTE FUNCTION ZEVSubcuentasSaldos_Lineas()"))
             << PgTrigger(QStringLiteral("ZEVSubcuentasSaldos_LinD"), lin,
                          QStringLiteral("AFTER DELETE ON ZEVAsientosLin REFERENCING OLD TABLE AS viejas FOR EACH STATEMENT "
                                         "EXECUTE FUNCTION ZEVSubcuentasSaldos_Lineas()"))
             << PgTrigger(QStringLiteral("ZEVSubcuentasSaldos_LinU"), lin,
                          QStringLiteral("AFTER UPDATE ON ZEVAsientosLin FOR EACH ROW WHEN (%1) "
                                         "EXECUTE FUNCTION ZEVSubcuentasSaldos_Lineas()")
                              .arg(LineaCambia(QStringLiteral("IS DISTINCT FROM"))))
             << PgTrigger(QStringLiteral("ZEVSubcuentasSaldos_CabID"), cab,
                          QStringLiteral("AFTER INSERT OR DELETE ON ZEVAsientosCab FOR EACH ROW "
                                         "EXECUTE FUNCTION ZEVSubcuentasSaldos_Cabecera()"))
             << PgTrigger(QStringLiteral("ZEVSubcuentasSaldos_CabU"), cab,
                          QStringLiteral("AFTER UPDATE ON ZEVAsientosCab REFERENCING OLD TABLE AS viejas NEW TABLE AS nuevas "
                                         "FOR EACH STATEMENT EXECUTE FUNCTION ZEVSubcuentasSaldos_Cabeceras()"));
    // The sums per sub-account and period, kept from the summary rows a
    // statement changed (they are written under the fiscal years' locks
    // the summary's triggers take), in key order.
    const auto mesDe = [](const QString& tabla, const QString& signo) {
        return QStringLiteral("SELECT Empresa, Ejercicio, Estado, Cuenta, Mes, %1Debe AS Debe, %1Haber AS Haber, "
                              "%1Apuntes AS Apuntes FROM %2")
            .arg(signo, tabla);
    };
    const auto mesAplicar = [](const QString& movimientos) {
        return QStringLiteral("WITH d AS (%1), up AS (INSERT INTO %2 AS s (%3) SELECT %4, SUM(Debe), SUM(Haber), SUM(Apuntes) "
                              "FROM d GROUP BY %4 HAVING SUM(Apuntes) <> 0 OR SUM(Debe) <> 0 OR SUM(Haber) <> 0 ORDER BY %4 "
                              "ON CONFLICT (%5) DO UPDATE SET Debe = s.Debe + EXCLUDED.Debe, Haber = s.Haber + EXCLUDED.Haber, "
                              "Apuntes = s.Apuntes + EXCLUDED.Apuntes RETURNING s.ctid AS fila, s.Apuntes AS quedan) "
                              "SELECT array_agg(fila) INTO ceros FROM up WHERE quedan = 0; "
                              "IF ceros IS NOT NULL THEN DELETE FROM %2 WHERE ctid = ANY(ceros); END IF;")
            .arg(movimientos, kMes, kColumnasMes, kGrupoMes, ClaveMes());
    };
    const QString mes =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_Sumar() RETURNS trigger LANGUAGE plpgsql %2 AS $kxm$ "
                       "DECLARE ceros tid[]; BEGIN IF TG_OP = 'INSERT' THEN %3 ELSIF TG_OP = 'DELETE' THEN %4 ELSE %5 END IF; "
                       "RETURN NULL; END $kxm$")
            .arg(kMes, kSchemaOfCreation, mesAplicar(mesDe(QStringLiteral("nuevas"), QString())),
                 mesAplicar(mesDe(QStringLiteral("viejas"), QStringLiteral("-"))),
                 mesAplicar(mesDe(QStringLiteral("viejas"), QStringLiteral("-")) + QStringLiteral(" UNION ALL ") +
                            mesDe(QStringLiteral("nuevas"), QString())));
    const QString sal = QStringLiteral("ZEVSubcuentasSaldos");
    triggers << PgTrigger(kMes + QStringLiteral("_I"), sal,
                          QStringLiteral("AFTER INSERT ON ZEVSubcuentasSaldos REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT "
                                         "EXECUTE FUNCTION %1_Sumar()").arg(kMes))
             << PgTrigger(kMes + QStringLiteral("_D"), sal,
                          QStringLiteral("AFTER DELETE ON ZEVSubcuentasSaldos REFERENCING OLD TABLE AS viejas FOR EACH STATEMENT "
                                         "EXECUTE FUNCTION %1_Sumar()").arg(kMes))
             << PgTrigger(kMes + QStringLiteral("_U"), sal,
                          QStringLiteral("AFTER UPDATE ON ZEVSubcuentasSaldos REFERENCING OLD TABLE AS viejas NEW TABLE AS nuevas "
                                         "FOR EACH STATEMENT EXECUTE FUNCTION %1_Sumar()").arg(kMes));
    // A run's start (TSaldosAplazados): the session's table of the
    // movements kept aside (emptied by every commit), and the setting that
    // sends this schema's movements there until the transaction ends.
    const QString aplazar =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Aplazar() RETURNS void LANGUAGE plpgsql %5 AS $kxp$ BEGIN "
                       "IF to_regclass('%1') IS NULL THEN CREATE TEMP TABLE %2 ON COMMIT DELETE ROWS AS "
                       "SELECT %3 FROM ZEVSubcuentasSaldos WITH NO DATA; END IF; "
                       "PERFORM set_config('%4', current_schema(), true); END $kxp$")
            .arg(kPendientesPg, kPendientesPg.section(u'.', 1), kColumnas, kAplazadosPg, kSchemaOfCreation);
    // The movements kept aside added to the summary rows, once per group,
    // after the fiscal years' rows are locked (as the triggers lock them);
    // the table is emptied.
    const QString aplicar =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Aplicar() RETURNS void LANGUAGE plpgsql %4 AS $kxa$ "
                       "DECLARE ceros tid[]; BEGIN IF to_regclass('%1') IS NULL THEN RETURN; END IF; %2 %3 "
                       "TRUNCATE %1; END $kxa$")
            .arg(kPendientesPg, PgBloquearEjercicios(QStringLiteral("SELECT DISTINCT Empresa, Ejercicio FROM ") + kPendientesPg),
                 PgAplicar(QStringLiteral("SELECT %1 FROM %2").arg(kColumnas, kPendientesPg)), kSchemaOfCreation);
    // The functions are written only when missing or of a former version
    // (one without the runs' movements kept aside, one that read its tables
    // through the session's search path, or whose header updates went
    // through a row trigger, which goes with it): a start of the program
    // changes nothing.
    return {QStringLiteral("DO $kxdo$ BEGIN IF to_regproc('zevsubcuentassaldos_aplicar') IS NULL OR "
                           "to_regproc('zevsubcuentassaldosmes_sumar') IS NULL OR NOT EXISTS (SELECT 1 FROM pg_proc "
                           "WHERE oid = to_regproc('zevsubcuentassaldos_cabeceras') "
                           "AND array_to_string(proconfig, ' ') LIKE '%search_path=%') THEN %1; %2; %3; %5; %6; %7; "
                           "DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_CabU ON ZEVAsientosCab; END IF; %4 END $kxdo$")
                .arg(lineas, cabecera, cabeceras, triggers.join(u' '), aplazar, aplicar, mes)};
}

} // namespace

QStringList SubcuentasSaldosStatements(const TkxDialect& dialect)
{
    const bool sqlite = dialect.Backend() == TkxBackend::SQLite;
    QStringList out;
    out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_ZEVSubcuentasSaldos_Grupo ON ZEVSubcuentasSaldos (%1)").arg(Clave());
    // The sums per sub-account and period: the table, its unique index and
    // its first filling from the summary rows already there (a database
    // upgraded to it), before the triggers that keep it.
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 AS SELECT %2 FROM ZEVSubcuentasSaldos WHERE 1 = 0").arg(kMes, kColumnasMes);
    out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_%1_Grupo ON %1 (%2)").arg(kMes, ClaveMes());
    out << QStringLiteral("INSERT INTO %1 (%2) SELECT %3, %4, %5, SUM(Apuntes) FROM ZEVSubcuentasSaldos "
                          "WHERE NOT EXISTS (SELECT 1 FROM %1) GROUP BY %3")
               .arg(kMes, kColumnasMes, kGrupoMes, dialect.SumMoney(QStringLiteral("Debe")), dialect.SumMoney(QStringLiteral("Haber")));
    out << (sqlite ? SqliteStatements(dialect) + SqliteMesTriggers(dialect) : PgStatements());
    // The lines already there (a database upgraded to the table).
    out << QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (%1) %2")
               .arg(kColumnas, Sumas(dialect, QStringLiteral("NOT EXISTS (SELECT 1 FROM ZEVSubcuentasSaldos)")));
    return out;
}

QString CuentaSaldosIndexada(const QString& alias)
{
    return QStringLiteral("COALESCE(%1.Cuenta, %2)").arg(alias, kNulo);
}

QString CuentaSaldosNula()
{
    return kNulo;
}

QString TablaSaldosMes()
{
    return kMes;
}

// ---- The movements kept aside for a run.

namespace {

// SQLite: the movements of nothing that mark the run's start (the
// triggers keep the movements aside while the table holds a row).
QString SqliteMarca()
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0)")
        .arg(kPendientesSqlite, kColumnas);
}

// SQLite: what was kept, added to the summary rows per group; the rows
// left without lines go (found through the groups kept, by the index).
QStringList SqliteAplicar(const TkxDialect& d)
{
    return {QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (%1) SELECT %2, %3, %4, SUM(Apuntes) FROM %5 WHERE 1 GROUP BY %2 "
                           "HAVING SUM(Apuntes) <> 0 OR %3 <> 0 OR %4 <> 0 ORDER BY %2 ON CONFLICT (%6) DO UPDATE SET "
                           "Debe = %7, Haber = %8, Apuntes = Apuntes + excluded.Apuntes")
                .arg(kColumnas, kGrupoTexto, d.SumMoney(QStringLiteral("Debe")), d.SumMoney(QStringLiteral("Haber")),
                     kPendientesSqlite, Clave(), d.AddMoney(QStringLiteral("Debe"), QStringLiteral("excluded.Debe")),
                     d.AddMoney(QStringLiteral("Haber"), QStringLiteral("excluded.Haber"))),
            QStringLiteral("DELETE FROM ZEVSubcuentasSaldos WHERE Apuntes = 0 AND rowid IN (SELECT s.rowid FROM %1 p "
                           "JOIN ZEVSubcuentasSaldos s ON %2)")
                .arg(kPendientesSqlite, MismaClave(QStringLiteral("s"), QStringLiteral("p"))),
            QStringLiteral("DELETE FROM %1").arg(kPendientesSqlite)};
}

} // namespace

TSaldosAplazados::TSaldosAplazados(TkxConnection& connection) : m_connection(connection)
{
    // A database without the summary (a test's tables alone) keeps nothing.
    const bool sqlite = connection.Dialect().Backend() == TkxBackend::SQLite;
    const QString existe = sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(kPendientesSqlite)
                                  : QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE oid = to_regproc('zevsubcuentassaldos_aplazar')");
    const QList<VariantList> filas = KxPreparedRows(connection, existe, {});
    if (filas.isEmpty() || filas.first().first().ToInt() == 0) {
        m_activos = false;
        return;
    }
    if (sqlite) {
        // Whatever a former run of this transaction left, then the mark.
        Volcar(true);
    } else {
        connection.ExecuteDirect(QStringLiteral("SELECT ZEVSubcuentasSaldos_Aplazar()"));
    }
}

TSaldosAplazados::~TSaldosAplazados()
{
    if (!m_activos || !m_connection.InTransaction()) return;
    try {
        Terminar();
    } catch (...) {
        // On the way to a rollback: what was kept goes with it.
    }
}

void TSaldosAplazados::Aplicar()
{
    if (m_activos) Volcar(true);
}

void TSaldosAplazados::Terminar()
{
    if (!m_activos) return;
    m_activos = false;
    Volcar(false);
    if (m_connection.Dialect().Backend() != TkxBackend::SQLite)
        m_connection.ExecuteDirect(QStringLiteral("SELECT set_config('%1', '', true)").arg(kAplazadosPg));
}

void TSaldosAplazados::Volcar(bool seguir)
{
    if (m_connection.Dialect().Backend() == TkxBackend::SQLite) {
        for (const QString& sql : SqliteAplicar(m_connection.Dialect())) m_connection.ExecuteDirect(sql);
        if (seguir) m_connection.ExecuteDirect(SqliteMarca());
    } else {
        m_connection.ExecuteDirect(QStringLiteral("SELECT ZEVSubcuentasSaldos_Aplicar()"));
    }
}

namespace {

// "Regenerando Saldos..." in the status bar, with the hourglass, while the
// rebuild runs; the text is cleared afterwards, also when it fails.
class TEstadoRegenerando {
public:
    TEstadoRegenerando()
    {
        if (BusyStatusHook()) BusyStatusHook()(QStringLiteral("Regenerando Saldos..."), true);
    }
    ~TEstadoRegenerando()
    {
        if (BusyStatusHook()) BusyStatusHook()(QString(), false);
    }
    TEstadoRegenerando(const TEstadoRegenerando&) = delete;
    TEstadoRegenerando& operator=(const TEstadoRegenerando&) = delete;
};

} // namespace

void RegenerarVistasSaldos(TkxConnection& connection)
{
    const TEstadoRegenerando estado;
    RunInTransaction(connection, [&] {
        if (connection.Dialect().Backend() != TkxBackend::SQLite)
            connection.ExecuteDirect(QStringLiteral("LOCK TABLE ZEVSubcuentasSaldos IN EXCLUSIVE MODE"));
        connection.ExecuteDirect(QStringLiteral("DELETE FROM ZEVSubcuentasSaldos"));
        connection.ExecuteDirect(QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (%1) %2").arg(kColumnas, Sumas(connection.Dialect())));
    });
}

} // namespace accounting
