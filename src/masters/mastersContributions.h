// What the libraries above masters hand to it when they register, so that
// the general utilities of masters work on their tables without naming
// them: the columns that hold a tax identifier or a bank account, which the
// data-cleaning utilities walk (puLimpiezaDatos.h) as the company export
// walks the declared tables. The other points where a higher library joins
// masters: the lists of codes it keeps that masters' tables refer to
// (RegisterSharedList, below), its company options (RegisterCompanySettingsLoader,
// qzRegistroEmpresaActiva.h), the rows and steps of a new company
// (pcNuevaEmpresa.h) and the work on the chart of accounts
// (ChartOfAccountsSteps, pcEditorEmpresa.h).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace masters {

enum class TDataColumnKind : uint8_t {
    TaxIdentifier, // a NIF: cleaned down to capital letters and digits
    BankAccount,   // an account code: an old CCC becomes an IBAN with its BIC
    LedgerAccount, // a ledger account of the company's chart: renamed with the
                   // sub-accounts when their length grows (only Table and
                   // Column are read; the table has the Empresa column)
};

// What a bank account does with the direct-debit mandate (the columns
// SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato, SEPA_TipoPago and
// SEPA_TipoMandato of its table) when it becomes an IBAN.
enum class TMandateRole : uint8_t {
    None,
    Gives, // gets a new mandate (when the conversion is asked to), and is
           // where the accounts that take one look it up
    Takes, // copies the mandate of the giving account with the same IBAN
           // (and sets SEPA_TipoAdeudo to "RCUR"); converted after every
           // other account
};

// A column of a declared table, with what the utilities need to walk it.
// Rows are read for the open company (when the table is per company),
// ordered by Key. Every member has its default, so that a library names
// only what it sets.
struct TContributedColumn {
    TDataColumnKind Kind = TDataColumnKind::TaxIdentifier;
    QString Table{};
    QString Column{};
    // The columns that name a row in the notes and the list of changes
    // (their values joined by "/").
    QStringList Key{};
    // What the progress shows: the task (blank: the table) and, for bank
    // accounts, the phase while the rows are converted ("Bancos...").
    QString Task{};
    QString Phase{};
    // The kind of row as the notes name it ("Cliente").
    QString Noun{};
    // The table's own data component (its checks and audit); nullptr: a
    // plain component over the declared table.
    TkxDataComponentFactory Component = nullptr;

    // --- bank accounts
    // The column that takes the bank's BIC.
    QString BICColumn = QStringLiteral("Swift");
    // True: the IBAN is written even when no bank of BancosBIC has the
    // account's entity code (a note says so); false: the account stays.
    bool WithoutBIC = false;
    // A column of the row that must be 0 for the row to be converted (a
    // cancelled bill is left as it is); blank: every row.
    QString ActiveColumn{};
    // The row's owner, converted only while the owner is active: its table,
    // the column of the row that holds the owner's code, the owner's key
    // column and the owner's column that is 0 while it is active.
    QString OwnerTable{};
    QString OwnerLink{};
    QString OwnerKey{};
    QString OwnerActiveColumn{};
    TMandateRole Mandate = TMandateRole::None;
    // Takes: a column of the row that must be 0 for the row to take a
    // mandate (collections, not payments); blank: every converted row.
    QString MandateCondition{};
};

// The factory of a data component class, for TContributedColumn::Component.
template <class T>
TkxDataComponentFactory ComponentFactory()
{
    return [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<T>(owner, connection);
    };
}

// Adds a column; a library calls it from its registration. A column of the
// same kind, table and name registered before is replaced.
void RegisterContributedColumn(TContributedColumn column);
// The columns of a kind, in order of registration.
QList<TContributedColumn> ContributedColumns(TDataColumnKind kind);
// Registers columns of a table of the company as holding ledger accounts.
void RegisterLedgerAccountColumns(const QString& table, const QStringList& columns);

// The lists of codes that a library above masters keeps while columns of
// masters' tables refer to them: the payment method of a project (the bills'
// library), the warehouse of a project or a centre (the products' library)
// and the administrative centres of a project's electronic invoices (the
// sales library). The owning library registers its list; the column offers it
// whenever that library is part of the program, and no list otherwise.
enum class TSharedList : uint8_t {
    PaymentMethods,
    Warehouses,
    AdministrativeCentres,
};

// Registers the list; a list registered before under the same key is
// replaced (nullptr removes it).
void RegisterSharedList(TSharedList list, TkxLookUpListClass listClass);
// A class that creates the list registered at the moment of use (nullptr
// while none is registered), for a field's annex.
TkxLookUpListClass SharedList(TSharedList list);

// What a product code names, for masters' rows that refer to products (the
// products of a project): the product's name and its attributes 1 to 4.
// The products' library registers how it reads them; without it nothing is
// found.
struct TProductoDescrito {
    QString Nombre;
    std::array<QString, 4> Atributos;
};
using TDescriptorProductos =
    std::function<std::optional<TProductoDescrito>(TkxConnection* connection, int company, const QString& codigo)>;
void RegisterProductDescriber(TDescriptorProductos describer);
// The product of that code in that company; nullopt when it does not exist
// or no library describes products.
std::optional<TProductoDescrito> DescribeProduct(TkxConnection* connection, int company, const QString& codigo);

// The name of a supplier by number, for rows of the areas beside purchases
// that refer to suppliers (the suppliers of a product): the purchases'
// library registers how a reader is made on a connection, owned by owner.
// Without it no reader is made (an empty function) and no name is shown.
using TLectorNombreProveedor = std::function<QString(int proveedor)>;
using TFabricaLectorNombreProveedor = std::function<TLectorNombreProveedor(QObject* owner, TkxConnection* connection)>;
void RegisterSupplierNameReader(TFabricaLectorNombreProveedor factory);
TLectorNombreProveedor SupplierNameReader(QObject* owner, TkxConnection* connection);

// The name of a user by number (his Nombre, else his Login; empty when there
// is none), for what areas below the administration print of a record's
// operator: the administration's library registers how a reader is made on
// a connection, owned by owner. Without it no reader is made (an empty
// function) and no name is shown.
using TLectorNombreUsuario = std::function<QString(int usuario)>;
using TFabricaLectorNombreUsuario = std::function<TLectorNombreUsuario(QObject* owner, TkxConnection* connection)>;
void RegisterUserNameReader(TFabricaLectorNombreUsuario factory);
TLectorNombreUsuario UserNameReader(QObject* owner, TkxConnection* connection);

} // namespace masters
