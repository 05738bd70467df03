/*
 * Turns the filter text a user types for a field into an SQL condition with parameters, and
 * converts between named periods, dates and date range text. Parse checks its input, then a Run
 * reads the text by recursive descent: Next delivers one token at a time, "|" binds loosest, "&"
 * tighter, and a value or range with its operator sits at the bottom. Values are collected while
 * reading and reach the caller's parameter list only after the whole filter has parsed. Scanner
 * and grammar share RangeState, and the parser's Positive flag records whether an operator stands
 * before the value. Failures travel as exceptions up to Parse, which turns them into a message and
 * a false result.
 */
#include "framework/data/kxFilters.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Messages of the parser.
const QString kTypeNotSupported = QStringLiteral("Filter Field type not supported");
const QString kBadTermination = QStringLiteral("Expresiones de filtro incorrectamente terminadas");
const QString kInvalidCharacter = QStringLiteral("Caracter inválido en expresión de filtro: '%1'");
const QString kRangeNotFinished = QStringLiteral("Intervalo no finalizado correctamente");
const QString kBadRange = QStringLiteral("El intervalo no es correcto");
const QString kExpressionExpected = QStringLiteral("Se esperaba una expresión pero se encontró %1");
const QString kNothing = QStringLiteral("nada");
const QString kBadValue = QStringLiteral("[%1] Valor Incorrecto");
const QString kBadDate = QStringLiteral("[%1] Fecha Incorrecta");
const QString kBadPeriod = QStringLiteral("[%1] Periodo Incorrecto");
const QString kBadWildcard = QStringLiteral("Comodínes (*) colocados incorrectamente");
const QString kBadCharacterInFilter = QStringLiteral("Caracter Invalido en Filtro");

// The position of a name is its period index: PeriodIndex returns it, PeriodDates switches on it
// and kCalendarPeriods lists it. A name inserted or moved here needs the same change in both of
// those, or names will select the wrong dates. The twelve months must stay at 28 to 39 and the
// four quarters at 40 to 43, because PeriodDates computes with those indexes.
const char16_t* const kPeriodNames[PeriodCount] = {
    u"Hoy", u"Ayer", u"Mañana", u"Dia año pasado", u"Semana actual", u"Hace 7 dias", u"Semana pasada",
    u"Semana año pasado", u"Mes actual", u"Mes actual hasta hoy", u"Mes pasado", u"Mes año pasado",
    u"Trimestre actual", u"Trimestre pasado", u"Trimestre año pasado", u"Año actual", u"Año actual hasta hoy",
    u"Año pasado hasta hoy", u"Año pasado", u"Ultimos 7 dias", u"Ultimos 15 dias", u"Ultimos 30 dias",
    u"Ultimos 3 meses", u"Ultimos 6 meses", u"Ultimos 12 meses", u"Hasta hoy", u"Hasta semana pasada",
    u"Desde mañana", u"Enero", u"Febrero", u"Marzo", u"Abril", u"Mayo", u"Junio", u"Julio", u"Agosto",
    u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre", u"Trimestre 1", u"Trimestre 2", u"Trimestre 3",
    u"Trimestre 4",
};

// The periods with whole calendar bounds, in the order the lists show them.
const int kCalendarPeriods[] = {8, 10, 12, 13, 15, 18, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};

// Escape character of the LIKE patterns the parser writes.
const QString kLikeEscape = QStringLiteral(" ESCAPE '\\'");

// Marks where a parameter goes in a condition under construction; replaced
// by the placeholder once the whole text has parsed. Control characters
// never occur in the SQL text of a field.
constexpr QChar kMarkStart = QChar(0x01);
constexpr QChar kMarkEnd = QChar(0x02);

// Qt numbers the weekdays from 1 for Monday to 7 for Sunday, so a Wednesday moves back 2 days and
// a Sunday 6: weeks run from Monday to Sunday.
QDate MondayOf(QDate date)
{
    return date.addDays(1 - date.dayOfWeek());
}

// The same day and month one year before; 29 February becomes 28 February.
QDate YearEarlier(QDate date)
{
    const int year = date.year() - 1;
    const int day = std::min(date.day(), QDate(year, date.month(), 1).daysInMonth());
    return QDate(year, date.month(), day);
}

