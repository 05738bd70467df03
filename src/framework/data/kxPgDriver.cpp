// PostgreSQL driver written directly on libpq. Statements are prepared on
// the server once and executed with their values in text form (blobs in
// binary form); results come back as text and are converted here by hand,
// since reading large results is on the hot path of every list and report.
#include "framework/data/kxDriver.h"

#include "framework/data/kxDriver_p.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

#include <QSet>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// libpq, loaded when the first PostgreSQL connection opens: a SQLite
// profile never maps it nor what it brings in (kxLazyLibrary.h).
#define KX_LIBPQ_FUNCTIONS(X)                                                                                            \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQexecPrepared)          \
    X(PQfinish) X(PQfmod) X(PQfname) X(PQfreemem) X(PQftype) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) \
    X(PQhost) X(PQnfields) X(PQntuples) X(PQprepare) X(PQreset) X(PQresultErrorField) X(PQresultErrorMessage)           \
    X(PQresultStatus) X(PQsendQueryPrepared) X(PQsetNoticeProcessor) X(PQstatus) X(PQtransactionStatus)                \
    X(PQunescapeBytea)

KX_LAZY_API(TLibPq, LibPq, KX_LIBPQ_FUNCTIONS, KX_SONAME_LIBPQ, "conectar con PostgreSQL")

// Type OIDs of the built-in types (fixed by the server's catalogue).
constexpr Oid kOidBool = 16;
constexpr Oid kOidBytea = 17;
constexpr Oid kOidName = 19;
constexpr Oid kOidInt8 = 20;
constexpr Oid kOidInt2 = 21;
constexpr Oid kOidInt4 = 23;
constexpr Oid kOidText = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kOidFloat4 = 700;
constexpr Oid kOidFloat8 = 701;
constexpr Oid kOidBpchar = 1042;
constexpr Oid kOidVarchar = 1043;
constexpr Oid kOidDate = 1082;
constexpr Oid kOidTime = 1083;
constexpr Oid kOidTimestamp = 1114;
constexpr Oid kOidTimestampTz = 1184;
constexpr Oid kOidNumeric = 1700;
constexpr Oid kOidUnspecified = 0; // the server infers the type from the context

