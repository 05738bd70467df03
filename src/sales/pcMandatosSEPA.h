// The rules that keep a customer's direct-debit mandate consistent while
// its bank account is edited, and what printing a mandate checks first.
//
// Installed on a TdcClientesCtaPago (TReglasMandatoSEPA), they answer:
// - a valid 20-digit Spanish account code typed into NumeroCuenta becomes
//   its IBAN ("ES", the check digits, the code); other text stays as typed;
// - a NumeroCuenta that is not a valid IBAN asks "Valor Incorrecto"; one
//   beginning "ES" takes the BIC (Swift) of the bank of characters 5 to 8,
//   none clears it;
// - changing the account, the suffix, the mandate type or the payment type
//   of an account with a reference asks and, on yes, clears the reference,
//   both dates and the use counter and resets the suffix;
// - changing the reference of a used mandate asks and reminds to print the
//   new mandate for signature;
// - the signature date sets the expiry 36 months later (after 2013);
// - editing a cancelled account asks first.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

class TField;
class TDataSet;
class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcBancosBIC;
class TdcContadores;
} // namespace masters

namespace sales {

class TdcClientesCtaPago;

// The texts of the mandate's questions and refusals.
namespace mandatoSEPA {
extern const QString Cancelada;          // before editing a cancelled account
extern const QString ValorIncorrecto;    // "Valor Incorrecto"
extern const QString CambioReferencia;   // the used mandate's new reference
extern const QString ImprimirNuevo;      // "No olvide ..."
extern const QString GenerarReferencia;  // "¿Desea generar un número de referencia?"
extern const QString AnteriorSEPA;       // signed before 30 November 2013
extern const QString SinSufijo;          // a suffix without three characters
// The question before a change that loses the reference, for the field's
// caption.
QString PerderReferencia(const QString& caption);
} // namespace mandatoSEPA

// The counter kind that numbers the mandates' references.
inline constexpr int kContadorReferenciasMandato = 50;

// The expiry that a new signature date gives: a null date clears it (an
// empty optional inside: null QDate); a date after 2013 gives the same day
// 36 months later, cut to the last day of that month; a date of 2013 or
// before leaves the expiry as it is (nullopt).
std::optional<QDate> CaducidadMandato(const QDate& firma);

// Why the loaded account's mandate may not be printed (its reference is
// already set): the refusal's text, or empty when it may.
QString MotivoMandatoNoImprimible(const TkxDataComponent& cuenta);

class TReglasMandatoSEPA : public QObject {
public:
    // The banks and counters are read on the connection (null: the
    // account's own).
    TReglasMandatoSEPA(TdcClientesCtaPago* cuentas, TkxConnection* connection = nullptr);
    ~TReglasMandatoSEPA() override;

    // The BIC of the Spanish bank of that entity code (empty: none).
    QString BICDeEntidad(const QString& entidad);
    // When the account has no reference: asks, and on yes puts the account
    // in edit and gives it the next reference of counter 50 (today). False
    // when the user declined (nothing changed).
    bool GenerarReferenciaSiFalta();

private:
    void TextoCuenta(TField* field, const QString& text);
    void ValidarCuenta(TField* field);
    void ComprobarReferencia(TField* field);
    void ReferenciaCambiada(TField* field);
    void FirmaCambiada(TField* field);
    void AntesDeEditar(TDataSet* dataSet);
    void Escribir(const char* name, const QString& text);

    TdcClientesCtaPago* m_cuentas;
    TkxConnection* m_connection;
    masters::TdcBancosBIC* m_bic = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    bool m_escribiendo = false;
};

} // namespace sales