QDate MonthsEarlier(QDate date, int times)
{
    // Goes one month at a time, so a day that ShiftMonth changes in one step is the starting day
    // of the next.
    for (int k = 0; k < times; ++k) date = ShiftMonth(-1, date);
    return date;
}

QString ShortDateText(QDate date)
{
    return date.toString(QStringLiteral("dd%1MM%1yyyy").arg(DateSeparator()));
}

// An empty side drops out together with the operator, which lets an open range such as ".." add
// nothing. No brackets are put around the parts: the grammar joins with AND below OR, the same
// precedence SQL has, so "1&2|3" keeps its meaning. A part that contains an OR of its own must
// bring its own brackets, as EmptyTest does.
QString JoinConditions(const QString& left, const QString& right, const QString& op)
{
    if (left.isEmpty()) return right;
    if (right.isEmpty()) return left;
    return left + op + right;
}

// Boolean counts as an integer here, so a filter on such a field takes a whole number or the text
// of one of the field's options, not a word of its own.
bool IsIntegerType(TFieldType t)
{
    return t == TFieldType::Smallint || t == TFieldType::Integer || t == TFieldType::Word || t == TFieldType::Boolean ||
           t == TFieldType::Largeint;
}

bool IsSupportedType(TFieldType t)
{
    const int n = static_cast<int>(t);
    // The range test relies on the numeric values of TFieldType: renumbering that enumeration
    // changes which types Parse accepts.
    return (n >= 1 && n <= 9) || t == TFieldType::DateTime || t == TFieldType::Memo || t == TFieldType::Largeint;
}

// A value begins with a blank, # $ % ' ( ) * - / a digit, @, a letter, "_"
// or any character beyond ASCII that is not a control character.
bool StartsValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80) return u >= 0xA0;
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
    switch (u) {
    case u' ':
    case u'#':
    case u'$':
    case u'%':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'-':
    case u'/':
    case u'@':
    case u'_': return true;
    default: return false;
    }
}

// The user's text as a LIKE pattern: his own "%", "_" and the escape
// character stand for themselves; "*" is any text, a blank any text between
// words, and any text may follow.
QString LikePattern(const QString& value)
{
    // Examples: "ab*c" becomes "ab%c%", "a b" becomes "a% %b%" and "50%" becomes "50\%%". The
    // backslash has to be doubled as well, since the condition declares it as the escape character
    // through kLikeEscape.
    QString pattern;
    pattern.reserve(value.size() + 8);
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'%': pattern += QStringLiteral("\\%"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u'*': pattern += u'%'; break;
        case u' ': pattern += QStringLiteral("% %"); break;
        default: pattern += c;
        }
    }
    return pattern + u'%';
}

// Carries a parse failure from any depth of the grammar to Parse, which copies both members to
// ErrorCode and ErrorMessage. It is not an EkxBase, so Parse needs a handler of its own for it.
struct FilterError {
    uint8_t Code;
    QString Message;
};

[[noreturn]] void Fail(uint8_t code, const QString& message)
{
    throw FilterError{code, message};
}

} // namespace

// ---------------------------------------------------------------------------
// One run of the parser over one filter text

struct TkxFieldFilterParser::Run {
    enum class Kind { End, Value, Range, And, Or, NotEqual, GreaterEqual, LessEqual, Greater, Less };

    Run(TkxFieldFilterParser& parser, const QString& text)
        : P(parser), Text(text), D(parser.Dialect())
    {
        // A qualified expression goes into the SQL as it stands, so it must already be valid SQL,
        // for instance "table.field". Quoting that as one identifier would name a single column
        // with a dot in it.
        Field = P.QualifiedExpression ? P.FieldExpression : D.QuoteIdentifier(P.FieldExpression);
    }

    TkxFieldFilterParser& P;
    const QString Text;
    const TkxDialect& D;
    QString Field;
    qsizetype Pos = 0;
    Kind TokenKind = Kind::End;
    QString Token;
    // 0 outside a range, 1 once a value followed by ".." has been scanned, 2 while the upper bound
    // is awaited. The scanner sets 1 before the grammar sees the value, so ValueCondition already
    // knows that it is handling a lower bound.
    int RangeState = 0;
    // Only meaningful while Positive is false; it keeps the last operator after "&" or "|" has set
    // Positive back to true.
    QString Operator;
    // Waiting room for the parameter values: a mark in the condition holds an index into this
    // list, which Emit looks up.
    std::vector<Variant> Values;

