/*
 * Turns evaluated expression arguments into report results: amounts and dates in words,
 * reformatted date-times, absolute values and a column looked up by key. Amounts are cut into
 * whole units and cents, and both pass as 12 zero-padded digits through one word builder with the
 * tables of the chosen language. The free functions take a list of Variants and hand most failures
 * back as an error result, but a bad amount, language or gender raises a stop that passes through
 * them. TkxReportFunctions lists these functions by name and adds the connection that kxGetField
 * needs, opened late and then shared by later calls.
 */
#include "framework/reports/kxReportFunctions.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// ------------------------------------------------------------ word tables

using TWordRow = std::array<const char*, 10>;
using TWordTable = std::array<TWordRow, 6>;

// Rows: units, eleven to nineteen, tens, hundreds (feminine), hundreds
// (masculine), special words (thousand, one million, millions, zero, the
// tens-units conjunction, masculine one, masculine two, decimal connector).
constexpr TWordTable kWordsCastellano = {{
    {"UNA ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ", "NUEVE ", "UN "},
    {"ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE ", "DIECISEIS ", "DIECISIETE ", "DIECIOCHO ", "DIECINUEVE ", ""},
    {"DIEZ ", "VEINTE ", "TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ", "SETENTA ", "OCHENTA ", "NOVENTA ", "VEINTI"},
    {"CIEN ", "DOSCIENTAS ", "TRESCIENTAS ", "CUATROCIENTAS ", "QUINIENTAS ", "SEISCIENTAS ", "SETECIENTAS ",
     "OCHOCIENTAS ", "NOVECIENTAS ", "CIENTO "},
    {"CIEN ", "DOSCIENTOS ", "TRESCIENTOS ", "CUATROCIENTOS ", "QUINIENTOS ", "SEISCIENTOS ", "SETECIENTOS ",
     "OCHOCIENTOS ", "NOVECIENTOS ", "CIENTO "},
    {"MIL ", "MILLON ", "MILLONES ", "CERO ", "Y ", "UNO ", "DOS ", "CON ", "", ""},
}};

// Same layout as the Castellano table, since the builder indexes both blindly. Words end in a
// space so that they can simply be appended; "VINT-I-" and the conjunction "-" do not, because the
// unit follows them directly.
constexpr TWordTable kWordsCatala = {{
    {"UNA ", "DUES ", "TRES ", "QUATRE ", "CINC ", "SIS ", "SET ", "VUIT ", "NOU ", "UN "},
    {"ONZE ", "DOTZE ", "TRETZE ", "CATORZE ", "QUINZE ", "SETZE ", "DISSET ", "DIVUIT ", "DINOU ", ""},
    {"DEU ", "VINT ", "TRENTA ", "QUARANTA ", "CINQUANTA ", "SEIXANTA ", "SETANTA ", "VUITANTA ", "NORANTA ", "VINT-I-"},
    {"CENT ", "DOS-CENTES ", "TRES-CENTES ", "QUATRE-CENTES ", "CINC-CENTES ", "SIS-CENTES ", "SET-CENTES ",
     "VUIT-CENTES ", "NOU-CENTES ", "CENT "},
    {"CENT ", "DOS-CENTS ", "TRES-CENTS ", "QUATRE-CENTS ", "CINC-CENTS ", "SIS-CENTS ", "SET-CENTS ",
     "VUIT-CENTS ", "NOU-CENTS ", "CENT "},
    {"MIL ", "MILIO ", "MILIONS ", "ZERO ", "-", "UN ", "DOS ", "AMB ", "", ""},
}};

// These values are row numbers of the word tables, so their order must match the rows. The working
// hundreds row is the one Numero2Letras overwrites for the masculine.
enum TWordRowIndex { wrUnits = 0, wrTeens = 1, wrTens = 2, wrHundredsWorking = 3, wrHundredsMasculine = 4, wrSpecial = 5 };
enum TWordSpecial { wrThousand = 0, wrOneMillion = 1, wrMillions = 2, wrZero = 3, wrConjunction = 4, wrMasculineOne = 5,
               wrMasculineTwo = 6, wrDecimalConnector = 7 };

// The highest amount in words, in cents.
constexpr int64_t kWordsMaxCents = 99'999'999'999'999;

QString WordOf(const TWordTable& t, int row, int entry) { return QString::fromUtf8(t[row][entry]); }

