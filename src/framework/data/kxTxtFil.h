// The text file component: reads and writes plain text files line by line
// (design exchange files, bank and accounting files, EDI and terminal
// files). Files hold 8-bit Windows-1252 text unless another encoding is
// chosen (Oem850: the OEM code page 850 of other programs' files); the text
// is converted at the file's edge and is Unicode inside.
// The unit also holds the splitter of delimited lines with quoted fields.
#pragma once

#include "framework/data/kxExceptions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// The component's error (message only).
KX_EXCEPTION(EkxTextFileError, EkxBase)

enum class TkxTextFileMode : int { Read = 0, Rewrite = 1, Append = 2 };
enum class TkxTextFileEncoding : int { Windows1252, Latin1, Utf8, Oem850 };

class TkxCustomTextFile : public QObject {
public:
    explicit TkxCustomTextFile(QObject* owner = nullptr);
    // Closes the file; an error while closing is lost here (a destructor
    // cannot report it): call Close first where it matters.
    ~TkxCustomTextFile() override;

    bool Active() const { return m_active; }
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    TkxTextFileMode Mode() const { return m_mode; }
    void SetMode(TkxTextFileMode mode) { m_mode = mode; }
    TkxTextFileEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TkxTextFileEncoding encoding) { m_encoding = encoding; }
    // The current line: the one read last, or the one to write.
    QString Line;
    // Lines read or written since opening.
    int LineCount() const { return m_lineCount; }
    // Ask before rewriting an existing file.
    bool ConfirmOverwrite = true;
    // No current line.
    bool Eof() const { return m_eof; }

    virtual void ClearLine() { Line.clear(); }
    // Called before every write / after every read.
    virtual void BeforeWriteLine() {}
    virtual void AfterReadLine() {}
    virtual void Clear() { ClearLine(); }
    // Opens the file in its mode; in read mode the first line is read. In
    // rewrite mode the lines of a regular file go to a new file beside the
    // old one, which replaces it at Close (not when a write failed); a FIFO
    // or a device is written in place. A
    // rewrite of an existing file asks first; any answer but Yes stops
    // silently (EAbort).
    virtual void Open();
    virtual void Close();
    // Reads the next line; at the end Eof is set and Line keeps its value.
    virtual void Next();
    // Writes Line and a carriage return and line feed.
    virtual void WriteLine();
    // Writes `lines` lines at once: their text with each one's carriage
    // return and line feed, as WriteLine would write them one by one
    // (without its BeforeWriteLine).
    void WriteLines(QStringView text, int lines);
    // The same for lines already in the file's encoding: their bytes are
    // written as they are.
    void WriteEncodedLines(const char* bytes, qsizetype size, int lines);
    // Read mode only: back to the first line / on to the last one.
    virtual void First();
    virtual void Last();

private:
    [[noreturn]] void RaiseIOError(int number, const QString& systemMessage) const;
    void CheckReadMode() const;
    void Write(QStringView text, bool lineEnd);
    void WriteBytes(const char* bytes, qsizetype size);
    QString Decode(const QByteArray& bytes) const;
    QByteArray Encode(const QString& text) const;

    struct Private;
    std::unique_ptr<Private> d;
    QString m_fileName;
    bool m_discard = false; // Close discards a rewrite instead of finishing it
    TkxTextFileMode m_mode = TkxTextFileMode::Read;
    TkxTextFileEncoding m_encoding = TkxTextFileEncoding::Windows1252;
    int m_lineCount = 0;
    bool m_active = false;
    bool m_eof = true;
};

class TkxTextFile : public TkxCustomTextFile {
public:
    using TkxCustomTextFile::TkxCustomTextFile;
};

// Text of a numbered I/O error ("Fichero no encontrado" ... "?").
QString TextFileErrorText(int number);

// Appends the fields of one delimited line to list; a field in double
// quotes may hold the delimiter, and a doubled quote inside it stands for
// one quote. Nothing is added for an empty text.
void SplitDelimited(const QString& text, QStringList& list, QChar delimiter);