    // ------------------------------------------------------------ scanner

    // A range start (s = 1) must come first, its upper bound (2) after it;
    // 0 closes a range and fails when a start was read without its bound.
    void RangeRule(int s)
    {
        if (s == 0) {
            if (RangeState == 1) Fail(1, kRangeNotFinished);
            RangeState = 0;
        } else {
            // A bound may only move the state forward. In "1..2..3" the value 2 is scanned as a
            // new range start while the state is already 2, and the filter is refused.
            if (s <= RangeState) Fail(1, kBadRange);
            RangeState = s;
        }
    }

    // Reads the token at Pos and moves past it. At the end of the text it keeps returning End, so
    // the grammar may call it again without harm. Tokens that separate or compare close the
    // current range through RangeRule(0) first.
    void Next()
    {
        const qsizetype n = Text.size();
        if (Pos >= n) {
            TokenKind = Kind::End;
            Token.clear();
            return;
        }
        const QChar c = Text[Pos];
        const QChar following = Pos + 1 < n ? Text[Pos + 1] : QChar();
        if (StartsValue(c)) {
            qsizetype end = Pos;
            bool beforeRange = false;
            // The set of characters in StartsValue restricts just the first one. After it,
            // everything belongs to the value up to "&", "|", "<", ">" or a double dot, including
            // blanks, brackets and signs. A single dot stays inside, so "1.5" is one value while
            // "1..5" ends after the 1.
            for (; end < n; ++end) {
                const QChar e = Text[end];
                if (e == u'&' || e == u'<' || e == u'>' || e == u'|') break;
                if (e == u'.' && end + 1 < n && Text[end + 1] == u'.') {
                    beforeRange = true;
                    break;
                }
            }
            Token = Text.mid(Pos, end - Pos);
            TokenKind = Kind::Value;
            Pos = end;
            if (beforeRange) RangeRule(1);
            return;
        }
        switch (c.unicode()) {
        case u'.':
            // A lone dot at the start of a token leaves the switch and ends in the invalid
            // character error.
            if (following != u'.') break;
            Token = QStringLiteral("..");
            TokenKind = Kind::Range;
            Pos += 2;
            return;
        case u'&':
        case u'|':
            RangeRule(0);
            Token = QString(c);
            TokenKind = c == u'&' ? Kind::And : Kind::Or;
            ++Pos;
            return;
        case u'<':
            RangeRule(0);
            if (following == u'=') Set(Kind::LessEqual, 2);
            else if (following == u'>') Set(Kind::NotEqual, 2);
            else Set(Kind::Less, 1);
            return;
        case u'>':
            RangeRule(0);
            if (following == u'=') Set(Kind::GreaterEqual, 2);
            else Set(Kind::Greater, 1);
            return;
        default: break;
        }
        Fail(4, kInvalidCharacter.arg(c));
    }

    void Set(Kind kind, int length)
    {
        TokenKind = kind;
        Token = Text.mid(Pos, length);
        Pos += length;
    }

    // ------------------------------------------------------------ grammar

    QString Disjunction()
    {
        QString result = Conjunction();
        while (TokenKind == Kind::Or) {
            Next();
            // The operator belongs to one comparison only. Without this reset "<>5|8" would also
            // apply "<>" to the 8; with it the result is the field <> 5 OR the field = 8.
            // Conjunction does the same after "&".
            P.Positive = true;
            result = JoinConditions(result, Conjunction(), QStringLiteral(" OR "));
        }
        return result;
    }

    QString Conjunction()
    {
        QString result = Comparison();
        while (TokenKind == Kind::And) {
            Next();
            P.Positive = true;
            result = JoinConditions(result, Comparison(), QStringLiteral(" AND "));
        }
        return result;
    }

