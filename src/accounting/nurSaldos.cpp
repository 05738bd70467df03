/*
 * Reads account balances from the summary tables: for one sub-account, a group, a whole set of
 * accounts or month by month. The classes run on the connection given to them or on one they open
 * themselves, and hand out amounts as Money, with a null sum read as zero. Those that serve many
 * accounts copy their sums into memory, so later searches run no statement, while the two for a
 * single sub-account keep one query and re-run it with new parameters. The shares of indirect
 * centres pass through a temporary table that exists only on the connection that made it, so its
 * writer and its reader must share that connection.
 */
#include "accounting/nurSaldos.h"

#include "accounting/qmZEV.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "accounting/zevUtils.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QLocale>

namespace accounting {

namespace {

// A sum of amounts in the connection's SQL (exact on both backends).
QString Suma(TkxConnection& conn, const char* expr)
{
    return conn.Dialect().SumMoney(QString::fromLatin1(expr));
}

// The double quotes are part of the text, because a name with # in it is no plain SQL identifier;
// use the constant wherever the table is named.
const QString kReparto = QStringLiteral("\"#REPARTO\"");

// The conditions of one statement and the values they bind.
struct TCondiciones {
    // Holds a reference to the dialect, so it must not outlive the connection the dialect came
    // from.
    explicit TCondiciones(const TkxDialect& dialect) : Dialect(dialect) {}

    const TkxDialect& Dialect;
    TkxSQLParamList Params;

    // Adds one value to Params and returns the text that stands for it in the statement. The query
    // that carries this text must therefore be given these same Params.
    QString Valor(const Variant& value) { return Params.Add(value); }

    // The filter text as a condition on the expression, in parentheses;
    // empty for a blank text. prefijo: a plain text value matches as the
    // beginning of the field ("43" every code beginning with 43).
    QString Filtro(const QString& expression, TFieldType type, const QString& text, bool prefijo = false)
    {
        // A blank text means no condition, and the caller has to leave the empty string out of its
        // AND list.
        if (text.trimmed().isEmpty()) return QString();
        TkxFieldFilterParser parser(Dialect);
        parser.QualifiedExpression = true;
        // A text that the parser cannot read stops the calculation with the parser's own message,
        // before the statement that would carry the filter is run.
        if (!parser.Parse(expression, type, text, Params, QString(), prefijo)) throw EStop(parser.ErrorMessage);
        return parser.Result.isEmpty() ? QString() : u'(' + parser.Result + u')';
    }

    // The companies: the first one, and the further ones when given.
    QString Empresas(const QString& expression, int empresa, const QString& otrasEmpresas)
    {
        // All companies go into one filter text: company 1 with the further companies 2|5 gives
        // 1|2|5.
        QString texto = QString::number(empresa);
        if (!otrasEmpresas.trimmed().isEmpty()) texto += u'|' + otrasEmpresas.trimmed();
        return QStringLiteral("( ") + Filtro(expression, TFieldType::Integer, texto) + QStringLiteral(" )");
    }

    QString Periodos(const QString& expression, int desdeMes, int hastaMes)
    {
        // Both months are included: 1 and 3 give BETWEEN 1 AND 3, while equal months need just one
        // value. A first month after the last one matches no row.
        if (desdeMes == hastaMes) return expression + QStringLiteral(" = ") + Valor(Variant(desdeMes));
        return expression + QStringLiteral(" BETWEEN ") + Valor(Variant(desdeMes)) + QStringLiteral(" AND ") +
               Valor(Variant(hastaMes));
    }
};

// Runs the statement and hands each row to `fila`.
template <class F>
void Leer(TkxConnection& connection, const QStringList& sql, const TkxSQLParamList& params,
          std::vector<TFieldType> types, F&& fila)
{
    LeerFilas(connection, sql, params, std::move(types), std::forward<F>(fila));
}

// SUM gives null when it has no rows to add, and a LEFT JOIN gives null when nothing matches; both
// count as zero here. Where null and zero must be told apart, test the field first, as Preparar
// does with FACTOR_INGRESOS.
Money Importe(const TField* field)
{
    return field->IsNull() ? Money() : field->AsCurrency();
}

// A sum the database computed in floating point, back to money once.
Money ImporteReal(const TField* field)
{
    return field->IsNull() ? Money() : Money::FromDouble(field->AsFloat());
}


// Read from the record of the active company, not from the company number that a calculation
// receives.
bool AnaliticaActivada()
{
    return masters::RegistroEmpresaActiva().ContableAnaliticaActivada;
}

} // namespace

// ------------------------------------------------------------ connection

TNURSaldosConexion::TNURSaldosConexion(TkxConnection* connection) : m_connection(connection)
{
    // With no connection given, one is opened here and owned by m_own, so it lives as long as this
    // object. A connection that was passed in is only pointed to, and its owner must keep it
    // alive.
    if (!m_connection) {
        m_own = std::make_unique<TkxConnection>();
        m_own->Open();
        m_connection = m_own.get();
    }
}

// Defined here, where TkxConnection is a complete type, as unique_ptr needs in order to delete it.
TNURSaldosConexion::~TNURSaldosConexion() = default;

// ------------------------------------------------------------ distribution

TNURAnaliticaRepartoCentrosIndirectos::TNURAnaliticaRepartoCentrosIndirectos(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection)
{
}

TNURAnaliticaRepartoCentrosIndirectos::~TNURAnaliticaRepartoCentrosIndirectos() = default;

// Fills the temporary table with one row per indirect and direct centre and the percentage of the
// first that goes to the second. Centres with an empty Formula copy their stored percentages; the
// others get shares worked out from the balances of the given year and months. The table belongs
// to this connection and holds the result of the last call only.
void TNURAnaliticaRepartoCentrosIndirectos::Preparar(int empresa, int ejercicio, int desdeMes, int hastaMes)
{
    TkxConnection& conn = Connection();
    const TkxDialect& d = conn.Dialect();
    // The table may be left from an earlier call on this connection, as when the two years of
    // TNURSaldoGrupoCuentas are worked out one after the other, and CREATE would then fail.
    conn.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + kReparto);
    // Percentages are kept in floating point because a worked-out share need not end within four
    // decimals, as with one third. Sums that use them are therefore read with ImporteReal.
    conn.ExecuteDirect(QStringLiteral("CREATE TEMPORARY TABLE %1 (CentroIndirecto %2, CentroDirecto %2, PorcentajeReparto %3)")
                           .arg(kReparto, d.ColumnType(TFieldType::String, 20), d.ColumnType(TFieldType::Float)));

