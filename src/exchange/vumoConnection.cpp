/*
 * Runs parameterised SQL on the service's database through prepared statements. Select and Execute
 * both call Open, which does nothing when already connected, and then give the SQL to a local
 * TStatement that prepares, binds and executes it. Its destructor closes the statement handle, so
 * a throw leaves none open. Select goes on to fetch the rows as text, while Execute returns the
 * affected count. The object owns the single connection handle, m_mysql, until Close or its own
 * destruction.
 */
#include "exchange/vumoConnection.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

#include <mysql.h>

#include <cstring>
#include <memory>
#include <vector>

namespace exchange {

namespace {

// The MariaDB client, loaded when the first connection opens (kxLazyLibrary.h).
#define KX_MARIADB_FUNCTIONS(X)                                                                                         \
    X(mysql_init) X(mysql_options) X(mysql_real_connect) X(mysql_close) X(mysql_error) X(mysql_stmt_init)                \
    X(mysql_stmt_prepare) X(mysql_stmt_bind_param) X(mysql_stmt_execute) X(mysql_stmt_store_result)                      \
    X(mysql_stmt_result_metadata) X(mysql_num_fields) X(mysql_free_result) X(mysql_stmt_bind_result) X(mysql_stmt_fetch) \
    X(mysql_stmt_fetch_column) X(mysql_stmt_close) X(mysql_stmt_error) X(mysql_stmt_affected_rows)

// Client functions called through MariaDb() have to appear in the list above.
KX_LAZY_API(TMariaDbApi, MariaDb, KX_MARIADB_FUNCTIONS, KX_SONAME_MARIADB, "la conexión con Vumo")

// Wipes a buffer that held a secret.
void Wipe(QByteArray& bytes)
{
    // explicit_bzero is not optimised away, as a memset on a buffer about to be released could be.
    // The array must not be shared: data() would detach it and the wipe would reach only the new
    // copy.
    if (!bytes.isEmpty()) explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

// One value of a bound parameter, kept alive while the statement runs.
struct TParameter {
    long long Integer = 0;
    double Real = 0;
    QByteArray Text;
    unsigned long Length = 0;
    my_bool IsNull = 0;
};

} // namespace

// A prepared statement, closed when it goes.
struct TVumoConnection::TStatement {
    MYSQL_STMT* Stmt = nullptr;
    ~TStatement()
    {
        if (Stmt) MariaDb().mysql_stmt_close(Stmt);
    }
    // The message is copied into the exception while the statement is open; unwinding closes it
    // afterwards.
    [[noreturn]] void Fail() const { throw EkxException(QString::fromUtf8(MariaDb().mysql_stmt_error(Stmt))); }

