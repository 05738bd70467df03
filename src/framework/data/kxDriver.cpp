#include "kxDriver.h"

#include "kxExceptions.h"

namespace {

bool IsParamStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@';
}

bool IsParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@';
}

} // namespace

std::unique_ptr<TkxDbDriver> CreateDriver(TkxBackend backend)
{
    return backend == TkxBackend::PostgreSQL ? CreatePostgreSQLDriver() : CreateSQLiteDriver();
}

TkxParsedSql ParseNamedParams(const QString& sql, const TkxDialect& dialect)
{
    TkxParsedSql out;
    out.Native.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text, quoted name or bracketed name: copied as it stands.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            if (c == u'[') {
                // SQL Server's bracketed names become standard quoted names.
                out.Native += u'"' + sql.mid(i + 1, j - i - 1) + u'"';
            } else {
                out.Native += sql.mid(i, std::min(j + 1, n) - i);
            }
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out.Native += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.Native += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') { // a cast
                out.Native += QStringLiteral("::");
                i += 2;
                continue;
            }
            if (i + 1 < n && IsParamStart(sql[i + 1]) && (i == 0 || !IsParamChar(sql[i - 1]))) {
                qsizetype j = i + 1;
                while (j < n && IsParamChar(sql[j])) ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                for (qsizetype k = 0; k < out.Names.size(); ++k) {
                    if (out.Names[k].compare(name, Qt::CaseInsensitive) == 0) { index = k; break; }
                }
                if (index < 0) {
                    out.Names << name;
                    index = out.Names.size() - 1;
                }
                out.Native += dialect.Placeholder(static_cast<int>(index) + 1);
                i = j;
                continue;
            }
        }
        out.Native += c;
        ++i;
    }
    return out;
}

QString DateTimeToStorageText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

namespace {

inline int Digits(const QChar* p, int count, bool& ok)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t ch = p[k].unicode();
        if (ch < u'0' || ch > u'9') { ok = false; return 0; }
        v = v * 10 + (ch - u'0');
    }
    return v;
}

} // namespace

QDateTime StorageTextToDateTime(const QString& text)
{
    // Fast path for "yyyy-MM-dd[ HH:mm[:ss[.zzz...]]]" (also with "T").
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    bool ok = true;
    if (n >= 10 && p[4] == u'-' && p[7] == u'-') {
        const int y = Digits(p, 4, ok), mo = Digits(p + 5, 2, ok), d = Digits(p + 8, 2, ok);
        int h = 0, mi = 0, s = 0, ms = 0;
        if (n >= 16 && (p[10] == u' ' || p[10] == u'T') && p[13] == u':') {
            h = Digits(p + 11, 2, ok);
            mi = Digits(p + 14, 2, ok);
            if (n >= 19 && p[16] == u':') {
                s = Digits(p + 17, 2, ok);
                if (n >= 21 && p[19] == u'.') {
                    int scale = 100;
                    for (qsizetype k = 20; k < n && scale > 0; ++k, scale /= 10) {
                        const char16_t ch = p[k].unicode();
                        if (ch < u'0' || ch > u'9') break;
                        ms += (ch - u'0') * scale;
                    }
                }
            }
        }
        if (ok) {
            QDateTime dt(QDate(y, mo, d), QTime(h, mi, s, ms));
            if (dt.isValid()) return dt;
        }
    }
    // Times alone ("HH:mm:ss"): on the day 0 of the original date values.
    if (n >= 8 && p[2] == u':' && p[5] == u':') {
        ok = true;
        const int h = Digits(p, 2, ok), mi = Digits(p + 3, 2, ok), s = Digits(p + 6, 2, ok);
        int ms = 0;
        if (n >= 10 && p[8] == u'.') {
            int scale = 100;
            for (qsizetype k = 9; k < n && scale > 0; ++k, scale /= 10) ms += (p[k].unicode() - u'0') * scale;
        }
        if (ok) return QDateTime(QDate(1899, 12, 30), QTime(h, mi, s, ms));
    }
    return QDateTime();
}
