// The expression language of page reports: what an expression control, a
// group, a memo's {…} parts and a data barcode print. An expression is
// parsed once into a tree (kept in a process-wide cache by its text) and
// evaluated for every record; fields are read through a callback, so that
// this unit needs no widgets and no particular engine.
//
// The language:
// - literals: whole numbers (12), decimal numbers (1.21, up to four decimals
//   are an amount, more a floating number), texts between single or double
//   quotes (a quote inside doubled: 'D''Ors', "di ""x"""), TRUE and FALSE;
// - names: a field ("Importe") or a field of a named data set
//   ("dcLineas.Importe"), read through the field callback; a name the
//   callback does not know may be a constant of the report environment
//   (kxReportEnvironment.h: "Empresa_Nombre"), or DATE / TIME;
// - calls: IF(condición, a, b) (only the chosen branch is evaluated), UPPER,
//   LOWER, PRETTY (first letter in capitals, the rest in small letters),
//   COPY(texto, desde, cuántos) (from 1), STR(número), FORMATNUMERIC(formato,
//   número) (FormatFloat's formats: "#,##0.00"), DATE and TIME (today's date
//   and the time now, as texts), and the report functions of
//   kxReportFunctions.h (kxNumberToText, kxDateToText, kxGetField,
//   kxFormatDateTime, ABS); names of functions ignore letter case;
// - operators, from the loosest: OR; AND; NOT; = <> < > <= >=; + -; * /;
//   unary minus; parentheses. AND and OR stop as soon as the result is
//   known. + joins two texts.
// - numbers: whole numbers and amounts stay fixed point (Money, four
//   decimals) through + - * /: a whole number with a whole number gives a
//   whole number (a quotient an amount), either side an amount gives an
//   amount, and a floating number meets an amount as an amount. Only
//   floating numbers among themselves or with whole numbers are floating.
// - an empty field (null) counts as 0 beside a number and as '' beside a
//   text; two empty values give an empty value.
//
// Errors (bad syntax, an unknown field or function, division by zero,
// texts and numbers mixed, wrong arguments) never raise: the result is an
// error with a Spanish text that says what and where, and what an engine
// prints then is that text, "Error: " first (see ReportExpressionValue).
// The one exception is the stop of an amount in words with a language other
// than 1 or 2, which ends the print with its message (EStop).
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/reports/kxReportFunctions.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Reads a field: `dataSet` is empty for a plain name ("Importe") and the
// data set's name for "dcLineas.Importe". nullopt when there is no such
// field (the expression then fails with "el campo … no existe").
using TkxReportFieldReader = std::function<std::optional<Variant>(const QString& dataSet, const QString& field)>;

// What an evaluation may read.
struct TkxReportExprEnv {
    TkxReportFieldReader Field;
    // The report functions; nullptr: the program's (ReportFunctions()).
    const TkxReportFunctions* Functions = nullptr;
};

class TkxReportExpressionNode;

// One parsed expression. Made through Parse (or the cache of
// ReportExpression); it keeps no state between evaluations, so one parsed
// expression serves every record of every report.
class TkxReportExpression {
public:
    // Parses the text; a text that does not parse gives an expression whose
    // every evaluation is the syntax error.
    static std::shared_ptr<const TkxReportExpression> Parse(const QString& text);
    ~TkxReportExpression();

    const QString& Text() const { return m_text; }
    bool IsValid() const { return m_error.isEmpty(); }
    // The syntax error ("" when the text parsed).
    const QString& SyntaxError() const { return m_error; }

    TkxReportResult Evaluate(const TkxReportExprEnv& env) const;

private:
    TkxReportExpression() = default;
    QString m_text;
    QString m_error;
    std::unique_ptr<TkxReportExpressionNode> m_root;
};

// The parsed expression of a text, parsed on the first use of that text
// and kept (at most 10,000 texts; the cache starts again beyond that).
std::shared_ptr<const TkxReportExpression> ReportExpression(const QString& text);
// Forgets every parsed expression.
void ClearReportExpressionCache();

// Evaluates a text (parsed once, see ReportExpression). A blank text gives
// an empty value.
TkxReportResult EvaluateReportExpression(const QString& text, const TkxReportExprEnv& env);
// The same as the value an engine prints: an error becomes the text
// "Error: " followed by the error's text.
Variant ReportExpressionValue(const QString& text, const TkxReportExprEnv& env);
