// General utilities of the framework: the process-wide formatting settings
// made at start-up, tolerant conversions of user-typed numbers, dates and
// times, filling to a width and other text functions, the text normalisation
// of bank and XML files, file, folder and version functions and a small
// integer sort. Free functions only.
#pragma once

#include "framework/data/kxMoney.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class TDataSet;

class Variant;

// ---------------------------------------------------------------------------
// Process-wide formatting settings

// The formatting values that every screen and conversion of the program reads.
// The defaults are the Spanish ones that InitLocaleSettings writes.
struct TkxFormatSettings {
    QChar DateSeparator = u'-';
    // "/" in the format stands for DateSeparator: dates are day-month-year.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QChar TimeSeparator = u':';
    // A two-digit year falls in the hundred-year span that starts this many
    // years before the current year.
    int TwoDigitYearCenturyWindow = 20;
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    // Decimals with which currency (BCD) fields are shown.
    int CurrencyDecimals = 2;
};

const TkxFormatSettings& FormatSettings();
void SetFormatSettings(const TkxFormatSettings& settings);
// Shorthands of the values read most.
int CurrencyDecimals();
QChar DecimalSeparator();
QChar DateSeparator();

// Writes the program's formatting settings (see TkxFormatSettings) and creates
// the work folders "VAVAZ/" below TempFolder() and WindowsFolder(). Called once
// by the main window at start-up.
void InitLocaleSettings();
// Makes the C library read the local time zone once: without TZ set, glibc
// reads /etc/localtime again on every local-time conversion, which makes
// reading dates ten times slower. Called first thing by every main().
void InitTimeZone();
// Keeps freed memory in the process instead of handing it back to the system
// at once: lists of many rows are read, closed and read again all day, and
// each hand-back costs page faults on the next read. Called by every main().
void InitMemoryAllocator();
// The work folders made by InitLocaleSettings, with a trailing "/"; empty
// before it has run.
QString TempWorkFolder();
QString WindowsWorkFolder();

// The year of a two-digit year (0..99) under the two-digit-year window: the
// hundred-year span that starts TwoDigitYearCenturyWindow years before the
// current year. Values of 100 and more are returned unchanged.
int TwoDigitYearToYear(int yy);

// ---------------------------------------------------------------------------
// Texts ("blank" is the space character)

