/*
 * Gathers what the PostgreSQL and SQLite back ends share: choosing the driver and admin object,
 * writing backups, naming the processes that lock a file, rewriting named parameters and
 * converting dates to and from their stored text. A backup is built under a temporary name beside
 * its target; Commit renames it into place, while Fail, or destruction without a commit, removes
 * it. Parameters are rewritten in one pass over the SQL that steps over quoted text and comments.
 * The date functions share one parser and one writer, with small per-thread stores for repeated
 * values.
 */
#include "framework/data/kxDriver.h"

#include "framework/data/kxDriver_p.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A digit cannot start a name, so ":1" is left in the SQL as plain text.
bool IsParamStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@';
}

bool IsParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@';
}

} // namespace

// Whatever is not PostgreSQL gets SQLite, here and in DatabaseAdmin; a new backend value needs its
// own case in both.
std::unique_ptr<TkxDbDriver> CreateDriver(TkxBackend backend)
{
    return backend == TkxBackend::PostgreSQL ? CreatePostgreSQLDriver() : CreateSQLiteDriver();
}

TkxDbAdmin& DatabaseAdmin(TkxBackend backend)
{
    return backend == TkxBackend::PostgreSQL ? PostgreSQLAdmin() : SQLiteAdmin();
}

// Empty until a caller assigns through the returned reference, which gives access to the one
// string of the process.
QString& PgToolsFolder()
{
    static QString folder;
    return folder;
}

void MakePrivateFolder(const QString& folder)
{
    // Each folder made here is for the user only; folders that exist keep
    // the rights they have.
    QStringList missing;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // Walks up to the first folder that exists, putting each missing one in front, so the
    // outermost is made first. With only /a present, /a/b/c gives /a/b and then /a/b/c.
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        // The root is its own parent; without this stop the loop would not end if even the root
        // were reported missing.
        if (parent == path) break;
        path = parent;
    }
    for (const QString& path : missing) {
        QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// ------------------------------------------------------------ backup files

QString SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r gives the text, in the buffer or a static one.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString WriteFailureText(int error)
{
    switch (error) {
    // The system gives EFBIG for two causes, the process's own limit and the file system's
    // maximum. A finite limit is taken as the cause, since it is the one the user can change.
    case EFBIG: {
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return QStringLiteral("el archivo ha llegado al tamaño máximo que este proceso puede escribir (%1 bytes, "
                                  "límite \"ulimit -f\")")
                .arg(qulonglong(limit.rlim_cur));
        return QStringLiteral("el archivo ha llegado al tamaño máximo que admite el sistema de archivos");
    }
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("se ha agotado la cuota de disco del usuario");
    default: return SystemErrorText(error);
    }
}

// Reserves the temporary file and changes the process's handling of SIGXFSZ for as long as the
// object lives.
TkxBackupFile::TkxBackupFile(const QString& backup) : m_backup(backup)
{
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, the
    // write fails with EFBIG instead, which can be reported.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &m_savedXfsz);
    const QFileInfo info(backup);
    // The temporary file sits in the backup's own folder because rename works only within one file
    // system. For /d/x.db the pattern is /d/.x.db.XXXXXX, and mkostemp replaces the X's in place.
    QByteArray pattern = QFile::encodeName(QDir(info.absolutePath()).filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
    // mkostemp makes the file for the user only (0600).
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        // errno is saved first, since the calls that follow may change it. The signal action is
        // restored by hand because a constructor that throws gets no destructor call.
        const int error = errno;
        sigaction(SIGXFSZ, &m_savedXfsz, nullptr);
        throw EkxException(QStringLiteral("No se ha podido escribir la copia de seguridad \"%1\": %2.").arg(backup, WriteFailureText(error)));
    }
    ::close(fd);
    m_path = QFile::decodeName(pattern);
}

// Also runs after Fail has removed the files; removing them again just finds nothing.
TkxBackupFile::~TkxBackupFile()
{
    if (!m_committed) Remove();
    sigaction(SIGXFSZ, &m_savedXfsz, nullptr);
}

// Besides the file itself, removes the journal, write-ahead log and shared memory files that
// SQLite may leave next to a database. Those that do not exist are passed over.
void TkxBackupFile::Remove()
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(m_path + QLatin1String(suffix));
}