// The words of a number of up to 12 digits, the digits given zero-padded.
QString WordsOfDigits(const QString& d, const TWordTable& t)
{
    // Positions run from 1 to 12, left to right: 1-3 thousands of millions, 4-6 millions, 7-9
    // thousands, 10-12 units. A shorter text would be read out of range.
    auto digit = [&](int position) { return d.at(position - 1).digitValue(); };
    QString out;
    bool started = false;
    for (int p = 1; p <= 12; ++p) {
        const int n = digit(p);
        // Leading zeros are skipped until the first other digit, so a number below a million never
        // reaches the million word at position 6. Zero gives an empty text, which the caller must
        // replace.
        if (!started) {
            if (n == 0)
                continue;
            started = true;
        }
        switch ((p - 1) % 3) {
        case 0: // hundreds
            if (n != 0) {
                // The count of millions stays masculine even in a feminine amount, so these two
                // groups bypass the working row: 200,000,200 in feminine is DOSCIENTOS MILLONES
                // DOSCIENTAS.
                const int row = (p == 1 || p == 4) ? wrHundredsMasculine : wrHundredsWorking;
                // Entry 9 is the form of one hundred used before more digits: 100 gives CIEN, 101
                // gives CIENTO UNO.
                out += (n == 1 && d.mid(p, 2) != QLatin1String("00")) ? WordOf(t, row, 9) : WordOf(t, row, n - 1);
            }
            break;
        case 1: // tens
            if (n != 0) {
                // The tens look ahead to the unit: 30 is TREINTA, 15 is QUINCE, 22 is VEINTI plus
                // DOS, and 34 is TREINTA, Y, CUATRO. For eleven to nineteen the word is complete
                // here, so the units case leaves its digit out.
                const int u = digit(p + 1);
                if (u == 0)
                    out += WordOf(t, wrTens, n - 1);
                else if (n == 1)
                    out += WordOf(t, wrTeens, u - 1);
                else if (n == 2)
                    out += WordOf(t, wrTens, 9);
                else
                    out += WordOf(t, wrTens, n - 1) + WordOf(t, wrSpecial, wrConjunction);
            }
            break;
        default: { // units
            const QString group = d.mid(p - 3, 3);
            // Positions 3 and 9 close groups that count thousands. A group of exactly 001 says
            // only MIL, without a unit before it: 1,234 is MIL DOSCIENTOS TREINTA Y CUATRO.
            const bool thousandsGroup = p == 3 || p == 9;
            if (n != 0 && digit(p - 1) != 1 && !(thousandsGroup && group == QLatin1String("001")))
                out += (n == 1 && (p == 3 || p == 6)) ? WordOf(t, wrUnits, 9) : WordOf(t, wrUnits, n - 1);
            if (thousandsGroup && group != QLatin1String("000"))
                out += WordOf(t, wrSpecial, wrThousand);
            // Looks at all six upper digits, not just the last group: 000001 gives UN MILLON,
            // while 001000 gives MIL MILLONES although its own group of three is zero.
            if (p == 6)
                out += WordOf(t, wrSpecial, d.left(6) == QLatin1String("000001") ? wrOneMillion : wrMillions);
            break;
        }
        }
    }
    return out;
}

// Pads but never cuts: a number with more than 12 digits would stay longer and be read with its
// places shifted, so callers keep within the limit first.
QString PaddedTo12(int64_t n) { return QString::number(n).rightJustified(12, QLatin1Char('0')); }

const QString kWordsPrintStopped = QStringLiteral(" Se ha detenido la impresión.");

} // namespace

