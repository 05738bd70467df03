#include "framework/data/kxTxtFil.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <string>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The numbered I/O error of an operating-system error code.
int IOErrorNumber(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EROFS: return 19;
    case EIO:
    case ENXIO:
    case ENODEV: return 21;
    case EBUSY:
    case ETXTBSY: return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return 0;
    }
}

QString SystemMessage(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Errors the run time reports by number only.
QString RunTimeMessage(int number)
{
    return QStringLiteral("I/O error %1").arg(number);
}

} // namespace

struct TkxCustomTextFile::Private {
    std::FILE* file = nullptr;
    std::string lineBytes; // the bytes of the line being read
    // Rewrite mode: the new file written beside the old one, which it
    // replaces only once complete; a failed write discards it.
    QByteArray temporary;
    bool failed = false;
    QByteArray lineOut; // the bytes of the line being written, kept for the next
    int64_t unstarted = 0; // bytes of a rewrite written since its disk writing was last started

    void Discard()
    {
        if (!temporary.isEmpty()) ::unlink(temporary.constData());
        temporary.clear();
    }
};

QString TextFileErrorText(int number)
{
    switch (number) {
    case 2: return QStringLiteral("Fichero no encontrado");
    case 3: return QStringLiteral("Nombre fichero incorrecto");
    case 4: return QStringLiteral("Demasiados ficheros abiertos");
    case 5: return QStringLiteral("Acceso denegado");
    case 19: return QStringLiteral("Disco protegido contra escritura");
    case 21: return QStringLiteral("Unidad de disco no preparada");
    case 32: return QStringLiteral("Fichero Ocupado");
    case 100: return QStringLiteral("Fin del fichero (EOF)");
    case 101: return QStringLiteral("Disco Lleno");
    case 102: return QStringLiteral("Fichero no asignado");
    case 103: return QStringLiteral("Fichero no abierto");
    case 104: return QStringLiteral("Fichero no abierto para lectura");
    case 105: return QStringLiteral("Fichero no abierto para escritura");
    case 106: return QStringLiteral("Entrada(Input) Incorrecta");
    case 161: return QStringLiteral("Nombre fichero es Nulo");
    default: return QStringLiteral("?");
    }
}

TkxCustomTextFile::TkxCustomTextFile(QObject* owner) : QObject(owner), d(std::make_unique<Private>()) {}

TkxCustomTextFile::~TkxCustomTextFile()
{
    try {
        // Destroyed while an error leaves the caller: a file being rewritten
        // is not finished, and the old one stays.
        if (std::uncaught_exceptions() > 0) m_discard = true;
        Close();
    } catch (const std::exception&) {
        // A destructor cannot pass the error on.
    }
}

void TkxCustomTextFile::RaiseIOError(int number, const QString& systemMessage) const
{
    throw EkxTextFileError(TextFileErrorText(number) + QStringLiteral(".\nArchivo: ") + m_fileName +
                           QStringLiteral("\n\n(Mensaje Sistema: ") + systemMessage + u')');
}

QString TkxCustomTextFile::Decode(const QByteArray& bytes) const
{
    switch (m_encoding) {
    case TkxTextFileEncoding::Utf8: return QString::fromUtf8(bytes);
    case TkxTextFileEncoding::Latin1: return QString::fromLatin1(bytes);
    case TkxTextFileEncoding::Oem850: return OemToAnsiStr(bytes);
    case TkxTextFileEncoding::Windows1252: break;
    }
    return FromWindows1252(bytes);
}