// The rename replaces an earlier backup in one step, so that one stays whole until the new one
// takes its name. If it fails, Fail throws and m_committed stays false.
void TkxBackupFile::Commit()
{
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_backup).constData()) != 0) Fail(SystemErrorText(errno));
    m_committed = true;
}

// Does not return: it removes the temporary files and throws. The size must be measured before
// Remove, while the file is still there.
void TkxBackupFile::Fail(QString reason)
{
    // A file that reached the process's size limit says why, whatever the
    // engine or the tool made of it.
    rlimit limit{};
    struct stat st {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && rlim_t(st.st_size) >= limit.rlim_cur) {
        const QString limitText = WriteFailureText(EFBIG);
        // The engine's own text is kept in brackets after the limit, so neither cause is lost.
        reason = reason.isEmpty() ? limitText : limitText + QStringLiteral(" (") + reason + u')';
    }
    if (reason.isEmpty()) reason = QStringLiteral("error desconocido");
    Remove();
    throw EkxException(QStringLiteral("No se ha podido escribir la copia de seguridad \"%1\": %2.").arg(m_backup, reason));
}

namespace {

// "programa (proceso 123, usuario ana)" for a process of this machine.
QString ProcessText(pid_t pid)
{
    if (pid == ::getpid()) return QStringLiteral("este mismo programa (proceso %1)").arg(pid);
    QString program;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // The arguments in cmdline are separated by null bytes, so the first piece is the program's
    // path. It is empty when the process has ended or has no command line, and then the fallback
    // name is used.
    if (cmdline.open(QIODevice::ReadOnly)) program = QFileInfo(QFile::decodeName(cmdline.readAll().split('\0').value(0))).fileName();
    if (program.isEmpty()) program = QStringLiteral("programa desconocido");
    QString user;
    struct stat st {};
    // The owner of the /proc folder is the user of the process. Without an account name the number
    // is shown, and if the process has gone the user is left out.
    if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) == 0) {
        passwd entry{}, *found = nullptr;
        char buffer[1024];
        user = getpwuid_r(st.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found ? QString::fromLocal8Bit(found->pw_name)
                                                                                         : QString::number(st.st_uid);
    }
    return user.isEmpty() ? QStringLiteral("%1 (proceso %2)").arg(program).arg(pid)
                          : QStringLiteral("%1 (proceso %2, usuario %3)").arg(program).arg(pid).arg(user);
}

} // namespace

// Matches the file by device and inode instead of by path, as the kernel's lock table does. An
// empty list can also mean that the file or the table could not be read.
QStringList ProcessesLockingFile(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    // Same form as in /proc/locks: device numbers in hexadecimal with at least two digits, inode
    // in decimal. Device 8, 1 with inode 5678 gives "08:01:5678".
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(qulonglong(st.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    // "1: FLOCK  ADVISORY  READ  1234 08:01:5678 0 EOF"; a line with "->"
    // is a process waiting for the lock, not holding it.
    QList<pid_t> pids;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 6 || words.value(1) == "->" || QString::fromLatin1(words[5]) != id) continue;
        const pid_t pid = words[4].toInt();
        // Locks without an owning process carry no positive number and are dropped; a process with
        // several locks on the file is listed once.
        if (pid > 0 && !pids.contains(pid)) pids << pid;
    }
    QStringList names;
    for (pid_t pid : pids) names << ProcessText(pid);
    return names;
}

