// Auxiliary masters: the per-company tax masters (VAT types TiposIVA,
// withholding types TiposIRPF), the accounting groups that choose sales and
// purchase accounts (GruposContablesNegocio, GruposContablesProductos,
// GruposContablesCtas) and the currencies shared by every company (Monedas)
// with their coins and notes (MonedasFracciones) and exchange rates
// (MonedasCotizaciones); with the drop-down lists other screens attach to
// fields holding their keys. The standard contents some of them start with
// (the withholding types of a company, the euro's coins and notes) are
// written here, by the components.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QStringList>

class TkxStringField;
class TkxSmallintField;

namespace masters {

// ------------------------------------------------------------ sub-accounts

// An account typed with a dot standing for a run of zeros, expanded to a
// sub-account of `length` characters: only digits and the first dot are
// kept (at most length + 1 characters); with a dot, the digits before it,
// zeros up to the length and the digits after it ("43.1" with 8 gives
// "43000001", "57.1.2" gives "57000012"); without one the digits as they
// are ("4300001" stays). The result is cut to `length`; nothing kept gives
// an empty text.
QString ExpandirSubcuenta(const QString& text, int length);
// The same with the open company's sub-account length.
QString ExpandirSubcuenta(const QString& text);
// True when the text has exactly `length` characters (the open company's
// sub-account length without one).
bool IsSubcuenta(const QString& text, int length);
bool IsSubcuenta(const QString& text);

// ------------------------------------------------------------ VAT types

class TdcTiposIVA : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// ------------------------------------------------------------ withholding types

// The texts of the withholding groups 0 to 7 (0 is blank), and the option
// list of Grupo made of them.
const QStringList& GruposIRPF();
QString GruposIRPFOptions();

class TdcTiposIRPF : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // When the company (the open one by default) has no withholding type at
    // all, writes the four standard ones (professionals, new professionals,
    // property, farming) and returns how many were written; otherwise
    // writes nothing and returns 0. Uses a component of its own on the same
    // connection, so this one's rows stay as they are.
    int SeedDefaultTypes(int company = -1);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// ------------------------------------------------------------ accounting groups

class TdcGruposContablesNegocio : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcGruposContablesProductos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The accounts of each pair of business and product group. A new row's
// accounts are entered as typed text ("7.1", "6.1", "602.1", "325.1").
// With ExpandAccounts on, typed account text is trimmed, blank clears the
// account, and anything else is expanded to a full sub-account
// (ExpandirSubcuenta); a result that is not a complete sub-account is kept
// and warned about ("Cuenta Incorrecta").
class TdcGruposContablesCtas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetExpandAccounts(bool on);
    bool ExpandAccounts() const { return m_expand; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;

private:
    bool m_expand = false;
};

// ------------------------------------------------------------ currencies

class TdcMonedas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Inserts the currency "EUR" ("Euro", the euro sign, 2 decimals) when it
    // does not exist; true when it was inserted. Uses a component of its own,
    // so this one's current row stays in place.
    bool EnsureEuro();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcMonedasFracciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the fractions of the currency ordered by value. When the code
    // is exactly "EUR" and it has none, makes sure the currency exists and
    // writes the 15 euro coins and notes first. Returns how many fractions
    // were written.
    int LoadFractions(const QString& currency);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcMonedasCotizaciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    // A new rate is for today (no time part).
    void OnNewRecord() override;
};

// ------------------------------------------------------------ lookup lists

class TluTiposIVA : public TkxDataComponentLookUpList {
public:
    explicit TluTiposIVA(QObject* owner = nullptr);
};
class TluTiposIRPF : public TkxDataComponentLookUpList {
public:
    explicit TluTiposIRPF(QObject* owner = nullptr);
};
class TluGruposContablesNegocio : public TkxDataComponentLookUpList {
public:
    explicit TluGruposContablesNegocio(QObject* owner = nullptr);
};
class TluGruposContablesProductos : public TkxDataComponentLookUpList {
public:
    explicit TluGruposContablesProductos(QObject* owner = nullptr);
};
class TluMonedas : public TkxDataComponentLookUpList {
public:
    explicit TluMonedas(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterAuxiliares();

} // namespace masters
