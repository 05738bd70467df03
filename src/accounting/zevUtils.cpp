/*
 * Turns company parameters and typed text into answers about accounts, periods and option lists.
 * The account code rules all rest on two numbers, the sub-account length S and the chart levels L,
 * which are read from the active company's record at each call, so results follow the company that
 * is open. Group checks split a ";"-list and compare its items with the start of the account.
 * Dates become periods counted from the opening month, and GetMesNatural leads periods 1 to 12
 * back to calendar months.
 */
#include "accounting/zevUtils.h"

#include "accounting/accountingOptions.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDir>
#include <QTemporaryFile>

namespace accounting {

namespace {

// True for an empty text, so callers test the length themselves. Only '0' to '9' pass; digits of
// other scripts do not.
bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Empty items are kept and nothing is trimmed: "430;;400" gives three items, and an empty text
// gives one empty item.
QStringList Items(const QString& grupos) { return grupos.split(u';'); }

} // namespace

int LongitudSubcuenta() { return masters::RegistroEmpresaActiva().ContableSubcuentasLong; }
int NivelesPlanContable() { return masters::RegistroEmpresaActiva().ContableNivelesPC; }

bool IsValidSubcuenta(const QString& cuenta) { return cuenta.size() == LongitudSubcuenta() && AllDigits(cuenta); }

bool IsCodigoCuentaValido(const QString& cuenta)
{
    const int s = LongitudSubcuenta(), l = NivelesPlanContable();
    const int n = static_cast<int>(cuenta.size());
    if (n == 0 || n > s) return false;
    // Lengths from L to S - 1 belong to no level. With S = 9 and L = 5, codes of 1 to 4 or 9
    // digits pass and those of 5 to 8 are refused.
    if (n >= l && n < s) return false;
    return AllDigits(cuenta);
}

bool IsNumerico(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // One minus is removed, at the front or else at the end; a second one fails in the loop below.
    if (t.startsWith(u'-')) t.remove(0, 1);
    else if (t.endsWith(u'-')) t.chop(1);
    const QChar dec = FormatSettings().DecimalSeparator, thousands = FormatSettings().ThousandSeparator;
    bool digit = false, decimal = false;
    for (const QChar c : t) {
        // Thousands separators are skipped only before the decimal one. With ',' as decimal and
        // '.' as thousands, "1.234,5-" passes and "1,5.0" does not.
        if (c >= u'0' && c <= u'9') digit = true;
        else if (c == dec && !decimal) decimal = true;
        else if (c == thousands && !decimal) continue;
        else return false;
    }
    // A lone "-" or "," gets this far without a digit and is no number.
    return digit;
}

QString GetCuentaPadre(const QString& cuenta)
{
    // With S = 9 and L = 5, "430000012" gives "4300", which then gives "430" through the next
    // line, and so on up to "4", which has no parent.
    if (cuenta.size() == LongitudSubcuenta()) return cuenta.left(NivelesPlanContable() - 1);
    if (cuenta.size() >= 2) return cuenta.left(cuenta.size() - 1);
    return QString();
}

int GetNivelCuenta(const QString& cuenta)
{
    const int l = NivelesPlanContable();
    const int n = static_cast<int>(cuenta.size());
    if (n == 0 || n >= LongitudSubcuenta() || n > l || n > 6) return l;
    return n;
}

QString GetNivelesGrupo()
{
    QStringList levels;
    // L itself is left out, since it stands for the sub-accounts: L = 5 gives "1;2;3;4".
    for (int n = 1; n < NivelesPlanContable(); ++n) levels << QString::number(n);
    return levels.join(u';');
}

namespace {

// The valid levels of a ";"-list, in order.
QList<int> ValidLevels(const QString& niveles)
{
    QList<int> out;
    for (const QString& item : niveles.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= 6) out << n;
    }
    return out;
}

} // namespace

QString BuildNivelesCuentaSQL(const QString& niveles, const QString& alias)
{
    QStringList conditions;
    // With S = 9 and L = 5, "2;5" and alias "C" give "LENGTH(C.Cuenta) = 2 OR LENGTH(C.Cuenta) >=
    // 9". No parentheses enclose the result, so a caller that joins it to other conditions with
    // AND must add them.
    for (const int n : ValidLevels(niveles)) {
        if (n == NivelesPlanContable())
            conditions << QStringLiteral("LENGTH(%1.Cuenta) >= %2").arg(alias).arg(LongitudSubcuenta());
        else conditions << QStringLiteral("LENGTH(%1.Cuenta) = %2").arg(alias).arg(n);
    }
    return conditions.join(QStringLiteral(" OR "));
}

int GetLongitudUltimoNivel(const QString& niveles)
{
    const QList<int> levels = ValidLevels(niveles);
    // The last level is the last one written, not the highest: "4;2" gives 2.
    if (levels.isEmpty() || levels.last() == NivelesPlanContable()) return LongitudSubcuenta();
    return levels.last();
}