struct ResultDeleter {
    void operator()(PGresult* r) const { LibPq().PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

// One open connection, shared by the driver and its statements so that a
// statement outliving Close() or the driver finds the connection gone
// instead of a dangling pointer.
struct PgSession {
    PGconn* Conn = nullptr;
    int StatementCounter = 0;
    // Prepared statements to free once the aborted transaction ends (no
    // command but ROLLBACK runs inside an aborted transaction).
    std::vector<std::string> PendingDeallocate;
    // Statement time-out in seconds that the next statement must run under
    // (-1: the server's default), and the one the session has (-1: not known).
    int Timeout = -1;
    int SessionTimeout = -1;
    // Lock time-out in milliseconds (-1: the server's default) and the one
    // the session has (-1: not known).
    int LockTimeout = -1;
    int SessionLockTimeout = -1;
    // The session set-up, run again on every reconnection.
    std::vector<QByteArray> Setup;
    // Grows on every reconnection: statements prepared under an older one
    // are prepared again, since the server forgot them with the session.
    int Generation = 0;
    // The server went away inside a transaction: its work is gone, and
    // nothing runs until the caller ends the transaction.
    bool LostInTransaction = false;
};

QString Trimmed(const char* text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

bool IsConnectionState(const char* sqlState)
{
    if (!sqlState) return false;
    return std::strncmp(sqlState, "08", 2) == 0 || std::strcmp(sqlState, "57P01") == 0 ||
           std::strcmp(sqlState, "57P02") == 0 || std::strcmp(sqlState, "57P03") == 0;
}

// Raises the exception that matches a failed command. `res` may be null (the
// client library could not even produce a result).
[[noreturn]] void ThrowError(PGconn* conn, const PGresult* res)
{
    const char* state = res ? LibPq().PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    QString message = res ? Trimmed(LibPq().PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (message.isEmpty() && res) message = Trimmed(LibPq().PQresultErrorMessage(res));
    if (message.isEmpty()) message = Trimmed(LibPq().PQerrorMessage(conn));
    const QString code = QString::fromLatin1(state ? state : "");
    // A refused value: the server's detail (the key and value of a unique
    // or foreign key) is part of its text, so that the message can name them.
    if (state && (std::strncmp(state, "23", 2) == 0 || std::strcmp(state, "22001") == 0)) {
        const QString detail = Trimmed(LibPq().PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
        if (!detail.isEmpty()) message += u'\n' + detail;
    }
    if (IsConnectionState(state) || LibPq().PQstatus(conn) == CONNECTION_BAD) throw EDBConnectionLost(message, code);
    if (state && std::strcmp(state, "23505") == 0) throw EDBDuplicateKey(message, code);
    if (state && std::strcmp(state, "23503") == 0) throw EDBForeignKey(message, code);
    // Serialisation failure, deadlock, lock not available (NOWAIT or lock_timeout).
    if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 || std::strcmp(state, "55P03") == 0))
        throw EDBConflict(message, code);
    throw EDBEngineError(message, code);
}

bool Succeeded(const PGresult* res)
{
    if (!res) return false;
    const ExecStatusType st = LibPq().PQresultStatus(res);
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
}

PgResult Exec(PGconn* conn, const char* sql)
{
    PgResult res(LibPq().PQexec(conn, sql));
    if (!Succeeded(res.get())) ThrowError(conn, res.get());
    return res;
}

// Gives the session the statement time-out its next statement must run
// under. Inside an aborted transaction nothing runs anyway.
void ApplyTimeout(PgSession& session)
{
    if (LibPq().PQtransactionStatus(session.Conn) == PQTRANS_INERROR) return;
    std::string sql;
    if (session.Timeout >= 0 && session.SessionTimeout != session.Timeout) {
        // Milliseconds; the server takes at most INT_MAX.
        const long long ms = std::min<long long>(static_cast<long long>(session.Timeout) * 1000, INT_MAX);
        sql += "SET statement_timeout = " + std::to_string(ms) + ';';
    }
    if (session.LockTimeout >= 0 && session.SessionLockTimeout != session.LockTimeout)
        sql += "SET lock_timeout = " + std::to_string(session.LockTimeout) + ';';
    if (sql.empty()) return;
    Exec(session.Conn, sql.c_str());
    session.SessionTimeout = session.Timeout;
    session.SessionLockTimeout = session.LockTimeout;
}

const QString kLostInTransaction = QStringLiteral(
    "Se ha perdido la conexión con el servidor durante una transacción; el trabajo de esa transacción no se ha guardado.");

// Opens the session again after the server closed it: the same settings,
// the session set-up, and the time-outs applied again before the next
// statement.
void Reconnect(PgSession& session)
{
    LibPq().PQreset(session.Conn);
    if (LibPq().PQstatus(session.Conn) != CONNECTION_OK)
        throw EDBConnectionLost(Trimmed(LibPq().PQerrorMessage(session.Conn)));
    ++session.Generation;
    session.PendingDeallocate.clear();
    session.SessionTimeout = -1;
    session.SessionLockTimeout = -1;
    session.LostInTransaction = false;
    for (const QByteArray& sql : session.Setup) Exec(session.Conn, sql.constData());
}

// Before a statement: a session known to be broken is opened again, unless
// the break ended a transaction the caller has not ended yet.
void EnsureUsable(PgSession& session)
{
    if (session.LostInTransaction) throw EDBConnectionLost(kLostInTransaction, QStringLiteral("08006"));
    if (LibPq().PQstatus(session.Conn) == CONNECTION_BAD) Reconnect(session);
}

// Runs work on the session. When the connection turns out to be broken,
// work that ran outside a transaction runs once more on a new connection;
// inside a transaction the loss is reported, since the transaction's work
// is gone with the old session.
template <class F>
void RunReconnecting(PgSession& session, F&& work)
{
    EnsureUsable(session);
    const bool idle = LibPq().PQtransactionStatus(session.Conn) == PQTRANS_IDLE;
    try {
        work();
        return;
    } catch (const EDBConnectionLost& e) {
        const QByteArray code = e.NativeCode().toLatin1();
        if (LibPq().PQstatus(session.Conn) != CONNECTION_BAD && !IsConnectionState(code.constData())) throw;
        if (!idle) {
            session.LostInTransaction = true;
            throw EDBConnectionLost(kLostInTransaction, QStringLiteral("08006"));
        }
    }
    Reconnect(session);
    work();
}

[[noreturn]] void ThrowClosed()
{
    throw EDBConnectionLost(QStringLiteral("La conexión con la base de datos está cerrada."));
}

// Frees a prepared statement of the session, now or, inside an aborted
// transaction, once the transaction has ended.
void Deallocate(PgSession& session, const std::string& name, int generation)
{
    // A statement of an older session went with it.
    if (generation != session.Generation) return;
    if (!session.Conn || LibPq().PQstatus(session.Conn) != CONNECTION_OK) return;
    if (LibPq().PQtransactionStatus(session.Conn) == PQTRANS_INERROR) {
        session.PendingDeallocate.push_back(name);
        return;
    }
    LibPq().PQclear(LibPq().PQexec(session.Conn, ("DEALLOCATE " + name).c_str()));
}

void FlushPendingDeallocate(PgSession& session)
{
    if (session.PendingDeallocate.empty() || LibPq().PQtransactionStatus(session.Conn) != PQTRANS_IDLE) return;
    std::string script;
    for (const std::string& name : session.PendingDeallocate) script += "DEALLOCATE " + name + ';';
    session.PendingDeallocate.clear();
    LibPq().PQclear(LibPq().PQexec(session.Conn, script.c_str()));
}

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80;
}

// Highest $n placeholder of the SQL, outside quoted texts, quoted names,
// dollar-quoted texts and comments.
int CountPlaceholders(const QString& sql)
{
    int highest = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipQuoted = [&](QChar quote, bool backslashEscapes) {
        ++i;
        while (i < n) {
            const QChar c = sql[i];
            if (backslashEscapes && c == u'\\') { i += 2; continue; }
            if (c == quote) {
                if (i + 1 < n && sql[i + 1] == quote) { i += 2; continue; }
                break;
            }
            ++i;
        }
        ++i;
    };
    while (i < n) {
        const QChar c = sql[i];
        const bool afterIdent = i > 0 && (IsIdentChar(sql[i - 1]) || sql[i - 1] == u'$');
        if (c == u'\'') {
            // E'...' texts take backslash escapes.
            const bool escapes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') && !(i > 1 && IsIdentChar(sql[i - 2]));
            skipQuoted(c, escapes);
        } else if (c == u'"') {
            skipQuoted(c, false);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 1; // comments nest
            i += 2;
            while (i < n && depth > 0) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') { ++depth; i += 2; }
                else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') { --depth; i += 2; }
                else ++i;
            }
        } else if (c == u'$' && !afterIdent) {
            qsizetype j = i + 1;
            if (j < n && sql[j].isDigit()) {
                int number = 0;
                while (j < n && sql[j].isDigit()) number = number * 10 + sql[j++].digitValue();
                highest = std::max(highest, number);
                i = j;
                continue;
            }
            // Dollar-quoted text: $tag$ ... $tag$.
            while (j < n && IsIdentChar(sql[j])) ++j;
            if (j < n && sql[j] == u'$') {
                const QStringView tag = QStringView(sql).mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else if (IsIdentChar(c)) {
            // A whole word, '$' included (a$1 is a name, not a parameter).
            while (i < n && (IsIdentChar(sql[i]) || sql[i] == u'$')) ++i;
        } else {
            ++i;
        }
    }
    return highest;
}

// ---------------------------------------------------------------------------
// Text-to-value conversions of the results.

enum class ColKind : uint8_t { Int, Float, Money, Bool, Date, Time, Timestamp, TimestampTz, Bytea, Text };

inline bool ParseInt(const char* p, int len, int64_t& out)
{
    const auto r = std::from_chars(p, p + len, out);
    return r.ec == std::errc() && r.ptr == p + len;
}

// Digits of a fixed-width field; false when one is not a digit.
inline bool Digits(const char* p, int count, int& out)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const unsigned d = static_cast<unsigned>(p[k] - '0');
        if (d > 9) return false;
        v = v * 10 + static_cast<int>(d);
    }
    out = v;
    return true;
}

// "HH:MM:SS[.ffffff]" at p; the position after it in `end`.
bool ParseTime(const char* p, const char* limit, QTime& out, const char*& end)
{
    int h, mi, s, ms = 0;
    if (limit - p < 8 || p[2] != ':' || p[5] != ':' || !Digits(p, 2, h) || !Digits(p + 3, 2, mi) || !Digits(p + 6, 2, s))
        return false;
    p += 8;
    if (p < limit && *p == '.') {
        ++p;
        int scale = 100;
        while (p < limit && static_cast<unsigned>(*p - '0') <= 9) {
            ms += (*p - '0') * scale; // beyond milliseconds the digits are dropped
            scale /= 10;
            ++p;
        }
    }
    if (h == 24) { // 24:00:00 is a valid PostgreSQL time; keep the last instant of the day
        h = 23; mi = 59; s = 59; ms = 999;
    }
    out = QTime(h, mi, s, ms);
    end = p;
    return out.isValid();
}

// "YYYY-MM-DD" at p (four-digit years; anything else takes the slow path).
bool ParseDate(const char* p, const char* limit, QDate& out)
{
    int y, mo, d;
    if (limit - p < 10 || p[4] != '-' || p[7] != '-' || !Digits(p, 4, y) || !Digits(p + 5, 2, mo) || !Digits(p + 8, 2, d))
        return false;
    out = QDate(y, mo, d);
    return out.isValid();
}

Variant ParseDateTimeValue(ColKind kind, const char* p, int len)
{
    const char* limit = p + len;
    QDate date;
    QTime time(0, 0);
    const char* end = nullptr;
    switch (kind) {
    case ColKind::Time:
        if (ParseTime(p, limit, time, end)) return QDateTime(QDate(1899, 12, 30), time);
        break;
    case ColKind::Date:
        if (len == 10 && ParseDate(p, limit, date)) return QDateTime(date, time);
        break;
    case ColKind::Timestamp:
        if (ParseDate(p, limit, date) && len > 11 && p[10] == ' ' && ParseTime(p + 11, limit, time, end) && end == limit)
            return QDateTime(date, time);
        break;
    case ColKind::TimestampTz:
        if (ParseDate(p, limit, date) && len > 11 && p[10] == ' ' && ParseTime(p + 11, limit, time, end) && end < limit &&
            (*end == '+' || *end == '-')) {
            // Offset "+HH", "+HH:MM" or "+HH:MM:SS" of the session's time zone.
            const int sign = *end == '+' ? 1 : -1;
            int oh = 0, om = 0, os = 0;
            const char* q = end + 1;
            bool ok = Digits(q, 2, oh);
            q += 2;
            if (ok && q < limit && *q == ':') { ok = Digits(q + 1, 2, om); q += 3; }
            if (ok && q < limit && *q == ':') { ok = Digits(q + 1, 2, os); q += 3; }
            if (ok && q == limit) {
                const QDateTime at(date, time, Qt::OffsetFromUTC, sign * (oh * 3600 + om * 60 + os));
                return at.toLocalTime();
            }
        }
        break;
    default:
        break;
    }
    // Values the program never writes ('infinity', years before Christ or
    // after 9999): no date the program can hold.
    return Variant::Null();
}

// Numeric text to money units; more than four decimals are rounded half away
// from zero.
bool ParseMoney(const char* p, int len, Money& out)
{
    const char* limit = p + len;
    bool negative = false;
    if (p < limit && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p == limit) return false;
    uint64_t whole = 0;
    int digits = 0;
    for (; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) {
        whole = whole * 10 + static_cast<unsigned>(*p - '0');
        if (++digits > 15) return false; // beyond what four-decimal 64-bit units hold
    }
    uint64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (p < limit && *p == '.') {
        for (++p; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) {
            if (fracDigits < Money::Decimals) {
                frac = frac * 10 + static_cast<unsigned>(*p - '0');
                ++fracDigits;
            } else if (fracDigits == Money::Decimals) {
                roundUp = *p >= '5';
                ++fracDigits;
            }
        }
    }
    if (p != limit) return false; // 'NaN', exponents
    for (; fracDigits < Money::Decimals; ++fracDigits) frac *= 10;
    const uint64_t units = whole * Money::Scale + frac + (roundUp ? 1 : 0);
    if (units > static_cast<uint64_t>(INT64_MAX)) return false;
    out = Money::FromUnits(negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units));
    return true;
}