    struct TCentro {
        QString Codigo, Formula;
    };
    // The indirect centres (Tipo = 1) are read in full before the loop runs further statements on
    // the same connection. Formula is trimmed, so one made of blanks counts as empty and selects
    // the fixed distribution.
    std::vector<TCentro> centros;
    {
        TCondiciones c(d);
        Leer(conn,
             {QStringLiteral("SELECT Codigo, Formula FROM ZEVCentros"),
              QStringLiteral("WHERE Empresa = ") + c.Valor(Variant(empresa)) + QStringLiteral(" AND Tipo = 1"),
              QStringLiteral("ORDER BY Codigo")},
             c.Params, {TFieldType::String, TFieldType::String},
             [&](TkxQuery& q) { centros.push_back({q.Fields()[0]->AsString(), q.Fields()[1]->AsString().trimmed()}); });
    }

    for (const TCentro& centro : centros) {
        if (centro.Formula.isEmpty()) {
            // Fixed distribution: the stored percentages.
            TCondiciones c(d);
            TkxQuery q;
            q.SetConnection(&conn);
            q.SetSQL({QStringLiteral("INSERT INTO ") + kReparto + QStringLiteral(" (CentroIndirecto, CentroDirecto, PorcentajeReparto)"),
                      QStringLiteral("SELECT CentroIndirecto, CentroDirecto, PorcentajeReparto FROM ZEVCentrosIndirectosReparto"),
                      QStringLiteral("WHERE Empresa = ") + c.Valor(Variant(empresa)) +
                          QStringLiteral(" AND CentroIndirecto = ") + c.Valor(Variant(centro.Codigo))});
            c.Params.ApplyTo(q.Params());
            q.ExecSQL();
            continue;
        }
        // Variable distribution: per direct centre d, FACTOR_INGRESOS S(d) is
        // the balance of the accounts beginning with Formula on d; with its
        // stored percentage P(d), the share is S(d) x P(d) / 100 over
        // TOTAL_FACTOR_INGRESOS T, the sum of those products.
        struct TFila {
            QString Directo;
            Money Porcentaje;
            bool ConFactor = false;
            Money Factor;
        };
        std::vector<TFila> filas;
        {
            TCondiciones c(d);
            const QString e1 = c.Valor(Variant(empresa));
            const QString e2 = c.Valor(Variant(empresa));
            // The LEFT JOIN keeps the direct centres without movements, whose factor comes back
            // null. The accounts are matched by comparing their first characters with Formula,
            // over as many characters as Formula has: 70 takes in 700 and 7050001.
            Leer(conn,
                 {QStringLiteral("SELECT R.CentroDirecto, R.PorcentajeReparto, F.FACTOR_INGRESOS"),
                  QStringLiteral("FROM ZEVCentrosIndirectosReparto R"),
                  QStringLiteral("LEFT JOIN (SELECT S.Centro, %1 AS FACTOR_INGRESOS FROM ZEVSubcuentasSaldos S").arg(Suma(conn, "S.Debe - S.Haber")),
                  QStringLiteral("    WHERE S.Empresa = ") + e2 + QStringLiteral(" AND S.Estado = 1 AND S.Ejercicio = ") +
                      c.Valor(Variant(ejercicio)) + QStringLiteral(" AND ") + c.Periodos(QStringLiteral("S.Mes"), desdeMes, hastaMes),
                  QStringLiteral("    AND SUBSTR(S.Cuenta, 1, ") + c.Valor(Variant(static_cast<int>(centro.Formula.size()))) +
                      QStringLiteral(") = ") + c.Valor(Variant(centro.Formula)),
                  QStringLiteral("    GROUP BY S.Centro) F ON F.Centro = R.CentroDirecto"),
                  QStringLiteral("WHERE R.Empresa = ") + e1 + QStringLiteral(" AND R.CentroIndirecto = ") +
                      c.Valor(Variant(centro.Codigo)),
                  QStringLiteral("ORDER BY R.CentroDirecto")},
                 c.Params, {TFieldType::String, TFieldType::BCD, TFieldType::BCD}, [&](TkxQuery& q) {
                     TFila f;
                     f.Directo = q.Fields()[0]->AsString();
                     f.Porcentaje = Importe(q.Fields()[1]);
                     // Remembers whether the factor was null, since Importe turns null into zero:
                     // a centre without movements gets no row, while one whose movements cancel
                     // out gets a share of 0.
                     f.ConFactor = !q.Fields()[2]->IsNull();
                     f.Factor = Importe(q.Fields()[2]);
                     filas.push_back(f);
                 });
        }
        // S and P carry four decimals: their products in units are exact.
        __int128 total = 0;
        // Tells two cases with a total of 0 apart: no direct centre has movements, and the
        // indirect centre is passed over, or the products cancel out, and the calculation stops.
        bool conTotal = false;
        for (const TFila& f : filas) {
            if (!f.ConFactor) continue;
            conTotal = true;
            // The product needs more than 64 bits: a balance of 1,000,000,000 is 10^13 units and
            // 100 per cent is 10^6, which makes 10^19, above the 64-bit limit of about 9.2 x
            // 10^18.
            total += static_cast<__int128>(f.Factor.Units()) * f.Porcentaje.Units();
        }
        // No movement at all: every share would be null, and none is kept.
        if (!conTotal) continue;
        // Balances of 500 and -500 with equal percentages, for example, have movements but leave
        // nothing to divide by.
        if (total == 0)
            throw EStop(QStringLiteral("No se puede repartir el centro indirecto %1: el saldo de las cuentas %2 de sus "
                                       "centros directos suma cero (división por cero).")
                            .arg(centro.Codigo, centro.Formula));
        // One INSERT serves all direct centres of this indirect one; only its parameters change
        // from row to row.
        TkxQuery q;
        q.SetConnection(&conn);
        q.SetSQL({QStringLiteral("INSERT INTO ") + kReparto +
                  QStringLiteral(" (CentroIndirecto, CentroDirecto, PorcentajeReparto) VALUES (:INDIRECTO, :DIRECTO, :PORCENTAJE)")});
        for (const TFila& f : filas) {
            // A direct centre without movements in the accounts gets no row.
            if (!f.ConFactor) continue;
            // Units and signs cancel out in the division. With balances of -600 and -400 and
            // stored percentages of 100 and 50, the products stand as -60000 and -20000, the total
            // as -80000, and the shares are 75 and 25.
            const __int128 producto = static_cast<__int128>(f.Factor.Units()) * f.Porcentaje.Units();
            q.ParamByName(QStringLiteral("INDIRECTO")).SetAsString(centro.Codigo);
            q.ParamByName(QStringLiteral("DIRECTO")).SetAsString(f.Directo);
            q.ParamByName(QStringLiteral("PORCENTAJE"))
                .SetValue(Variant(static_cast<double>(producto) * 100.0 / static_cast<double>(total)));
            q.ExecSQL();
        }
    }
    // Null percentages can only come from the copy of the stored ones, since every share worked
    // out above has a value.
    conn.ExecuteDirect(QStringLiteral("DELETE FROM ") + kReparto + QStringLiteral(" WHERE PorcentajeReparto IS NULL"));
}

