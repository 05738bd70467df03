#include "accounting/zevSubcuentasSaldos.h"

#include "framework/data/kxDB.h"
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

// The group of a row as the unique index has it: nulls as one value each.
QString Clave(const QString& prefijo = QString())
{
    const QString p = prefijo.isEmpty() ? QString() : prefijo + u'.';
    return QStringLiteral("%1Empresa, %1Ejercicio, %1Estado, COALESCE(%1Cuenta, %2), COALESCE(%1Centro, %2), "
                          "COALESCE(%1Proyecto, %2), COALESCE(%1Mes, -1)")
        .arg(p, kNulo);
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
    out << QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS ZEVSubcuentasSaldos_Suma INSTEAD OF INSERT ON ZEVSubcuentasSaldos_Mov BEGIN "
               "INSERT INTO ZEVSubcuentasSaldos (%1) VALUES (NEW.Empresa, NEW.Ejercicio, NEW.Estado, NEW.Cuenta, NEW.Centro, "
               "NEW.Proyecto, NEW.Mes, NEW.Debe, NEW.Haber, NEW.Apuntes) ON CONFLICT (%2) DO UPDATE SET "
               "Debe = %4, Haber = %5, Apuntes = Apuntes + excluded.Apuntes; "
               "DELETE FROM ZEVSubcuentasSaldos WHERE %3 AND Apuntes = 0; END")
               .arg(kColumnas, Clave(), MismaClave(QStringLiteral("ZEVSubcuentasSaldos"), QStringLiteral("NEW")),
                    d.AddMoney(QStringLiteral("Debe"), QStringLiteral("excluded.Debe")),
                    d.AddMoney(QStringLiteral("Haber"), QStringLiteral("excluded.Haber")));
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
                 PgAplicar(PgLinea(QStringLiteral("OLD"), QStringLiteral("-")) + QStringLiteral(" UNION ALL ") +
                           PgLinea(QStringLiteral("NEW"), QString())),
                 PgBloquearEjercicios(QStringLiteral("SELECT Empresa, Ejercicio FROM nuevas")),
                 PgAplicar(PgLineas(QStringLiteral("nuevas"), QString())),
                 PgBloquearEjercicios(QStringLiteral("SELECT Empresa, Ejercicio FROM viejas")),
                 PgAplicar(PgLineas(QStringLiteral("viejas"), QStringLiteral("-"))), kSchemaOfCreation);
    const QString cabecera =
        QStringLiteral("CREATE OR REPLACE FUNCTION ZEVSubcuentasSaldos_Cabecera() RETURNS trigger LANGUAGE plpgsql %3 AS $kxc$ "
                       "DECLARE ceros tid[]; BEGIN "
                       // A new header without lines (the engine writes the header first) changes nothing.
                       "IF TG_OP = 'INSERT' AND NOT EXISTS (SELECT 1 FROM ZEVAsientosLin l WHERE l.Empresa = NEW.Empresa "
                       "AND l.Ejercicio = NEW.Ejercicio AND l.Numero = NEW.Numero) THEN RETURN NULL; END IF; "
                       "%1 %2 RETURN NULL; END $kxc$")
            .arg(PgBloquearEjercicios(QStringLiteral("(OLD.Empresa, OLD.Ejercicio), (NEW.Empresa, NEW.Ejercicio)")),
                 PgAplicar(PgCabecera(QStringLiteral("OLD"), QStringLiteral("-")) + QStringLiteral(" UNION ALL ") +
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
                 PgAplicar(PgCabeceras(QStringLiteral("viejas"), QStringLiteral("nuevas"), QStringLiteral("-")) +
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
    // The functions are written only when missing or of a former version
    // (one that read its tables through the session's search path, or whose
    // header updates went through a row trigger, which goes with it): a
    // start of the program changes nothing.
    return {QStringLiteral("DO $kxdo$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE oid = to_regproc('zevsubcuentassaldos_cabeceras') "
                           "AND array_to_string(proconfig, ' ') LIKE '%search_path=%') THEN %1; %2; %3; "
                           "DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_CabU ON ZEVAsientosCab; END IF; %4 END $kxdo$")
                .arg(lineas, cabecera, cabeceras, triggers.join(u' '))};
}

} // namespace

QStringList SubcuentasSaldosStatements(const TkxDialect& dialect)
{
    const bool sqlite = dialect.Backend() == TkxBackend::SQLite;
    QStringList out;
    out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_ZEVSubcuentasSaldos_Grupo ON ZEVSubcuentasSaldos (%1)").arg(Clave());
    out << (sqlite ? SqliteStatements(dialect) : PgStatements());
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
