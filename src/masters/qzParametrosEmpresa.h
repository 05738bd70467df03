// The company parameters: the memo Empresa.Parametros holds every company
// option as lines of a name, "=" and a value. This unit reads and writes
// single parameters, reads a company's parameters as an object
// (TqzParametrosEmpresa) and copies the open company into the process-wide
// record (LoadCompanySettings, qzRegistroEmpresaActiva.h). It also holds the
// currency-rate product and the customer-visibility check.
#pragma once

#include "framework/data/kxExecut.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>

class TkxConnection;

namespace masters {

class TdcEmpresa;

// ------------------------------------------------------------ the parameter text

// Yes/no: "True" or "False" in any letter case, or a number (0 no, any other
// number yes, so "1" and "-1" are yes); blanks around are ignored. Anything
// else does not convert.
std::optional<bool> ParametroToBool(const QString& text);
// Whole number: decimal digits with an optional sign, blanks around ignored;
// anything else ("21,5", "abc", empty, out of range) does not convert.
std::optional<int64_t> ParametroToInteger(const QString& text);
// Decimal text read with TextToFloat, as a fixed-point value rounded to four
// decimals (to the nearest, halves to even); 0 when out of range.
Money ParametroToMoney(const QString& text);
// The same for the number such a text reads as.
Money ParametroDecimalToMoney(double value);
// "dd-mm-yyyy" (any date the user date parser reads); no date (null) when
// empty or unreadable.
QDate ParametroToDate(const QString& text);

// The parameter text as a list of lines. The name of a line is everything
// before its first "=", the value everything after it. Names are matched
// without regard to letter case and, when a name occurs twice, the first
// line wins. Lines that no code knows (and lines without "=") are kept and
// written back as they were.
class TListaParametros {
public:
    TListaParametros() = default;
    explicit TListaParametros(const QString& text) { SetText(text); }

    // Reads a text with CRLF, LF or CR line ends.
    void SetText(const QString& text);
    // The lines, each ended by CRLF; empty when there are none.
    QString Text() const;
    bool IsEmpty() const { return m_lines.isEmpty(); }
    const QStringList& Lines() const { return m_lines; }

    // Position of the first line of that name; -1 when there is none.
    int IndexOfName(const QString& name) const;
    // The value of the name; empty when missing.
    QString Value(const QString& name) const;
    // Replaces the value of the name's line in place, or appends a line. An
    // empty value removes every line of the name, so that it reads as
    // missing. A name that is empty or holds "=" or a line break, or a value
    // that holds a line break, would corrupt the text: EStop.
    void SetValue(const QString& name, const QString& value);

    // Typed reading: a missing or empty value, or one that does not convert,
    // gives the default (see the conversions above).
    bool Bool(const QString& name, bool defaultValue) const;
    template <class T> T Integer(const QString& name, T defaultValue) const
    {
        const std::optional<int64_t> v = ParametroToInteger(Value(name));
        if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) return defaultValue;
        return static_cast<T>(*v);
    }
    // The value, or the default when the value is blank after trimming.
    QString TextOr(const QString& name, const QString& defaultValue) const;

private:
    QStringList m_lines;
};

// ------------------------------------------------------------ single parameters

// The value of one key of the company's parameters; empty when the company
// does not exist or the key is missing. A connection of nullptr is the
// program's shared connection (MainConnection()).
QString GetParametroEmpresa(TkxConnection* connection, int company, const QString& key);
// Sets one key of the company's parameters (an empty value removes it) and
// posts the row. Nothing happens when the company does not exist. Errors of
// the post reach the caller.
void SetParametroEmpresa(TkxConnection* connection, int company, const QString& key, const QString& value);
// The date up to which VAT was settled ("LiquidacionIVAHastaFecha"); null
// when missing or unreadable.
QDateTime GetLiquidacionIVAHastaFecha(TkxConnection* connection, int company);

// ------------------------------------------------------------ the reader object

