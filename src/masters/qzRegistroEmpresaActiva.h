// The settings of the open company: one process-wide record that every
// business document, data component and report reads. LoadCompanySettings
// (qzParametrosEmpresa.h) fills it whole each time a company is opened or
// reloaded; nothing else writes it.
#pragma once

#include "framework/data/kxMoney.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace masters {

// The link to the online shop, filled by the shop options.
struct TPrestaShopParams {
    QString ShopUrl;        // address of the shop
    QString ApiKey;         // key of the shop's web service
    QString ConsumerKey;    // access token of the client
    QString ConsumerSecret; // its secret
};

struct TqzRegistroEmpresaActiva {
    QString Nombre;
    QString NIF;
    QString TipoIVA;                        // usual VAT type
    bool RegimenCriterioIVACaja = false;    // cash-basis VAT regime
    QString GrupoContableProd;              // standard product accounting group
    QString GrupoContableNego;              // standard business accounting group
    QString GrupoContableNegoTaller;        // business group of the workshop
    QString GrupoContableNegoAlquiler;      // business group of rentals
    uint8_t Decimales = 0;                  // decimals of the company's amounts
    uint8_t TipoCalculoMArgen = 0;          // 1 margin on cost, 2 margin on sale
    Money MargenMinimo;                     // minimum margin, percent
    bool AvisaMargenMinimo = true;
    bool PermiteMargenMinimo = true;        // sales below the minimum margin allowed
    bool PermiteVentaACosteZero = true;     // sales without cost price allowed
    bool AvisaStockNegativo = true;
    bool PermiteSalidaStockNegativo = true;
    bool CalculoComisiones = false;         // sales commissions computed
    int32_t CopiasPresupuestosVentas = 1;   // printed copies of each document
    int32_t CopiasPedidosVentas = 1;
    int32_t CopiasAlbaranesVentas = 1;
    int32_t CopiasFacturasVentas = 1;
    int32_t CopiasPedidosCompras = 1;
    QString AlmacenCentral;                 // main warehouse code
    QString CarpetaImagenesProductos;       // folder of product pictures
    QDateTime PeriodoProtegido;             // no movements up to this date
    std::array<QString, 26> SerieFmtDoc;    // print format of series 1 to 26 (A to Z), at series - 1
    QString FormaPagoContado;               // payment method of cash sales
    QString DiasPago;                       // company payment days
    bool PrecioVentaIVAIncluido = false;    // sale prices include VAT
    bool VentasConIVAIncluido = false;      // sales documents with VAT included
    QString TPVCharLectorOptico;            // leading character of barcode-reader input
    QString EANPesoDigitosPrefijo;          // prefix digits of weight EAN codes
    int16_t EANPesoCodigoLong = 0;          // length of the product code inside a weight EAN
    int16_t EANPesoPesoLong = 0;            // length of the weight
    int16_t EANPesoPesoPosDecimales = 0;    // decimal places of the weight
    bool TratarRAEEComoCoste = true;        // special tax added to the net cost
    int16_t BaseCalculoTarifas = 0;         // 1 standard cost, 2 net cost, 3 last cost
    bool PromocionesVentasActivas = false;
    bool ControlarProductosFitosanitarios = false;
    bool VentasBuscarUltimoPrecioCliente = false;
    int32_t VentasDiasBuscarUltimoPrecioCliente = 60;
    bool VentasSoloTarifaMinimaBuscarUltimoPrecioCliente = true;
    QChar SepSubCategorias = u':';          // separator of sub-category levels
    bool IntrastatCompras = false;
    bool IntrastatVentas = false;
    QString TipoIRPF;                       // usual withholding type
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
    // Titles of the free fields of customers.
    QString ClieLibreClave1Titulo;
    QString ClieLibreClave2Titulo;
    QString ClieLibreTexto1Titulo;
    QString ClieLibreTexto2Titulo;
    QString ClieLibreFecha1Titulo;
    QString ClieLibreEntero1Titulo;
    QString ClieLibreNumerico1Titulo;
    // Of suppliers.
    QString ProvLibreClave1Titulo;
    QString ProvLibreClave2Titulo;
    QString ProvLibreTexto1Titulo;
    QString ProvLibreTexto2Titulo;
    QString ProvLibreFecha1Titulo;
    QString ProvLibreEntero1Titulo;
    QString ProvLibreNumerico1Titulo;
    // Of products (the second free text has no stored title: it stays empty).
    QString ProLibreClave1Titulo;
    QString ProLibreClave2Titulo;
    QString ProLibreTexto1Titulo;
    QString ProLibreTexto2Titulo;
    QString ProLibreFecha1Titulo;
    QString ProLibreFecha2Titulo;
    QString ProLibreEntero1Titulo;
    QString ProLibreEntero2Titulo;
    QString ProLibreNumerico1Titulo;
    std::array<QString, 4> ProAtributoTitulo;  // product attributes 1 to 4, at number - 1
    std::array<QString, 4> ProAtributoMascara; // their edit masks
    bool TPV_RepartoPedidosActivado = false;   // delivery of orders from the point of sale
    bool PedidosGuardarHistorico = false;      // history of served sales orders kept
    bool PedidosVentasAutoRellenarCantEnviar = true;
    bool PedidosComprasGuardarHistorico = false;
    int32_t EmpresaIVAExento = 0;              // company of the postings of VAT-exempt invoices
    int32_t SerieIVAExento = 0;                // series of VAT-exempt invoices
    int32_t SerieAbonos = 0;                   // series of corrective invoices (1 to 26)
    int32_t SerieTPV = 0;                      // default series of the point of sale
    int32_t TPVClienteContado = 0;             // customer of cash sales
    Money TPVImporteMaxSinNIF;                 // largest cash sale without tax identifier
    bool AvisaLimiteCredito = true;
    bool OrdenCronologicoFacturasVentas = true;
    bool ComprasActualizarTarifasProveedores = false;
    bool ComprasAvisarPedidosDuplicados = true;
    int32_t ColorEscritorio = 0;               // main window background, 0 standard
    QString ContableGruposClientes = QStringLiteral("43;44");
    QString ContableGruposProveedores = QStringLiteral("40;41;173;523");
    QString ContableGruposIVASoportado = QStringLiteral("472");
    QString ContableGruposIVARepercutido = QStringLiteral("477");
    QString ContableGruposIRPF = QStringLiteral("4751");
    Money ContableRepercutidoPorcIVA = Money::FromInt(21);
    Money ContableRepercutidoPorcRE;
    Money ContableSoportadoPorcIVA = Money::FromInt(21);
    Money ContableSoportadoPorcRE;
    QString ContableCuentaIVARepercutidoCriterioCaja = QStringLiteral("47701001");
    QString ContableCuentaIVARepercutidoCobradoCriterioCaja = QStringLiteral("47700001");
    QString ContableCuentaIVASoportadoCriterioCaja = QStringLiteral("47201001");
    QString ContableCuentaIVASoportadoPagoCriterioCaja = QStringLiteral("47200001");
    uint8_t ContableNivelesPC = 5;             // levels of the chart of accounts
    uint8_t ContableSubcuentasLong = 8;        // length of sub-account codes
    bool ContableAnaliticaActivada = false;
    QString ContableAnaliticaGrupos = QStringLiteral("6;7");
    QString CarpetaVinculos;                   // folder of linked files
    int32_t DiasCirculante = 58;               // days of credit counted as current
    QString SEPA_Sufijo = QStringLiteral("000"); // suffix of the SEPA creditor identifier
    bool SII_Activo = false;
    QDate SII_FechaInicio;
    int16_t SII_DiasPlazoEnvioFacturas = 4;    // working days allowed to send invoices
    int32_t OTSerie = 11;                      // series of work orders
    uint8_t OTTipo = 0;                        // 0 general, 1 vehicles
    uint8_t OTClave = 1;                       // 1 machine code, 2 chassis number, 3 registration number
    bool AutoContabilizarFacturasVentas = false;
    bool EnlazarVentasConModuloCaja = false;
    double RecargoEnergetico = 0;              // energy surcharge
    int32_t AlquilerDtoCliente = 0;            // 0 from the last contract, 1 from the customer, 2 not filled
    bool FacturacionAgrupaAlbaranesPorProyecto = true;
    TPrestaShopParams PrestaShopParams;
};

// The one record of the process.
TqzRegistroEmpresaActiva& RegistroEmpresaActiva();

// Caption of the object a work order is about: "Vehículo" when the open
// company's work orders are about vehicles, else "Máquina". Screens append
// "s" or "(s)".
QString& OTTituloObjeto();

// Other libraries fill their part of the record (the e-commerce and shop
// options) through loaders: each registered loader runs, in the order of
// registration, as the last step of LoadCompanySettings, on the record
// being loaded.
using TCompanySettingsLoader = std::function<void(TqzRegistroEmpresaActiva&)>;
void RegisterCompanySettingsLoader(TCompanySettingsLoader loader);
// Runs the registered loaders on the record, in order.
void RunCompanySettingsLoaders(TqzRegistroEmpresaActiva& record);

} // namespace masters