// Replaces each :name with the dialect's placeholder and collects the names in order of first
// appearance. "a = :Id OR b = :id" gives one name, "Id", and placeholder number 1 twice, so a
// caller binds one value per entry of Names.
TkxParsedSql ParseNamedParams(const QString& sql, const TkxDialect& dialect)
{
    TkxParsedSql out;
    QHash<QString, qsizetype> seen;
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
                    // A doubled quote is a quote inside the text, so 'it''s' is one piece and not
                    // two. Brackets have no such doubling here: the first ] closes the name.
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            if (c == u'[') {
                // SQL Server's bracketed names become standard quoted names.
                out.Native += u'"' + sql.mid(i + 1, j - i - 1) + u'"';
            } else {
                // Without a closing quote j stops at n, and min keeps the copy within the text; i
                // then becomes n + 1 and the loop ends.
                out.Native += sql.mid(i, std::min(j + 1, n) - i);
            }
            i = j + 1;
            continue;
        }
        // Comments are copied whole so that a colon inside them is not taken for a parameter. The
        // line break is left for the main loop.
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
            // Both colons are consumed together; otherwise the second one in "x::text" could be
            // read as the start of a parameter called text.
            if (i + 1 < n && sql[i + 1] == u':') { // a cast
                out.Native += QStringLiteral("::");
                i += 2;
                continue;
            }
            // The character before the colon must not belong to a name, so "a:b" stays as it is.
            if (i + 1 < n && IsParamStart(sql[i + 1]) && (i == 0 || !IsParamChar(sql[i - 1]))) {
                qsizetype j = i + 1;
                while (j < n && IsParamChar(sql[j])) ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                // A name met again (in any letter case) is the same
                // parameter; looked up by hash, for lists of hundreds.
                const QString key = name.toLower();
                qsizetype index = seen.value(key, -1);
                if (index < 0) {
                    index = out.Names.size();
                    seen.insert(key, index);
                    out.Names << name;
                }
                // Indexes in Names count from 0, placeholders from 1.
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

namespace {

// Clears ok on a bad character and does not set it again, so several calls can share one flag that
// is tested at the end. The caller must have checked that count characters exist. Works on both
// char and UTF-16 text.
template <class Ch>
inline int Digits(const Ch* p, int count, bool& ok)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const unsigned ch = static_cast<unsigned>(p[k]);
        if (ch < '0' || ch > '9') { ok = false; return 0; }
        v = v * 10 + int(ch - '0');
    }
    return v;
}

// "yyyy-MM-dd[ HH:mm[:ss[.zzz...]]]" (also with "T"), or "HH:mm:ss[.zzz]"
// (a time alone, on the day 0 of the original date values): its date and
// time, false when the text is none of these.
template <class Ch>
bool ParseStorageParts(const Ch* p, qsizetype n, QDate& date, QTime& time)
{
    bool ok = true;
    // Reads up to three digits, weighted 100, 10 and 1, and cuts the rest without rounding: ".5"
    // gives 500 and ".1239" gives 123.
    auto fraction = [&](qsizetype from) {
        int ms = 0, scale = 100;
        for (qsizetype k = from; k < n && scale > 0; ++k, scale /= 10) {
            const unsigned ch = static_cast<unsigned>(p[k]);
            if (ch < '0' || ch > '9') break;
            ms += int(ch - '0') * scale;
        }
        return ms;
    };
    // The length is tested before the separators are read, as the text need not end in a null.
    // Parts that are absent stay at zero, so a date alone means midnight and "07:08" has second 0.
    if (n >= 10 && p[4] == '-' && p[7] == '-') {
        const int y = Digits(p, 4, ok), mo = Digits(p + 5, 2, ok), d = Digits(p + 8, 2, ok);
        int h = 0, mi = 0, sec = 0, ms = 0;
        if (n >= 16 && (p[10] == ' ' || p[10] == 'T') && p[13] == ':') {
            h = Digits(p + 11, 2, ok);
            mi = Digits(p + 14, 2, ok);
            if (n >= 19 && p[16] == ':') {
                sec = Digits(p + 17, 2, ok);
                if (n >= 21 && p[19] == '.') ms = fraction(20);
            }
        }
        if (!ok) return false;
        date = QDate(y, mo, d);
        time = QTime(h, mi, sec, ms);
        return true;
    }
    if (n >= 8 && p[2] == ':' && p[5] == ':') {
        const int h = Digits(p, 2, ok), mi = Digits(p + 3, 2, ok), sec = Digits(p + 6, 2, ok);
        const int ms = n >= 10 && p[8] == '.' ? fraction(9) : 0;
        if (!ok) return false;
        date = QDate(1899, 12, 30);
        time = QTime(h, mi, sec, ms);
        return true;
    }
    return false;
}

// The parser checks digits and separators, not the calendar. Month 13 gets through it but makes an
// invalid date, which comes back as a null QDateTime.
template <class Ch>
QDateTime ParseStorage(const Ch* p, qsizetype n)
{
    QDate date;
    QTime time;
    if (!ParseStorageParts(p, n, date, time)) return QDateTime();
    QDateTime dt(date, time);
    return dt.isValid() ? dt : QDateTime();
}

