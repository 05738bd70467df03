/*
 * Turns the memo field Parametros of a company row into typed options and writes changes back. The
 * row is read through a TdcEmpresa component, its text is split by TListaParametros, and the
 * conversions at the top turn single values into booleans, numbers, money or dates, giving no
 * value, zero or a null date when a text cannot be read. TqzParametrosEmpresa keeps one company's
 * list in memory and remembers the text it came from, so that Save can notice a change made in
 * between. LoadCompanySettings reads the same kind of list into local records first and replaces
 * the shared process-wide ones only once all the reading has succeeded.
 */
#include "masters/qzParametrosEmpresa.h"

#include "masters/dmEmpresa.h"
#include "masters/qzOpcionesEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/reports/kxReportEnvironment.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"

#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace masters {

namespace {

// Written after every line by Text(), whatever line ends the memo had when it was read, so a
// rewritten memo may differ from the stored one even where no value changed.
const QString kParametrosLineEnd = QStringLiteral("\r\n");

// Shared by SetText, which splits at these characters, and by SetValue, which refuses them: a text
// that passes SetValue therefore comes back as one line on the next read.
bool IsParametroLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool ParametroHasLineBreak(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsParametroLineBreak);
}

// A line without "=" gives an empty name. SetValue refuses empty names, so its removal by name can
// never match such a line and drop it.
QString ParametroNameOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

TkxConnection* EmpresaConnectionOrMain(TkxConnection* connection)
{
    return connection ? connection : MainConnection();
}

// The caller owns the component, and the unique_ptr releases it on every way out, including the
// exceptions raised while selecting or posting.
std::unique_ptr<TdcEmpresa> CreateEmpresaComponent(TkxConnection* connection)
{
    return std::unique_ptr<TdcEmpresa>(CreateDataComponent<TdcEmpresa>(nullptr, EmpresaConnectionOrMain(connection)));
}

TField* ParametrosField(const TdcEmpresa& dc)
{
    return dc.FieldByName(QStringLiteral("Parametros"));
}

} // namespace

// ------------------------------------------------------------ conversions

std::optional<bool> ParametroToBool(const QString& text)
{
    // The words are tried first. What remains is judged character by character rather than
    // converted, so the length of a number does not matter and no value can overflow.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // A number: an optional sign, digits and at most one decimal separator.
    qsizetype i = 0;
    // Only one sign is skipped; a second one, as in "--1", reaches the final branch of the loop
    // and does not convert.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    bool anyDigit = false, nonZero = false, seenSeparator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Once set it stays set, so one digit other than 0 anywhere makes the answer yes:
            // "0,50" is yes, "0.00" is no.
            nonZero = nonZero || c != u'0';
        } else if ((c == u'.' || c == u',') && !seenSeparator) {
            // Point and comma are both taken as the separator, but only once in all: "1.000,5"
            // does not convert.
            seenSeparator = true;
        } else {
            return std::nullopt;
        }
    }
    // An empty text, a lone sign or a lone separator gets through the loop without a digit and
    // must not be read as 0, or it would count as an explicit no instead of giving the caller's
    // default.
    if (!anyDigit) return std::nullopt;
    return nonZero;
}

std::optional<int64_t> ParametroToInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+') ++i;
    if (i == t.size()) return std::nullopt;
    // Every character after the sign must be an ASCII digit, which leaves range as the only thing
    // the conversion below can still fail on.
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9') return std::nullopt;
    bool ok = false;
    // A text of digits beyond 64 bits, such as 9223372036854775808, leaves ok false and does not
    // convert.
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<int64_t>(v);
}

Money ParametroToMoney(const QString& text)
{
    return ParametroDecimalToMoney(TextToFloat(text));
}

Money ParametroDecimalToMoney(double value)
{
    // Written with 15 significant digits and read back, so that binary noise
    // does not move a half; then to the nearest, halves to even.
    const double scaled = CleanFloat(0, value * static_cast<double>(Money::Scale));
    // The range test has to come before the cast, because converting a double that does not fit
    // into int64_t is undefined. The limit lies slightly below the largest int64_t, about 9.22e18;
    // infinities and NaN also end as 0.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) return Money();
    // nearbyint follows the current rounding mode, by default to nearest with halves to even:
    // 1.00005 scales to 10000.5 and gives 10000 units, while 1.00015 scales to 10001.5 and gives
    // 10002.
    return Money::FromUnits(static_cast<int64_t>(std::nearbyint(scaled)));
}