QString Numero2Letras(Money value, int language, int gender)
{
    if (language != 1 && language != 2)
        RaiseStop(QStringLiteral("El idioma %1 de un importe en letras no es válido (1: Castellano; 2: Català).")
                      .arg(language) + kWordsPrintStopped);
    if (gender != 1 && gender != 2)
        RaiseStop(QStringLiteral("El género %1 de un importe en letras no es válido (1: masculino; 2: femenino).")
                      .arg(gender) + kWordsPrintStopped);
    // To the cent first, so that 1.996 carries into the units (DOS).
    int64_t cents = value.Rounded(2).Units() / (Money::Scale / 100);
    // The limit leaves at most 12 digits once the cents are split off, which is what WordsOfDigits
    // can read.
    if (std::llabs(cents) > kWordsMaxCents)
        RaiseStop(QStringLiteral("El importe %1 no se puede escribir en letras: debe estar entre "
                                 "-999.999.999.999,99 y 999.999.999.999,99.")
                      .arg(value.ToSqlText()) + kWordsPrintStopped);
    // The sign is taken after rounding, so -0.004 becomes zero cents and prints without MENOS.
    const bool negative = cents < 0;
    cents = std::llabs(cents);

    // A copy, because the masculine changes below must not touch the shared constant tables. The
    // tables hold feminine forms in the units and the working hundreds.
    TWordTable t = language == 1 ? kWordsCastellano : kWordsCatala;
    if (gender == 1) {
        t[wrUnits][0] = t[wrSpecial][wrMasculineOne];
        t[wrUnits][1] = t[wrSpecial][wrMasculineTwo];
        t[wrHundredsWorking] = t[wrHundredsMasculine];
    }

    QString text = WordsOfDigits(PaddedTo12(cents / 100), t);
    // No words means zero units, so 0.50 reads CERO CON CINCUENTA.
    if (text.isEmpty())
        text = WordOf(t, wrSpecial, wrZero);
    if (cents % 100 != 0)
        text += WordOf(t, wrSpecial, wrDecimalConnector) + WordsOfDigits(PaddedTo12(cents % 100), t);
    // The tens word brings its own space before the hyphen: "TRENTA -UN" must become "TRENTA-UN".
    if (language == 2) {
        while (text.contains(QLatin1String(" -")))
            text.replace(QLatin1String(" -"), QLatin1String("-"));
    }
    if (negative)
        text = QStringLiteral("MENOS ") + text;
    return text.trimmed();
}

QString Numero2Letras(double value, int language, int gender)
{
    // Checked before the conversion to Money, which needs a finite value. The bound is looser than
    // the real limit: 2e12 passes here and is stopped by the Money overload.
    if (!std::isfinite(value) || std::fabs(value) >= 1e13)
        RaiseStop(QStringLiteral("El importe %1 no se puede escribir en letras: debe estar entre "
                                 "-999.999.999.999,99 y 999.999.999.999,99.")
                      .arg(value) + kWordsPrintStopped);
    return Numero2Letras(Money::FromDouble(value), language, gender);
}

// ------------------------------------------------------------- functions

namespace {

constexpr int kMaxResultText = 255;

// Texts returned through here are cut to 255 characters without notice, including field values and
// the error messages that kxFormatDateTime returns as text.
TkxReportResult TextResult(const QString& text)
{
    TkxReportResult r;
    r.Value = Variant(text.left(kMaxResultText));
    return r;
}

bool IsInteger(const Variant& v) { return v.Type() == TVarType::Int; }
bool IsFloat(const Variant& v) { return v.Type() == TVarType::Double || v.Type() == TVarType::Money; }
bool IsString(const Variant& v) { return v.Type() == TVarType::String; }

// The language counts only when there are exactly two arguments; with one, or more than two, it is
// 1. Its range is not checked here but in Numero2Letras.
int LanguageOf(const VariantList& args) { return args.size() == 2 ? args[1].ToInt() : 1; }

// The names carry their preposition because Català elides it before a vowel ("d'abril"), so the
// caller adds only a space.
const char* const kMonthsCastellano[12] = {"de enero", "de febrero", "de marzo", "de abril", "de mayo", "de junio",
                                           "de julio", "de agosto", "de septiembre", "de octubre", "de noviembre",
                                           "de diciembre"};
const char* const kMonthsCatala[12] = {"de gener", "de febrer", "de març", "d'abril", "de maig", "de juny",
                                       "de juliol", "d'agost", "de setembre", "d'octubre", "de novembre",
                                       "de desembre"};

} // namespace

// An amount is taken as Money directly, without a detour through a floating number. An argument
// that is not a number, such as a text or a null, is written as a default Money amount instead of
// giving an error.
TkxReportResult ReportNumberToText(const VariantList& args)
{
    if (args.isEmpty())
        return TkxReportResult::Error();
    const Variant& x = args[0];
    const int language = LanguageOf(args);
    if (const Money* m = x.AsMoneyPtr())
        return TextResult(Numero2Letras(*m, language, 1));
    if (IsInteger(x))
        return TextResult(Numero2Letras(Money::FromInt(x.ToInt64()), language, 1));
    if (IsFloat(x))
        return TextResult(Numero2Letras(x.ToDouble(), language, 1));
    return TextResult(Numero2Letras(Money(), language, 1));
}