// ------------------------------------------------------------ sums of a year

TNURSaldosCuentas::TNURSaldosCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection),
      m_reparto(new TNURAnaliticaRepartoCentrosIndirectos(this, &m_conexion.Connection()))
{
}

// m_reparto is a child of this object, and Qt would delete it in the QObject destructor, when the
// member m_conexion is already gone. Deleting it here keeps the connection alive until nothing
// uses it, and also takes it off the list of children, so it is not deleted twice.
TNURSaldosCuentas::~TNURSaldosCuentas()
{
    delete m_reparto;
    m_reparto = nullptr;
}

// Works out debit and credit per account and keeps them in two maps: m_directos for the amounts
// booked on the accounts, and m_repartidos for the part of the indirect centres that falls to the
// chosen ones. Buscar adds the two. Any failure leaves the object closed, with no half of a
// result.
void TNURSaldosCuentas::Calcular(int empresa, int ejercicio, int desdeMes, int hastaMes, const QString& niveles,
                                 const QString& centros, bool repartir, const QString& proyecto, const QString& cuentas,
                                 const QString& otrasEmpresas)
{
    // Drops the previous result first, so that m_repartido is false again when this call
    // distributes nothing.
    Cerrar();
    TkxConnection& conn = Connection();
    const bool analitica = AnaliticaActivada();
    const QString v = QStringLiteral("ZEVCuentasSaldos");

    // Levels and account, each in parentheses, on the account codes of the
    // relation `a`.
    const auto deCuenta = [&](TCondiciones& c, const QString& a) {
        QStringList out;
        if (!niveles.trimmed().isEmpty()) {
            // The levels become a condition that binds no values; it can come back empty even for
            // a text that is not blank, hence the second test.
            const QString n = BuildNivelesCuentaSQL(niveles, a);
            if (!n.isEmpty()) out << u'(' + n + u')';
        }
        // The last argument makes a plain code match as a beginning: 43 takes in 43, 430 and
        // 43000001, but not 4.
        const QString cuenta = c.Filtro(a + QStringLiteral(".Cuenta"), TFieldType::String, cuentas, true);
        if (!cuenta.isEmpty()) out << cuenta;
        return out;
    };
    // Centre and project, each in parentheses, on the summary rows `a`.
    const auto analiticas = [&](TCondiciones& c, bool conCentro, const QString& a) {
        QStringList out;
        // Centre and project filters count only while analytic accounting is on; otherwise they
        // are passed over without an error. conCentro is false for the distributed part, which
        // chooses its centres in another way.
        if (conCentro && analitica) {
            const QString centro = c.Filtro(a + QStringLiteral(".Centro"), TFieldType::String, centros);
            if (!centro.isEmpty()) out << centro;
        }
        if (analitica && !proyecto.trimmed().isEmpty())
            out << QStringLiteral("(") + a + QStringLiteral(".Proyecto = ") + c.Valor(Variant(proyecto)) + u')';
        return out;
    };

    // Makes the row handler that fills one of the two maps. Every statement groups by account, so
    // no key comes twice and insert overwrites nothing. With real set, the sums are floating point
    // and are rounded to money once, after the database has added them.
    const auto copiar = [&](QHash<QString, TSumas>& destino, bool real) {
        return [&destino, real](TkxQuery& q) {
            destino.insert(q.Fields()[0]->AsString(), real ? TSumas{ImporteReal(q.Fields()[1]), ImporteReal(q.Fields()[2])}
                                                           : TSumas{Importe(q.Fields()[1]), Importe(q.Fields()[2])});
        };
    };

    try {
        {
            // The sums per account that ZEVCuentasSaldos gives, worked out
            // in the other order: the summary rows first summed per
            // sub-account (one walk of the index), then those sums added
            // under their prefixes of 1 to 6 characters and the sub-account
            // itself, as the view adds them. Through the view every summary
            // row would be grouped seven times.
            // Without a centre or a project to filter, the sums per
            // sub-account and period are read instead (a tenth of the rows).
            TCondiciones c(conn.Dialect());
            const QString s = QStringLiteral("S");
            QStringList filas{c.Empresas(s + QStringLiteral(".Empresa"), empresa, otrasEmpresas),
                              s + QStringLiteral(".Ejercicio = ") + c.Valor(Variant(ejercicio)),
                              s + QStringLiteral(".Estado = 1"), c.Periodos(s + QStringLiteral(".Mes"), desdeMes, hastaMes)};
            // Whether this list is empty also decides the table: any condition on centre or
            // project needs the rows of ZEVSubcuentasSaldos.
            const QStringList porAnalitica = analiticas(c, true, s);
            filas << porAnalitica;
            const QString tabla = porAnalitica.isEmpty() ? TablaSaldosMes() : QStringLiteral("ZEVSubcuentasSaldos");
            QStringList prefijos;
            // Sub-account 43000001 adds its sums to 4, 43, 430, 4300, 43000 and 430000, and the
            // line after the loop adds them to 43000001 itself.
            for (int n = 1; n <= 6; ++n)
                prefijos << QStringLiteral("SELECT substr(SC.Cuenta, 1, %1) AS Cuenta, SC.Debe AS Debe, SC.Haber AS Haber FROM SC")
                                .arg(n);
            prefijos << QStringLiteral("SELECT SC.Cuenta AS Cuenta, SC.Debe AS Debe, SC.Haber AS Haber FROM SC");
            // These conditions go on the outer query, over the prefix rows, and not on the
            // sub-accounts inside SC. That is why the derived table carries the name
            // ZEVCuentasSaldos, which deCuenta writes before the column.
            const QStringList cuenta = deCuenta(c, v);
            // The rows are grouped by the expression of CuentaSaldosIndexada, and NULLIF then
            // turns the value of CuentaSaldosNula back into a null account.
            Leer(conn,
                 {QStringLiteral("WITH SC AS (SELECT NULLIF(%1, %2) AS Cuenta, %3 AS Debe, %4 AS Haber")
                      .arg(CuentaSaldosIndexada(s), CuentaSaldosNula(), Suma(conn, "S.Debe"), Suma(conn, "S.Haber")),
                  QStringLiteral("    FROM ") + tabla + QStringLiteral(" S WHERE ") + filas.join(QStringLiteral(" AND ")),
                  QStringLiteral("    GROUP BY ") + CuentaSaldosIndexada(s) + u')',
                  QStringLiteral("SELECT ZEVCuentasSaldos.Cuenta, %1 AS DEBE, %2 AS HABER")
                      .arg(Suma(conn, "ZEVCuentasSaldos.Debe"), Suma(conn, "ZEVCuentasSaldos.Haber")),
                  QStringLiteral("FROM (") + prefijos.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ZEVCuentasSaldos"),
                  cuenta.isEmpty() ? QString() : QStringLiteral("WHERE ") + cuenta.join(QStringLiteral(" AND ")),
                  QStringLiteral("GROUP BY ZEVCuentasSaldos.Cuenta"), QStringLiteral("ORDER BY ZEVCuentasSaldos.Cuenta")},
                 c.Params, {TFieldType::String, TFieldType::BCD, TFieldType::BCD}, copiar(m_directos, false));
        }
        // Distribution needs all three: analytic accounting on, a centre filter and the caller's
        // request. Without a centre filter the first statement already adds the amounts of every
        // centre, indirect ones included, so distributed shares would count twice.
        if (analitica && !centros.trimmed().isEmpty() && repartir) {
            m_reparto->Preparar(empresa, ejercicio, desdeMes, hastaMes);
            m_repartido = true;
            TCondiciones c(conn.Dialect());
            // Goes into the join and not into WHERE, so an indirect centre meets only its shares
            // for the chosen direct centres. The subquery in the WHERE list builds the same filter
            // again on R2, to choose the indirect centres themselves.
            const QString joinCentro = c.Filtro(QStringLiteral("R.CentroDirecto"), TFieldType::String, centros);
            QStringList where{c.Empresas(v + QStringLiteral(".Empresa"), empresa, otrasEmpresas),
                              v + QStringLiteral(".Ejercicio = ") + c.Valor(Variant(ejercicio)),
                              v + QStringLiteral(".Estado = 1"), c.Periodos(v + QStringLiteral(".Mes"), desdeMes, hastaMes)};
            where << v + QStringLiteral(".Centro IN (SELECT C.Codigo FROM ZEVCentros C LEFT JOIN ") + kReparto +
                         QStringLiteral(" R2 ON C.Codigo = R2.CentroIndirecto WHERE ") +
                         c.Empresas(QStringLiteral("C.Empresa"), empresa, otrasEmpresas) + QStringLiteral(" AND C.Tipo = 1 AND ") +
                         c.Filtro(QStringLiteral("R2.CentroDirecto"), TFieldType::String, centros) + u')';
            where << deCuenta(c, v) << analiticas(c, false, v);
            // Each summary row of an indirect centre is multiplied by its share: 1000 of debit
            // with 75 per cent for centre A and 25 for B gives 750 when the filter asks for A, and
            // 1000 when it asks for both, since the row then joins twice.
            Leer(conn,
                 {QStringLiteral("SELECT ZEVCuentasSaldos.Cuenta, %1 AS DEBE, %2 AS HABER")
                      .arg(Suma(conn, "Debe * R.PorcentajeReparto / 100"), Suma(conn, "Haber * R.PorcentajeReparto / 100")),
                  QStringLiteral("FROM ZEVCuentasSaldos LEFT JOIN ") + kReparto +
                      QStringLiteral(" R ON ZEVCuentasSaldos.Centro = R.CentroIndirecto AND ") + joinCentro,
                  QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")),
                  QStringLiteral("GROUP BY ZEVCuentasSaldos.Cuenta"), QStringLiteral("ORDER BY ZEVCuentasSaldos.Cuenta")},
                 c.Params, {TFieldType::String, TFieldType::Float, TFieldType::Float}, copiar(m_repartidos, true));
        }
    } catch (...) {
        // The direct sums may already be in memory when the distribution fails; they are dropped,
        // so that Buscar cannot give a balance that lacks its distributed part.
        Cerrar();
        throw;
    }
}