QByteArray ParseBytea(const char* p, int len)
{
    // Hex form "\x0a1b..." (the server's default output).
    if (len >= 2 && p[0] == '\\' && p[1] == 'x') {
        QByteArray out;
        out.resize((len - 2) / 2);
        char* dst = out.data();
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        bool ok = true;
        for (int k = 2, o = 0; k + 1 < len; k += 2, ++o) {
            const int hi = nibble(p[k]), lo = nibble(p[k + 1]);
            if (hi < 0 || lo < 0) { ok = false; break; }
            dst[o] = static_cast<char>((hi << 4) | lo);
        }
        if (ok) return out;
    }
    // Escape form (bytea_output = 'escape').
    size_t size = 0;
    unsigned char* raw = LibPq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &size);
    if (!raw) throw EDBEngineError(QStringLiteral("No se pudo leer un valor binario del servidor."));
    QByteArray out(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size));
    LibPq().PQfreemem(raw);
    return out;
}

// Column type and size as the layer sees them, from the type OID and modifier.
void DescribeColumn(Oid type, int mod, TkxColumnInfo& info, ColKind& kind)
{
    info.Size = 0;
    switch (type) {
    case kOidInt2: info.Type = TFieldType::Smallint; kind = ColKind::Int; return;
    case kOidInt4:
    case kOidOid: info.Type = TFieldType::Integer; kind = ColKind::Int; return;
    case kOidInt8: info.Type = TFieldType::Largeint; kind = ColKind::Int; return;
    case kOidFloat4:
    case kOidFloat8: info.Type = TFieldType::Float; kind = ColKind::Float; return;
    case kOidNumeric: {
        // The modifier is ((precision << 16) | scale) + 4; -1 when unconstrained.
        // Unconstrained numerics are what SUM() and other expressions over
        // money columns give, so they are read as money too; only declared
        // scales beyond four decimals are read as floating point.
        const int scale = mod >= 4 ? ((mod - 4) & 0xffff) : -1;
        if (scale <= Money::Decimals) {
            info.Type = TFieldType::BCD;
            kind = ColKind::Money;
        } else {
            info.Type = TFieldType::Float;
            kind = ColKind::Float;
        }
        return;
    }
    case kOidBool: info.Type = TFieldType::Boolean; kind = ColKind::Bool; return;
    case kOidVarchar:
    case kOidBpchar:
        info.Type = TFieldType::String;
        info.Size = mod >= 4 ? mod - 4 : 0;
        kind = ColKind::Text;
        return;
    case kOidName: info.Type = TFieldType::String; kind = ColKind::Text; return;
    case kOidText: info.Type = TFieldType::Memo; kind = ColKind::Text; return;
    case kOidDate: info.Type = TFieldType::Date; kind = ColKind::Date; return;
    case kOidTime: info.Type = TFieldType::Time; kind = ColKind::Time; return;
    case kOidTimestamp: info.Type = TFieldType::DateTime; kind = ColKind::Timestamp; return;
    case kOidTimestampTz: info.Type = TFieldType::DateTime; kind = ColKind::TimestampTz; return;
    case kOidBytea: info.Type = TFieldType::Blob; kind = ColKind::Bytea; return;
    default: info.Type = TFieldType::String; kind = ColKind::Text; return;
    }
}