QString StrLeft(const QString& text, int n);
QString StrRight(const QString& text, int n);
int CountChar(QChar c, const QString& text);
QString Spaces(int n);
QString Zeros(int n);
QString RepeatChar(QChar c, int n);
// Cut to width, or completed with blanks on the right.
QString PadRight(int width, const QString& text);
// Cut to width (its first characters), or completed with blanks on the left.
QString PadLeft(int width, const QString& text);
// A name as the tax agency's files take it: upper case, the accented and
// diaeresis vowels plain, the middle dot a full stop, every character other
// than a blank, ",", ".", "0"-"9", "A"-"Z", "Ç" and "Ñ" a blank, runs of
// blanks one blank, trimmed ("Pérez & Hijos, S.L." gives "PEREZ HIJOS, S.L.").
QString CleanTextForTaxFile(const QString& text);
// The same text appended to `out`, cut to `width` and completed with blanks
// to it: PadRight(width, CleanTextForTaxFile(text)) without a text of its
// own, for the records of the tax files.
void AppendCleanTextForTaxFile(QString& out, QStringView text, int width);
// The same as Windows-1252 bytes written at `out` (exactly `width` of
// them); returns the end of what it wrote.
char* AppendCleanTextForTaxFile(char* out, QStringView text, int width);
// The number right-aligned in width with its leading blanks turned into "0";
// a negative number keeps its sign after the zeros (ZeroPad(5, -12) = "00-12").
QString ZeroPad(int width, int64_t value);
QString LeadingBlanksToZeros(const QString& text);
// ZeroPad with width 4: 930 gives "0930".
QString HourToText(int hour);
// Drops every leading character below "1" (zeros, blanks, signs, dots, slashes).
QString StripLeadingZeros(const QString& text);
// Removes the first "&" (the accelerator mark of a caption).
QString StripAmpersand(const QString& text);
QString RemoveTrailingDot(const QString& text);
// Without the line breaks (CR LF pairs, or a lone CR or LF) at the start and
// at the end of the text; those inside stay.
QString StripOuterLineBreaks(const QString& text);
QString RemoveChar(const QString& text, QChar c);
QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar);
// Every occurrence, case-sensitive, left to right without rescanning the
// inserted text; an empty text or empty oldText gives the text unchanged.
QString StrReplaceAll(const QString& text, const QString& oldText, const QString& newText);
// First character upper case, the rest lower case.
QString CapitalizeFirst(const QString& text);
QString DefaultIfBlank(const QString& text, const QString& defaultText);
// Clears the list and adds the pieces between separators; returns their number.
// An empty text gives none; an empty piece between two separators counts; a
// trailing separator adds no empty piece.
int SplitToStrings(const QString& text, const QString& separator, QStringList& list);
// Tokenizer with one process-wide position: a text starts a new scan,
// std::nullopt continues the last one. Returns the next piece up to the
// delimiter text; std::nullopt when the scan is over.
std::optional<QString> StrToken(const std::optional<QString>& text, const QString& delimiter);
// The trimmed piece from position (0-based) up to the next delimiter; the
// position moves past the delimiter (to text.size() after the last piece).
// Empty for an empty text or a position past the end.
QString NextToken(const QString& text, int& position, QChar delimiter);
// The integer value, 0 when the text is not an integer.
int StrToIntZero(const QString& text);
// True when the text is not blank and consists only of "0" to "9".
bool IsNumericText(const QString& text);
inline bool IntToBool(int value) { return value != 0; }
inline bool IntegerToBoolean(int value) { return value != 0; }
inline int BoolToInt(bool value) { return value ? 1 : 0; }
// The default when the value is empty, equals an empty text or cannot be
// converted; else its integer value.
int VarToIntDef(const Variant& value, int defaultValue);
// A new GUID in registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; with
// strip the braces and hyphens are removed.
QString NewGUIDText(bool strip = false);
// Every character among " * / : < > ? \ | becomes a blank.
QString ValidFileNameText(const QString& text);
// File name without folder and extension.
QString ExtractFileNameNoExt(const QString& path);
// Paths use "/": add a missing trailing "/" to a non-empty path; remove one.
QString IncludeTrailingBackslash(const QString& path);
QString ExcludeTrailingBackslash(const QString& path);

// Code-page conversion at a file's or device's edge. Text inside the program
// is Unicode; ANSI is Windows-1252 and OEM is code page 850. A character the
// target cannot hold becomes "?", so one character is always one byte.
QByteArray AnsiToOemStr(const QString& text);
QString OemToAnsiStr(const QByteArray& oem);
QByteArray ToWindows1252(const QString& text);
// The same bytes appended to `out`.
void AppendWindows1252(QByteArray& out, QStringView text);
QString FromWindows1252(const QByteArray& bytes);

// ---------------------------------------------------------------------------
// Numbers

// Tolerant reading of a typed number: trims; a "-" as first or last character
// makes it negative; keeps the digits and the first decimal separator and drops
// every other character. Empty, blank or unreadable texts give 0.
double TextToFloat(const QString& text);
Money TextToCurr(const QString& text);
// False for an empty text or when a character other than a digit, ",", "-" or
// "." occurs; value is TextToFloat(text) in any case.
bool TryTextToFloat(const QString& text, double& value);
// Strict reading of an amount or decimal typed by a user: an optional sign
// ("-" or "+" first, or "-" last), then either the Spanish form (a decimal
// comma, thousands points in groups of three: "1.234,5", "1234,5",
// "1.234.567") or a plain decimal point ("1234.5", "0.25"); a text whose
// points all group thousands ("1.234", not "0.250") is read the Spanish way
// (1234). A trailing euro sign and blanks around are allowed. Any other
// text (letters, two commas, badly grouped points, no digit) gives nullopt.
std::optional<Money> UserTextToMoney(const QString& text);
std::optional<double> UserTextToDecimal(const QString& text);
// 0 stays 0; otherwise the value written with 15 significant digits and read
// back, which removes binary representation noise. digits only set the
// exponent digits of that text and change nothing here.
double CleanFloat(int digits, double value);
// 0 stays 0; otherwise value × 20 rounded to an integer (halves to even),
// times 0.05: 1.025 gives 1.00 and 1.075 gives 1.10.
Money RoundToFiveCents(Money value);
// True when the difference is below 0.00001.
bool SameFloat(double a, double b);
// True when the difference is below one millisecond (two null values are equal).
bool SameDateTime(const QDateTime& a, const QDateTime& b);
inline int IntMax(int a, int b) { return a > b ? a : b; }
// The value when min = max = 0 or min <= value <= max, else the default.
int RangeOrDefault(int value, int min, int max, int defaultValue);
// Sorts values[0..highIndex] ascending.
void SortIntegers(std::span<int> values, int highIndex);