// Leaves the sums of the account in m_debe and m_haber and returns true when either map holds it.
// An account may be in just one of them, for instance when all its amounts belong to indirect
// centres. When it is in neither, both sums are zero and not those of the last search.
bool TNURSaldosCuentas::Buscar(const QString& cuenta)
{
    m_debe = m_haber = Money();
    bool encontrada = false;
    const auto sumar = [&](const QHash<QString, TSumas>& copia) {
        const auto it = copia.constFind(cuenta);
        if (it == copia.constEnd()) return;
        m_debe += it->Debe;
        m_haber += it->Haber;
        encontrada = true;
    };
    sumar(m_directos);
    if (m_repartido) sumar(m_repartidos);
    return encontrada;
}

void TNURSaldosCuentas::Cerrar()
{
    m_directos.clear();
    m_repartidos.clear();
    m_repartido = false;
    m_debe = m_haber = Money();
}

// ------------------------------------------------------------ a group, two years

TNURSaldoGrupoCuentas::TNURSaldoGrupoCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection), m_lista(new TkxQuery(this)),
      m_actual(new TNURSaldosCuentas(this, &m_conexion.Connection())),
      m_anterior(new TNURSaldosCuentas(this, &m_conexion.Connection())),
      m_existe(new TNURExisteCuenta(this, &m_conexion.Connection()))
{
    // The list, both years and the name lookup all run on this one connection.
    m_lista->SetConnection(&m_conexion.Connection());
}