QByteArray TkxCustomTextFile::Encode(const QString& text) const
{
    switch (m_encoding) {
    case TkxTextFileEncoding::Utf8: return text.toUtf8();
    case TkxTextFileEncoding::Latin1: {
        // Characters outside Latin-1 become "?", one byte each.
        QByteArray out;
        out.reserve(text.size());
        for (QChar c : text) out.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    case TkxTextFileEncoding::Oem850: return AnsiToOemStr(text);
    case TkxTextFileEncoding::Windows1252: break;
    }
    return ToWindows1252(text);
}

void TkxCustomTextFile::Open()
{
    if (m_active) return;
    if (m_fileName.trimmed().isEmpty())
        throw EkxTextFileError(QStringLiteral("No se ha especificado ningún nombre de fichero para abrir."));
    m_eof = true;
    const QByteArray path = QFile::encodeName(m_fileName);
    const char* how = "rb";
    switch (m_mode) {
    case TkxTextFileMode::Rewrite:
        if (ConfirmOverwrite && QFileInfo::exists(m_fileName)) {
            const int answer = ShowMessageDlgEx(m_fileName + QStringLiteral(" ya existe. ¿Desea reemplazarlo?"),
                                                QString(), TMsgDlgType::mtConfirmation, mbYesNoCancel, 2, true, 0);
            if (answer != mrYes) throw EAbort(QString());
        }
        how = nullptr;
        break;
    case TkxTextFileMode::Append: how = "ab"; break;
    case TkxTextFileMode::Read: break;
    }
    errno = 0;
    std::FILE* f = nullptr;
    d->failed = false;
    struct stat old{};
    const bool exists = !how && ::stat(path.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) RaiseIOError(5, SystemMessage(EISDIR));
    // A FIFO or a device (a printer port, a terminal) is written in place:
    // a new file beside it would take its name and the device would never
    // see a line.
    if (exists && !S_ISREG(old.st_mode)) how = "wb";
    if (how) {
        f = std::fopen(path.constData(), how);
    } else {
        // A new file beside the old one, with the old one's rights (or
        // those a new file gets); a full disk then leaves the old file whole.
        QByteArray temp = path + ".XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd >= 0) {
            mode_t mode = 0;
            if (exists) {
                mode = old.st_mode & 07777;
            } else {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            ::fchmod(fd, mode);
            f = ::fdopen(fd, "wb");
            if (!f) {
                const int err = errno;
                ::close(fd);
                ::unlink(temp.constData());
                errno = err;
            } else {
                d->temporary = temp;
            }
        }
    }
    if (!f) {
        const int err = errno;
        RaiseIOError(IOErrorNumber(err), SystemMessage(err));
    }
    struct stat st{};
    if (::fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        RaiseIOError(5, SystemMessage(EISDIR));
    }
    // A new file of a rewrite takes its lines in large blocks.
    if (!d->temporary.isEmpty()) std::setvbuf(f, nullptr, _IOFBF, 1 << 18);
    d->file = f;
    m_active = true;
    m_lineCount = 0;
    if (m_mode == TkxTextFileMode::Read)
        Next();
    else
        ClearLine();
}

void TkxCustomTextFile::Close()
{
    if (!m_active) return;
    std::FILE* f = d->file;
    d->file = nullptr;
    m_lineCount = 0;
    m_eof = true;
    ClearLine();
    m_active = false;
    // Buffered lines reach the disk here: a full disk shows now.
    errno = 0;
    const bool flushed = std::fflush(f) == 0;
    const int flushErr = errno;
    const bool rewrite = !d->temporary.isEmpty();
    const bool synced = !rewrite || !flushed || ::fsync(fileno(f)) == 0;
    const int syncErr = errno;
    const bool closed = std::fclose(f) == 0;
    const int closeErr = errno;
    if (rewrite) {
        // The new file replaces the old one only when every line reached
        // the disk; a closing that follows a failed write, or runs while an
        // error leaves the caller, keeps the old one.
        if (!flushed || !synced || !closed || d->failed || m_discard) {
            d->Discard();
        } else if (::rename(d->temporary.constData(), QFile::encodeName(m_fileName).constData()) != 0) {
            const int err = errno;
            d->Discard();
            RaiseIOError(IOErrorNumber(err), SystemMessage(err));
        }
        d->temporary.clear();
        m_discard = false;
    }
    if (!flushed) RaiseIOError(IOErrorNumber(flushErr), SystemMessage(flushErr));
    if (!synced) RaiseIOError(IOErrorNumber(syncErr), SystemMessage(syncErr));
    if (!closed) RaiseIOError(IOErrorNumber(closeErr), SystemMessage(closeErr));
}

void TkxCustomTextFile::Next()
{
    if (!m_active) RaiseIOError(103, RunTimeMessage(103));
    if (m_mode != TkxTextFileMode::Read) RaiseIOError(104, RunTimeMessage(104));
    std::FILE* f = d->file;
    errno = 0;
    // The file belongs to this component alone: its characters are read
    // without taking the stream's lock for each one.
    int c = getc_unlocked(f);
    if (c == EOF) {
        if (std::ferror(f)) RaiseIOError(IOErrorNumber(errno), SystemMessage(errno));
        m_eof = true;
        return;
    }
    // A line ends at LF, CR LF or a lone CR. Its bytes go to a buffer kept
    // from line to line.
    std::string& bytes = d->lineBytes;
    bytes.clear();
    while (c != EOF && c != '\n') {
        if (c == '\r') {
            const int n = getc_unlocked(f);
            if (n != '\n' && n != EOF) std::ungetc(n, f);
            break;
        }
        bytes.push_back(static_cast<char>(c));
        c = getc_unlocked(f);
    }
    if (std::ferror(f)) RaiseIOError(IOErrorNumber(errno), SystemMessage(errno));
    m_eof = false;
    Line = Decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    AfterReadLine();
    ++m_lineCount;
}

void TkxCustomTextFile::WriteLine()
{
    if (!m_active) RaiseIOError(103, RunTimeMessage(103));
    if (m_mode == TkxTextFileMode::Read) RaiseIOError(105, RunTimeMessage(105));
    BeforeWriteLine();
    Write(Line, true);
    ++m_lineCount;
}

void TkxCustomTextFile::WriteLines(QStringView text, int lines)
{
    if (!m_active) RaiseIOError(103, RunTimeMessage(103));
    if (m_mode == TkxTextFileMode::Read) RaiseIOError(105, RunTimeMessage(105));
    Write(text, false);
    m_lineCount += lines;
}

void TkxCustomTextFile::WriteEncodedLines(const char* bytes, qsizetype size, int lines)
{
    if (!m_active) RaiseIOError(103, RunTimeMessage(103));
    if (m_mode == TkxTextFileMode::Read) RaiseIOError(105, RunTimeMessage(105));
    WriteBytes(bytes, size);
    m_lineCount += lines;
}

void TkxCustomTextFile::Write(QStringView text, bool lineEnd)
{
    QByteArray& bytes = d->lineOut;
    bytes.resize(0);
    if (m_encoding == TkxTextFileEncoding::Windows1252) AppendWindows1252(bytes, text);
    else bytes += Encode(text.toString());
    if (lineEnd) bytes += "\r\n";
    WriteBytes(bytes.constData(), bytes.size());
}

void TkxCustomTextFile::WriteBytes(const char* bytes, qsizetype size)
{
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<size_t>(size), d->file) != static_cast<size_t>(size)) {
        const int err = errno;
        d->failed = true;
        RaiseIOError(IOErrorNumber(err), SystemMessage(err));
    }