// Number and date-time patterns of display formats (the run time's
// FormatFloat and FormatDateTime). Numbers: sections "positive;negative;zero";
// "0" a digit always written, "#" a digit written when significant, the first
// "." the decimal separator, "," among the integer digits asks for
// thousands separators (both written with the program's settings); texts in
// quotes are copied. An empty format gives up to 15 significant digits, and
// so does an empty positive section (a negative number or zero whose own
// section is empty takes the positive one).
// Dates: d dd ddd dddd, m mm mmm mmmm (minutes after an hour), yy yyyy, h hh,
// n nn, s ss, z zzz, am/pm, "/" and ":" the settings' separators; an empty
// format is "c" (short date, and the time when it is not midnight). A null
// date gives an empty text.
QString FormatFloat(const QString& format, double value);
// A money amount written with a number format as FormatFloat writes a number,
// from its own digits (never through a double, which keeps 15 of them): an
// empty format gives its digits with up to four decimals.
QString FormatCurr(const QString& format, Money value);
QString FormatDateTime(const QString& format, const QDateTime& value);

// ---------------------------------------------------------------------------
// Dates and times (a null QDate / QDateTime is "no date")

QDate CurrentDate();
// Reads a date typed by a user: trims; empty gives no date; "H" or "T" today,
// "M" tomorrow, "A" yesterday (any case); "-", "/" and "." are date separators;
// a text without separators is read as ddmm, ddmmyy or ddmmyyyy. A missing year
// is the current one, a two-digit year follows the window. A time "hh:mm[:ss]"
// may follow the date after a blank. Unreadable: EConvertError.
QDateTime UserTextToDate(const QString& text);
QDate UserTextToDateOnly(const QString& text);
// As UserTextToDate, but drops one trailing time separator and up to two
// trailing date separators before reading (a text left empty gives no date).
QDateTime UserTextToDateTime(const QString& text);
QDate TruncDate(const QDateTime& value);
// Seconds and milliseconds set to 0.
QDateTime TruncToMinute(const QDateTime& value);
QDate FirstDayOfMonth(int year, int month);
QDate LastDayOfMonth(int year, int month);
QDate EndOfQuarter(QDate date);
int QuarterOf(QDate date);
int MonthOfDate(QDate date);
int YearOfDate(QDate date);
int DayOfDate(QDate date);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// For n <= 0 the day n days before the first day of the date's month, for
// n > 0 n days after its last day; then that month with the date's own day,
// or its last day when it has no such day. -1 is one month earlier, +1 one
// month later (31 January + 1 gives the last day of February).
QDate ShiftMonth(int n, QDate date);
// Moves day by day and counts Monday to Friday only until n are counted.
QDate AddWorkingDays(uint16_t n, QDate date);
// The Monday of the given week, where week 1 is the week holding 1 January
// and weeks start on Monday.
QDate WeekStartDate(int week, int year);
QDate WeekStartDateOf(int year, int week);
// ISO 8601 week number; 52 when the week belongs to the next year (late
// December), 1 when it belongs to the previous year (early January).
int WeekOfYearClamped(QDate date);
// ddmmyy: "000000" gives no date; a part that is not a number counts as 1, 1
// and 91; years up to 90 are 20yy, others 19yy; an impossible date gives none.
QDate DDMMYYToDate(const QString& text);
// yymmdd: years up to 90 are 20yy, others 19yy; a month or day that is not a
// number counts as 1. An unreadable year or an impossible date gives none.
QDate YYMMDDToDate(const QString& text);
// yyyymmdd: "00000000" gives no date; a year that is not a number is 1990, a
// month or day 1. An impossible date gives none.
QDate YYYYMMDDToDate(const QString& text);
// yyyy-mm-dd; empty for no date.
QString DateToYMDText(QDate date);
// The date in the program's short date format (FormatSettings; dd-mm-yyyy
// by default); empty for no date.
QString DateToShortText(QDate date);
// True for a four-digit time hhmm with hh <= 23 and mm <= 59.
bool IsValidHourText(const QString& text);
// Hour and minute of a valid hhmm text, else 0 and 0.
void DecodeHourText(const QString& text, int& hour, int& minute);
QTime HourMinuteToTime(int hour, int minute);
inline int HourMinuteToMinutes(int hour, int minute) { return hour * 60 + minute; }
// End - start in hours, rounded to four decimals; when the end hour is below
// the start hour the end is taken on the next day (24 hours later).
Money HoursBetween(int startHour, int startMinute, int endHour, int endMinute);

