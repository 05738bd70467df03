// Formulas of the amounts of entry-model lines: the expression parser with
// Spanish error messages (TkxMathParser), the parser that knows the
// variables of an entry model (TModeloParser), and the lists of functions
// and variables with their descriptions that the formula editor offers.
#pragma once

#include "accounting/kxMathParser.h"
#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

namespace accounting {

// The parser with the message of its last error: the Spanish text of the
// code (for a calculation error, the text of its fault naming the function
// or the operator), " Posición: " and the position. While ShowErrors is on
// (from creation) the message goes to an error box; then OnError, when set,
// is called with the code.
class TkxMathParser : public TMathParser {
public:
    bool ShowErrors = true;
    ParseErrorEvent OnError;

    // Parses ParseString unless it is blank; a blank formula is worth 0.
    // Always true: the result is read from Value() and ParseError().
    bool Evaluar();
    QString ErrorMessage() const { return m_message; }

    static QString ErrorText(int code);
    // Text of a calculation error (code 9); function names the function
    // whose argument is out of range.
    static QString MathFaultText(TMathFault fault, const QString& function);

protected:
    void DoParseError(int code) override;

private:
    QString m_message;
};

// The parser of entry-model formulas: the entry totals, the figures of the
// line's account and of the invoice, read as variables (names without
// case). The owner writes the values before each evaluation.
class TModeloParser : public TkxMathParser {
public:
    Money FraTotalBases, FraTotalCuotas, FraSuplidos, FraRetencion, FraFinanciacion, FraPPago, FraTotalCartera,
        FraOtrosImpuestos;
    Money CtaDebe, CtaHaber;   // current debit and credit of the account
    Money AstDebe, AstHaber;   // debit and credit totals of the entry
    QString Lado;              // side of the line: "D", "H" or empty
    bool SoloComprobar = false; // every variable is known and worth 0

    // Zero figures and totals, no side.
    void Reiniciar();
    // The value of the last evaluation as an amount of four decimals.
    Money Importe() const;
    // Evaluates formula as it is (no change of decimal commas): true with
    // the amount of four decimals, 0 for a blank formula; false with the
    // full error message and an amount of 0 on a syntax or calculation
    // error or a value no amount can hold. The error box follows ShowErrors.
    bool Calcular(const QString& formula, Money& importe, QString& error);

protected:
    bool DoGetVar(const QString& name, long double& value) override;
};

// The formula with every decimal comma written as a point.
QString FormulaConPunto(const QString& formula);

// One entry of the formula editor's lists: 1 a function, 0 a variable.
struct TParserElemento {
    QString nombre;
    QString descripcion;
    int tipo = 0;
};

QList<TParserElemento> FuncionesEspeciales();
QList<TParserElemento> FuncionesMatematicas();
QList<TParserElemento> VariablesAsiento();
QList<TParserElemento> VariablesCuenta();
QList<TParserElemento> VariablesFactura();

} // namespace accounting
