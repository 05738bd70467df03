// Customers (Clientes) and the tables that hang off a customer: delivery
// addresses, bank accounts with their direct-debit mandates, categories,
// notes, links, discounts by product category, special prices by product
// and contacts; the discounts of each customer category for each product
// category (CategoriasDtos); the drop-down lists over them and the list of
// customers changed since a time for the shop's synchronisation.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>

#include <functional>

class TkxQuery;

namespace products {
class TqzGetDescripcionCategoriaProducto;
class TqzGetNombreProducto;
} // namespace products

namespace sales {

class TqzGetDescripcionCategoriaCliente;
class TqzGetNombreCliente;

// A data component whose new records show the whole numbers that its table
// gives the columns an insert leaves out (what the database will keep).
class TdcConDefectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void OnNewRecord() override;
};

// ------------------------------------------------------------ customers

// The push of a customer to the online shop: saved after a post, deleted
// after a delete. Installed by the library that holds the shop's link;
// unset: nothing is pushed. An error raised there is shown and the local
// change stays.
struct TClienteSyncLink {
    // Whether the shop takes customers at once (its OnLineClientes option).
    std::function<bool()> OnLine;
    std::function<void(TkxConnection* connection, int codigo)> Save;
    std::function<void(TkxConnection* connection, int codigo)> Delete;
};
TClienteSyncLink& ClienteSyncLink();
// Whether the e-commerce link is configured (a new customer is then in
// "724", zone "ESP"); installed with the link, unset: not configured.
std::function<bool()>& ECommerceConfigurado();

class TdcClientes : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

    // Saving and deleting a customer pass it on at once to the shop.
    bool SyncVumo = false;
    // Posting leaves Actualizado as it is (the shop's synchroniser).
    bool KeepActualizado = false;

    // The warnings of a customer chosen on a document: blocked, discontinued,
    // its warning text. Nothing inside a transaction. EAbort when declined.
    void ConfirmClienteWarnings();
    // Name and address as lines (CR LF) for printing: the postal address
    // replaces the fiscal one; the fiscal block always prints the latter.
    void GetPostalAddressBlock(QString& text) const;
    void GetFiscalAddressBlock(QString& text) const;
    // The ledger account from the code (prospects get none).
    void SetCuentaContableFromCodigo();
    // The holiday period: day and month of its first and last day, checked
    // against a leap year; an end before the start runs over New Year.
    bool IsVacacionesValid() const;
    // The text of a kind of the third phone; "Teléfono ?" outside 0..12.
    static QString GetTipoTelefonoText(int kind);

    // The shop password, sealed in the table: read back and set in clear.
    QString Contrasenya() const;
    void SetContrasenya(const QString& plain);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void Validate() override;
    void AfterPost() override;
    void BeforeDelete() override;
    void AfterDelete() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }

private:
    void AddressBlock(QString& text, bool postal) const;
    int m_codigoBorrado = 0;
};

// ------------------------------------------------------------ sub-tables

// A delivery address; the address "1" is the one the shop holds, so saving
// or deleting it sends its customer again.
class TdcClientesDirEnvio : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;
    bool SyncVumo = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void AfterPost() override;
    void BeforeDelete() override;
    void AfterDelete() override;

private:
    void Resend(int cliente, const QString& codigo);
    int m_clienteBorrado = 0;
    QString m_codigoBorrado;
};

// What charging an invoice under an account's mandate gives its bills.
struct TUsoMandato {
    QString SecuenciaSEPA; // "OOFF", "FRST" or "RCUR"; empty: no mandate
    QString Error;         // not empty: the account may not be charged
};

// A bank account of a customer (key Cliente;Codigo) and its SEPA mandate.
class TdcClientesCtaPago : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

    // The IBAN check (blanks and an "IBAN" prefix dropped; mod 97 = 1).
    static bool IsValidIBAN(const QString& text);
    // Charges an invoice of that date under the loaded account's mandate
    // and posts the account: the sequence type of its bills, or the error
    // of a cancelled account or an expired mandate (the account unchanged).
    TUsoMandato UsarMandato(const QDate& fechaFactura);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

class TdcClientesCategorias : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcClientesNotas : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcClientesVinculos : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A customer's tariff and discounts for a product category, valid between
// two dates (a bound counts only when set).
class TdcClientesDtos : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;

private:
    products::TqzGetDescripcionCategoriaProducto* m_categoria = nullptr;
};

// Tariff and discounts of a customer category for a product category.
class TdcCategoriasDtos : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;

private:
    products::TqzGetDescripcionCategoriaProducto* m_categoria = nullptr;
    TqzGetDescripcionCategoriaCliente* m_categoriaCliente = nullptr;
};

// A customer's special conditions for a product: a tariff or a price, three
// discounts, its own reference, a validity period.
class TdcClientesPrecios : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

    // Which calculated names are filled.
    bool CalcProducto = false;
    bool CalcCliente = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;

private:
    products::TqzGetNombreProducto* m_producto = nullptr;
    TqzGetNombreCliente* m_cliente = nullptr;
};

// The same with the key order Producto;Cliente (a product's customers).
class TdcClientesPrecios2 : public TdcClientesPrecios {
public:
    using TdcClientesPrecios::TdcClientesPrecios;

protected:
    void GetParams(TkxDCParams& params) override;
};

// A contact of a customer, numbered by the database (Contador).
class TdcClientesContactos : public TdcConDefectos {
public:
    using TdcConDefectos::TdcConDefectos;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// ------------------------------------------------------------ lists

// The addresses of the customer of the lookup key.
class TluClientesDirEnvio : public TkxDataComponentLookUpList {
public:
    explicit TluClientesDirEnvio(QObject* owner = nullptr);
    void RefreshList() override;
};

// The accounts of the customer of the lookup key that are not cancelled.
class TluClientesCtaPago : public TkxDataComponentLookUpList {
public:
    explicit TluClientesCtaPago(QObject* owner = nullptr);
    void RefreshList() override;
};

class TluClientesCategorias : public TkxDataComponentLookUpList {
public:
    explicit TluClientesCategorias(QObject* owner = nullptr);
};

// The contacts' e-mails of the customer of the lookup key.
class TluEmailClientesContactos : public TkxDataComponentLookUpList {
public:
    explicit TluEmailClientesContactos(QObject* owner = nullptr);
    void RefreshList() override;
};

// ------------------------------------------------------------ the shop's list

// The customers (never prospects) changed at or after a time: Codigo and
// Actualizado.
class TdcClientesSync : public QObject {
public:
    explicit TdcClientesSync(QObject* owner = nullptr);
    ~TdcClientesSync() override;
    void SetConnection(TkxConnection* connection);
    // Desde invalid (or 0): every customer.
    void Open(const QDateTime& desde);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

void RegisterClientes();

} // namespace sales