TkxReportResult ReportDateToText(const VariantList& args)
{
    if (args.isEmpty())
        return TkxReportResult::Error();
    QDate date;
    try {
        date = args[0].Type() == TVarType::DateTime ? args[0].ToDateTime().date()
                                                      : UserTextToDateOnly(args[0].ToString());
    } catch (const EConvertError& e) {
        return TkxReportResult::Error(e.Message());
    }
    // An invalid date has no month from 1 to 12, so it must leave before the month table is
    // indexed.
    if (!date.isValid())
        return TkxReportResult::Error();
    const int language = LanguageOf(args);
    // This call also vets the language: anything but 1 or 2 stops here, so the choice of month
    // table below only has to tell those two apart. Day 21 of March 2024 gives "veintiuno de marzo
    // de 2024".
    const QString day = Numero2Letras(Money::FromInt(date.day()), language, 1).toLower();
    const char* month = (language == 1 ? kMonthsCastellano : kMonthsCatala)[date.month() - 1];
    return TextResult(day + QLatin1Char(' ') + QString::fromUtf8(month) + QStringLiteral(" de ") +
                QString::number(date.year()));
}

TkxReportResult ReportFormatDateTime(const VariantList& args)
{
    if (args.isEmpty())
        return TkxReportResult::Error();
    if (!IsString(args[0]))
        return TextResult(QString());
    QDateTime value;
    try {
        value = UserTextToDateTime(args[0].ToString());
    } catch (const EkxBase& e) {
        // Unlike kxDateToText, a text that cannot be converted gives the message as an ordinary
        // value, so the surrounding expression goes on with it.
        return TextResult(e.Message());
    }
    const QString format = args.size() == 2 ? args[1].ToString() : QString();
    return TextResult(FormatDateTime(format, value));
}

TkxReportResult ReportAbs(const VariantList& args)
{
    const auto invalid = [] { return TkxReportResult::Error(QStringLiteral("Invalid argument to ABS function")); };
    if (args.size() != 1)
        return invalid();
    TkxReportResult r;
    // The result is a Double whatever kind of number comes in: ABS(-5) gives 5 as a floating
    // number, and an amount loses its Money type.
    if (IsInteger(args[0]))
        r.Value = Variant(std::fabs(static_cast<double>(args[0].ToInt64())));
    else if (IsFloat(args[0]))
        r.Value = Variant(std::fabs(args[0].ToDouble()));
    else
        return invalid();
    return r;
}

// With TextoEmails, Asunto, Codigo and 5 it selects Asunto where Codigo is 5 and Empresa is the
// current company. The first row counts, and no row gives an empty text, not an error.
TkxReportResult ReportGetField(TkxConnection& connection, const VariantList& args)
{
    if (args.size() != 4)
        return TkxReportResult::Error();
    // Only tables and columns that a registered library declares: the names
    // come from designs, so they are checked, written as declared and quoted.
    const QString tableName = args[0].ToString().trimmed();
    const TkxTableDecl* table = FindDeclaredTable(tableName);
    if (!table)
        return TkxReportResult::Error(QStringLiteral("La tabla %1 no está declarada").arg(tableName));
    const auto column = [&](const Variant& name) { return FindColumn(*table, name.ToString().trimmed()); };
    const TkxColumnDecl* field = column(args[1]);
    if (!field)
        return TkxReportResult::Error(
            QStringLiteral("La tabla %1 no tiene la columna %2").arg(table->Name, args[1].ToString().trimmed()));
    const TkxColumnDecl* key = column(args[2]);
    if (!key)
        return TkxReportResult::Error(
            QStringLiteral("La tabla %1 no tiene la columna %2").arg(table->Name, args[2].ToString().trimmed()));
    const Variant& keyValue = args[3];
    if (!IsInteger(keyValue) && !IsString(keyValue))
        return TkxReportResult::Error(
            QStringLiteral("El valor de la clave %1 debe ser un número entero o un texto").arg(key->Name));

    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :CLAVE")
                      .arg(TkxDialect::QuoteIdentifier(field->Name), TkxDialect::QuoteIdentifier(table->Name),
                           TkxDialect::QuoteIdentifier(key->Name));
    if (table->PerCompany)
        sql += QStringLiteral(" AND Empresa = :EMPRESA");
    try {
        TkxConnection::Prepared& p = connection.Prepare(sql);
        // Bound by position, so the order must follow the SQL: the key is 0 and the company,
        // present only for tables kept per company, is 1.
        p.Statement->Bind(0, keyValue);
        if (table->PerCompany)
            p.Statement->Bind(1, Variant(CurrentCompany()));
        QString text;
        try {
            p.Statement->Execute();
            if (p.Statement->Next())
                text = p.Statement->Value(0).ToString();
        } catch (...) {
            // The statement belongs to the connection and outlives this call, so it is reset on
            // failure as well as on success; the exception then goes on to the outer handlers,
            // which make it an error result.
            p.Statement->Reset();
            throw;
        }
        p.Statement->Reset();
        return TextResult(text);
    } catch (const EkxBase& e) {
        return TkxReportResult::Error(e.Message());
    } catch (const std::exception& e) {
        return TkxReportResult::Error(QString::fromUtf8(e.what()));
    }
}

