/*
 * Opens an XML file for import and hands out its tokens one by one, turning unacceptable input
 * into an EkxException. The constructor opens the file through OpenRegularFileForReading, compares
 * the declared encoding with the actual bytes, and only then gives the device to the XML parser.
 * After that ReadNext drives the parser, tracking element depth and refusing external entities.
 * The file position is shared between the encoding check and the parser, so it must be back at the
 * start before parsing begins.
 */
#include "framework/data/kxXmlImport.h"

#include "framework/data/kxExceptions.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Units of 2^20 bytes with one decimal: 1572864 gives "1.5".
QString MegaBytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 1);
}

// The encoding the XML declaration at the start of the bytes names; empty
// when there is none (UTF-8, or a byte-order mark).
QString DeclaredEncoding(const QByteArray& start)
{
    if (start.startsWith("\xEF\xBB\xBF") || start.startsWith("\xFE\xFF") || start.startsWith("\xFF\xFE")) return {};
    if (!start.startsWith("<?xml")) return {};
    const qsizetype end = start.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Cutting at "?>" keeps an encoding="..." in the document's own content from matching; if the
    // end is not within the given bytes, all of them are searched.
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(start.left(end < 0 ? start.size() : end)));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

bool IsOneByteEncoding(const QString& name)
{
    // A negative test: "windows-1252" passes, while "UTF-8", "ucs-2" and an empty name do not.
    static const QRegularExpression unicode(QStringLiteral("^(utf|ucs)"), QRegularExpression::CaseInsensitiveOption);
    return !name.isEmpty() && !unicode.match(name).hasMatch();
}

// Reads the file from its start: the line of the first character written as
// several bytes when every byte above 127 forms UTF-8 text, 0 otherwise (no
// such byte, or bytes that are not UTF-8).
qint64 LineOfUtf8Text(QFile& file)
{
    qint64 line = 1, firstLine = 0;
    // Kept outside the read loop, so a character split between two buffers is still followed.
    int pending = 0; // continuation bytes still expected
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) throw EkxException(QStringLiteral("No se puede leer el fichero %1: %2").arg(file.fileName(), file.errorString()));
        if (n == 0) break;
        for (qint64 i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(buffer[i]);
            if (pending > 0) {
                // One wrong byte settles it: in Latin-1 "ño" (F1 6F), F1 asks for three
                // continuation bytes and 6F is not one, so the result is 0.
                if ((b & 0xC0) != 0x80) return 0;
                --pending;
                continue;
            }
            if (b == '\n') ++line;
            if (b < 0x80) continue;
            // The lead byte tells how many bytes follow: "ñ" is C3 B1, so C3 sets pending to 1 and
            // B1 brings it back to 0.
            if (b >= 0xC2 && b <= 0xDF) pending = 1;
            else if (b >= 0xE0 && b <= 0xEF) pending = 2;
            else if (b >= 0xF0 && b <= 0xF4) pending = 3;
            else return 0;
            // Only the first line is kept, but the scan goes on, since a later byte can still
            // disprove UTF-8.
            if (firstLine == 0) firstLine = line;
        }
    }
    // A file that ends in the middle of a character does not count as UTF-8.
    return pending == 0 ? firstLine : 0;
}

} // namespace

// The type and size checks use the open descriptor, not the path, so they apply to the very file
// that is read. Until QFile takes the descriptor, each failing path must close it before throwing.
void OpenRegularFileForReading(QFile& file, const QString& path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EkxException(QStringLiteral("No se puede leer el fichero %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EkxException(QStringLiteral("%1 no es un fichero normal (es una carpeta, una tubería o un dispositivo): "
                                          "no se lee.")
                               .arg(path));
    }
    // A file of exactly maxBytes is accepted.
    if (st.st_size > maxBytes) {
        ::close(fd);
        throw EkxException(QStringLiteral("El fichero %1 ocupa %2 MB y no se importan ficheros de más de %3 MB.")
                               .arg(path, MegaBytes(st.st_size), MegaBytes(maxBytes)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor from here on and closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EkxException(QStringLiteral("No se puede leer el fichero %1: %2").arg(path, file.errorString()));
    }
}

TkxXmlImportReader::TkxXmlImportReader(const QString& path, qint64 maxBytes, int maxDepth)
    : m_path(path), m_maxDepth(maxDepth)
{
    OpenRegularFileForReading(m_file, path, maxBytes);
    // peek leaves the position at the start, so the parser still sees the declaration.
    const QString encoding = DeclaredEncoding(m_file.peek(1024));
    if (IsOneByteEncoding(encoding)) {
        // A one-byte decoder would accept UTF-8 bytes without error and turn "ñ" (C3 B1) into two
        // characters, so the mismatch has to be found before parsing.
        const qint64 line = LineOfUtf8Text(m_file);
        if (line > 0)
            throw EkxException(QStringLiteral("El fichero %1 no se puede importar (línea %2): declara la codificación %3 "
                                              "pero su texto está en UTF-8, y se guardaría alterado.")
                                   .arg(path)
                                   .arg(line)
                                   .arg(encoding));
        // The scan has moved through the file; without this the parser would start where it
        // stopped.
        m_file.seek(0);
    }
    m_xml.setDevice(&m_file);
}

TkxXmlImportReader::~TkxXmlImportReader() = default;

void TkxXmlImportReader::Fail(const QString& reason) const
{
    // The line is the parser's current one, so call this while still on the offending token.
    throw EkxException(QStringLiteral("El fichero %1 no se puede importar (línea %2): %3").arg(m_path).arg(m_xml.lineNumber()).arg(reason));
}

QXmlStreamReader::TokenType TkxXmlImportReader::ReadNext()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    switch (token) {
    case QXmlStreamReader::StartElement:
        // Counts open elements, not siblings: with a limit of 2, a third nested start tag throws.
        if (++m_depth > m_maxDepth)
            Fail(QStringLiteral("sus elementos se anidan a más de %1 niveles.").arg(m_maxDepth));
        break;
    case QXmlStreamReader::EndElement: --m_depth; break;
    case QXmlStreamReader::DTD:
        for (const QXmlStreamEntityDeclaration& e : m_xml.entityDeclarations())
            if (!e.systemId().isEmpty() || !e.publicId().isEmpty())
                Fail(QStringLiteral("declara la entidad externa \"%1\", y no se admiten entidades externas.").arg(e.name()));
        break;
    case QXmlStreamReader::EntityReference:
        // Fail throws, so control does not run on into the default case.
        Fail(QStringLiteral("usa la entidad \"%1\", que no se puede leer.").arg(m_xml.name()));
    default: break;
    }
    // Malformed XML comes back as an Invalid token through the default case, not as an exception,
    // so the caller has to check for it.
    return token;
}
