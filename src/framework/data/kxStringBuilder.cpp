/*
 * Gathers UTF-8 bytes in one buffer that grows by doubling, and hands them back as a QString or
 * writes them to a file. The text overloads of Append end in the byte one, which alone grows the
 * buffer. Between calls a zero byte follows the content, so m_length stays below m_capacity.
 */
#include "framework/data/kxStringBuilder.h"

#include "framework/data/kxExceptions.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// The minimum also keeps the capacity positive, without which the doubling in Append would never
// end.
constexpr int kMinCapacity = 1024;
}

TStringBuilder::TStringBuilder(int initialCapacity)
    : m_buffer(new char[std::max(initialCapacity, kMinCapacity)]), m_capacity(std::max(initialCapacity, kMinCapacity))
{
    m_buffer[0] = '\0';
}

TStringBuilder::~TStringBuilder() = default;

void TStringBuilder::Append(const QByteArray& bytes)
{
    const qsizetype needed = qsizetype(m_length) + bytes.size();
    // Equality grows too, since the zero needs a byte: 1024 bytes of capacity hold 1023 of
    // content.
    if (needed >= m_capacity) {
        qsizetype capacity = m_capacity;
        while (needed >= capacity) capacity *= 2;
        // Checked before anything is replaced, so the content survives the exception.
        if (capacity > std::numeric_limits<int>::max())
            throw EkxException(QStringLiteral("El texto es demasiado largo."));
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), m_buffer.get(), m_length);
        m_buffer = std::move(grown);
        m_capacity = int(capacity);
    }
    std::memcpy(m_buffer.get() + m_length, bytes.constData(), bytes.size());
    m_length = int(needed);
    m_buffer[m_length] = '\0';
}

void TStringBuilder::Append(const QString& text)
{
    Append(text.toUtf8());
}

void TStringBuilder::Append(const char* utf8)
{
    Append(QByteArray(utf8));
}

QString TStringBuilder::ToString() const
{
    return QString::fromUtf8(m_buffer.get(), qstrnlen(m_buffer.get(), m_length));
}

void TStringBuilder::Clear()
{
    m_length = 0;
    m_buffer[0] = '\0';
}

void TStringBuilder::SaveToFileUTF8(const QString& fileName) const
{
    // Lines end at CR LF, a lone CR or a lone LF; each is written with CR LF.
    const qsizetype size = qstrnlen(m_buffer.get(), m_length);
    const char* p = m_buffer.get();
    QByteArray out;
    out.reserve(size + size / 16 + 2);
    qsizetype i = 0;
    while (i < size) {
        const char c = p[i++];
        if (c == '\r' || c == '\n') {
            // Takes the LF of a CR LF pair along, so the pair gives one line end, not two.
            if (c == '\r' && i < size && p[i] == '\n') ++i;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    if (size > 0 && !out.endsWith("\r\n")) out += "\r\n";

    // QSaveFile replaces the existing file only at commit, which is reached only after a complete
    // write.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw EkxException(QStringLiteral("No se puede crear el archivo \"%1\": %2").arg(fileName, file.errorString()));
}