    // Records an operator for the value that follows. Without one, Positive keeps the true that
    // Parse, Disjunction or Conjunction has set, and the value is tested for equality, as a
    // pattern or as a range bound.
    QString Comparison()
    {
        QString op;
        switch (TokenKind) {
        case Kind::NotEqual: op = QStringLiteral(" <> "); break;
        case Kind::GreaterEqual: op = QStringLiteral(" >= "); break;
        case Kind::LessEqual: op = QStringLiteral(" <= "); break;
        case Kind::Greater: op = QStringLiteral(" > "); break;
        case Kind::Less: op = QStringLiteral(" < "); break;
        default: break;
        }
        if (!op.isEmpty()) {
            Operator = op;
            P.Positive = false;
            Next();
        }
        return Operand();
    }

    // Handles a value, a range or an open range, and leaves the token after it as the current one.
    // For "3..7" the 3 gives ">=" and moves RangeState from 1 to 2; the recursive call then reads
    // the 7, which gives "<=" and closes the range. The two halves are joined with AND. "3.."
    // keeps only the first half, "..7" only the second, and ".." alone gives no condition.
    QString Operand()
    {
        if (TokenKind == Kind::End) Fail(6, kExpressionExpected.arg(kNothing));
        if (TokenKind != Kind::Value && TokenKind != Kind::Range)
            Fail(6, kExpressionExpected.arg(u'"' + Token + u'"'));
        if (TokenKind == Kind::Range) {
            // "..bound": the operand that follows is the upper bound, and it
            // reads the token after itself.
            Next();
            if (TokenKind == Kind::End) return QString();
            RangeRule(2);
            return Operand();
        }
        // Keywords are tested before the field type matters, so NULO works on numbers and dates as
        // well as on texts.
        QString condition = IsKeyword(Token) ? EmptyTest() : ValueCondition(Token);
        Next();
        if (TokenKind == Kind::Range) {
            Next();
            if (TokenKind != Kind::End) condition = JoinConditions(condition, Operand(), QStringLiteral(" AND "));
        }
        return condition;
    }

    static bool IsKeyword(const QString& value)
    {
        const QString v = value.trimmed();
        return v.compare(QLatin1String("NULO"), Qt::CaseInsensitive) == 0 ||
               v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 || v == QLatin1String("''");
    }

    // NULO: the field has no value (for text fields, or an empty text).
    QString EmptyTest() const
    {
        // Only the presence of an operator counts, not which one: "<>NULO" and ">NULO" both ask
        // for a value that is present.
        if (P.Positive) {
            // The empty text counts as no value for String only; a memo field is tested for null
            // alone. The brackets keep the OR together when "&" joins this test to another.
            if (P.DataType == TFieldType::String)
                return u'(' + Field + QStringLiteral(" IS NULL OR ") + Field + QStringLiteral(" = '')");
            return Field + QStringLiteral(" IS NULL");
        }
        if (P.DataType == TFieldType::String)
            return u'(' + Field + QStringLiteral(" IS NOT NULL AND ") + Field + QStringLiteral(" <> '')");
        return Field + QStringLiteral(" IS NOT NULL");
    }

    // Stores the value and returns its mark. The first value gives the digit 0 between the two
    // control characters, so several values in one condition stay apart until Emit.
    QString Param(const Variant& value)
    {
        Values.push_back(value);
        return kMarkStart + QString::number(Values.size() - 1) + kMarkEnd;
    }

    // ------------------------------------------------------------ values

