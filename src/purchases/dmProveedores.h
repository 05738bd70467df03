// Suppliers (Proveedores) and the tables that hang off a supplier: the bank
// accounts he is paid to, his categories, notes, links and contacts; the
// drop-down lists over them.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QString>

namespace purchases {

// A component of a supplier table: a user whose right on suppliers is read
// only writes nothing through it, whichever window, rule or import reaches
// it ("No tiene permiso para realizar esta acción").
class TdcTablaProveedores : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void BeforePost() override;
    void BeforeDelete() override;
};

// The captions of a supplier's free columns (LibreClave1 ... LibreNumerico1)
// from the company settings, on the supplier and on every purchase
// document's header, which carry the same columns.
void TitulosLibresProveedor(TkxDataComponent& dc);

// A supplier (key Codigo).
class TdcProveedores : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

    // The ledger sub-account from the code: the code itself when it is as
    // long as a sub-account, else the first supplier group and the code
    // expanded to a sub-account; no group: the account is left.
    void SetCuentaContableFromCodigo();
    // The holiday period (ddmmddmm): blank, or two dates of the current year
    // with the end not before the start.
    bool IsVacacionesValid() const;
    // The warnings of a supplier chosen on a document, in this order:
    // blocked (an EStop for a user without the restricted areas), "Baja",
    // its warning text. Declined: a silent abort. Nothing inside a
    // transaction of the component's connection.
    void CheckProveedor();
    // The name lines and the address, lines joined by CR LF: the fiscal
    // block, and the postal one (the postal address in place of the fiscal
    // address when there is one).
    void GetTextoDireccionFiscal(QString& text) const;
    void GetTextoDireccionPostal(QString& text) const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }

private:
    void AddressBlock(QString& text, bool postal) const;
};

// A bank account of a supplier (key Proveedor;Codigo).
class TdcProveedoresCtaPago : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

    // The IBAN check (blanks and an "IBAN" prefix dropped; mod 97 = 1).
    static bool IsValidIBAN(const QString& text);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

class TdcProveedoresCategorias : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// One notes row per supplier.
class TdcProveedoresNotas : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcProveedoresVinculos : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A contact of a supplier, numbered by the database (Contador).
class TdcProveedoresContactos : public TdcTablaProveedores {
public:
    using TdcTablaProveedores::TdcTablaProveedores;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The accounts of the supplier of the lookup key, by Codigo.
class TluProveedoresCtaPago : public TkxDataComponentLookUpList {
public:
    explicit TluProveedoresCtaPago(QObject* owner = nullptr);
    void RefreshList() override;
};

// Every category of the company.
class TluProveedoresCategorias : public TkxDataComponentLookUpList {
public:
    explicit TluProveedoresCategorias(QObject* owner = nullptr);
};

// The contacts' e-mails of the supplier of the lookup key, by name.
class TluEmailProveedoresContactos : public TkxDataComponentLookUpList {
public:
    explicit TluEmailProveedoresContactos(QObject* owner = nullptr);
    void RefreshList() override;
};

// Registers the components and lists of this unit by name.
void RegisterProveedores();

} // namespace purchases
