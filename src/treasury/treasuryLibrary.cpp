/*
 * Lets sales take a receipt on account through treasury: registering this library hands sales a
 * pointer to a function that unpacks its arguments from one list.
 */
#include "treasury/treasuryLibrary.h"

#include "accounting/accountingLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "sales/dmClientes.h"
#include "sales/salesContributions.h"
#include "sales/salesLibrary.h"
#include "treasury/qzCajaRegistar.h"
#include "treasury/qzOperacionesEfectos.h"

#include <memory>

namespace treasury {

namespace {

// The receipt on account of the sales documents' rules: the customer read,
// ReciboACuenta run, the bill number it leaves answered.
int GestionarReciboACuentaVentas(const VariantList& a)
{
    std::unique_ptr<sales::TdcClientes> clientes(CreateDataComponent<sales::TdcClientes>(nullptr, MainConnection()));
    // A customer that cannot be read raises here, before ReciboACuenta has run.
    clientes->SelectByPKOrRaise(a.value(3));
    // An empty bill number goes in as 0.
    int numero = a.value(1).IsEmpty() ? 0 : a.value(1).ToInt();
    ReciboACuenta(a.value(0).ToString(), numero, a.value(2).ToString(), *clientes, a.value(4).ToDateTime().date(), a.value(5).ToString());
    return numero;
}

void Register()
{
    sales::RegisterGestionarReciboACuenta(&GestionarReciboACuentaVentas);
    RegisterCajaRegistar();
}

} // namespace

const TkxLibrary& Library()
{
    // Built on the first call and kept until the program ends, so callers share one object and its
    // dependencies' descriptors are asked for only then.
    static const TkxLibrary library{QStringLiteral("treasury"), nullptr, &Register,
                                    {&sales::Library(), &purchases::Library(), &accounting::Library()}};
    return library;
}

} // namespace treasury