    QString ValueCondition(const QString& value)
    {
        const TFieldType type = P.DataType;
        bool isText = false;
        bool like = false;
        QString param;
        if (IsIntegerType(type)) {
            QString v = value.trimmed();
            // An option text stands for its position: with the options "|No|Si" the input "si"
            // becomes 1. The search comes before the number test, so an option whose text is
            // itself a number wins over that number.
            for (qsizetype k = 0; k < P.Options.size(); ++k)
                if (P.Options[k].trimmed().compare(v, Qt::CaseInsensitive) == 0) {
                    v = QString::number(k);
                    break;
                }
            static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
            bool ok = integer.match(v).hasMatch();
            const qint64 n = ok ? v.toLongLong(&ok) : 0;
            // toLongLong already refuses what does not fit 64 bits; the field types below Largeint
            // are held to the 32-bit range.
            if (ok && type != TFieldType::Largeint) ok = n >= INT32_MIN && n <= INT32_MAX;
            if (!ok) Fail(4, kBadValue.arg(value));
            param = Param(Variant(n));
        } else if (type == TFieldType::Float || type == TFieldType::Currency || type == TFieldType::BCD) {
            param = Param(NumberValue(value, type == TFieldType::BCD));
        } else if (type == TFieldType::Date || type == TFieldType::DateTime) {
            const QString v = value.trimmed();
            // Dates must begin with a digit. Other input is taken as a period name, so "Hoy" goes
            // to PeriodCondition, and blank input fails there as an incorrect period.
            if (v.isEmpty() || !v[0].isDigit()) return PeriodCondition(value);
            QDateTime date;
            try {
                date = UserTextToDateTime(v);
            } catch (const EkxBase&) {
                // Turned into a FilterError so that the user sees his own text in the message and
                // ErrorCode is set to 4.
                Fail(4, kBadDate.arg(value));
            }
            if (!date.isValid()) Fail(4, kBadDate.arg(value));
            param = Param(Variant(date));
        } else {
            // String and memo.
            isText = true;
            const bool operatorAllowsLike = P.Positive || Operator == QLatin1String(" <> ");
            if (value.contains(u'*')) {
                // A "*" typed by the user is refused within a range, when it stands alone, and
                // after any operator except "<>", because a pattern has no order to compare by.
                // LikeSearch is milder: in those cases it falls back to an ordinary comparison.
                if (RangeState != 0 || value.size() < 2 || !operatorAllowsLike) Fail(4, kBadWildcard);
                like = true;
            } else if (P.LikeSearch && RangeState == 0 && !value.isEmpty() && P.Options.isEmpty() && operatorAllowsLike) {
                like = true;
            }
            if (like) {
                // The embedded database compares patterns of at most that
                // many bytes; both backends keep to it.
                const QString pattern = LikePattern(value);
                // Parse measured characters before the expansion; this counts UTF-8 bytes after
                // it. "a b" grows from 3 characters to 6 bytes, so a text that passed there can
                // still be too long here.
                if (pattern.toUtf8().size() > kxMaxFilterTextLength)
                    Fail(4, QStringLiteral("El filtro es demasiado largo para buscarlo como patrón: con sus acentos, espacios y "
                                           "comodines pasa del máximo de %1 caracteres.")
                                .arg(kxMaxFilterTextLength));
                param = Param(Variant(pattern));
            } else {
                // Trailing blanks never counted in a comparison of texts.
                QString v = value;
                while (v.endsWith(u' ')) v.chop(1);
                param = Param(Variant(v));
            }
        }

        if (P.Positive) {
            if (RangeState == 1) {
                // The comparison is built before RangeRule moves the state, and the state must
                // move on here, or the upper bound would be read as a second lower bound.
                const QString c = Compare(QStringLiteral(" >= "), param, isText);
                RangeRule(2);
                return c;
            }
            if (RangeState == 2) {
                const QString c = Compare(QStringLiteral(" <= "), param, isText);
                RangeRule(0);
                return c;
            }
            if (like) return D.LikeCI(Field, param) + kLikeEscape;
            return Compare(QStringLiteral(" = "), param, isText);
        }
        // An operator cannot be combined with a range: ">5..8" ends here.
        if (RangeState != 0) Fail(4, kBadCharacterInFilter);
        if (like) return QStringLiteral("NOT ") + D.LikeCI(Field, param) + kLikeEscape;
        return Compare(Operator, param, isText);
    }

    // Texts compare without regard to letter case, as the server's
    // collation compared them.
    QString Compare(const QString& op, const QString& param, bool isText) const
    {
        // op is compared with its surrounding blanks, so callers must pass " = " exactly to reach
        // the dialect's own equality. For the other operators both sides are lowered, which makes
        // "<>" and the range bounds ignore letter case too.
        if (!isText) return Field + op + param;
        if (op == QLatin1String(" = ")) return D.EqualsCI(Field, param);
        return QStringLiteral("LOWER(") + Field + u')' + op + QStringLiteral("LOWER(") + param + u')';
    }

