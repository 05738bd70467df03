/*
 * Reads single values about one bank's movements through a shared query. Each derived constructor
 * builds its SELECT once and hands it to the query with the type of its only column. A later call
 * goes through Consultar, which binds the company and the code and runs the text, and the first
 * field of the row is the answer. Importe adds the reading of that field as money.
 */
#include "portfolio/qzSaldosBancos.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"

namespace portfolio {

// A sign other than D or H adds 0. With D 100.00 and H 30.00 the sum is 70.00.
QString DebeMenosHaber(const TkxDialect& d, const char* signo, const char* importe)
{
    return d.SumMoney(QStringLiteral("CASE %1 WHEN 'D' THEN %2 WHEN 'H' THEN -%2 ELSE 0 END")
                          .arg(QLatin1String(signo), QLatin1String(importe)));
}

// ------------------------------------------------------------ TqzBancoConsulta

TqzBancoConsulta::TqzBancoConsulta(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection)
{
    if (!m_connection) {
        m_own = std::make_unique<TkxConnection>();
        m_own->SetMode(1); // it only reads
        m_connection = m_own.get();
    }
    m_query = new TkxQuery(this);
    m_query->SetConnection(m_connection);
}

TqzBancoConsulta::~TqzBancoConsulta()
{
    // As a child of this object the query would otherwise be deleted by the QObject destructor,
    // which runs after m_own has been destroyed.
    delete m_query; // before the connection it reads through
}

bool TqzBancoConsulta::Consultar(const QString& sql, int empresa, const QString& codigo)
{
    const QString code = codigo.trimmed();
    if (code.isEmpty()) return false;
    if (m_query->SQLText() != sql) m_query->SetSQLText(sql);
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    // FindParam makes this parameter optional: a text that lacks it, like the two below, skips the
    // binding.
    if (TkxParam* p = m_query->Params().FindParam(QStringLiteral("PARAM_EMPRESA_CONCILIACION"))) p->SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_BANCO")).SetAsString(code);
    RerunQuery(*m_query);
    return true;
}

Money TqzBancoConsulta::Importe(const QString& sql, int empresa, const QString& codigo)
{
    // The order matters: when Consultar returns false the query may still hold the row of an
    // earlier bank, so it must not be read.
    if (!Consultar(sql, empresa, codigo) || m_query->IsEmpty()) return {};
    const TField* f = m_query->Fields().first();
    return f->IsNull() ? Money() : f->AsCurrency();
}

// ------------------------------------------------------------ the questions

TqzBancoTieneMovimientos::TqzBancoTieneMovimientos(QObject* owner, TkxConnection* connection)
    : TqzBancoConsulta(owner, connection),
      m_sql(QStringLiteral("SELECT MAX(FechaOperacion)\n"
                           "FROM BancosMovimientos\n"
                           "WHERE Empresa = :PARAM_EMPRESA AND\n"
                           "\t    Banco = :PARAM_BANCO "))
{
    Query()->SetSQLText(m_sql);
    Query()->SetColumnTypes({TFieldType::DateTime});
}

QDateTime TqzBancoTieneMovimientos::UltimaFecha(int empresa, const QString& banco)
{
    // MAX without GROUP BY gives one row even when no movement matches, so the null test is what
    // detects a bank without movements.
    if (!Consultar(m_sql, empresa, banco) || Query()->IsEmpty() || Query()->Fields().first()->IsNull()) return {};
    return Query()->Fields().first()->AsDateTime();
}

// The base constructor has set the connection before m_sql is built, which is why its dialect can
// be used here.
TqzSaldoActualBanco::TqzSaldoActualBanco(QObject* owner, TkxConnection* connection)
    : TqzBancoConsulta(owner, connection),
      m_sql(QStringLiteral("SELECT %1 AS Saldo\n"
                           "FROM VistaBancosSaldos\n"
                           "WHERE Empresa = :PARAM_EMPRESA AND\n"
                           "\t    Banco = :PARAM_BANCO")
                .arg(DebeMenosHaber(Connection().Dialect(), "SignoOperacion", "ImporteOperacion")))
{
    Query()->SetSQLText(m_sql);
    Query()->SetColumnTypes({TFieldType::BCD});
}

Money TqzSaldoActualBanco::Saldo(int empresa, const QString& banco) { return Importe(m_sql, empresa, banco); }

} // namespace portfolio