TNURSaldoGrupoCuentas::~TNURSaldoGrupoCuentas()
{
    // What runs on the connection goes before it.
    delete m_lista;
    delete m_actual;
    delete m_anterior;
    delete m_existe;
}

// Opens the list of the group's accounts and works out their balances for the year and the one
// before. The query returned still belongs to this object: the caller moves through it, and
// Cuenta, NombreCuenta, SaldoActual and SaldoAnterior follow its current row. The next call closes
// it and opens it again.
TkxQuery& TNURSaldoGrupoCuentas::Abrir(int empresa, int ejercicio, int desdeMes, int hastaMes, const QString& centros,
                                       bool repartir, const QString& proyecto, const QString& grupo,
                                       const QString& otrasEmpresas)
{
    // Everything from the last call is closed before anything new is read, so if a step below
    // fails, m_calculado is false and the balances read as zero.
    m_lista->Close();
    m_actual->Cerrar();
    m_anterior->Cerrar();
    m_calculado = false;
    TCondiciones c(m_conexion.Connection().Dialect());
    // DISTINCT is needed because several companies may have the same account code, and the list
    // must show it once.
    m_lista->SetSQL({QStringLiteral("SELECT Distinct Cuenta FROM ZEVCuentas"),
                     QStringLiteral("WHERE ") + c.Empresas(QStringLiteral("ZEVCuentas.Empresa"), empresa, otrasEmpresas),
                     QStringLiteral("AND SUBSTR(Cuenta, 1, ") + c.Valor(Variant(static_cast<int>(grupo.size()))) +
                         QStringLiteral(") = ") + c.Valor(Variant(grupo)),
                     QStringLiteral("ORDER BY Cuenta")});
    c.Params.ApplyTo(m_lista->Params());
    m_lista->SetColumnTypes({TFieldType::String});
    m_lista->Open();
    // With no account in the group, the two calculations are spared.
    if (!m_lista->IsEmpty()) {
        // No levels are given, and grupo goes in as the account filter, which matches as a
        // beginning and so takes in the accounts that the list selects by their first characters.
        m_actual->Calcular(empresa, ejercicio, desdeMes, hastaMes, QString(), centros, repartir, proyecto, grupo,
                           otrasEmpresas);
        // The same months of the year before: 2024 is set against 2023. Where shares are
        // distributed, this call rebuilds the temporary table, which does not disturb the current
        // year, as its sums are already in memory.
        m_anterior->Calcular(empresa, ejercicio - 1, desdeMes, hastaMes, QString(), centros, repartir, proyecto, grupo,
                             otrasEmpresas);
        // Set only when both years are complete.
        m_calculado = true;
    }
    m_lista->First();
    return *m_lista;
}

// Empty when the list is closed or has gone past its last row, so the methods built on it need no
// row to be there.
QString TNURSaldoGrupoCuentas::Cuenta() const
{
    if (!m_lista->Active() || m_lista->Eof()) return QString();
    return m_lista->Fields()[0]->AsString();
}

// Looked up again at each call for the current row; with no current row it is empty and nothing is
// asked of the database.
QString TNURSaldoGrupoCuentas::NombreCuenta() const
{
    QString titulo;
    const QString cuenta = Cuenta();
    if (!cuenta.isEmpty()) m_existe->Existe(cuenta, titulo);
    return titulo;
}

// Searches the year's sums for the account of the current row. An account on the list without
// movements in that year is not found there, and its balance is zero.
Money TNURSaldoGrupoCuentas::SaldoDe(TNURSaldosCuentas* saldos) const
{
    if (!m_calculado || !m_lista->Active() || m_lista->Eof()) return Money();
    return saldos->Buscar(Cuenta()) ? saldos->Saldo() : Money();
}

Money TNURSaldoGrupoCuentas::SaldoActual() const { return SaldoDe(m_actual); }
Money TNURSaldoGrupoCuentas::SaldoAnterior() const { return SaldoDe(m_anterior); }