    // Prepares `sql` on `mysql`, binds `params` and runs it.
    void Run(MYSQL* mysql, const QString& sql, const QVariantList& params)
    {
        Stmt = MariaDb().mysql_stmt_init(mysql);
        // With no statement handle to ask, the error text has to come from the connection.
        if (!Stmt) throw EkxException(QString::fromUtf8(MariaDb().mysql_error(mysql)));
        const QByteArray text = sql.toUtf8();
        if (MariaDb().mysql_stmt_prepare(Stmt, text.constData(), static_cast<unsigned long>(text.size())) != 0) Fail();
        // Both vectors get their final size here and must not grow later: each bind holds pointers
        // into its TParameter, and a reallocation would leave them dangling. They live until Run
        // returns, after the execute has read them.
        std::vector<TParameter> values(static_cast<size_t>(params.size()));
        std::vector<MYSQL_BIND> binds(static_cast<size_t>(params.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = params[static_cast<qsizetype>(i)];
            TParameter& p = values[i];
            MYSQL_BIND& b = binds[i];
            std::memset(&b, 0, sizeof b);
            // The null test comes before the type, so a null QVariant goes as SQL NULL whatever
            // its type. A QVariant holding a null QString is not itself null and goes as empty
            // text.
            switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
            case QMetaType::UnknownType:
                b.buffer_type = MYSQL_TYPE_NULL;
                p.IsNull = 1;
                b.is_null = &p.IsNull;
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::Bool:
                // A bool travels as 1 or 0.
                p.Integer = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &p.Integer;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                p.Real = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &p.Real;
                break;
            default:
                // Other types go as their text, a QDate as "2024-03-09" for instance. The bytes
                // are kept in p because the bind only points to them.
                p.Text = v.toString().toUtf8();
                p.Length = static_cast<unsigned long>(p.Text.size());
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = p.Text.data();
                b.buffer_length = p.Length;
                b.length = &p.Length;
                break;
            }
        }
        // params must hold one value per placeholder, in the same order, since the client reads
        // one bind for each placeholder in the SQL.
        if (!binds.empty() && MariaDb().mysql_stmt_bind_param(Stmt, binds.data())) Fail();
        if (MariaDb().mysql_stmt_execute(Stmt) != 0) Fail();
    }
};

TVumoConnection::TVumoConnection() : m_settings(VumoLinkSettings()), m_passwordFromStore(true) {}

// The given password is kept until the object goes, so that Open can connect again after a Close.
TVumoConnection::TVumoConnection(const TVumoLinkSettings& settings, const QString& password)
    : m_settings(settings), m_password(password.toUtf8())
{
}

TVumoConnection::~TVumoConnection()
{
    Close();
    Wipe(m_password);
}

void TVumoConnection::Open()
{
    if (m_mysql) return;
    // Read at each real opening, so a password changed in the store takes effect after a Close and
    // a new Open.
    if (m_passwordFromStore) m_password = VumoPassword().toUtf8();
    MYSQL* mysql = MariaDb().mysql_init(nullptr);
    if (!mysql) throw EkxException(QStringLiteral("Sin memoria"));
    // Closes the handle if anything below throws. It passes to m_mysql only after the connect
    // succeeds, so Connected() does not report a failed attempt as open.
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> guard(mysql, [](MYSQL* m) { MariaDb().mysql_close(m); });
    // TLS always, the server's certificate and name verified.
    const my_bool yes = 1;
    // These options act on the handshake, so they have to be set before mysql_real_connect.
    MariaDb().mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &yes);
    MariaDb().mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
    const QByteArray ca = m_settings.ConnectCAFile.toLocal8Bit();
    if (!ca.isEmpty()) MariaDb().mysql_options(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    const unsigned int timeout = 15;
    MariaDb().mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    MariaDb().mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = m_settings.ConnectHostName.toUtf8();
    const QByteArray user = m_settings.ConnectUser.toUtf8();
    const QByteArray database = m_settings.ConnectDatabase.toUtf8();
    // An empty host is passed as null, which the client takes as the local machine. A port of zero
    // or less is passed as 0, the client's default port.
    if (!MariaDb().mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                                      m_password.constData(), database.constData(),
                                      static_cast<unsigned int>(m_settings.ConnectPort > 0 ? m_settings.ConnectPort : 0),
                                      nullptr, 0))
        throw EkxException(QString::fromUtf8(MariaDb().mysql_error(mysql)));
    m_mysql = guard.release();
    // Kept no longer than needed when the store can give it again.
    if (m_passwordFromStore) Wipe(m_password);
}

void TVumoConnection::Close()
{
    if (!m_mysql) return;
    MariaDb().mysql_close(m_mysql);
    // Makes a second Close do nothing and lets the next statement connect again.
    m_mysql = nullptr;
}

QList<QVariantList> TVumoConnection::Select(const QString& sql, const QVariantList& params)
{
    Open();
    TStatement st;
    st.Run(m_mysql, sql, params);
    // Brings the whole result to the client before the first fetch, so a large query is held in
    // memory here as well as in rows.
    if (MariaDb().mysql_stmt_store_result(st.Stmt) != 0) st.Fail();
    MYSQL_RES* meta = MariaDb().mysql_stmt_result_metadata(st.Stmt);
    // A statement that yields no result set, such as an UPDATE, has still been run; the caller
    // gets an empty list.
    if (!meta) return {};
    const unsigned int columns = MariaDb().mysql_num_fields(meta);
    MariaDb().mysql_free_result(meta);
    // Every column is fetched as text: first its length, then its bytes.
    std::vector<MYSQL_BIND> binds(columns);
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns);
    for (unsigned int c = 0; c < columns; ++c) {
        std::memset(&binds[c], 0, sizeof(MYSQL_BIND));
        // The buffer is left null with length 0, so a fetch fills in just the length and the null
        // flag.
        binds[c].buffer_type = MYSQL_TYPE_STRING;
        binds[c].length = &lengths[c];
        binds[c].is_null = &nulls[c];
    }
    if (columns > 0 && MariaDb().mysql_stmt_bind_result(st.Stmt, binds.data())) st.Fail();
    QList<QVariantList> rows;
    for (;;) {
        const int r = MariaDb().mysql_stmt_fetch(st.Stmt);
        if (r == MYSQL_NO_DATA) break;
        // Only 1 is an error. MYSQL_DATA_TRUNCATED is expected with the zero-length buffers and
        // must not end the loop.
        if (r == 1) st.Fail();
        QVariantList row;
        for (unsigned int c = 0; c < columns; ++c) {
            if (nulls[c]) {
                row << QVariant();
                continue;
            }
            // Sized from the length just fetched: "Madrid" reports 6, and the second fetch fills
            // those six bytes. Empty text needs no second fetch and gives an empty string,
            // distinct from the null QVariant of a NULL column.
            QByteArray bytes(static_cast<qsizetype>(lengths[c]), Qt::Uninitialized);
            if (lengths[c] > 0) {
                MYSQL_BIND b;
                std::memset(&b, 0, sizeof b);
                unsigned long length = 0;
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = bytes.data();
                b.buffer_length = lengths[c];
                b.length = &length;
                if (MariaDb().mysql_stmt_fetch_column(st.Stmt, &b, c, 0) != 0) st.Fail();
            }
            row << QVariant(QString::fromUtf8(bytes));
        }
        rows << row;
    }
    return rows;
}

qint64 TVumoConnection::Execute(const QString& sql, const QVariantList& params)
{
    Open();
    TStatement st;
    st.Run(m_mysql, sql, params);
    // An UPDATE counts the rows whose values really changed, not those matched: writing the value
    // a row already has gives 0, so 0 does not prove that the row is missing.
    return static_cast<qint64>(MariaDb().mysql_stmt_affected_rows(st.Stmt));
}

} // namespace exchange
