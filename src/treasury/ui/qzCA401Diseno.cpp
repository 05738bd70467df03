/*
 * Turns a fixed table of field names into the text of the bill form and has the shared design code
 * store it for a window class. The same table serves both portfolios; only the class name differs.
 */
#include "treasury/ui/qzCA401Diseno.h"

#include "accounting/ui/zevDisenos_p.h"

#include <QList>

namespace treasury {

namespace {

namespace disenos = accounting::disenos;

// Each page holds its title and two lists, one for each column, in display order. The table is
// built on the first call and lives until the program ends, so the reference stays valid.
const QList<disenos::TPaginaCampos>& PaginasCA401()
{
    static const QList<disenos::TPaginaCampos> paginas = {
        {"Efecto",
         {{"Numero", "Documento", "NumeroVto", "Serie", "Cuenta", "Nombre", "CCC", "Swift", "ClienteProveedor", "TipoEfecto", "FormaPago",
           "Situacion", "CALEstado"},
          {"FechaFra", "FechaVto", "DiasVto", "ImportePdte", "ImporteInicial", "Moneda", "Cancelado", "FechaCancel",
           "FechaCobroPago", "Banco", "Remesa", "Estado"}}},
        {"Banco y Seguimiento",
         {{"SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_FechaFirmaMandato", "SEPA_Sufijo",
           "VendedorComprador", "NumeroCheque", "Comentario"},
          {"FechaImpago", "MotivoImpago", "GastosImpago", "ImpagoAnteriorEfecto", "ImpagoNuevoEfecto",
           "CancelacionAsientoEjercicio", "CancelacionAsientoNumero", "ImpagoAsientoEjercicio", "ImpagoAsientoNumero",
           "FechaCreado", "FechaActualizado", "Operador"}}},
    };
    return paginas;
}

} // namespace

QString DisenoCA401(const QString& clase, TDataSet* efectos)
{
    disenos::TTextoDiseno t;
    t.Inicio(clase, 900, 400);
    disenos::PaginasCampos(t, efectos, PaginasCA401());
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoCA401(TkxConnection* connection, const QString& clase, TDataSet* efectos)
{
    // The text is built only if the callback is run. It captures by reference, so it must be run
    // during this call and not kept.
    disenos::AsegurarDiseno(connection, clase, [&] { return DisenoCA401(clase, efectos); });
}

} // namespace treasury