// ------------------------------------------------------------ current balances

TNURSaldoActualCuentas::TNURSaldoActualCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection)
{
}

TNURSaldoActualCuentas::~TNURSaldoActualCuentas() = default;

// Loads one row per sub-account with its debit and credit summed over all open years of the
// company, then stands on the first. The rows can be walked with Primero, Siguiente and Fin or
// reached by code with Buscar; both ways share the position m_actual.
void TNURSaldoActualCuentas::Abrir(int empresa, const QString& niveles, const QString& cuentas)
{
    Cerrar();
    TCondiciones c(m_conexion.Connection().Dialect());
    // Two different states: E.Estado = 0 picks the open years, while S.Estado = 1 picks the
    // summary rows to be added.
    QStringList where{QStringLiteral("S.Empresa = ") + c.Valor(Variant(empresa)), QStringLiteral("E.Estado = 0"),
                      QStringLiteral("S.Estado = 1")};
    if (!niveles.trimmed().isEmpty()) {
        const QString n = BuildNivelesCuentaSQL(niveles, QStringLiteral("S"));
        if (!n.isEmpty()) where << u'(' + n + u')';
    }
    const QString cuenta = c.Filtro(QStringLiteral("S.Cuenta"), TFieldType::String, cuentas, true);
    if (!cuenta.isEmpty()) where << cuenta;
    Leer(m_conexion.Connection(),
         {QStringLiteral("SELECT S.Cuenta, %1 AS DEBE, %2 AS HABER")
              .arg(Suma(m_conexion.Connection(), "S.Debe"), Suma(m_conexion.Connection(), "S.Haber")),
          QStringLiteral("FROM ZEVSubcuentasSaldos S"),
          QStringLiteral("JOIN ZEVEjercicios E ON (S.Empresa = E.Empresa AND S.Ejercicio = E.Ejercicio)"),
          QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")), QStringLiteral("GROUP BY S.Cuenta"),
          QStringLiteral("ORDER BY S.Cuenta")},
         c.Params, {TFieldType::String, TFieldType::BCD, TFieldType::BCD}, [&](TkxQuery& q) {
             // The index is taken before the row is added, when the size of m_filas is still the
             // place the row will get: 0 for the first one.
             m_indice.insert(q.Fields()[0]->AsString(), static_cast<int>(m_filas.size()));
             m_filas.push_back({q.Fields()[0]->AsString(), Importe(q.Fields()[1]), Importe(q.Fields()[2])});
         });
    // Must come before Primero, because Fin answers true while m_abierto is false and Cargar would
    // then leave the amounts at zero.
    m_abierto = true;
    Primero();
}

// Keeps m_debe and m_haber in step with m_actual; every method that moves the position has to call
// it.
void TNURSaldoActualCuentas::Cargar()
{
    if (Fin()) {
        m_debe = m_haber = Money();
        return;
    }
    m_debe = m_filas[static_cast<size_t>(m_actual)].Debe;
    m_haber = m_filas[static_cast<size_t>(m_actual)].Haber;
}

void TNURSaldoActualCuentas::Primero()
{
    m_actual = 0;
    Cargar();
}

void TNURSaldoActualCuentas::Siguiente()
{
    // The position stops one past the last row, so further calls leave it there with both amounts
    // at zero.
    if (!Fin()) ++m_actual;
    Cargar();
}

// Also true before Abrir and after Cerrar, so a loop over a closed object ends at once.
bool TNURSaldoActualCuentas::Fin() const
{
    return !m_abierto || m_actual >= static_cast<int>(m_filas.size());
}

// A hit moves the position to the row found, so a search inside a walk makes the walk go on from
// there. A miss sets the amounts to zero but leaves the position, and Cuenta still gives the old
// row.
bool TNURSaldoActualCuentas::Buscar(const QString& cuenta)
{
    m_debe = m_haber = Money();
    const auto it = m_indice.constFind(cuenta);
    if (it == m_indice.constEnd()) return false;
    m_actual = *it;
    Cargar();
    return true;
}

QString TNURSaldoActualCuentas::Cuenta() const
{
    return Fin() ? QString() : m_filas[static_cast<size_t>(m_actual)].Cuenta;
}

void TNURSaldoActualCuentas::Cerrar()
{
    m_filas.clear();
    m_indice.clear();
    m_abierto = false;
    m_actual = 0;
    m_debe = m_haber = Money();
}

// ------------------------------------------------------------ one sub-account

namespace {

// Runs the query again with the parameters already set and reads its two sums. Without a row the
// amounts are left as they were, so callers set them to zero first; a sum over no movements comes
// as a row of nulls and reads as zero.
void LeerPar(TkxQuery& q, Money& debe, Money& haber)
{
    RerunQuery(q);
    if (q.IsEmpty()) return;
    debe = Importe(q.Fields()[0]);
    haber = Importe(q.Fields()[1]);
}

} // namespace

// Prepares the statement once for GetSaldo to re-run. The company appears in it under two
// parameter names, one for the summary rows and one for the years, and both must be set to the
// same company.
TNURSaldoActualSubCuenta::TNURSaldoActualSubCuenta(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection), m_query(new TkxQuery(this))
{
    m_query->SetConnection(&m_conexion.Connection());
    // The open years as a list of values, so that the summary's index is
    // walked by its whole key whatever the planner knows of the tables (a
    // join may be planned the other way round, over every row of the
    // company).
    m_query->SetSQL({QStringLiteral("SELECT %1 AS DEBE, %2 AS HABER ")
                         .arg(Suma(m_conexion.Connection(), "S.Debe"), Suma(m_conexion.Connection(), "S.Haber")),
                     QStringLiteral("FROM ZEVSubcuentasSaldos S "),
                     QStringLiteral("WHERE S.Empresa = :PARAM_EMPRESA AND S.Ejercicio IN (SELECT E.Ejercicio FROM ZEVEjercicios E "
                                    "WHERE E.Empresa = :PARAM_EMPRESA_EJERCICIOS AND E.Estado = 0) AND S.Estado = 1 AND ") +
                         CuentaSaldosIndexada(QStringLiteral("S")) + QStringLiteral(" = :PARAM_CUENTA")});
    // Declares both sums as exact decimals, which Importe reads with AsCurrency.
    m_query->SetColumnTypes({TFieldType::BCD, TFieldType::BCD});
}