// ---------------------------------------------------------------------------

class PgStatement final : public TkxDbStatement {
public:
    PgStatement(std::shared_ptr<PgSession> session, std::string name, QByteArray sql, int paramCount, bool prepared)
        : m_session(std::move(session)), m_name(std::move(name)), m_sql(std::move(sql)), m_prepared(prepared),
          m_generation(m_session->Generation), m_params(static_cast<size_t>(paramCount))
    {
    }

    ~PgStatement() override
    {
        m_result.reset();
        if (m_sent && m_session->Conn)
            while (PGresult* r = LibPq().PQgetResult(m_session->Conn)) LibPq().PQclear(r);
        if (m_prepared && m_session->Conn) Deallocate(*m_session, m_name, m_generation);
    }

    int ParamCount() const override { return static_cast<int>(m_params.size()); }

    void Bind(int index, const Variant& value) override
    {
        if (index < 0 || index >= ParamCount())
            throw EDBEngineError(QStringLiteral("Parámetro %1 fuera de rango (la sentencia tiene %2).").arg(index + 1).arg(ParamCount()));
        Param& p = m_params[static_cast<size_t>(index)];
        p.IsNull = false;
        p.Binary = false;
        char buf[32];
        switch (value.Type()) {
        case TVarType::Array:
            throw EDBEngineError(QStringLiteral("Un parámetro no puede tomar una lista de valores"));
        case TVarType::Unassigned:
        case TVarType::Null:
            p.IsNull = true;
            p.Type = kOidUnspecified;
            break;
        case TVarType::Bool:
            // "1"/"0" is valid input both for SMALLINT (how the program keeps
            // its flags) and for BOOLEAN.
            p.Text.assign(*value.AsBoolPtr() ? "1" : "0");
            p.Type = kOidInt4;
            break;
        case TVarType::Int: {
            const auto r = std::to_chars(buf, buf + sizeof buf, *value.AsIntPtr());
            p.Text.assign(buf, r.ptr);
            p.Type = kOidInt8;
            break;
        }
        case TVarType::Double: {
            const double d = *value.AsDoublePtr();
            if (std::isnan(d)) p.Text.assign("NaN");
            else if (std::isinf(d)) p.Text.assign(d > 0 ? "Infinity" : "-Infinity");
            else {
                const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
                p.Text.assign(buf, r.ptr);
            }
            p.Type = kOidFloat8;
            break;
        }
        case TVarType::Money:
            p.Text = value.AsMoneyPtr()->ToSqlText().toStdString();
            p.Type = kOidNumeric;
            break;
        case TVarType::String:
            // The server would end the text at the first NUL without a word.
            if (value.StringView().contains(QChar(0)))
                throw EDBEngineError(QStringLiteral("El parámetro %1 contiene un carácter nulo, que un texto no admite.").arg(index + 1));
            p.Text = value.AsStringPtr()->toStdString();
            p.Type = kOidUnspecified;
            break;
        case TVarType::DateTime: {
            const QDateTime& dt = *value.AsDateTimePtr();
            if (!dt.isValid()) { // "no date"
                p.IsNull = true;
                p.Type = kOidUnspecified;
                break;
            }
            const QDate d = dt.date();
            const QTime t = dt.time();
            const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                                        t.hour(), t.minute(), t.second(), t.msec());
            p.Text.assign(buf, static_cast<size_t>(n));
            p.Type = kOidTimestamp;
            break;
        }
        case TVarType::Blob: {
            const QByteArray& b = *value.AsBlobPtr();
            p.Text.assign(b.constData(), static_cast<size_t>(b.size()));
            p.Binary = true;
            p.Type = kOidBytea;
            break;
        }
        }
    }

    void Execute() override
    {
        if (!m_session->Conn) ThrowClosed();
        Finish();
        RunReconnecting(*m_session, [this] { ExecuteOnce(); });
    }

    void ExecuteOnce()
    {
        PGconn* conn = m_session->Conn;
        ClearResult();
        if (m_generation != m_session->Generation) {
            // The session was opened again: prepare anew, as the first time.
            m_generation = m_session->Generation;
            m_typesFromValues.clear();
            m_prepared = TryPrepare(*m_session, m_name, m_sql, ParamCount(), nullptr);
        }
        if (!m_prepared || !m_typesFromValues.empty()) PrepareForValues(conn);
        ApplyTimeout(*m_session);

        const size_t n = m_params.size();
        m_values.resize(n);
        m_lengths.resize(n);
        m_formats.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Param& p = m_params[k];
            m_values[k] = p.IsNull ? nullptr : p.Text.c_str();
            m_lengths[k] = static_cast<int>(p.Text.size());
            m_formats[k] = p.Binary ? 1 : 0;
        }
        PgResult res(LibPq().PQexecPrepared(conn, m_name.c_str(), static_cast<int>(n), m_values.data(), m_lengths.data(),
                                    m_formats.data(), 0));
        if (!Succeeded(res.get())) ThrowError(conn, res.get());
        const char* tuples = LibPq().PQcmdTuples(res.get());
        m_rowsAffected = 0;
        if (tuples && *tuples) ParseInt(tuples, static_cast<int>(std::strlen(tuples)), m_rowsAffected);
        if (LibPq().PQresultStatus(res.get()) == PGRES_TUPLES_OK) {
            const int cols = LibPq().PQnfields(res.get());
            m_columns.resize(static_cast<size_t>(cols));
            m_kinds.resize(static_cast<size_t>(cols));
            for (int c = 0; c < cols; ++c) {
                TkxColumnInfo& info = m_columns[static_cast<size_t>(c)];
                info.Name = QString::fromUtf8(LibPq().PQfname(res.get(), c));
                DescribeColumn(LibPq().PQftype(res.get(), c), LibPq().PQfmod(res.get(), c), info, m_kinds[static_cast<size_t>(c)]);
            }
            m_rowCount = LibPq().PQntuples(res.get());
        }
        m_result = std::move(res);
    }

    void Send() override
    {
        if (!m_session->Conn) ThrowClosed();
        Finish();
        PGconn* conn = m_session->Conn;
        ClearResult();
        if (m_generation != m_session->Generation) {
            m_generation = m_session->Generation;
            m_typesFromValues.clear();
            m_prepared = TryPrepare(*m_session, m_name, m_sql, ParamCount(), nullptr);
        }
        if (!m_prepared || !m_typesFromValues.empty()) PrepareForValues(conn);
        ApplyTimeout(*m_session);
        const size_t n = m_params.size();
        m_values.resize(n);
        m_lengths.resize(n);
        m_formats.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Param& p = m_params[k];
            m_values[k] = p.IsNull ? nullptr : p.Text.c_str();
            m_lengths[k] = static_cast<int>(p.Text.size());
            m_formats[k] = p.Binary ? 1 : 0;
        }
        // libpq copies the values into its buffer: they may change at once.
        if (!LibPq().PQsendQueryPrepared(conn, m_name.c_str(), static_cast<int>(n), m_values.data(), m_lengths.data(),
                                 m_formats.data(), 0))
            ThrowError(conn, nullptr);
        m_sent = true;
    }

    void Finish() override
    {
        if (!m_sent) return;
        m_sent = false;
        PGconn* conn = m_session->Conn;
        if (!conn) ThrowClosed();
        PgResult failed;
        m_rowsAffected = 0;
        while (PGresult* r = LibPq().PQgetResult(conn)) {
            PgResult res(r);
            if (!Succeeded(res.get())) {
                if (!failed) failed = std::move(res);
            } else if (const char* tuples = LibPq().PQcmdTuples(res.get()); tuples && *tuples) {
                ParseInt(tuples, static_cast<int>(std::strlen(tuples)), m_rowsAffected);
            }
        }
        if (failed) ThrowError(conn, failed.get());
    }

    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }

    const TkxColumnInfo& Column(int index) const override { return m_columns.at(static_cast<size_t>(index)); }

    bool Next() override
    {
        if (!m_result || m_row >= m_rowCount) return false;
        return ++m_row < m_rowCount;
    }

    Variant Value(int column) const override { return ReadValue(column, nullptr); }
    QDate DateValue(int column) const override
    {
        if (m_result && m_row >= 0 && m_row < m_rowCount && column >= 0 && column < ColumnCount()) {
            const ColKind kind = m_kinds[static_cast<size_t>(column)];
            PGresult* res = m_result.get();
            if ((kind == ColKind::Date || kind == ColKind::Timestamp) && !LibPq().PQgetisnull(res, m_row, column)) {
                const char* p = LibPq().PQgetvalue(res, m_row, column);
                const int len = LibPq().PQgetlength(res, m_row, column);
                const char* limit = p + len;
                QDate date;
                QTime time(0, 0);
                const char* end = nullptr;
                if (kind == ColKind::Date ? len == 10 && ParseDate(p, limit, date)
                                          : ParseDate(p, limit, date) && len > 11 && p[10] == ' ' && ParseTime(p + 11, limit, time, end) &&
                                                end == limit)
                    return date;
            }
        }
        return ReadValue(column, nullptr).ToDateTime().date();
    }
    Variant RowValue(int column, TkxTextStore& texts) const override { return ReadValue(column, &texts); }

    // A column's value; a text's characters go to `texts` when given.
    Variant ReadValue(int column, TkxTextStore* texts) const
    {
        if (!m_result || m_row < 0 || m_row >= m_rowCount || column < 0 || column >= ColumnCount()) return Variant();
        PGresult* res = m_result.get();
        if (LibPq().PQgetisnull(res, m_row, column)) return Variant::Null();
        const char* p = LibPq().PQgetvalue(res, m_row, column);
        const int len = LibPq().PQgetlength(res, m_row, column);
        switch (m_kinds[static_cast<size_t>(column)]) {
        case ColKind::Int: {
            int64_t v = 0;
            if (ParseInt(p, len, v)) return Variant(static_cast<long long>(v));
            break;
        }
        case ColKind::Float: {
            double v = 0;
            const auto r = std::from_chars(p, p + len, v);
            if (r.ec == std::errc() && r.ptr == p + len) return Variant(v);
            break;
        }
        case ColKind::Money: {
            Money m;
            if (ParseMoney(p, len, m)) return Variant(m);
            break;
        }
        case ColKind::Bool: return Variant(*p == 't');
        case ColKind::Date:
        case ColKind::Time:
        case ColKind::Timestamp:
        case ColKind::TimestampTz: return ParseDateTimeValue(m_kinds[static_cast<size_t>(column)], p, len);
        case ColKind::Bytea: return Variant(ParseBytea(p, len));
        case ColKind::Text: return texts ? texts->Text(p, len) : Variant(QString::fromUtf8(p, len));
        }
        throw EDBEngineError(QStringLiteral("Valor fuera de rango en la columna %1: %2")
                                 .arg(m_columns[static_cast<size_t>(column)].Name, QString::fromUtf8(p, len)));
    }

    int64_t RowsAffected() const override { return m_rowsAffected; }

    void Reset() override { ClearResult(); }

    // Prepares on the server with the parameter types left to the server;
    // false when it could not infer some parameter's type, and the statement
    // then waits for its first values.
    static bool TryPrepare(PgSession& session, const std::string& name, const QByteArray& sql, int paramCount,
                           const Oid* types)
    {
        PGconn* conn = session.Conn;
        // Inside a transaction a failed prepare would abort it; a savepoint
        // keeps the transaction usable when the prepare is retried.
        const bool guarded = LibPq().PQtransactionStatus(conn) == PQTRANS_INTRANS;
        if (guarded) Exec(conn, "SAVEPOINT kx_prepare");
        PgResult res(LibPq().PQprepare(conn, name.c_str(), sql.constData(), paramCount, types));
        if (Succeeded(res.get())) {
            if (guarded) Exec(conn, "RELEASE SAVEPOINT kx_prepare");
            return true;
        }
        const char* state = LibPq().PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
        // 42P18: type of a parameter unknown; 42725: operator ambiguous for
        // two parameters of unknown type ($1 + $2).
        const bool undetermined = state && (std::strcmp(state, "42P18") == 0 || std::strcmp(state, "42725") == 0);
        if (guarded && LibPq().PQstatus(conn) == CONNECTION_OK) {
            Exec(conn, "ROLLBACK TO SAVEPOINT kx_prepare");
            Exec(conn, "RELEASE SAVEPOINT kx_prepare");
        }
        if (!undetermined) ThrowError(conn, res.get());
        return false;
    }