QString NombreCuentaCompleto(const QString& titulo, const QString& nombreComercial)
{
    if (nombreComercial.isEmpty() || nombreComercial.compare(titulo, Qt::CaseInsensitive) == 0) return titulo;
    return nombreComercial + QStringLiteral(" - [") + titulo + u']';
}

bool EmpiezaPorGrupo(const QString& cuenta, const QString& grupos)
{
    for (const QString& item : Items(grupos))
        if (!item.isEmpty() && cuenta.startsWith(item)) return true;
    return false;
}

namespace {

bool InGroups(const QString& cuenta, const QString& grupos)
{
    const QString c = cuenta.trimmed();
    return !c.isEmpty() && EmpiezaPorGrupo(c, grupos);
}

} // namespace

bool IsCuentaCliente(const QString& cuenta) { return InGroups(cuenta, AccountingOptions().ContableGruposClientes); }
bool IsCuentaProveedor(const QString& cuenta) { return InGroups(cuenta, AccountingOptions().ContableGruposProveedores); }
bool IsCuentaIVASoportado(const QString& cuenta)
{
    return InGroups(cuenta, AccountingOptions().ContableGruposIVASoportado);
}

bool IsCuentaAnalitica(const QString& cuenta)
{
    const QString c = cuenta.trimmed();
    if (c.isEmpty()) return false;
    for (const QString& item : Items(masters::RegistroEmpresaActiva().ContableAnaliticaGrupos))
        if (item == c.left(1)) return true;
    return false;
}

QString PrimerGrupo(const QString& grupos) { return Items(grupos).value(0); }
QString PrimerGrupoClientes() { return PrimerGrupo(AccountingOptions().ContableGruposClientes); }
QString PrimerGrupoProveedores() { return PrimerGrupo(AccountingOptions().ContableGruposProveedores); }

void ComprobarAnalitica(const QString& centro, const QString& proyecto, bool indirectos)
{
    // Blank texts count as not given. The checks run in the order centre, project, indirect costs,
    // and the first that fails decides the message.
    if (masters::RegistroEmpresaActiva().ContableAnaliticaActivada) return;
    if (!centro.trimmed().isEmpty())
        throw EStop(QStringLiteral("Solo es posible Indicar un centro en el caso de tener activada la contabilidad analítica"));
    if (!proyecto.trimmed().isEmpty())
        throw EStop(QStringLiteral("Solo es posible Indicar un Proyecto en el caso de tener activada la contabilidad analítica"));
    if (indirectos)
        throw EStop(QStringLiteral("Solo es posible imputar los indirectos en el caso de tener activada la contabilidad analítica"));
}

int GetPeriodoAsiento(int tipo, const QDate& fechaCierre, const QDate& fechaApertura, const QDate& fecha)
{
    // The date is tested before the type, so an opening or closing entry dated outside the year
    // also gives 99.
    if (fecha < fechaApertura || fecha > fechaCierre) return 99;
    // Only months count, not days. For a year opened in July 2024, February 2025 gives 12 + 2 - 7
    // + 1 = 8. A year longer than twelve months can pass 12, which the next line turns into 99.
    const int m = (fecha.year() - fechaApertura.year()) * 12 + fecha.month() - fechaApertura.month() + 1;
    if (m < 1 || m > 12) return 99;
    switch (tipo) {
    case 0: return 0;
    case 1: return m;
    case 2: return 13;
    default: return 99;
    }
}

void GetMesNatural(int periodo, int& mes, int& anio, const QDate& fechaApertura, const QDate& fechaCierre)
{
    // Periods outside 1 to 12 come back unchanged in mes, so the result may be 0 or 13 and cannot
    // be used to build a date without a check.
    if (periodo <= 0) {
        mes = periodo;
        anio = fechaApertura.year();
    } else if (periodo >= 13) {
        mes = periodo;
        anio = fechaCierre.year();
    } else {
        // With a July opening, period 8 gives 8 + 7 - 1 = 14, which becomes month 2 of the
        // following year.
        mes = periodo + fechaApertura.month() - 1;
        anio = fechaApertura.year();
        if (mes > 12) {
            mes -= 12;
            ++anio;
        }
    }
}

namespace {

// The number as an unsigned 16-bit value (a negative one wraps above 12);
// 0 when the text is not a number.
int Word(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? static_cast<quint16>(n) : 0;
}

} // namespace

