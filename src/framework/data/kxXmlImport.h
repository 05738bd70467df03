// What every import of the program's XML files keeps to (designs, help
// texts, document formats, company folders), so that no file can bring the
// program down or be stored other than it reads:
// - only a regular file is read: a FIFO, a device or a folder is refused at
//   once, without waiting for a writer;
// - a file longer than the import's limit is refused before it is read, and
//   the file is read as a stream, so that memory follows what the import
//   keeps, not the file's size;
// - elements nested deeper than kxXmlMaxDepth are refused;
// - a document type that declares external entities is refused (the
//   reader would drop their references without a word);
// - a file that declares a one-byte encoding (ISO-8859-1, Windows-1252)
//   while its bytes are UTF-8 text is refused, since every accented letter
//   would be stored as two others.
// Every refusal is an EkxException whose Spanish message names the file and,
// once reading has begun, the line.
#pragma once

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

// Deepest nesting of elements any of the program's XML files needs, with
// room to spare.
inline constexpr int kxXmlMaxDepth = 64;
// Largest design, help-text or document-format file an import reads.
inline constexpr qint64 kxXmlMaxFileBytes = qint64(64) << 20;
// Largest file of a company folder (one table's rows) an import reads.
inline constexpr qint64 kxXmlMaxCompanyFileBytes = qint64(1) << 30;

// Opens the file for reading when it is a regular file (a symbolic link to
// one is followed) of at most maxBytes; otherwise raises EkxException
// naming it. A FIFO is refused without blocking.
void OpenRegularFileForReading(QFile& file, const QString& path, qint64 maxBytes);

class TkxXmlImportReader {
public:
    // Opens the file (OpenRegularFileForReading) and checks its declared
    // encoding against its bytes.
    explicit TkxXmlImportReader(const QString& path, qint64 maxBytes = kxXmlMaxFileBytes, int maxDepth = kxXmlMaxDepth);
    ~TkxXmlImportReader();
    TkxXmlImportReader(const TkxXmlImportReader&) = delete;
    TkxXmlImportReader& operator=(const TkxXmlImportReader&) = delete;

    // The reader; read its tokens through ReadNext.
    QXmlStreamReader& Xml() { return m_xml; }
    bool AtEnd() const { return m_xml.atEnd(); }
    // The next token, after the checks above (EkxException). An error of
    // the XML itself is left in Xml().hasError() for the caller to report
    // in its own words.
    QXmlStreamReader::TokenType ReadNext();
    // The elements open around the current token.
    int Depth() const { return m_depth; }
    const QString& Path() const { return m_path; }
    // Raises EkxException: "El fichero <path> no se puede importar (línea
    // <n>): <reason>".
    [[noreturn]] void Fail(const QString& reason) const;

private:
    QString m_path;
    QFile m_file;
    QXmlStreamReader m_xml;
    int m_maxDepth;
    int m_depth = 0;
};
