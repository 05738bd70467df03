// The structure files (".edd", an INI text) that say how the lines of an
// outside party's text file are laid out and which column goes into which
// field: section "Structure" (Comment, Origin 0 ANSI / 1 OEM code page,
// DelimiterType 0 delimited / 1 fixed width / 2 fixed width with
// delimiters, FieldDelimiter as a character code, StartRow, DateOrder 0
// day-month-year / 1 year-month-day / 2 month-day-year, DateDelimiter,
// TimeDelimiter, DecimalChar, LongYear, ReadOnly) and section "Fields",
// keys "0", "1", ... in column order, each "name,width" (a column without a
// name is not imported). Out-of-range numbers fall back to their default.
#pragma once

#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>

class TkxRecord;

class TkxExternalDefinitionData : public QObject {
public:
    explicit TkxExternalDefinitionData(QObject* owner = nullptr);
    ~TkxExternalDefinitionData() override;

    QString FileName;
    // One field per column: its name (empty: not imported) and width.
    TkxRecord* DataRecord() const { return m_record; }
    uint8_t DelimiterType = 0;
    QChar FieldDelimiter = QChar(9);
    QString Comment;
    // 0 Windows (ANSI), 1 MS-DOS (the OEM code page 850).
    uint8_t Origin = 0;
    uint8_t DateOrder = 0;
    // QChar() = none.
    QChar DateDelimiter = QLatin1Char('/');
    bool LongYear = true;
    QChar TimeDelimiter = QLatin1Char(':');
    QChar DecimalChar = QLatin1Char(',');
    // The first line (from 1) that holds data.
    int StartRow = 1;
    bool ReadOnly = false;

    // No fields and every property at its default (FileName kept).
    void Reset();
    // Reads FileName; a missing file raises EkxException with the name and
    // ": Fichero Fichero no encontrado."; a field name that is not an
    // identifier raises too.
    void LoadFromFile();
    // "dd", "mm" and "yyyy" (or "yy") in the date order, joined by the
    // date delimiter: "dd/mm/yyyy".
    QString GetDateFormat() const;

private:
    TkxRecord* m_record;
};