void ParseRangoMeses(const QString& text, int& desde, int& hasta)
{
    // The defaults are set first because the early returns below leave them as the result.
    desde = 0;
    hasta = 12;
    if (text.trimmed().isEmpty()) return;
    const int dots = static_cast<int>(text.indexOf(QStringLiteral("..")));
    if (dots < 0) {
        // No ".." was found, so a dot here is a single one, as in "1.3".
        if (text.contains(u'.')) throw EStop(QStringLiteral("Rango Incorrecto. Falta un punto entre los meses"));
        desde = hasta = Word(text);
    } else {
        // A longer text with ".." is not read and leaves 0..12.
        if (text.size() > 252) return;
        const QString before = text.left(dots).trimmed(), after = text.mid(dots + 2).trimmed();
        if (!before.isEmpty()) desde = Word(before);
        hasta = after.isEmpty() ? 12 : Word(after);
    }
    // No test for negatives is needed, as Word returns none: "-1" becomes 65535 and is refused
    // here. Both outputs already hold the refused values when this throws.
    if (desde > 12 || hasta > 12 || hasta < desde) throw EStop(QStringLiteral("El Rango de Meses Incorrecto"));
}

void LlenarRangosMeses(QStringList& lista)
{
    // Replaces whatever the list held. The ranges are in the form ParseRangoMeses reads, where
    // "00..03" gives 0 to 3; those from 00 include the opening period. The lines starting with "-
    // " are headings.
    lista = {QStringLiteral("- Con Saldos Iniciales:"), QStringLiteral("00..03"), QStringLiteral("00..06"),
             QStringLiteral("00..09"), QStringLiteral("00..12"), QString(),
             QStringLiteral("- Sin Saldos Iniciales:"), QStringLiteral("01..03"), QStringLiteral("01..06"),
             QStringLiteral("01..09"), QStringLiteral("01..12")};
}

int GetIndiceSigno(const QString& signo)
{
    if (signo == QStringLiteral("D")) return 0;
    if (signo == QStringLiteral("H")) return 1;
    return 2;
}

void LimpiarCifrasFactura(TCifrasFactura& cifras) { cifras = TCifrasFactura{}; }

QString GetSIITempFileName()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("SII_XXXXXX.tmp")));
    // The file must outlive this local object, so deleting it is left to the caller.
    file.setAutoRemove(false);
    if (!file.open()) throw EkxException(QStringLiteral("GetTempFileName API failed. ") + file.errorString());
    const QString name = file.fileName();
    file.close();
    return name;
}

QString JoinLinesTruncated(const QString& text, int max)
{
    QString t = text;
    // The pair goes first; otherwise one "\r\n" would become two separators.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    t.replace(u'\r', QStringLiteral("; "));
    t.replace(u'\n', QStringLiteral("; "));
    if (t.endsWith(QStringLiteral("; "))) t.chop(2);
    // A text of exactly max characters is cut too: with max = 10, ten characters become the first
    // seven and "...". The lower bound of 0 matters because left() with a negative length returns
    // the whole string.
    if (t.size() >= max) t = t.left(std::max(0, max - 3)) + QStringLiteral("...");
    return t;
}

namespace {

// The three lists of VAT regimes differ only in the text at index 5. Positions are the stored
// values, so a new text may only go at the end.
QStringList Regimenes(const QString& fifth)
{
    return {QStringLiteral("Normal"),           QStringLiteral("Con Recargo"),        QStringLiteral("Exento"),
            QStringLiteral("Especial"),         QStringLiteral("Intracomunitario"),   fifth,
            QStringLiteral("Inv. Sujeto Pasivo"), QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")};
}

} // namespace

const QStringList& EstatusCuentaTexts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the lists below work the same way.
    static const QStringList t{QStringLiteral("Activa"), QStringLiteral("Baja")};
    return t;
}
const QStringList& TipoAsientoTexts()
{
    // The order matches the types GetPeriodoAsiento tells apart: 0, 1 and 2.
    static const QStringList t{QStringLiteral("Apertura"), QStringLiteral("Normal"), QStringLiteral("Cierre")};
    return t;
}
const QStringList& RegimenIVAVentasTexts()
{
    static const QStringList t = Regimenes(QStringLiteral("Exportación"));
    return t;
}
const QStringList& RegimenIVAComprasTexts()
{
    static const QStringList t = Regimenes(QStringLiteral("Importación"));
    return t;
}
const QStringList& RegimenIVACuentasTexts()
{
    static const QStringList t = Regimenes(QStringLiteral("Importar/Exportar"));
    return t;
}
const QStringList& AccionSIITexts()
{
    static const QStringList t{QStringLiteral("Alta"), QStringLiteral("Modificación"), QStringLiteral("Anulación"),
                               QStringLiteral("Consulta")};
    return t;
}
const QStringList& TipoPersonaTexts()
{
    // The empty text holds index 0, which keeps the two kinds at 1 and 2.
    static const QStringList t{QString(), QStringLiteral("Persona Física"), QStringLiteral("Jurídica")};
    return t;
}
const QStringList& ResidenciaFiscalTexts()
{
    static const QStringList t{QStringLiteral("Residente"), QStringLiteral("Unión Europea"), QStringLiteral("Extranjero")};
    return t;
}

} // namespace accounting