// The query is a child that Qt would delete only after the member m_conexion, so it is deleted
// here while the connection still exists.
TNURSaldoActualSubCuenta::~TNURSaldoActualSubCuenta()
{
    delete m_query;
    m_query = nullptr;
}

// Adds up all the open years of the company. The account is compared whole, so a shorter code such
// as 43 does not gather the sub-accounts below it.
void TNURSaldoActualSubCuenta::GetSaldo(int empresa, const QString& cuenta, Money& debe, Money& haber)
{
    debe = haber = Money();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA_EJERCICIOS")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    LeerPar(*m_query, debe, haber);
}

// Like the class above, but for one given year and a range of months with both ends included. The
// state of the year is not looked at, so closed years can be asked for too.
TNURSaldoSubCuenta::TNURSaldoSubCuenta(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection), m_query(new TkxQuery(this))
{
    m_query->SetConnection(&m_conexion.Connection());
    m_query->SetSQL({QStringLiteral("SELECT %1 AS DEBE, %2 AS HABER ")
                         .arg(Suma(m_conexion.Connection(), "S.Debe"), Suma(m_conexion.Connection(), "S.Haber")),
                     QStringLiteral("FROM ZEVSubcuentasSaldos S "),
                     QStringLiteral("WHERE S.Empresa = :PARAM_EMPRESA AND S.Estado = 1 AND S.Ejercicio = :PARAM_EJERCICIO"),
                     QStringLiteral("AND S.Mes >= :PARAM_DESDE_MES AND S.Mes <= :PARAM_HASTA_MES AND S.Cuenta = :PARAM_CUENTA")});
    m_query->SetColumnTypes({TFieldType::BCD, TFieldType::BCD});
}

// Deleted before the connection, for the reason given at the other sub-account class.
TNURSaldoSubCuenta::~TNURSaldoSubCuenta()
{
    delete m_query;
    m_query = nullptr;
}

// Both amounts are set to zero before the query runs, so the caller's old values never survive a
// call without movements.
void TNURSaldoSubCuenta::GetSaldo(int empresa, const QString& cuenta, int ejercicio, int desdeMes, int hastaMes,
                                  Money& debe, Money& haber)
{
    debe = haber = Money();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
    m_query->ParamByName(QStringLiteral("PARAM_DESDE_MES")).SetAsInteger(desdeMes);
    m_query->ParamByName(QStringLiteral("PARAM_HASTA_MES")).SetAsInteger(hastaMes);
    m_query->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    LeerPar(*m_query, debe, haber);
}

// ------------------------------------------------------------ month by month

namespace {

// The table in memory behind TNURSaldosMensuales: one row per period, an amount for each of the
// two years, and their difference in money and per cent.
class TdmSaldosMensuales : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        // Shows at least two decimals and up to four.
        const QString formato = QStringLiteral("#,##0.00##;;");
        TField* mes = AddIntegerField(QStringLiteral("Mes"));
        mes->SetDisplayWidth(8);
        mes->SetDisplayLabel(QStringLiteral("Nº Mes"));
        // Ten characters are just enough for septiembre, the longest of the Spanish month names.
        TField* nombre = AddStringField(QStringLiteral("NombreMes"), 10);
        nombre->SetDisplayWidth(10);
        nombre->SetDisplayLabel(QStringLiteral("Mes"));
        const auto importe = [&](const char* name, const QString& caption) {
            TField* f = AddBCDField(QString::fromLatin1(name));
            f->SetDisplayLabel(caption);
            f->SetDisplayFormat(formato);
            f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        };
        // Both amounts start with the same caption; Calcular replaces it with the kind of amount
        // and the year.
        importe("Importe1", QStringLiteral("Saldo"));
        importe("Importe2", QStringLiteral("Saldo"));
        importe("Diferencia", QStringLiteral("Diferencia"));
        importe("Desviacion", QStringLiteral("% Desv."));
    }
};

} // namespace

TNURSaldosMensuales::TNURSaldosMensuales(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection)
{
    // The component is a child of this object, and the fields are looked up once here, so that
    // Calcular and its row loops can use them directly.
    TkxMemoryDataComponent* dc = CreateMemoryDataComponent<TdmSaldosMensuales>(this, QStringLiteral("SaldosMensuales"));
    m_dataSet = dc->DataSet();
    m_mes = m_dataSet->FieldByName(QStringLiteral("Mes"));
    m_nombreMes = m_dataSet->FieldByName(QStringLiteral("NombreMes"));
    m_importe1 = m_dataSet->FieldByName(QStringLiteral("Importe1"));
    m_importe2 = m_dataSet->FieldByName(QStringLiteral("Importe2"));
    m_diferencia = m_dataSet->FieldByName(QStringLiteral("Diferencia"));
    m_desviacion = m_dataSet->FieldByName(QStringLiteral("Desviacion"));
}

TNURSaldosMensuales::~TNURSaldosMensuales() = default;