    // A decimal number with the user's decimal separator.
    Variant NumberValue(const QString& value, bool money)
    {
        const QString sep = QRegularExpression::escape(QString(DecimalSeparator()));
        // No thousands separator is accepted. With a decimal comma "12,5" becomes 12.5, while
        // "1.234,56" is refused instead of being read as another number.
        const QRegularExpression re(
            QStringLiteral("^[+-]?(?:[0-9]+(?:%1[0-9]*)?|%1[0-9]+)(?:[eE][+-]?[0-9]+)?$").arg(sep));
        QString v = value.trimmed();
        if (!re.match(v).hasMatch()) Fail(4, kBadValue.arg(value));
        v.replace(DecimalSeparator(), u'.');
        if (money) {
            // Money is read from its digits first, which avoids rounding through a double; the
            // double is the fallback when that conversion yields nothing.
            if (auto m = Money::FromSqlText(v)) return Variant(*m);
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) Fail(4, kBadValue.arg(value));
        return money ? Variant(Money::FromDouble(d)) : Variant(d);
    }

    // A period name gives the whole condition, whatever operator stands
    // before it.
    QString PeriodCondition(const QString& value)
    {
        const int index = PeriodIndex(value.trimmed());
        if (index < 0) Fail(4, kBadPeriod.arg(value));
        QDate from, to;
        PeriodDates(index, from, to, P.Today);
        const auto start = [&] { return Param(Variant(QDateTime(from, QTime(0, 0)))); };
        // The upper bound is the last millisecond of the day, so records with a time on the final
        // date are included.
        const auto end = [&] { return Param(Variant(QDateTime(to, QTime(23, 59, 59, 999)))); };
        if (!to.isValid()) return Field + QStringLiteral(" >= ") + start();
        if (!from.isValid()) return Field + QStringLiteral(" <= ") + end();
        const QString s = start();
        return Field + QStringLiteral(" BETWEEN ") + s + QStringLiteral(" AND ") + end();
    }

    // The condition with every mark replaced by a parameter of the list.
    QString Emit(const QString& condition, TkxSQLParamList& params) const
    {
        QString out;
        out.reserve(condition.size() + 16);
        for (qsizetype k = 0; k < condition.size(); ++k) {
            if (condition[k] != kMarkStart) {
                out += condition[k];
                continue;
            }
            const qsizetype close = condition.indexOf(kMarkEnd, k);
            bool ok = false;
            const int index = close > k ? condition.mid(k + 1, close - k - 1).toInt(&ok) : -1;
            if (!ok || index < 0 || static_cast<size_t>(index) >= Values.size())
                throw EkxException(QStringLiteral("Filtro no válido."));
            // Parameters are added in the order in which their marks stand in the text, so the
            // list and the placeholders run in step.
            out += params.Add(Values[static_cast<size_t>(index)]);
            k = close;
        }
        return out;
    }
};

// ---------------------------------------------------------------------------
// TkxFieldFilterParser

TkxFieldFilterParser::TkxFieldFilterParser(const TkxDialect& dialect) : m_dialect(&dialect) {}
TkxFieldFilterParser::~TkxFieldFilterParser() = default;

