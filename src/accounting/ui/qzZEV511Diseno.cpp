/*
 * Builds the text of the card's form from one table of pages, columns and field names, and hands
 * it over to be stored for a database without a design. The list of captions and the design read
 * that same table, so a page renamed or moved there changes in both.
 */
#include "accounting/ui/qzZEV511Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <QList>

namespace accounting {

namespace {

const QList<disenos::TPaginaCampos>& PaginasDisenoZEV511()
{
    // Each page is a caption followed by two lists of field names, its left and right columns, in
    // display order. The table is built on the first call and then shared by reference.
    static const QList<disenos::TPaginaCampos> paginas = {
        {"Cuenta",
         {{"Cuenta", "Titulo", "NombreComercial", "Responsable", "TipoNIF", "NIF", "Estatus", "FechaBloqueo", "MensajeAviso",
           "Comentario"},
          {"DirFiscal1", "DirFiscal2", "CPostal", "Poblacion", "Estado", "Pais", "Telefono1", "Telefono2", "Telefono3", "Fax",
           "EMail1"}}},
        {"Banco y Pagos",
         {{"CuentaBanco", "Swift", "FormaPago", "DiaPago1", "DiaPago2", "DiaPago3", "RegimenIVA", "LibreEntero1"},
          {"SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_FechaFirmaMandato", "SEPA_TipoPago", "SEPA_Sufijo"}}},
        {"Varios",
         {{"DireccionPostal", "GestionFicha", "GestionCodigo", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreNumerico1"},
          {"FechaCreacion", "Actualizada", "Operador"}}},
    };
    return paginas;
}

} // namespace

QStringList PaginasZEV511()
{
    QStringList titulos;
    for (const disenos::TPaginaCampos& p : PaginasDisenoZEV511()) titulos << QString::fromUtf8(p.Titulo);
    return titulos;
}

QString DisenoZEV511(TDataSet* cuentas)
{
    disenos::TTextoDiseno t;
    t.Inicio(QStringLiteral("TqzZEV511"), 900, 330);
    disenos::PaginasCampos(t, cuentas, PaginasDisenoZEV511());
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoZEV511(TkxConnection* connection, TDataSet* cuentas)
{
    // The text is passed as a callback, so it is built only if it is asked for. The callback holds
    // `cuentas` by reference and must not be kept after this call.
    disenos::AsegurarDiseno(connection, QStringLiteral("TqzZEV511"), [&] { return DisenoZEV511(cuentas); });
}

} // namespace accounting
