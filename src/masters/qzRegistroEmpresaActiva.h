// The settings of the open company that masters keeps: one process-wide
// record that every business document, data component and report reads.
// LoadCompanySettings (qzParametrosEmpresa.h) fills it whole each time a
// company is opened or reloaded, together with the records of the areas;
// nothing else writes it.
#pragma once

#include "framework/data/kxMoney.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace masters {

// The link to a PrestaShop shop: the address of its back office and the
// tokens of its product, customer and order pages. An address set means the
// installation links with the shop.
struct TPrestaShopParams {
    QString ShopUrl;        // address of the shop's back office
    QString TokenProductos; // token of its product pages; blank: none
    QString TokenClientes;  // of its customer pages
    QString TokenPedidos;   // of its order pages
};

// The link to the Vumo e-commerce service: a database name set means the
// installation links with it; the back office's pages open at URLBackoffice
// followed by the page's query keys.
struct TVumoParams {
    QString ConnectDatabase; // the service's database
    QString URLBackoffice;   // the start of the back office's page addresses
    int PedidosSerieVavaz = 9; // series of the sales orders that come from the service (0 none)
};

// What masters keeps of the open company: its identity, the display
// formats, and the options that every area reads (VAT and withholding
// types, standard accounting groups, the shape of the chart of accounts,
// folders, series print formats, weight barcodes). Each area that has its
// folder keeps its own options in its "<area>Options.h", read through the
// loader it registers (qzOpcionesEmpresa.h). The options of the areas that have no folder yet
// (stock, point of sale, tax and SII, work orders, rentals, the online
// shop, the glassworks' surcharge) and the portfolio's wait here, marked
// below, and move when their area's options are made.
struct TqzRegistroEmpresaActiva {
    QString Nombre;
    QString NIF;
    QString TipoIVA;                        // usual VAT type
    bool RegimenCriterioIVACaja = false;    // cash-basis VAT regime
    QString TipoIRPF;                       // usual withholding type
    QString GrupoContableProd;              // standard product accounting group
    QString GrupoContableNego;              // standard business accounting group
    uint8_t Decimales = 0;                  // decimals of the company's amounts
    QString CarpetaImagenesProductos;       // folder of product pictures
    QDateTime PeriodoProtegido;             // no movements up to this date
    std::array<QString, 26> SerieFmtDoc;    // print format of series 1 to 26 (A to Z), at series - 1
    QString DiasPago;                       // company payment days
    QString EANPesoDigitosPrefijo;          // prefix digits of weight EAN codes
    int16_t EANPesoCodigoLong = 0;          // length of the product code inside a weight EAN
    int16_t EANPesoPesoLong = 0;            // length of the weight
    int16_t EANPesoPesoPosDecimales = 0;    // decimal places of the weight
    // Display formats.
    QString FmtMoneda;
    QString FmtCantidad;
    QString FmtStocks;
    QString FmtPrecioCoste;
    QString FmtPrecioVenta;
    QString FmtDtos;
    QString FmtPorcImptos;
    QString FmtPorcComis;
    QString FmtMargen;
    QString FmtPeso;
    QString FmtEntero;
    QString FmtFlotante;
    QString FmtCotizacion;
    QString FmtVolumen;
    int32_t ColorEscritorio = 0;               // main window background, 0 standard
    // The shape of the chart of accounts, which every account code follows
    // and which the company editor changes together with the accounts.
    uint8_t ContableNivelesPC = 5;             // levels of the chart of accounts
    uint8_t ContableSubcuentasLong = 8;        // length of sub-account codes
    bool ContableAnaliticaActivada = false;
    QString ContableAnaliticaGrupos = QStringLiteral("6;7");
    QString CarpetaVinculos;                   // folder of linked files

    // Stock.
    bool AvisaStockNegativo = true;
    bool PermiteSalidaStockNegativo = true;
    // Point of sale.
    QString TPVCharLectorOptico;               // leading character of barcode-reader input
    bool TPV_RepartoPedidosActivado = false;   // delivery of orders from the point of sale
    int32_t SerieTPV = 0;                      // default series of the point of sale
    int32_t TPVClienteContado = 0;             // customer of cash sales
    Money TPVImporteMaxSinNIF;                 // largest cash sale without tax identifier
    // Tax: Intrastat and SII.
    bool IntrastatCompras = false;
    bool IntrastatVentas = false;
    bool SII_Activo = false;
    QDate SII_FechaInicio;
    int16_t SII_DiasPlazoEnvioFacturas = 4;    // working days allowed to send invoices
    // Portfolio.
    int32_t DiasCirculante = 58;               // days of credit counted as current
    QString SEPA_Sufijo = QStringLiteral("000"); // suffix of the SEPA creditor identifier
    // Work orders.
    QString GrupoContableNegoTaller;           // business group of the workshop
    int32_t OTSerie = 11;                      // series of work orders
    uint8_t OTTipo = 0;                        // 0 general, 1 vehicles
    uint8_t OTClave = 1;                       // 1 machine code, 2 chassis number, 3 registration number
    // Rentals.
    QString GrupoContableNegoAlquiler;         // business group of rentals
    int32_t AlquilerDtoCliente = 0;            // 0 from the last contract, 1 from the customer, 2 not filled
    // Glassworks.
    double RecargoEnergetico = 0;              // energy surcharge
    // The online shop.
    TPrestaShopParams PrestaShopParams;
    TVumoParams VumoParams;
};

// The one record of the process.
TqzRegistroEmpresaActiva& RegistroEmpresaActiva();

// Caption of the object a work order is about: "Vehículo" when the open
// company's work orders are about vehicles, else "Máquina". Screens append
// "s" or "(s)".
QString& OTTituloObjeto();

} // namespace masters
