// Part of the general utilities: the routines over the open company's
// values that documents call. Document series letters and the print format
// of a series, the protected-period check, the weight-barcode check, the
// e-mail address check and the two-digit reader of payment days.
//
// The company values are those of the company options (kxSession.h) that
// the company opening fills; the setters below write them there.
#pragma once

#include <QDate>
#include <QString>

#include <QStringList>

// ---------------------------------------------------------------------------
// The open company's values these routines read

// The protected period: no movement may be dated on or before it. Null when
// the company has none ("PeriodoProtegido" of the company record).
QDate ProtectedPeriodDate();
void SetProtectedPeriodDate(QDate date);
// The print format of a document series 1..26 (company parameter
// "SerieFmtDoc" followed by the series letter). Other numbers are ignored
// by the setter and read as empty.
QString SeriesDocumentFormatSetting(int series);
void SetSeriesDocumentFormatSetting(int series, const QString& format);
// The prefix of the scale labels' barcodes (company parameter
// "EANPesoDigitosPrefijo"); empty when not set.
QString WeightBarcodePrefix();
void SetWeightBarcodePrefix(const QString& prefix);
// Every value above back to "not set".
void ClearCompanyUtilSettings();

// ---------------------------------------------------------------------------
// Series letters: series 1 to 26 are shown as "A" to "Z"; 0 is no series.

// Appends an empty entry and then "A" to "Z"; nothing for a missing list.
void FillSeriesLetters(QStringList* strings);
// "| |A|B|...|Z": a pick list whose first entry is one blank.
QString GetSeriesLetterPickList();
// "A" for 1 up to "Z" for 26; empty for anything else.
QString SeriesNumberToLetter(int number);
// 1 to 26 for a text that is exactly one letter "A" to "Z" (capitals, no
// blanks around); 0 for anything else.
int SeriesLetterToNumber(const QString& text);
// The print format of the series; when it is empty (or the number is not a
// series) the format of series A; when that is empty too, "Estandard".
QString GetSeriesDocumentFormat(int series);

// ---------------------------------------------------------------------------
// Checks

// Raises EkxException "<date in the short date format>: Periodo Bloqueado"
// when a protected period is set and the date is on or before it.
void CheckBlockedPeriod(QDate date);
// True when the weight-barcode prefix is set, the code begins with it and
// the code is a valid EAN-13 (a scale label, whose digits carry a weight).
bool IsCompanyEan13(const QString& code);
// True when the whole text is one e-mail address: one or more of letters,
// digits, "_", "-" and ".", then "@", then a domain of one or more parts of
// letters, digits, "_" and "-" joined by dots, with at least one dot. A
// text that only contains an address among other words is refused.
bool IsValidEmail(const QString& text);
// The number in characters 1-2 (part 1), 3-4 (part 2) or 5-6 (part 3) of
// the text, trimmed; 0 when that piece is blank or not a number, and for any
// other part.
int GetTwoDigitNumber(const QString& text, int part);