// Fills the field from its last digit backwards, with leading zeros, and moves out past it: 7 in
// width 2 gives "07".
inline void Put(char*& out, int value, int width)
{
    for (int k = width - 1; k >= 0; --k) {
        out[k] = char('0' + value % 10);
        value /= 10;
    }
    out += width;
}

} // namespace

namespace {

// Writes 23 characters and a closing null, so buf needs at least 24 bytes for a four-digit year.
// The length returned leaves out the null.
int WriteStorageChars(const QDateTime& value, char* buf)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // The parts of the date at once: each of year(), month() and day()
    // would work them all out again.
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    char* out = buf;
    Put(out, year, 4);
    *out++ = '-';
    Put(out, month, 2);
    *out++ = '-';
    Put(out, day, 2);
    *out++ = ' ';
    Put(out, t.hour(), 2);
    *out++ = ':';
    Put(out, t.minute(), 2);
    *out++ = ':';
    Put(out, t.second(), 2);
    *out++ = '.';
    Put(out, t.msec(), 3);
    *out = 0;
    return int(out - buf);
}

} // namespace

int DateTimeToStorageChars(const QDateTime& value, char* buf)
{
    // A write binds a row's stamps and the ones it matches, and rows
    // written in one moment bind it again: the texts of the last two
    // moments are kept. Only local and UTC times are kept, by their kind
    // and instant (one instant of one kind has one text); others are
    // written every time.
    struct TKept {
        QDateTime value;
        char text[32];
        int size = -1;
    };
    // One store per thread, so no lock is needed.
    thread_local TKept kept[2];
    thread_local int newest = 0;
    const Qt::TimeSpec kind = value.timeSpec();
    const bool keepable = (kind == Qt::LocalTime || kind == Qt::UTC) && value.isValid();
    if (keepable) {
        for (const int k : {newest, 1 - newest}) {
            const TKept& e = kept[k];
            // Comparing the values is not enough: QDateTime treats the same instant in UTC and in
            // local time as equal, although their texts differ.
            if (e.size >= 0 && e.value.timeSpec() == kind && e.value == value) {
                std::memcpy(buf, e.text, size_t(e.size) + 1);
                return e.size;
            }
        }
    }
    const int size = WriteStorageChars(value, buf);
    if (keepable && size < int(sizeof(TKept::text))) {
        // The slot that was not written last is overwritten, so the two most recently written
        // moments remain. A hit leaves newest unchanged.
        newest = 1 - newest;
        TKept& e = kept[newest];
        e.value = value;
        std::memcpy(e.text, buf, size_t(size) + 1);
        e.size = size;
    }
    return size;
}

QString DateTimeToStorageText(const QDateTime& value)
{
    char buf[32];
    return QString::fromLatin1(buf, DateTimeToStorageChars(value, buf));
}

QDateTime StorageCharsToDateTime(const char* text, int size)
{
    // A row's stamps, and rows written in the same moment, repeat one text;
    // the last one's value is kept, since working out its local time is
    // most of the parse.
    constexpr int kKept = 32;
    thread_local char last[kKept];
    thread_local int lastSize = -1;
    thread_local QDateTime lastValue;
    // Failed parses are kept too, so a repeated bad text returns the null value at once. The
    // initial size of -1 matches no real text.
    if (size >= 0 && size == lastSize && std::memcmp(text, last, size_t(size)) == 0) return lastValue;
    QDateTime value = ParseStorage(text, size);
    // Longer texts do not fit in the buffer; they are parsed every time and leave the kept one in
    // place.
    if (size >= 0 && size <= kKept) {
        std::memcpy(last, text, size_t(size));
        lastSize = size;
        lastValue = value;
    }
    return value;
}

// The time must be valid as well, even though only the date is returned. A time alone gives
// 1899-12-30, the day the parser assigns to it.
QDate StorageCharsToDate(const char* text, int size)
{
    QDate date;
    QTime time;
    return ParseStorageParts(text, size, date, time) && date.isValid() && time.isValid() ? date : QDate();
}

// Parses the UTF-16 units directly, with no conversion to bytes and without the kept value of
// StorageCharsToDateTime.
QDateTime StorageTextToDateTime(const QString& text)
{
    return ParseStorage(text.utf16(), text.size());
}
