// Collects a long text from many pieces in one growing byte buffer and saves
// it as a UTF-8 file. The content is UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class TStringBuilder {
public:
    // The capacity is `initialCapacity`, at least 1024 bytes.
    explicit TStringBuilder(int initialCapacity = 1024);
    ~TStringBuilder();
    TStringBuilder(const TStringBuilder&) = delete;
    TStringBuilder& operator=(const TStringBuilder&) = delete;

    // Appends the bytes; the capacity doubles until they fit with room for a
    // terminating zero.
    void Append(const QByteArray& bytes);
    // Appends the text's UTF-8 bytes.
    void Append(const QString& text);
    void Append(const char* utf8);

    // The content up to the first zero byte, read as UTF-8.
    QString ToString() const;
    // Empties the content; the buffer and its capacity stay.
    void Clear();
    // Writes the content (up to the first zero byte) as lines ended with CR LF,
    // adding the last line's end when missing, in UTF-8 without byte-order
    // mark, replacing the file. A file that cannot be written raises
    // EkxException.
    void SaveToFileUTF8(const QString& fileName) const;

    int Capacity() const { return m_capacity; }
    int Length() const { return m_length; }

private:
    std::unique_ptr<char[]> m_buffer;
    int m_capacity = 0;
    int m_length = 0;
};
