// A spreadsheet of one sheet that a document writes row by row as a file of
// its own (a transfer's packing list): an .xlsx workbook through
// libxlsxwriter. Texts are written as texts, whole and decimal numbers and
// amounts as numbers, dates as dates in the short date format (with the
// time when they have one), and empty values leave their cell blank.
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QString>

#include <memory>

class TkxHojaCalculo {
public:
    // Creates the file's workbook; EkxException when it cannot be created.
    explicit TkxHojaCalculo(const QString& fichero);
    // A sheet not closed is dropped (its file may stay incomplete).
    ~TkxHojaCalculo();
    TkxHojaCalculo(const TkxHojaCalculo&) = delete;
    TkxHojaCalculo& operator=(const TkxHojaCalculo&) = delete;

    // The next row, from the first column.
    void AddRow(const QList<Variant>& valores);
    // Writes the file; EkxException with the library's reason when it
    // cannot.
    void Close();

private:
    struct TLibro;
    std::unique_ptr<TLibro> m_libro;
    QString m_fichero;
};
