/*
 * Evaluates the formulas that give entry-model lines their amounts, and supplies the names and
 * descriptions the formula editor shows. Calcular drives an evaluation: it sets ParseString,
 * Evaluar parses it, DoGetVar answers for the variables, DoParseError composes the message of a
 * failure, and Importe turns the result into Money. The public figures are the shared state, so
 * they must hold the values of the current line before Calcular runs. The lists at the end take no
 * part in an evaluation.
 */
#include "accounting/qzParserModelos.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

namespace accounting {

QString TkxMathParser::ErrorText(int code)
{
    switch (code) {
    case ErrStackOverflow: return QStringLiteral("Parser stack overflow.");
    case ErrOperandExpected: return QStringLiteral("Se esperaba una expresión.");
    case ErrOperatorExpected: return QStringLiteral("Se esperaba un operador.");
    case ErrOpenParenExpected: return QStringLiteral("Se esperaba abrir parentesis.");
    case ErrCloseParenExpected: return QStringLiteral("Se esperaba cerrar parentesis.");
    case ErrBadNumber: return QStringLiteral("Expresion númerica incorrecta.");
    case ErrMath: return QStringLiteral("Error de cálculo.");
    default: return QStringLiteral("Error indefinido.");
    }
}

QString TkxMathParser::MathFaultText(TMathFault fault, const QString& function)
{
    // A fault of None leaves the switch and gets the general calculation message. Only the
    // FunctionArgument text has a place for the function's name.
    switch (fault) {
    case TMathFault::FunctionArgument: return QStringLiteral("Valor fuera de rango en la función %1.").arg(function);
    case TMathFault::PowerBase: return QStringLiteral("La base de una potencia debe ser mayor que cero.");
    case TMathFault::PowerRange: return QStringLiteral("Resultado fuera de rango en la potencia.");
    case TMathFault::ErrorMark: return QStringLiteral("Marca de error en la expresión.");
    case TMathFault::None: break;
    }
    return ErrorText(ErrMath);
}

void TkxMathParser::DoParseError(int code)
{
    // The fault is consulted only for ErrMath. A missing closing parenthesis at position 8 gives
    // "Se esperaba cerrar parentesis. Posición: 8". The message is stored before OnError is
    // called, so a handler can already read it through ErrorMessage().
    const QString text = code == ErrMath ? MathFaultText(MathFault(), MathFaultFunction()) : ErrorText(code);
    m_message = text + QStringLiteral(" Posición: ") + QString::number(Position());
    if (ShowErrors) ShowError(m_message);
    if (OnError) OnError(code);
    TMathParser::DoParseError(code);
}

bool TkxMathParser::Evaluar()
{
    // Without this, a formula that parses well would still show the message of the previous
    // failure.
    m_message.clear();
    // A formula of spaces alone also counts as blank; it never reaches Parse, so its result has to
    // be set here.
    if (ParseString.trimmed().isEmpty())
        SetResult(0, false);
    else
        Parse();
    return true;
}

void TModeloParser::Reiniciar()
{
    // Only the figures and the side are cleared: ShowErrors, SoloComprobar, OnError and
    // ParseString keep their values between lines.
    FraTotalBases = FraTotalCuotas = FraSuplidos = FraRetencion = FraFinanciacion = FraPPago = FraTotalCartera =
        FraOtrosImpuestos = Money();
    CtaDebe = CtaHaber = Money();
    AstDebe = AstHaber = Money();
    Lado.clear();
}

Money TModeloParser::Importe() const
{
    return Money::FromDouble(static_cast<double>(Value()));
}

bool TModeloParser::Calcular(const QString& formula, Money& importe, QString& error)
{
    // Cleared first so that a failing path cannot return the amount of an earlier call. If
    // Importe() raises, its assignment below never happens and the 0 stays.
    importe = Money();
    error.clear();
    ParseString = formula;
    Evaluar();
    if (ParseError()) {
        error = ErrorMessage();
        return false;
    }
    // A formula can parse well and still give a value Money cannot hold. The conversion then
    // raises EVariantError, which is turned into the same false and text as a syntax error.
    try {
        importe = Importe();
    } catch (const EVariantError& e) {
        error = e.Message();
        return false;
    }
    return true;
}

bool TModeloParser::DoGetVar(const QString& name, long double& value)
{
    // The name is compared in upper case, so the name in a new branch must be written in capitals
    // to match.
    const QString n = name.toUpper();
    Money m;
    // AstCuadre depends on the side: with 100 in debit and 121 in credit it is 21 for "D" and -21
    // for "H" or no side. FraTotal subtracts only the withholding: bases 1000, quotas 210 and
    // withholding 150 give 1060. FraPPago, FraTotalCartera and FraOtrosImpuestos do not enter that
    // total.
    if (n == u"ASTDEBE") m = AstDebe;
    else if (n == u"ASTHABER") m = AstHaber;
    else if (n == u"ASTDIFERENCIA") m = AstDebe - AstHaber;
    else if (n == u"ASTCUADRE") m = Lado == u"D" ? AstHaber - AstDebe : AstDebe - AstHaber;
    else if (n == u"CTADEBE") m = CtaDebe;
    else if (n == u"CTAHABER") m = CtaHaber;
    else if (n == u"CTASALDO") m = CtaDebe - CtaHaber;
    else if (n == u"FRATOTAL") m = FraTotalBases + FraTotalCuotas + FraSuplidos - FraRetencion + FraFinanciacion;
    else if (n == u"FRATOTALBASES") m = FraTotalBases;
    else if (n == u"FRATOTALCUOTAS") m = FraTotalCuotas;
    else if (n == u"FRARETENCION") m = FraRetencion;
    else if (n == u"FRASUPLIDOS") m = FraSuplidos;
    else if (n == u"FRAFINANCIACION") m = FraFinanciacion;
    else if (n == u"FRAPPAGO") m = FraPPago;
    else if (n == u"FRATOTALCARTERA") m = FraTotalCartera;
    else if (n == u"FRAOTROSIMPUESTOS") m = FraOtrosImpuestos;
    else return false;
    // An unknown name has already returned false, so SoloComprobar still refuses it and gives 0
    // only for known ones. The cast comes before the division to keep the decimals.
    value = SoloComprobar ? 0.0L : static_cast<long double>(m.Units()) / Money::Scale;
    return true;
}

QString FormulaConPunto(const QString& formula)
{
    // Every comma changes, whatever its role: "10,5*2" becomes "10.5*2". Calcular does not call
    // this, so the caller converts first when needed.
    QString r = formula;
    return r.replace(u',', u'.');
}

namespace {
QList<TParserElemento> PmLista(std::initializer_list<std::pair<const char*, const char*>> items, int tipo)
{
    QList<TParserElemento> r;
    for (const auto& [n, d] : items) r.append({QString::fromUtf8(n), QString::fromUtf8(d), tipo});
    return r;
}
} // namespace

QList<TParserElemento> FuncionesEspeciales()
{
    return PmLista({{"ROUND", "Redondea un valor. [ROUND(10,5) = 11]"},
                  {"TRUNC", "Devuelve el valor entero. [TRUNC(10,5) = 10]"},
                  {"ABS", "Devuelve el valor absoluto. [ABS(-10,5) = 10,5]"},
                  {"IFPOS", "Devuelve 0 si el valor no es positivo. [IFPOS(10) = 10; IFPOS(-10) = 0]"},
                  {"IFNEG", "Devuelve 0 si el valor no es negativo. [IFNEG(-10) = -10; IFNEG(10) = 0]"}},
                 1);
}

QList<TParserElemento> FuncionesMatematicas()
{
    return PmLista({{"SQRT", "Devuelve la raiz cuadrada."},
                  {"SQR", "Devuelve la raiz."},
                  {"EXP", "Devuelve el exponencial."},
                  {"LN", "Devuelve el logaritmo natural."},
                  {"SIN", "Devuelve el seno."},
                  {"COS", "Devuelve el coseno."},
                  {"ATAN", "Devuelve la tangente."}},
                 1);
}

QList<TParserElemento> VariablesAsiento()
{
    // Each name in this list and the two below needs its branch in DoGetVar; adding a variable
    // means changing both places.
    return PmLista({{"AstDebe", "Importe Debe acumulado"},
                  {"AstHaber", "Importe Haber acumulado "},
                  {"AstDiferencia", "Suma del Debe y del Haber acumulados"},
                  {"AstCuadre", "Importe para cuadrar el asiento."}},
                 0);
}

QList<TParserElemento> VariablesCuenta()
{
    return PmLista({{"CtaDebe", "Debe Actual de la Cuenta"},
                  {"CtaHaber", "Haber Actual de la Cuenta "},
                  {"CtaSaldo", "Saldo Actual de la Cuenta"}},
                 0);
}

QList<TParserElemento> VariablesFactura()
{
    return PmLista({{"FraTotal", "Importe total factura"},
                  {"FraTotalBases", "Suma de todas las bases imponibles."},
                  {"FraTotalCuotas", "Suma de todas las cuotas de IVA y RE."},
                  {"FraRetencion", "Importe retención."},
                  {"FraSuplidos", "Importe Suplidos."},
                  {"FraFinanciacion", "Importe Gastos Financieros."},
                  {"FraPPago", "Importe Pronto Pago."},
                  {"FraTotalCartera", "Suma de los efectos en cartera."},
                  {"FraOtrosImpuestos", "Importe Otros Impuestos."}},
                 0);
}

} // namespace accounting