QDate ParametroToDate(const QString& text)
{
    // Only the conversion error is turned into a null date; any other exception goes on to the
    // caller.
    try {
        return UserTextToDateOnly(text);
    } catch (const EConvertError&) {
        return QDate();
    }
}

// ------------------------------------------------------------ TListaParametros

void TListaParametros::SetText(const QString& text)
{
    m_lines.clear();
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsParametroLineBreak(c)) {
            line += c;
            continue;
        }
        // CR followed by LF is a single line end. Without skipping the LF, "A=1\r\nB=2" would gain
        // an empty line between the two, and Text() would then write it into the memo.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        // Blank lines in the middle are kept as empty entries. A final line end adds none, so
        // "A=1\r\n" gives one line.
        m_lines << line;
        line.clear();
    }
    // The text after the last line end, when there is any.
    if (!line.isEmpty()) m_lines << line;
}

QString TListaParametros::Text() const
{
    QString text;
    // The last line gets a line end too: a memo read as "A=1" is written as "A=1\r\n". For this
    // reason the result is not suited to checking whether the stored memo has changed.
    for (const QString& line : m_lines) text += line + kParametrosLineEnd;
    return text;
}

int TListaParametros::IndexOfName(const QString& name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const qsizetype eq = m_lines[i].indexOf(u'=');
        // The name is compared up to the "=" without trimming, so a line "Web =x" is not found as
        // "Web". Lines without "=" are passed over.
        if (eq >= 0 && QStringView(m_lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TListaParametros::Value(const QString& name) const
{
    const int i = IndexOfName(name);
    // IndexOfName only returns lines that hold "=", so the search here cannot fail. Later "="
    // signs belong to the value: "K=a=b" gives "a=b". Blanks are kept; callers trim where they
    // need to.
    return i < 0 ? QString() : m_lines[i].mid(m_lines[i].indexOf(u'=') + 1);
}

void TListaParametros::SetValue(const QString& name, const QString& value)
{
    // Both checks come before the list is touched, so a refused name or value leaves it as it was.
    if (name.isEmpty() || name.contains(u'=') || ParametroHasLineBreak(name))
        RaiseStop(QStringLiteral("Nombre de parámetro no válido: \"%1\"").arg(name));
    if (ParametroHasLineBreak(value))
        RaiseStop(QStringLiteral("El valor del parámetro \"%1\" no puede tener saltos de línea").arg(name));
    if (value.isEmpty()) {
        // Every line of the name goes, not just the first: otherwise a duplicate further down
        // would become the first match and its old value would reappear.
        m_lines.removeIf([&](const QString& line) { return ParametroNameOf(line).compare(name, Qt::CaseInsensitive) == 0; });
        return;
    }
    // An existing line keeps its place and its own spelling of the name: setting "EMail" to "y" on
    // a line "email=x" gives "email=y". Later duplicates are left alone, since reading stops at
    // the first.
    const int i = IndexOfName(name);
    if (i < 0)
        m_lines << name + u'=' + value;
    else
        m_lines[i] = ParametroNameOf(m_lines[i]) + u'=' + value;
}

bool TListaParametros::Bool(const QString& name, bool defaultValue) const
{
    // A missing key needs no test of its own: Value gives an empty text, which does not convert,
    // and so the default is returned.
    return ParametroToBool(Value(name)).value_or(defaultValue);
}

QString TListaParametros::TextOr(const QString& name, const QString& defaultValue) const
{
    const QString v = Value(name);
    // Trimming serves only the test; a value that is not blank is returned with its surrounding
    // blanks.
    return v.trimmed().isEmpty() ? defaultValue : v;
}

// ------------------------------------------------------------ single parameters

QString GetParametroEmpresa(TkxConnection* connection, int company, const QString& key)
{
    // Each call selects the row again. To read several keys of one company, a TqzParametrosEmpresa
    // object needs a single select.
    const auto dc = CreateEmpresaComponent(connection);
    if (!dc->SelectByPK(company)) return QString();
    return TListaParametros(ParametrosField(*dc)->AsString()).Value(key);
}

void SetParametroEmpresa(TkxConnection* connection, int company, const QString& key, const QString& value)
{
    const auto dc = CreateEmpresaComponent(connection);
    if (!dc->SelectByPK(company)) return;
    // The whole memo is read, one line is changed and everything is written back. SetValue runs
    // before Edit, so a name or value it refuses raises before the row is put into edit mode.
    TListaParametros lista(ParametrosField(*dc)->AsString());
    lista.SetValue(key, value);
    dc->Edit();
    ParametrosField(*dc)->SetAsString(lista.Text());
    dc->Post();
}

QDateTime GetLiquidacionIVAHastaFecha(TkxConnection* connection, int company)
{
    const QString text = GetParametroEmpresa(connection, company, QStringLiteral("LiquidacionIVAHastaFecha"));
    // Unlike ParametroToDate this returns a QDateTime. A missing key arrives here as an empty text
    // and takes the same path as an unreadable one.
    try {
        return UserTextToDate(text);
    } catch (const EConvertError&) {
        return QDateTime();
    }
}

// ------------------------------------------------------------ TqzParametrosEmpresa

TqzParametrosEmpresa::TqzParametrosEmpresa(TkxConnection* connection, int company)
    : m_connection(connection), m_company(company == -1 ? CurrentCompany() : company)
{
    // The company is fixed here: Save writes to the company that was read
    // even when another company is opened meanwhile.
    const auto dc = CreateEmpresaComponent(m_connection);
    // Raising here means that no object can exist for a company without a row.
    dc->SelectByPKOrRaise(m_company);
    // The text is kept exactly as stored, not as Text() would rebuild it, because Save compares it
    // with the stored text. A memo with LF line ends would otherwise look changed by someone else.
    m_textoLeido = ParametrosField(*dc)->AsString();
    m_lista.SetText(m_textoLeido);
}

void TqzParametrosEmpresa::Save()
{
    // An empty list stops here, before the database is used, so Save cannot blank out a company's
    // whole memo.
    if (m_lista.IsEmpty()) RaiseStop(QStringLiteral("No hay parametros"));
    // A fresh component selects the row as it is now, which is what the comparison below needs.
    const auto dc = CreateEmpresaComponent(m_connection);
    dc->SelectByPKOrRaise(m_company);
    // The whole text is written back: when someone else changed it since it
    // was read, writing would undo that change. The post's own check only
    // covers the moment between this select and the post.
    if (ParametrosField(*dc)->AsString() != m_textoLeido)
        throw EDBRowNotFound(QStringLiteral("Row cannot be located for updating. "
                                            "Some values may have been changed since it was last read."));
    const QString text = m_lista.Text();
    dc->Edit();
    ParametrosField(*dc)->SetAsString(text);
    dc->Post();
    // Updated only after the post has succeeded. A second Save on this object then compares with
    // what the first one wrote, while after a failed post the comparison still uses the text last
    // known to be stored.
    m_textoLeido = text;
}

QString TqzParametrosEmpresa::Trimmed(const QString& key) const
{
    return m_lista.Value(key).trimmed();
}

// These getters read the list in memory, so a value changed through Lista() or a setter shows at
// once, before Save. A missing key gives an empty text.
QString TqzParametrosEmpresa::GetCertificadoDigital() const { return Trimmed(QStringLiteral("CertificadoDigital")); }
QString TqzParametrosEmpresa::GetCPostal() const { return Trimmed(QStringLiteral("CPostal")); }
QString TqzParametrosEmpresa::GetDomicilioFiscal() const { return Trimmed(QStringLiteral("DomicilioFiscal")); }
QString TqzParametrosEmpresa::GetEMail() const { return Trimmed(QStringLiteral("EMail")); }
QString TqzParametrosEmpresa::GetEstado() const { return Trimmed(QStringLiteral("Estado")); }
QString TqzParametrosEmpresa::GetNombreFiscal() const { return Trimmed(QStringLiteral("NombreFiscal")); }
QString TqzParametrosEmpresa::GetPoblacion() const { return Trimmed(QStringLiteral("Poblacion")); }
QString TqzParametrosEmpresa::GetTelefono() const { return Trimmed(QStringLiteral("Telefono")); }
QString TqzParametrosEmpresa::GetWeb() const { return Trimmed(QStringLiteral("Web")); }
QString TqzParametrosEmpresa::GetPersonaFisicaNombre() const { return Trimmed(QStringLiteral("PersonaFisicaNombre")); }
QString TqzParametrosEmpresa::GetPersonaFisicaApellido1() const { return Trimmed(QStringLiteral("PersonaFisicaApellido1")); }
QString TqzParametrosEmpresa::GetPersonaFisicaApellido2() const { return Trimmed(QStringLiteral("PersonaFisicaApellido2")); }
QString TqzParametrosEmpresa::GetPersonaContacto() const { return Trimmed(QStringLiteral("PersonaContacto")); }

int TqzParametrosEmpresa::GetTipoFiscal() const
{
    return m_lista.Integer<int>(QStringLiteral("TipoFiscal"), 0);
}

QString TqzParametrosEmpresa::GetCertificadoContrasenya() const
{
    // Opened on each call; the object itself holds only the sealed text.
    return OpenSealedSecret(m_lista.Value(QStringLiteral("CertificadoContrasenya")));
}

namespace {

TkxSmtpSettings SmtpSettingsOf(const TListaParametros& p)
{
    // Used both by the reader object and by LoadCompanySettings, so that the two apply the same
    // defaults and limits.
    TkxSmtpSettings s;
    s.Server = p.Value(QStringLiteral("SMTPServidor")).trimmed();
    s.Port = p.Integer<int>(QStringLiteral("SMTPPuerto"), 0);
    // A port outside the valid range is treated like a missing one: 70000 becomes 0.
    if (s.Port < 0 || s.Port > 65535) s.Port = 0;
    s.User = p.Value(QStringLiteral("SMTPUsuario")).trimmed();
    s.SealedPassword = p.Value(QStringLiteral("SMTPContrasenya"));
    s.Sender = p.TextOr(QStringLiteral("SMTPRemitente"), p.Value(QStringLiteral("EMail"))).trimmed();
    const int security = p.Integer<int>(QStringLiteral("SMTPSeguridad"), 1);
    // Only a stored value that reads as 0 turns encryption off. A missing key or a text that is
    // not a number becomes 1 above, and other numbers, such as 7, also end as StartTls.
    s.Security = security == 0   ? TkxSmtpSettings::TSecurity::None
                 : security == 2 ? TkxSmtpSettings::TSecurity::Tls
                                 : TkxSmtpSettings::TSecurity::StartTls;
    return s;
}

} // namespace

TkxSmtpSettings TqzParametrosEmpresa::GetCorreoSMTP() const
{
    return SmtpSettingsOf(m_lista);
}

void TqzParametrosEmpresa::SetSMTPContrasenya(const QString& plain)
{
    // SetValue refuses line breaks, so the sealed form has to be a single line.
    m_lista.SetValue(QStringLiteral("SMTPContrasenya"), SealSecret(plain));
}

void TqzParametrosEmpresa::SetCertificadoContrasenya(const QString& plain)
{
    m_lista.SetValue(QStringLiteral("CertificadoContrasenya"), SealSecret(plain));
}

void TqzParametrosEmpresa::SetPersonaContacto(const QString& text)
{
    // Because of the trimming, a text of blanks only becomes empty and removes the key.
    m_lista.SetValue(QStringLiteral("PersonaContacto"), text.trimmed());
}

// ------------------------------------------------------------ the open company

namespace {

// Step 2: every key of masters' record read and converted; the record's own
// initial values are the defaults. The areas read theirs through their
// loaders (qzOpcionesEmpresa.h).
void ReadCompanyParameters(const TListaParametros& p, TqzRegistroEmpresaActiva& r)
{
    // These helpers tie a key to its conversion. Keys pass through QLatin1String, so they must be
    // written in Latin-1 characters.
    auto text = [&](const char* key) { return p.Value(QLatin1String(key)); };
    auto textOr = [&](const char* key, const QString& def) { return p.TextOr(QLatin1String(key), def); };
    auto yes = [&](const char* key, bool def) { return p.Bool(QLatin1String(key), def); };
    auto int32 = [&](const char* key, int32_t def) { return p.Integer<int32_t>(QLatin1String(key), def); };
    // The range test uses the narrow type itself, so a number that does not fit gives the default
    // instead of wrapping round; for the byte helper below, 300 is refused rather than read as 44.
    auto int16 = [&](const char* key, int16_t def) { return p.Integer<int16_t>(QLatin1String(key), def); };
    auto byte = [&](const char* key, uint8_t def) { return p.Integer<uint8_t>(QLatin1String(key), def); };

    // Fields read with text() become empty when their key is missing, whatever the record's
    // initial value was.
    r.TipoIVA = text("TipoIVA");
    // The field is passed as its own default, so a missing or unreadable value leaves the record's
    // initial value in place.
    r.RegimenCriterioIVACaja = yes("RegimenCriterioIVACaja", r.RegimenCriterioIVACaja);
    r.GrupoContableProd = text("GrupoContableProd");
    r.GrupoContableNego = text("GrupoContableNego");
    r.GrupoContableNegoTaller = text("GrupoContableNegoTaller");
    r.GrupoContableNegoAlquiler = text("GrupoContableNegoAlquiler");
    r.AvisaStockNegativo = yes("AvisaStockNegativo", r.AvisaStockNegativo);
    r.PermiteSalidaStockNegativo = yes("PermiteSalidaStockNegativo", r.PermiteSalidaStockNegativo);
    r.CarpetaImagenesProductos = text("CarpetaImagenesProductos");
    r.DiasPago = text("DiasPago");
    r.TPVCharLectorOptico = text("TPVCharLectorOptico");
    r.EANPesoDigitosPrefijo = text("EANPesoDigitosPrefijo");
    r.EANPesoCodigoLong = int16("EANPesoCodigoLong", r.EANPesoCodigoLong);
    r.EANPesoPesoLong = int16("EANPesoPesoLong", r.EANPesoPesoLong);
    r.EANPesoPesoPosDecimales = int16("EANPesoPesoPosDecimales", r.EANPesoPesoPosDecimales);
    r.IntrastatCompras = yes("IntrastatCompras", r.IntrastatCompras);
    r.IntrastatVentas = yes("IntrastatVentas", r.IntrastatVentas);
    r.TipoIRPF = text("TipoIRPF");
    r.FmtMoneda = text("FmtMoneda");
    r.FmtCantidad = text("FmtCantidad");
    r.FmtStocks = text("FmtStocks");
    r.FmtPrecioCoste = text("FmtPrecioCoste");
    r.FmtPrecioVenta = text("FmtPrecioVenta");
    r.FmtDtos = text("FmtDtos");
    r.FmtPorcImptos = text("FmtPorcImptos");
    r.FmtPorcComis = text("FmtPorcComis");
    r.FmtMargen = text("FmtMargen");
    r.FmtPeso = text("FmtPeso");
    r.FmtEntero = text("FmtEntero");
    r.FmtFlotante = text("FmtFlotante");
    r.FmtCotizacion = text("FmtCotizacion");
    r.FmtVolumen = text("FmtVolumen");
    r.TPV_RepartoPedidosActivado = yes("TPV_RepartoPedidosActivado", r.TPV_RepartoPedidosActivado);
    r.SerieTPV = int32("SerieTPV", r.SerieTPV);
    r.TPVClienteContado = int32("TPVClienteContado", r.TPVClienteContado);
    r.TPVImporteMaxSinNIF = TextToCurr(text("TPVImporteMaxSinNIF"));
    r.ColorEscritorio = int32("ColorEscritorio", r.ColorEscritorio);
    r.ContableNivelesPC = byte("ContableNivelesPC", r.ContableNivelesPC);
    r.ContableSubcuentasLong = byte("ContableSubcuentasLong", r.ContableSubcuentasLong);
    r.ContableAnaliticaActivada = yes("ContableAnaliticaActivada", r.ContableAnaliticaActivada);
    r.ContableAnaliticaGrupos = textOr("ContableAnaliticaGrupos", r.ContableAnaliticaGrupos);
    r.CarpetaVinculos = text("CarpetaVinculos");
    r.DiasCirculante = int32("DiasCirculante", r.DiasCirculante);
    r.SEPA_Sufijo = text("SEPA_Sufijo");
    r.SII_Activo = yes("SII_Activo", r.SII_Activo);
    r.SII_FechaInicio = ParametroToDate(text("SII_FechaInicio"));
    r.SII_DiasPlazoEnvioFacturas = int16("SII_DiasPlazoEnvioFacturas", r.SII_DiasPlazoEnvioFacturas);
    r.RecargoEnergetico = TextToFloat(text("RecargoEnergetico"));
    // Keeps infinities and NaN out of the shared record.
    if (!std::isfinite(r.RecargoEnergetico)) r.RecargoEnergetico = 0;
    r.AlquilerDtoCliente = int32("AlquilerDtoCliente", r.AlquilerDtoCliente);
    // The online shop's links.
    r.PrestaShopParams.ShopUrl = text("PrestaShopURL").trimmed();
    r.PrestaShopParams.TokenProductos = text("PrestaShopTokenProductos").trimmed();
    r.PrestaShopParams.TokenClientes = text("PrestaShopTokenClientes").trimmed();
    r.PrestaShopParams.TokenPedidos = text("PrestaShopTokenPedidos").trimmed();
    r.VumoParams.ConnectDatabase = text("ConnectDatabase").trimmed();
    r.VumoParams.URLBackoffice = text("URLBackoffice").trimmed();
    // The default is given here as 9 and does not come from the record's initial value.
    r.VumoParams.PedidosSerieVavaz = int32("PedidosSerieVavaz", 9);

    // Step 3: the folder of linked files.
    if (r.CarpetaVinculos.trimmed().isEmpty())
        r.CarpetaVinculos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Vinculos/") +
                            QString::number(CurrentCompany());

    // Step 4: rentals take the standard business group when they have none.
    if (r.GrupoContableNegoAlquiler.isEmpty()) r.GrupoContableNegoAlquiler = r.GrupoContableNego;

    // Step 5: print format of each series.
    for (int serie = 1; serie <= 26; ++serie)
        r.SerieFmtDoc[serie - 1] = p.Value(QStringLiteral("SerieFmtDoc") + QChar(char16_t(64 + serie)));

    // Step 6: work orders.
    r.OTTipo = byte("OTTipo", 0);
    r.OTClave = byte("OTClave", 0);
    // 0, whether stored or the result of a missing key, means not chosen: type 1 then takes 2 and
    // every other type takes 1. A stored value other than 0 is kept.
    if (r.OTClave == 0) r.OTClave = r.OTTipo == 1 ? 2 : 1;
    r.OTSerie = int32("OTSerie", 11);

    // Step 7.
    if (r.SEPA_Sufijo.trimmed().isEmpty()) r.SEPA_Sufijo = QStringLiteral("000");
}

} // namespace

void LoadCompanySettings(TdcEmpresa& row)
{
    // Everything is built apart and published at the end, so that a failing
    // step leaves the open company's settings as they were.
    TqzRegistroEmpresaActiva r;

    // Step 1: the row's own fields.
    r.Nombre = row.FieldByName(QStringLiteral("Nombre"))->AsString();
    const int decimales = row.FieldByName(QStringLiteral("Decimales"))->AsInteger();
    // Clamped before narrowing, because a bare cast would wrap: 300 becomes 255 here instead of
    // 44, and -1 becomes 0.
    r.Decimales = static_cast<uint8_t>(std::clamp(decimales, 0, 255));
    r.PeriodoProtegido = row.FieldByName(QStringLiteral("PeriodoProtegido"))->AsDateTime();
    r.NIF = row.FieldByName(QStringLiteral("NIF"))->AsString();

    // Steps 2 to 7.
    const TListaParametros p(ParametrosField(row)->AsString());
    // With a blank CarpetaVinculos the default folder is built from CurrentCompany(), not from the
    // row, so the row handed in should be the current company's, as LoadActiveCompanySettings
    // ensures.
    ReadCompanyParameters(p, r);
    // Taken now because r is moved away further down.
    const QString caption = r.OTTipo == 1 ? QStringLiteral("Vehículo") : QStringLiteral("Máquina");

    // Step 11: the report constants of the company, in order.
    const QList<std::pair<QString, QString>> constants = {
        {QStringLiteral("Empresa_Nombre"), r.Nombre},
        {QStringLiteral("Empresa_NIF"), r.NIF},
        {QStringLiteral("Empresa_Nombre_Fiscal"), p.Value(QStringLiteral("NombreFiscal"))},
        {QStringLiteral("Empresa_Domicilio"), p.Value(QStringLiteral("DomicilioFiscal"))},
        {QStringLiteral("Empresa_Poblacion"), p.Value(QStringLiteral("Poblacion"))},
        {QStringLiteral("Empresa_CPostal"), p.Value(QStringLiteral("CPostal"))},
        {QStringLiteral("Empresa_Telefono"), p.Value(QStringLiteral("Telefono"))},
        {QStringLiteral("Empresa_Fax"), p.Value(QStringLiteral("Fax"))},
        {QStringLiteral("Empresa_EMail"), p.Value(QStringLiteral("EMail"))},
        {QStringLiteral("Empresa_Web"), p.Value(QStringLiteral("Web"))},
        {QStringLiteral("Empresa_Registro_Mercantil"), p.Value(QStringLiteral("RegistroMercantil"))},
    };

    // Step 12: the options of the areas, each read by its loader and made
    // the open company's below, once every one has read.
    QList<std::function<void()>> publish;
    // Cargar reads at once but returns a function that does the publishing later. If one loader
    // throws, none of the returned functions has run and the shared settings are untouched.
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders())
        if (loader.Cargar) publish << loader.Cargar(p);

    // What framework code reads of the company.
    TkxCompanyOptions options;
    // Copied from r after its defaults were filled in, so framework code sees the same folder as
    // the record does. The copying must stay ahead of the move of r.
    options.CarpetaVinculos = r.CarpetaVinculos;
    options.CarpetaImagenesProductos = r.CarpetaImagenesProductos;
    // One format per series letter: index 0 comes from the key SerieFmtDocA and index 25 from
    // SerieFmtDocZ.
    options.SerieFmtDoc = r.SerieFmtDoc;
    options.EANPesoDigitosPrefijo = r.EANPesoDigitosPrefijo;
    options.DiasPago = r.DiasPago;
    options.PeriodoProtegido = r.PeriodoProtegido;
    options.CertificadoDigital = p.Value(QStringLiteral("CertificadoDigital")).trimmed();
    // Passed on still sealed; whoever needs the password has to open it.
    options.CertificadoContrasenyaSellada = p.Value(QStringLiteral("CertificadoContrasenya"));
    TkxSmtpSettings smtp = SmtpSettingsOf(p);

    // Publishing starts here and nothing after this point is rolled back, so any new step that can
    // fail belongs above. r, options and smtp are moved from and must not be read below.
    RegistroEmpresaActiva() = std::move(r);
    CompanyOptions() = std::move(options);
    SmtpSettings() = std::move(smtp);
    OTTituloObjeto() = caption;
    for (const std::function<void()>& step : publish)
        if (step) step();
    for (const auto& [name, value] : constants) {
        // The names are the same for every company, so the entry left by an earlier load is
        // dropped before the new one is added.
        RemoveReportFunction(name);
        AddReportConstant(name, ReportTextLiteral(value));
    }
}

void LoadActiveCompanySettings(TkxConnection* connection)
{
    const auto dc = CreateEmpresaComponent(connection);
    // A missing row raises before LoadCompanySettings runs, so the previous settings remain in
    // force.
    dc->SelectByPKOrRaise(CurrentCompany());
    LoadCompanySettings(*dc);
    dc->Close();
}

// ------------------------------------------------------------ small operations

Money ApplyCurrencyRate(Money rate, Money amount)
{
    // 128 bits hold the product of any two 64-bit values, and also the negation of the smallest
    // one. With a rate of 0 or below, the amount goes on unchanged to the sign step.
    __int128 units = amount.Units();
    if (rate > Money()) {
        // rate × amount in ten-thousandths, rounded to the nearest, halves to even.
        const __int128 product = static_cast<__int128>(rate.Units()) * amount.Units();
        __int128 q = product / Money::Scale;
        __int128 rest = product % Money::Scale;
        // Division truncates toward zero and the remainder takes the sign of the product; made
        // positive, it can be compared with half the scale in one test.
        if (rest < 0) rest = -rest;
        // Rate 1.5 (15000 units) by 0.0003 (3 units) gives 45000: q is 4 with rest 5000, a tie on
        // an even q, so 4 stays. By 0.0001 it gives 15000: q is 1, odd, and becomes 2. The
        // direction comes from the product because q can be 0 and carry no sign.
        if (2 * rest > Money::Scale || (2 * rest == Money::Scale && q % 2 != 0)) q += product < 0 ? -1 : 1;
        units = q;
    }
    if (units < 0) units = -units;
    // Tested after the sign is dropped, so the smallest 64-bit amount, whose magnitude is one
    // above the maximum, is caught here too.
    if (units > INT64_MAX) throw EVariantError(QStringLiteral("Importe fuera de rango"));
    return Money::FromUnits(static_cast<int64_t>(units));
}

void CheckCustomerVisibility(const QString& agentCode)
{
    const TkxSession& s = Session();
    // Only the customer's code is trimmed; the session's code is compared as it stands. Without
    // the own-customers restriction the code is not looked at.
    if (s.CRMOwnCustomersOnly && agentCode.trimmed().compare(s.UserSalesAgent, Qt::CaseInsensitive) != 0)
        RaiseStop(QStringLiteral("No Tiene Permiso para Ver este Cliente o Prospecto"));
}

} // namespace masters