// ------------------------------------------------------------- the library

TkxReportFunctions::TkxReportFunctions(std::function<TkxConnection*()> connection)
    : m_connectionSource(std::move(connection))
{
    const QString vendor = QStringLiteral("Vavaz");
    // The kxGetField entry captures this object, so the entries are valid only while it lives at
    // the same address; that is why the class cannot be copied.
    m_entries = {
        {QStringLiteral("TkxEvNumberToTextFunction"), QStringLiteral("kxNumberToText"),
         QStringLiteral("NumberToText(<X>, <Idiona>)|Convierte un número en Texto - Idioma 1: Castellano; 2: Català"),
         vendor, QStringLiteral("7NN"), &ReportNumberToText},
        {QStringLiteral("TkxEvDateToTextFunction"), QStringLiteral("kxDateToText"),
         QStringLiteral("DateToText(<X>, <Idiona>)|Convierte un número en Texto - Idioma 1: Castellano; 2: Català"),
         vendor, QStringLiteral("7NN"), &ReportDateToText},
        {QStringLiteral("TkxDBGetField"), QStringLiteral("kxGetField"),
         QStringLiteral("kxGetField(<Tabla>, <Campo>, <CampoClave>, <ValorClave>)|Devuelve el valor de un campo"),
         vendor, QStringLiteral("7SSSS"), [this](const VariantList& args) { return GetField(args); }},
        {QStringLiteral("TkxEvFormatDateTime"), QStringLiteral("kxFormatDateTime"),
         QStringLiteral("FormatDateTime(<Fecha>, <Formato>)|FormatDateTime formats the TDateTime value given by "
                        "DateTime using the format given by Format"),
         vendor, QStringLiteral("7NS"), &ReportFormatDateTime},
        {QStringLiteral("TQREvAbsFunction"), QStringLiteral("ABS"),
         QStringLiteral("ABS(<X>)|Returns Absolute Value of <X>"), vendor, QStringLiteral("2N"), &ReportAbs},
    };
}

// Defined here because the header only forward-declares TkxConnection, and the owning pointer
// needs the full type to delete it.
TkxReportFunctions::~TkxReportFunctions() = default;

// The pointer leads into the list filled by the constructor and lives as long as this object.
const TkxReportFunctionEntry* TkxReportFunctions::Find(const QString& name) const
{
    for (const TkxReportFunctionEntry& e : m_entries)
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

TkxReportResult TkxReportFunctions::Call(const QString& name, const VariantList& args) const
{
    const TkxReportFunctionEntry* e = Find(name);
    if (!e)
        return TkxReportResult::Error(QStringLiteral("La función %1 no existe").arg(name));
    return e->Call(args);
}

// A connection source given to the constructor wins, even when it returns null. Otherwise the own
// connection is opened once and reused.
TkxConnection* TkxReportFunctions::GetFieldConnection()
{
    if (m_connectionSource)
        return m_connectionSource();
    if (!m_ownConnection) {
        TkxConnection* main = MainConnection();
        if (!main)
            return nullptr;
        std::unique_ptr<TkxConnection> own(NewConnectionLike(*main));
        own->BuildConnectionString();
        own->Open();
        // Stored only after Open has succeeded: a failed attempt leaves the member empty, and the
        // next call tries again.
        m_ownConnection = std::move(own);
    }
    return m_ownConnection.get();
}

TkxReportResult TkxReportFunctions::GetField(const VariantList& args)
{
    // Checked before asking for the connection, so that a call with the wrong number of arguments
    // does not open one.
    if (args.size() != 4)
        return TkxReportResult::Error();
    TkxConnection* connection = nullptr;
    try {
        connection = GetFieldConnection();
    } catch (const EkxBase& e) {
        return TkxReportResult::Error(e.Message());
    }
    if (!connection)
        return TkxReportResult::Error(QStringLiteral("No hay conexión con la base de datos"));
    return ReportGetField(*connection, args);
}

// Made without a connection source, so its kxGetField reads through its own connection.
TkxReportFunctions& ReportFunctions()
{
    static TkxReportFunctions functions;
    return functions;
}