// Works in three passes: it lays out the rows, fills one amount column per year from the database,
// and then compares the two columns row by row. The company is the current one. The table has 14
// rows, or 16 with totals.
void TNURSaldosMensuales::Calcular(const QString& cuenta, const QString& tipo, int ejercicio1, int ejercicio2,
                                   bool totales)
{
    TkxMemoryDataSet* ds = m_dataSet;
    ds->DisableControls();
    // Turns the controls on again however the method ends, also when a statement throws.
    struct TReactivar {
        TkxMemoryDataSet* ds;
        ~TReactivar() { ds->EnableControls(); }
    } reactivar{ds};

    ds->Close();
    ds->Open();
    // A row; a negative month leaves Mes empty.
    const auto fila = [&](int mes, const QString& nombre) {
        ds->Append();
        if (mes >= 0) m_mes->SetAsInteger(mes);
        if (!nombre.isEmpty()) m_nombreMes->SetAsString(nombre);
        ds->Post();
    };
    // Must be the first row: it stands for period 0, and filaDe, which reads an empty Mes as 0 and
    // takes the first match, would otherwise put the opening amounts on a blank row.
    fila(0, QStringLiteral("Inicial"));
    fila(-1, QString());
    // Month names are in Spanish whatever the language of the system.
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    for (int m = 1; m <= 12; ++m) fila(m, espanol.monthName(m, QLocale::LongFormat));
    if (totales) {
        // The totals must stay the last row, as they are reached with Last() further down.
        fila(-1, QString());
        fila(-1, QStringLiteral("TOTALES"));
    }

    // S is the balance, D the debit, and any other value is taken as credit; the choice of the
    // amount below follows the same rule.
    const QString prefijo = tipo == QLatin1String("S")   ? QStringLiteral("Saldo ")
                            : tipo == QLatin1String("D") ? QStringLiteral("Debe ")
                                                         : QStringLiteral("Haber ");
    m_importe1->SetDisplayLabel(prefijo + QString::number(ejercicio1));
    m_importe2->SetDisplayLabel(prefijo + QString::number(ejercicio2));

    // The row of a period: the first whose Mes equals it (an empty Mes reads
    // as 0); -1 for a period the table does not show.
    const auto filaDe = [&](int periodo) {
        for (int i = 0; i < ds->RecordCount(); ++i) {
            // Field numbers count from 1 and the stored values from 0, hence the subtraction.
            if (ds->RecordValues(i).at(static_cast<size_t>(m_mes->FieldNo() - 1)).ToInt() == periodo) return i;
        }
        return -1;
    };

    for (const int ejercicio : {ejercicio1, ejercicio2}) {
        TField* destino = ejercicio == ejercicio1 ? m_importe1 : m_importe2;
        Money total;
        TCondiciones c(m_conexion.Connection().Dialect());
        struct TMes {
            int Periodo;
            Money Debe, Haber;
        };
        // The periods are collected first, and the table is edited only when the statement has
        // been read to its end.
        std::vector<TMes> meses;
        Leer(m_conexion.Connection(),
             {QStringLiteral("SELECT"),
              QStringLiteral("    ZEVCuentasSaldos.Mes, %1 AS DEBE, %2 AS HABER")
                  .arg(Suma(m_conexion.Connection(), "ZEVCuentasSaldos.Debe"), Suma(m_conexion.Connection(), "ZEVCuentasSaldos.Haber")),
              QStringLiteral("FROM ZEVCuentasSaldos "),
              QStringLiteral("WHERE ZEVCuentasSaldos.Empresa = ") + c.Valor(Variant(CurrentCompany())) +
                  QStringLiteral(" AND ZEVCuentasSaldos.Estado = 1 AND ZEVCuentasSaldos.Ejercicio = ") +
                  c.Valor(Variant(ejercicio)) + QStringLiteral(" AND ZEVCuentasSaldos.Cuenta = ") + c.Valor(Variant(cuenta)),
              QStringLiteral("GROUP BY ZEVCuentasSaldos.Mes"), QStringLiteral("ORDER BY ZEVCuentasSaldos.Mes")},
             c.Params, {TFieldType::Integer, TFieldType::BCD, TFieldType::BCD}, [&](TkxQuery& q) {
                 meses.push_back({q.Fields()[0]->AsInteger(), Importe(q.Fields()[1]), Importe(q.Fields()[2])});
             });
        for (const TMes& m : meses) {
            // The balance is debit less credit, so an account with 300 of debit and 500 of credit
            // shows -200.
            const Money importe = tipo == QLatin1String("S") ? m.Debe - m.Haber
                                  : tipo == QLatin1String("D") ? m.Debe
                                                               : m.Haber;
            const int i = filaDe(m.Periodo);
            // A period without a row is left out before the sum, so the total is always that of
            // the rows shown.
            if (i < 0) continue;
            // filaDe counts rows from 0 and SetRecNo from 1.
            ds->SetRecNo(i + 1);
            ds->Edit();
            destino->SetAsCurrency(importe);
            ds->Post();
            total += importe;
        }
        if (totales) {
            // The total is written even when the year has no movements, as zero, whereas the
            // months without any stay empty.
            ds->Last();
            ds->Edit();
            destino->SetAsCurrency(total);
            ds->Post();
        }
    }

    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Blank rows, and months without movements in either year, stay empty. With an amount in
        // only one year, the other counts as zero. The totals row goes through here as well, so
        // its deviation comes from the two totals and not from adding up the months.
        if (m_importe1->IsNull() && m_importe2->IsNull()) continue;
        const Money uno = Importe(m_importe1);
        const Money dos = Importe(m_importe2);
        ds->Edit();
        m_diferencia->SetAsCurrency(uno - dos);
        // The deviation is measured against the second year: 1200 against 1000 gives 120 - 100 =
        // 20, and 800 gives -20. The product by 100 comes before the division, so that fewer
        // decimals are lost in rounding. With nothing in the second year it is set to zero to
        // avoid dividing by zero.
        m_desviacion->SetAsCurrency(dos == Money() ? Money() : (uno * 100) / dos - Money::FromInt(100));
        ds->Post();
    }
    // Leaves the table on the opening row for whoever shows or reads it.
    ds->First();
}

} // namespace accounting
