// The company options of sales: minimum margins, document copies, the sales
// documents' and invoicing rules, the titles of the customers' free fields.
// The margin kind and whether prices and documents include VAT are options
// of products (products/productsOptions.h), which sales reads.
// Read from the company's parameters when a company opens (the loader sales
// registers, masters/qzOpcionesEmpresa.h); the company editor shows and
// saves them through the same declaration.
#pragma once

#include "framework/data/kxMoney.h"
#include "masters/qzOpcionesEmpresa.h"

#include <QString>
#include <cstdint>

namespace sales {

struct TSalesOptions {
    Money MargenMinimo;                     // minimum margin, percent
    bool AvisaMargenMinimo = true;
    bool PermiteMargenMinimo = true;        // sales below the minimum margin allowed
    bool PermiteVentaACosteZero = true;     // sales without cost price allowed
    bool CalculoComisiones = false;         // sales commissions computed
    int32_t CopiasPresupuestosVentas = 1;   // printed copies of each document
    int32_t CopiasPedidosVentas = 1;
    int32_t CopiasAlbaranesVentas = 1;
    int32_t CopiasFacturasVentas = 1;
    QString FormaPagoContado;               // payment method of cash sales
    bool PromocionesVentasActivas = false;
    bool VentasBuscarUltimoPrecioCliente = false;
    int32_t VentasDiasBuscarUltimoPrecioCliente = 60;
    bool VentasSoloTarifaMinimaBuscarUltimoPrecioCliente = true;
    bool PedidosGuardarHistorico = false;   // history of served sales orders kept
    bool PedidosVentasAutoRellenarCantEnviar = true;
    int32_t EmpresaIVAExento = 0;           // company of the postings of VAT-exempt invoices
    int32_t SerieIVAExento = 0;             // series of VAT-exempt invoices
    int32_t SerieAbonos = 0;                // series of corrective invoices (1 to 26)
    bool AvisaLimiteCredito = true;
    bool OrdenCronologicoFacturasVentas = true;
    bool AutoContabilizarFacturasVentas = false;
    bool EnlazarVentasConModuloCaja = false;
    bool FacturacionAgrupaAlbaranesPorProyecto = true;
    // Titles of the free fields of customers.
    QString ClieLibreClave1Titulo;
    QString ClieLibreClave2Titulo;
    QString ClieLibreTexto1Titulo;
    QString ClieLibreTexto2Titulo;
    QString ClieLibreFecha1Titulo;
    QString ClieLibreEntero1Titulo;
    QString ClieLibreNumerico1Titulo;
};

// The open company's.
TSalesOptions& SalesOptions();
// Every option of sales, bound to its member.
const masters::TOpcionesArea<TSalesOptions>& SalesOptionList();
// Registers the loader (from the library's registration).
void RegisterSalesOptions();

} // namespace sales