#ifdef __linux__
    // A large rewrite has its pages sent to the disk while the next ones
    // are made, so that the sync at Close has little left to wait for.
    d->unstarted += size;
    if (!d->temporary.isEmpty() && d->unstarted >= (int64_t(8) << 20)) {
        d->unstarted = 0;
        if (std::fflush(d->file) != 0) {
            const int err = errno;
            d->failed = true;
            RaiseIOError(IOErrorNumber(err), SystemMessage(err));
        }
        ::sync_file_range(fileno(d->file), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
#endif
}

void TkxCustomTextFile::CheckReadMode() const
{
    if (!m_active) throw EkxTextFileError(m_fileName + QStringLiteral(": File not Open"));
    if (m_mode != TkxTextFileMode::Read)
        throw EkxTextFileError(m_fileName + QStringLiteral(": Next not valid in write mode file"));
}

void TkxCustomTextFile::First()
{
    CheckReadMode();
    if (m_lineCount > 1) {
        Close();
        Open();
    }
}

void TkxCustomTextFile::Last()
{
    CheckReadMode();
    while (!m_eof) Next();
}

void SplitDelimited(const QString& text, QStringList& list, QChar delimiter)
{
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    State state = State::FieldStart;
    QString field;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool last = i == n - 1;
        switch (state) {
        case State::FieldStart:
            if (c == u'"') {
                field.clear();
                state = State::Quoted;
            } else if (c == delimiter) {
                list << QString();
                if (last) list << QString();
            } else {
                field = c;
                state = State::Unquoted;
                if (last) list << field;
            }
            break;
        case State::Unquoted:
            if (c == delimiter) {
                list << field;
                if (last) list << QString();
                field.clear();
                state = State::FieldStart;
            } else {
                field += c;
                if (last) list << field;
            }
            break;
        case State::Quoted:
            if (c != u'"') {
                field += c;
            } else if (last) {
                list << field;
                state = State::FieldStart;
            } else if (text[i + 1] == delimiter) {
                // The delimiter that follows adds the field.
                state = State::Unquoted;
            } else {
                state = State::AfterQuote;
            }
            break;
        case State::AfterQuote:
            // Skips up to the next quote, which stands for itself.
            if (c == u'"') {
                field += c;
                state = State::Quoted;
            }
            break;
        }
    }
    // A quoted field left open at the end of the line is kept, not lost.
    if (state == State::Quoted || state == State::AfterQuote) list << field;
}