// ---------------------------------------------------------------------------
// Bank and XML texts

// Upper case, accented vowels plain, "·" as "."; only blanks, ",", ".", digits,
// A to Z, Ç and Ñ remain (others become blanks); runs of blanks become one;
// trimmed.
QString UpperPlainText(const QString& text);
// Upper case, accented vowels plain, Ñ as N, Ç as C, "·" as "."; only blanks
// and ' ( ) , - . / 0-9 : ? A-Z remain (others become blanks); trimmed.
QString SEPAText(const QString& text);
// XMLEscape, then accented vowels plain keeping their case, Ñ/ñ as N/n, Ç/ç as
// C/c, "·" as "."; only blanks and & ( ) , - . / 0-9 : ; ? A-Z a-z remain
// (others become blanks); trimmed.
QString SEPAXMLText(const QString& text);
// Trimmed; capitals with grave accent or diaeresis become plain, "·" becomes
// ".", typographic double quotes become the plain double quote.
QString PlainVowelsText(const QString& text);
// & < > " ' as entities.
QString XMLEscape(const QString& text);

// ---------------------------------------------------------------------------
// Files, folders, version and system

// The system temporary folder, with a trailing "/".
QString TempFolder();
// The program's writable data folder (created when missing), without a
// trailing "/"; it takes the place of the Windows folder.
QString WindowsFolder();
// Creates a new unique empty file in the temporary folder and returns its name.
QString TempFileName();
// Hook of the text window on one field of the current record of a dataset
// (ShowTextForm of the windows library, which installs it at start-up).
std::function<void(TDataSet* dataSet, const QString& fieldName, bool wantReturns)>& TextFormHook();
// Opens the text window through TextFormHook(); nothing without a hook.
void ShowTextFormOf(TDataSet* dataSet, const QString& fieldName, bool wantReturns);
// Hook of the folder browser: the window library installs it at start-up.
std::function<bool(const QString& caption, const QString& root, QString& folder)>& SelectFolderDialogHook();
// Shows the folder browser through SelectFolderDialogHook(); false when no
// hook is installed or the user cancels; on OK folder holds the chosen folder.
bool SelectFolderDialog(const QString& caption, const QString& root, QString& folder);
// Creates the folder and every missing parent; false on failure.
bool CreateFolderPath(const QString& folder);
// The four parts of the program's version (the application version set at
// start-up). file must be empty or name the running program: other files carry
// no version information here. False when there is no version.
bool GetFileVersion(const QString& file, int& major, int& minor, int& release, int& build);
// "major.minor.release Build: build", or "Error al buscar la Versión".
QString ProgramVersionText();
bool IsRemoteDesktop();
// Window bounds as "left top width height" (left and top at least 0).
QString FormBoundsToText(const QRect& bounds);
// Bounds read back from FormBoundsToText's text: left and top at least 0,
// width and height at least 10 (defaults 0, 0, 10, 10); once the top is read,
// a missing height or one of 50 or less becomes 60. A text without a number
// gives current unchanged.
QRect RestoreFormBounds(const QString& text, const QRect& current);