private:
    struct Param {
        std::string Text;    // value in text form, raw bytes for blobs
        bool IsNull = true;
        bool Binary = false; // blobs travel in binary form
        Oid Type = kOidUnspecified; // type to declare when the server cannot infer it
    };

    void ClearResult()
    {
        m_result.reset();
        m_columns.clear();
        m_kinds.clear();
        m_rowCount = 0;
        m_row = -1;
        m_rowsAffected = 0;
    }

    // Prepares a statement whose parameter types the server could not infer,
    // declaring the types of the bound values; prepares again when a later
    // run binds values of other types.
    void PrepareForValues(PGconn* conn)
    {
        std::vector<Oid> types(m_params.size());
        for (size_t k = 0; k < types.size(); ++k) types[k] = m_params[k].IsNull ? kOidUnspecified : m_params[k].Type;
        if (m_prepared) {
            if (types == m_typesFromValues) return;
            Deallocate(*m_session, m_name, m_generation);
            m_name = "kx" + std::to_string(++m_session->StatementCounter);
            m_prepared = false;
        }
        if (!TryPrepare(*m_session, m_name, m_sql, ParamCount(), types.data())) {
            // Texts and nulls still undetermined: declare them text.
            for (Oid& t : types)
                if (t == kOidUnspecified) t = kOidText;
            PgResult res(LibPq().PQprepare(conn, m_name.c_str(), m_sql.constData(), ParamCount(), types.data()));
            if (!Succeeded(res.get())) ThrowError(conn, res.get());
            for (size_t k = 0; k < types.size(); ++k)
                if (m_params[k].IsNull || m_params[k].Type == kOidUnspecified) types[k] = kOidUnspecified;
        }
        m_prepared = true;
        m_typesFromValues = std::move(types);
    }

    std::shared_ptr<PgSession> m_session;
    std::string m_name;
    QByteArray m_sql;
    bool m_prepared;
    int m_generation; // the session's generation the statement was prepared in
    std::vector<Oid> m_typesFromValues; // non-empty: prepared with the types of the values
    std::vector<Param> m_params;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    PgResult m_result;
    std::vector<TkxColumnInfo> m_columns;
    std::vector<ColKind> m_kinds;
    int m_rowCount = 0;
    int m_row = -1;
    int64_t m_rowsAffected = 0;
    bool m_sent = false; // sent by Send, not yet finished
};

