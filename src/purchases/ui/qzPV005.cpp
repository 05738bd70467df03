/*
 * Keeps a supplier's payment accounts and completes them while the user types. Two handlers on
 * NumeroCuenta split the work: the text handler may turn a national account code into an IBAN, and
 * the validation handler then checks the stored value and derives Swift from it.
 */
#include "purchases/ui/qzPV005.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresBancos.h"
#include "purchases/dmProveedores.h"

namespace purchases {

void TqzPV005::mfOnCreate()
{
    dcCuentas = CreateDataComponent<TdcProveedoresCtaPago>(this, Connection());
    SetUp(dcCuentas, QStringLiteral("Transferencias"), QStringLiteral("Codigo;NumeroCuenta;Swift;"), QStringLiteral("Codigo"));
    SetCloseWithCaller(true);
    TField* cuenta = dcCuentas->FieldByName(QStringLiteral("NumeroCuenta"));
    cuenta->OnSetText = [this](TField* f, const QString& text) { CuentaTecleada(f, text); };
    cuenta->OnValidate = [this](TField* f) { CuentaValidada(f); };
}

void TqzPV005::CuentaTecleada(TField* field, const QString& text)
{
    const QString codigo = text.trimmed();
    // Both the length and the control digits must match before the text is converted; spaces
    // inside the code make it longer than 20, so such text is stored as typed.
    if (codigo.size() == 20 && IsValidCCC(codigo)) field->SetAsString(CalcularDigitosIBAN(QStringLiteral("ES"), codigo) + codigo);
    else field->SetAsString(text);
}

void TqzPV005::CuentaValidada(TField* field)
{
    const QString valor = field->AsString();
    if (!TdcProveedoresCtaPago::IsValidIBAN(valor)) ConfirmFieldWarning(field, QStringLiteral("Valor Incorrecto"), 1);
    if (!valor.startsWith(QLatin1String("ES"))) return;
    // A Spanish IBAN holds the country in positions 0-1, check digits in 2-3 and the bank entity
    // in 4-7: "ES9121000418..." gives "2100".
    const QString bic = BICDeEntidad(valor.mid(4, 4));
    TField* swift = dcCuentas->FieldByName(QStringLiteral("Swift"));
    // Clearing keeps the BIC of a previously entered bank from staying beside the new account.
    if (bic.isEmpty()) swift->Clear();
    else swift->SetAsString(bic);
}

QString TqzPV005::BICDeEntidad(const QString& entidad)
{
    // Created on the first lookup and reused for later ones.
    if (!m_bic) m_bic = CreateDataComponent<masters::TdcBancosBIC>(this, MainConnection());
    if (m_bic->SelectWhere({QStringLiteral("CodigoEntidadEs")}, 1, QStringLiteral("CodigoBIC"), Variant(entidad),
                           Variant(QStringLiteral("="))) &&
        !m_bic->IsEmpty())
        return m_bic->FieldByName(QStringLiteral("CodigoBIC"))->AsString().trimmed();
    return QString();
}

} // namespace purchases