// The parameters of one company, read once at creation.
class TqzParametrosEmpresa {
public:
    // Reads the parameters of the company (-1: the current company, taken at
    // creation) through the connection (nullptr: MainConnection()). A company
    // that does not exist raises EkxDCRecordNotFound.
    explicit TqzParametrosEmpresa(TkxConnection* connection = nullptr, int company = -1);

    // Writes the list back to the same company; "No hay parametros" (EStop)
    // when it is empty. When the stored text changed since this object read
    // (or last saved) it, nothing is written and the framework's "record
    // changed meanwhile" error (EDBRowNotFound) is raised, so that another
    // user's change is not undone. Errors of the post reach the caller.
    void Save();

    int Company() const { return m_company; }
    TListaParametros& Lista() { return m_lista; }
    const TListaParametros& Lista() const { return m_lista; }

    // Trimmed values of their keys.
    QString GetCertificadoDigital() const;
    QString GetCPostal() const;
    QString GetDomicilioFiscal() const;
    QString GetEMail() const;
    QString GetEstado() const; // the province
    QString GetNombreFiscal() const;
    QString GetPoblacion() const;
    QString GetTelefono() const;
    QString GetWeb() const;
    QString GetPersonaFisicaNombre() const;
    QString GetPersonaFisicaApellido1() const;
    QString GetPersonaFisicaApellido2() const;
    QString GetPersonaContacto() const;
    // "TipoFiscal": 1 natural person, 2 legal person; 0 when missing.
    int GetTipoFiscal() const;
    // The certificate's password in plain. It is stored sealed
    // (kxSecretBox.h); empty when none is stored. A stored value that cannot
    // be opened on this desktop raises EkxException.
    QString GetCertificadoContrasenya() const;
    // Stores the password sealed in the list (an empty one removes it); Save writes it.
    void SetCertificadoContrasenya(const QString& plain);
    // Sets "PersonaContacto" to the trimmed text in the list; Save writes it.
    void SetPersonaContacto(const QString& text);
    // The outgoing mail server: "SMTPServidor", "SMTPPuerto", "SMTPUsuario",
    // "SMTPRemitente" (blank: the company's "EMail"), "SMTPSeguridad" (0
    // none, 1 STARTTLS, 2 TLS; 1 when missing or another value) and the
    // password "SMTPContrasenya", kept sealed as it is stored.
    TkxSmtpSettings GetCorreoSMTP() const;
    // Stores the SMTP password sealed in the list (an empty one removes it); Save writes it.
    void SetSMTPContrasenya(const QString& plain);

private:
    QString Trimmed(const QString& key) const;

    TkxConnection* m_connection;
    int m_company;
    QString m_textoLeido; // the stored text as read or last saved
    TListaParametros m_lista;
};

// ------------------------------------------------------------ the open company

// Fills RegistroEmpresaActiva() and OTTituloObjeto() from the company row the
// component is positioned on, sets the report constants of the company
// ("Empresa_Nombre" and the others), the options framework code reads
// (CompanyOptions(), kxSession.h) and the mail server (SmtpSettings(),
// kxExecut.h), and runs the registered settings loaders. When a step fails
// nothing of the above has changed.
void LoadCompanySettings(TdcEmpresa& row);
// Selects CurrentCompany() (EkxDCRecordNotFound when it does not exist) and
// runs LoadCompanySettings.
void LoadActiveCompanySettings(TkxConnection* connection);

// ------------------------------------------------------------ small operations

// |rate × amount| rounded to four decimals (halves to even) when the rate is
// above 0, else |amount|. The sign is always dropped. A result out of the
// range of Money raises EVariantError.
Money ApplyCurrencyRate(Money rate, Money amount);
// Raises EStop "No Tiene Permiso para Ver este Cliente o Prospecto" when the
// user may see only his own CRM customers and the customer's sales agent is
// not his (letter case ignored).
void CheckCustomerVisibility(const QString& agentCode);

} // namespace masters