void IgnoreNotice(void*, const char*) {}

class PgDriver final : public TkxDbDriver {
public:
    ~PgDriver() override { Close(); }

    const TkxDialect& Dialect() const override { return PostgreSQLDialect(); }

    void Open(const TkxConnectParams& params) override
    {
        Close();
        // Keyword/value pairs; empty values are left out so that libpq's
        // defaults (PGHOST, PGPORT, PGUSER, PGDATABASE ...) apply.
        std::vector<std::pair<const char*, QByteArray>> pairs;
        auto add = [&](const char* key, const QString& value) {
            if (!value.isEmpty()) pairs.emplace_back(key, value.toUtf8());
        };
        add("host", params.Server);
        if (params.Port > 0) add("port", QString::number(params.Port));
        add("dbname", params.Database);
        add("user", params.UserName);
        add("password", params.Password);
        add("application_name", params.ApplicationName);
        add("client_encoding", QStringLiteral("UTF8"));
        if (params.ConnectTimeout > 0) add("connect_timeout", QString::number(params.ConnectTimeout));
        add("sslmode", params.SslMode);
        add("sslrootcert", params.SslRootCert);
        std::vector<const char*> keys, values;
        for (const auto& [key, value] : pairs) {
            keys.push_back(key);
            values.push_back(value.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // expand_dbname = 0: the database name is only a name, never read as
        // connection settings.
        PGconn* conn = LibPq().PQconnectdbParams(keys.data(), values.data(), 0);
        if (!conn) throw EDBConnectionLost(QStringLiteral("No hay memoria para abrir la conexión."));
        if (LibPq().PQstatus(conn) != CONNECTION_OK) {
            const QString message = Trimmed(LibPq().PQerrorMessage(conn));
            LibPq().PQfinish(conn);
            throw EDBConnectionLost(message);
        }
        LibPq().PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
        auto session = std::make_shared<PgSession>();
        session->Conn = conn;
        session->Timeout = m_timeout;
        session->LockTimeout = m_lockTimeout;
        for (const QString& sql : Dialect().SessionSetup()) session->Setup.push_back(sql.toUtf8());
        if (!params.Schema.isEmpty())
            session->Setup.push_back((QStringLiteral("SET search_path TO ") + Dialect().QuoteIdentifier(params.Schema)).toUtf8());
        if (params.ReadOnly) session->Setup.push_back(QByteArrayLiteral("SET default_transaction_read_only = on"));
        m_session = session;
        try {
            for (const QByteArray& sql : session->Setup) Exec(conn, sql.constData());
            if (params.MarksInUse && !params.Schema.isEmpty()) MarkInUse(params.Schema);
        } catch (...) {
            Close();
            throw;
        }
    }

    void Close() override
    {
        m_named.clear(); // the server frees them with the session
        if (!m_session) return;
        LibPq().PQfinish(m_session->Conn);
        m_session->Conn = nullptr;
        m_session.reset();
    }

    // A session the server closed is still open here: the next statement
    // connects again (or reports the loss inside a transaction).
    bool IsOpen() const override { return m_session && m_session->Conn; }

    bool IsUsable() const override
    {
        return IsOpen() && !m_session->LostInTransaction && LibPq().PQstatus(m_session->Conn) == CONNECTION_OK;
    }

    bool CheckAlive() override
    {
        if (!IsOpen()) return false;
        PgSession& session = *m_session;
        try {
            // A session lost inside a transaction stays lost until the
            // caller ends it; one found broken outside a transaction is
            // opened again.
            if (session.LostInTransaction) return false;
            if (LibPq().PQstatus(session.Conn) == CONNECTION_BAD || LibPq().PQtransactionStatus(session.Conn) == PQTRANS_IDLE) {
                RunReconnecting(session, [&] { Exec(session.Conn, ""); });
            } else {
                // Inside a transaction nothing is opened again: a lost
                // session ends the caller's transaction.
                LibPq().PQclear(LibPq().PQexec(session.Conn, ""));
                if (LibPq().PQstatus(session.Conn) == CONNECTION_BAD) session.LostInTransaction = true;
            }
        } catch (const EDBConnectionLost&) {
            return false;
        }
        return IsUsable();
    }

    std::unique_ptr<TkxDbStatement> Prepare(const QString& nativeSql) override
    {
        PgSession& session = Session();
        const int count = CountPlaceholders(nativeSql);
        std::string name = "kx" + std::to_string(++session.StatementCounter);
        QByteArray sql = nativeSql.toUtf8();
        bool prepared = false;
        RunReconnecting(session, [&] { prepared = PgStatement::TryPrepare(session, name, sql, count, nullptr); });
        return std::make_unique<PgStatement>(m_session, std::move(name), std::move(sql), count, prepared);
    }

    void ExecScript(const QString& sql) override
    {
        PgSession& session = Session();
        const QByteArray text = sql.toUtf8();
        RunReconnecting(session, [&] {
            ApplyTimeout(session);
            Exec(session.Conn, text.constData());
        });
        FlushPendingDeallocate(session);
    }

    void SetStatementTimeout(int seconds) override
    {
        m_timeout = std::max(0, seconds);
        if (m_session) m_session->Timeout = m_timeout;
    }

    void SetLockTimeout(int milliseconds) override
    {
        m_lockTimeout = std::max(0, milliseconds);
        if (m_session) m_session->LockTimeout = m_lockTimeout;
    }

    void Begin() override
    {
        PgSession& session = Session();
        RunReconnecting(session, [&] { Exec(session.Conn, "BEGIN"); });
    }

    void Commit() override
    {
        PgSession& session = Session();
        if (session.LostInTransaction || LibPq().PQstatus(session.Conn) == CONNECTION_BAD) {
            session.LostInTransaction = false;
            throw EDBConnectionLost(kLostInTransaction, QStringLiteral("08006"));
        }
        // COMMIT of a transaction that an error aborted rolls it back and
        // reports success ("ROLLBACK"): say so instead of losing the work
        // silently.
        const bool aborted = LibPq().PQtransactionStatus(session.Conn) == PQTRANS_INERROR;
        PgResult res = Exec(session.Conn, "COMMIT");
        FlushPendingDeallocate(session);
        if (aborted || std::strcmp(LibPq().PQcmdStatus(res.get()), "ROLLBACK") == 0) {
            // Time-outs set inside the transaction are undone with it.
            session.SessionTimeout = -1;
            session.SessionLockTimeout = -1;
            throw EDBEngineError(QStringLiteral("La transacción se ha anulado por un error anterior; no se ha guardado ningún cambio."),
                                 QStringLiteral("25P02"));
        }
    }

    void Rollback() override
    {
        PgSession& session = Session();
        // A transaction the server lost with its session has ended already.
        if (session.LostInTransaction || LibPq().PQstatus(session.Conn) == CONNECTION_BAD) {
            session.LostInTransaction = false;
            return;
        }
        Exec(session.Conn, "ROLLBACK");
        // Time-outs set inside the transaction are undone with it.
        session.SessionTimeout = -1;
        session.SessionLockTimeout = -1;
        FlushPendingDeallocate(session);
    }

    bool InTransaction() const override
    {
        if (!IsOpen()) return false;
        if (m_session->LostInTransaction) return true;
        const PGTransactionStatusType st = LibPq().PQtransactionStatus(m_session->Conn);
        return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
    }

    // The server counts a session's locks of one key: the name is taken
    // once, so that one unlock frees it.
    bool TryLockNamed(const QString& name) override
    {
        if (m_named.contains(name) && IsOpen()) return true;
        if (!NamedLock("pg_try_advisory_lock", name)) return false;
        m_named.insert(name);
        return true;
    }
    void UnlockNamed(const QString& name) override
    {
        if (!m_named.remove(name) || !IsOpen()) return;
        NamedLock("pg_advisory_unlock", name);
    }

    QString ServerVersion() override
    {
        PgSession& session = Session();
        QString version;
        RunReconnecting(session, [&] {
            PgResult res = Exec(session.Conn, "SELECT version()");
            version = QString::fromUtf8(LibPq().PQgetvalue(res.get(), 0, 0));
        });
        return version;
    }

private:
    // The shared advisory lock on the schema's name that shows the schema in
    // use while the session lasts; it is taken again when the session is
    // opened again. A restore holding the schema refuses the connection.
    void MarkInUse(const QString& schema)
    {
        PgSession& session = *m_session;
        const QByteArray name = schema.toUtf8();
        const QByteArray sql = QStringLiteral("SELECT pg_try_advisory_lock_shared(%1, hashtext($1))").arg(kPgSchemaLockClass).toUtf8();
        const char* values[] = {name.constData()};
        PgResult res(LibPq().PQexecParams(session.Conn, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0));
        if (!Succeeded(res.get())) ThrowError(session.Conn, res.get());
        if (std::strcmp(LibPq().PQgetvalue(res.get(), 0, 0), "t") != 0)
            throw EDBConnectionLost(QStringLiteral("El esquema \"%1\" se está restaurando desde una copia de seguridad: vuelva a "
                                                   "conectar cuando termine.")
                                        .arg(schema));
        session.Setup.push_back(QStringLiteral("SELECT pg_try_advisory_lock_shared(%1, hashtext(%2))")
                                    .arg(kPgSchemaLockClass)
                                    .arg(u'\'' + QString(schema).replace(u'\'', QStringLiteral("''")) + u'\'')
                                    .toUtf8());
    }

    // Runs the advisory-lock function on the program's named lock of the
    // session's schema; its Boolean answer.
    bool NamedLock(const char* function, const QString& name)
    {
        PgSession& session = Session();
        const QByteArray value = name.toUtf8();
        const QByteArray sql =
            QStringLiteral("SELECT %1(%2, hashtext(current_schema() || '/' || $1))").arg(QLatin1String(function)).arg(kPgNamedLockClass).toUtf8();
        bool held = false;
        RunReconnecting(session, [&] {
            const char* values[] = {value.constData()};
            PgResult res(LibPq().PQexecParams(session.Conn, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0));
            if (!Succeeded(res.get())) ThrowError(session.Conn, res.get());
            held = std::strcmp(LibPq().PQgetvalue(res.get(), 0, 0), "t") == 0;
        });
        return held;
    }

    PgSession& Session()
    {
        if (!IsOpen()) ThrowClosed();
        return *m_session;
    }

    std::shared_ptr<PgSession> m_session;
    QSet<QString> m_named; // the named locks this session holds
    int m_timeout = -1; // statement time-out in seconds; -1: the server's default
    int m_lockTimeout = -1; // lock time-out in milliseconds; -1: the server's default
};

} // namespace

std::unique_ptr<TkxDbDriver> CreatePostgreSQLDriver()
{
    return std::make_unique<PgDriver>();
}

QString ProbePostgreSQLServer(const QString& server, int port, int timeoutSeconds)
{
    const QByteArray host = server.toUtf8();
    const QByteArray portText = QByteArray::number(port);
    const QByteArray timeout = QByteArray::number(std::max(1, timeoutSeconds));
    // Empty settings are left out, so that libpq finds the server as it
    // does by default (PGHOST, PGPORT, its socket folder, port 5432).
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const QByteArray& value) {
        keys.push_back(key);
        values.push_back(value.constData());
    };
    if (!host.isEmpty()) add("host", host);
    if (port > 0) add("port", portText);
    static const QByteArray maintenance("postgres");
    add("dbname", maintenance);
    add("connect_timeout", timeout);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = LibPq().PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) return QString();
    QString answered;
    if (LibPq().PQstatus(conn) == CONNECTION_OK) {
        answered = QString::fromUtf8(LibPq().PQhost(conn));
        if (answered.isEmpty()) answered = server;
    }
    LibPq().PQfinish(conn);
    return answered;
}
