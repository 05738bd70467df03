/*
 * Prints letters to customers through the shared customer label report. The constructor picks the
 * letter layout and adds the bank account data to the report's data sets; AcceptRecord then
 * completes the data for each accepted customer.
 */
#include "sales/ui/qzVE025.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmClientes.h"

namespace sales {

qzVE025::TqrClientesEtiquetas::TqrClientesEtiquetas(QObject* owner, TkxConnection* connection)
    : TqrEtiquetasClientesBase(owner, connection, QStringLiteral("Cartas a Clientes"), true)
{
    Layout = DisenoEtiquetaTexto("CartasClientes_Form", "Direcciones", "DireccionPostal");
    dcCuentas = CreateDataComponent<TdcClientesCtaPago>(this, connection, QStringLiteral("dcClientesCtaPago"));
    DataSets.Add(dcCuentas->DataSet());
}

void qzVE025::TqrClientesEtiquetas::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    // The base class decides first whether the record is skipped; a skipped customer needs neither
    // the identifier nor the account.
    TqrEtiquetasClientesBase::AcceptRecord(keyValues, currentCopy, copies, skip);
    if (skip) return;
    // The company's creditor identifier, under the company's own suffix.
    TDataSet* d = dcDirecciones->DataSet();
    // The identifier is written into the address record itself, so the design can print it as a
    // field of that data set. Edit and Post must enclose the assignment.
    d->Edit();
    d->FieldByName(QStringLiteral("IDPresentador"))
        ->SetAsString(CalcularIdentificadorAcreedor(QStringLiteral("ES"), masters::RegistroEmpresaActiva().SEPA_Sufijo,
                                                    masters::RegistroEmpresaActiva().NIF));
    d->Post();
    // The customer's default bank account.
    dcCuentas->SelectByPK(VarArrayOf({dcClientes->FieldByName(QStringLiteral("Codigo"))->Value(),
                                      dcClientes->FieldByName(QStringLiteral("CtaPago"))->Value()}));
}

void TqzVE025::mfOnCreate()
{
    SetTitle(QStringLiteral("Cartas a Clientes"));
    report = new qzVE025::TqrClientesEtiquetas(this, Connection());
    SetReport(report);
}

} // namespace sales