// Clears the previous result and error before anything else, so one parser can be used repeatedly.
// QualifiedExpression and Today are not touched and must be set before the call. The text in
// Result has no outer brackets and may contain OR: put brackets around it before joining it to
// other conditions with AND.
bool TkxFieldFilterParser::Parse(const QString& fieldExpression, TFieldType dataType, const QString& filterText,
                                 TkxSQLParamList& params, const QString& options, bool likeSearch)
{
    ErrorCode = 0;
    ErrorMessage.clear();
    Positive = true;
    Result.clear();
    QString text = filterText.trimmed();
    // One unfinished connector at the end is forgiven: "5|" is read as "5". "5||" still fails,
    // since an expression is expected after the bar that is left.
    if (text.endsWith(u'&') || text.endsWith(u'|')) text.chop(1);
    FieldExpression = fieldExpression;
    DataType = dataType;
    Options.clear();
    if (!options.isEmpty()) SplitOptions(options, Options);
    LikeSearch = likeSearch;
    if (!IsSupportedType(dataType)) {
        ErrorCode = 7;
        ErrorMessage = kTypeNotSupported;
        return false;
    }
    // The parser marks its parameters inside the condition with two control
    // characters: no text may bring them in (nor any other control
    // character, which no field name or filter holds).
    const auto hasControl = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    };
    if (text.size() > kxMaxFilterTextLength) {
        ErrorCode = 4;
        ErrorMessage = QStringLiteral("El filtro es demasiado largo: tiene %1 caracteres y admite como mucho %2.")
                           .arg(text.size())
                           .arg(kxMaxFilterTextLength);
        return false;
    }
    if (hasControl(fieldExpression) || hasControl(text)) {
        ErrorCode = 1;
        ErrorMessage = QStringLiteral("El filtro o el nombre del campo contiene un carácter de control no admitido.");
        return false;
    }
    Run run(*this, text);
    try {
        run.Next();
        const QString condition = run.Disjunction();
        // The grammar stops at the first token it has no use for, as with the ">" in "5>3";
        // anything left over makes the whole filter invalid.
        if (run.TokenKind != Run::Kind::End) Fail(1, kBadTermination);
        Result = run.Emit(condition.trimmed(), params);
        return true;
    } catch (const FilterError& e) {
        ErrorCode = e.Code;
        ErrorMessage = e.Message;
    } catch (const EkxBase& e) {
        // ErrorCode stays 0 on this path, so callers should judge by the return value.
        ErrorMessage = e.Message();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Named periods

void GetPeriodNames(QStringList& list)
{
    list.clear();
    for (const char16_t* name : kPeriodNames) list << QString::fromUtf16(name);
}

void GetCalendarPeriodNames(QStringList& list)
{
    list.clear();
    for (int index : kCalendarPeriods) list << QString::fromUtf16(kPeriodNames[index]);
}

// Lists the quarters 1T to 4T, the months 01 to 12 and the full year. The last entry has a label
// after its code, the others are bare codes.
void GetTaxPeriodCodes(QStringList& list)
{
    list.clear();
    for (int q = 1; q <= 4; ++q) list << QString::number(q) + u'T';
    for (int m = 1; m <= 12; ++m) list << QString::number(m).rightJustified(2, u'0');
    list << QStringLiteral("0A (Anual)");
}

int PeriodIndex(const QString& name)
{
    for (int k = 0; k < PeriodCount; ++k)
        if (name.compare(QString::fromUtf16(kPeriodNames[k]), Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// An invalid date on return means that side is open: 25 and 26 have no start, 27 has no end, and
// an unknown index leaves both invalid. An invalid today stands for the current date.
void PeriodDates(int index, QDate& from, QDate& to, QDate today)
{
    from = QDate();
    to = QDate();
    const QDate t = today.isValid() ? today : CurrentDate();
    const int y = t.year();
    const int m = t.month();
    const int q = QuarterOf(t);
    const auto setMonths = [&](int year, int firstMonth, int lastMonth) {
        from = FirstDayOfMonth(year, firstMonth);
        to = LastDayOfMonth(year, lastMonth);
    };
    switch (index) {
    case 0: from = to = t; break;
    case 1: from = to = t.addDays(-1); break;
    case 2: from = to = t.addDays(1); break;
    case 3: from = to = YearEarlier(t); break;
    case 4: from = MondayOf(t); to = from.addDays(6); break;
    case 5: from = to = t.addDays(-7); break;
    case 6: from = MondayOf(t.addDays(-7)); to = from.addDays(6); break;
    // Monday and Sunday of the current week are each moved back a year by date, not by weekday:
    // the week of 11 to 17 March 2024 gives 11 to 17 March 2023, which starts on a Saturday.
    case 7: from = YearEarlier(MondayOf(t)); to = YearEarlier(MondayOf(t).addDays(6)); break;
    case 8: setMonths(y, m, m); break;
    case 9: from = FirstDayOfMonth(y, m); to = t; break;
    case 10: {
        const QDate p = MonthsEarlier(t, 1);
        setMonths(p.year(), p.month(), p.month());
        break;
    }
    case 11: from = YearEarlier(FirstDayOfMonth(y, m)); to = YearEarlier(LastDayOfMonth(y, m)); break;
    case 12: setMonths(y, 3 * q - 2, 3 * q); break;
    case 13:
        // The first quarter has to reach into the previous year; for the others 3q-5 to 3q-3
        // gives, with q = 2, January to March.
        if (q == 1) setMonths(y - 1, 10, 12);
        else setMonths(y, 3 * q - 5, 3 * q - 3);
        break;
    case 14: from = YearEarlier(FirstDayOfMonth(y, 3 * q - 2)); to = YearEarlier(LastDayOfMonth(y, 3 * q)); break;
    case 15: setMonths(y, 1, 12); break;
    case 16: from = QDate(y, 1, 1); to = t; break;
    case 17: from = QDate(y - 1, 1, 1); to = t; break;
    case 18: setMonths(y - 1, 1, 12); break;
    // Today is one of the days counted, so seven days go back by 6: on 15 March the period starts
    // on 9 March.
    case 19: from = t.addDays(-6); to = t; break;
    case 20: from = t.addDays(-14); to = t; break;
    case 21: from = t.addDays(-29); to = t; break;
    // The extra day avoids counting the same day of the month twice: three months up to 15 June
    // start on 16 March.
    case 22: from = MonthsEarlier(t, 3).addDays(1); to = t; break;
    case 23: from = MonthsEarlier(t, 6).addDays(1); to = t; break;
    case 24: from = MonthsEarlier(t, 12).addDays(1); to = t; break;
    case 25: to = t; break;
    case 26: to = MondayOf(t.addDays(-7)).addDays(6); break;
    case 27: from = t.addDays(1); break;
    default:
        // Index 28 gives month 1 and 39 gives month 12; 40 gives months 1 to 3 and 43 gives 10 to
        // 12, in the year of today.
        if (index >= 28 && index <= 39) setMonths(y, index - 27, index - 27);
        else if (index >= 40 && index <= 43) setMonths(y, 3 * (index - 39) - 2, 3 * (index - 39));
        break;
    }
}

// ---------------------------------------------------------------------------
// Date ranges as text

QString PeriodNameToDateRangeText(const QString& text, QDate today)
{
    const int index = PeriodIndex(text);
    if (index < 0) return text;
    QDate from, to;
    PeriodDates(index, from, to, today);
    // Periods of a single day are written as one date. With 15/03/2024 as today and "/" as
    // separator, "Ayer" gives "14/03/2024" and "Hasta hoy" gives "..15/03/2024".
    if (from.isValid() && from == to) return ShortDateText(from);
    return DateRangeToText(from, to);
}

// The two open sides differ: a missing start leaves from invalid, a missing end gives 31 December
// 9999. DateRangeToText leaves out invalid dates only, so "01/01/2024.." converted there and back
// shows that far date as its end.
void TextToDateRange(const QString& text, QDate& from, QDate& to)
{
    from = QDate();
    to = QDate(9999, 12, 31);
    if (text.trimmed().isEmpty()) return;
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    if (dots < 0) {
        from = to = UserTextToDateOnly(text);
        return;
    }
    if (text.size() > 252) return;
    const QString left = text.left(dots).trimmed();
    const QString right = text.mid(dots + 2).trimmed();
    if (!left.isEmpty()) from = UserTextToDateOnly(left);
    if (!right.isEmpty()) to = UserTextToDateOnly(right);
}

QString DateRangeToText(QDate from, QDate to)
{
    if (!from.isValid() && !to.isValid()) return QString();
    if (!from.isValid()) return QStringLiteral("..") + ShortDateText(to);
    if (!to.isValid()) return ShortDateText(from) + QStringLiteral("..");
    return ShortDateText(from) + QStringLiteral("..") + ShortDateText(to);
}

// ---------------------------------------------------------------------------
// One-call conversions

QString FieldFilterToSQL(const TkxDialect& dialect, const QString& filterText, const QString& tableName,
                         const QString& fieldName, TFieldType dataType, TkxSQLParamList& params)
{
    if (filterText.trimmed().isEmpty()) return QString();
    TkxFieldFilterParser parser(dialect);
    parser.QualifiedExpression = true;
    const QString field = tableName.isEmpty() ? fieldName : tableName + u'.' + fieldName;
    // An empty return stands both for a blank filter and for one that failed to parse, and the
    // message is lost with the local parser. Callers that must tell the user about a mistake need
    // to run TkxFieldFilterParser themselves.
    return parser.Parse(field, dataType, filterText, params) ? parser.Result : QString();
}

QString DateFilterToSQL(const TkxDialect& dialect, const QString& filterText, const QString& tableName,
                        const QString& fieldName, TkxSQLParamList& params)
{
    return FieldFilterToSQL(dialect, filterText, tableName, fieldName, TFieldType::DateTime, params);
}
