// The company options of products: the central warehouse, the
// manufacturer's EAN code, the tariffs' base and the special tax, the
// phytosanitary control, the separator of sub-categories, the attributes of
// variants, the titles of the products' free fields, and the margin kind of
// sale prices and whether sale tariffs and sales documents include VAT
// (read by the price formulas, kxPrecios.h, and by sales; their rows stand
// among the sales rows of the company editor).
// Read from the company's parameters when a company opens (the loader
// products registers, masters/qzOpcionesEmpresa.h); the company editor
// shows and saves them through the same declaration.
#pragma once

#include "masters/qzOpcionesEmpresa.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

namespace products {

struct TProductsOptions {
    QString AlmacenCentral;                    // main warehouse code
    int32_t NumeroEANFabricante = 0;           // manufacturer's code of the EAN codes made (2000000: internal products)
    bool TratarRAEEComoCoste = true;           // special tax added to the net cost
    int16_t BaseCalculoTarifas = 0;            // 1 standard cost, 2 net cost, 3 last cost
    bool ControlarProductosFitosanitarios = false;
    QChar SepSubCategorias = u':';             // separator of sub-category levels
    uint8_t TipoCalculoMArgen = 0;             // 1 margin on cost, 2 margin on sale
    bool PrecioVentaIVAIncluido = false;       // sale prices include VAT
    bool VentasConIVAIncluido = false;         // sales documents with VAT included
    // Titles of the free fields (the second free text has no stored title:
    // it stays empty).
    QString ProLibreClave1Titulo;
    QString ProLibreClave2Titulo;
    QString ProLibreTexto1Titulo;
    QString ProLibreTexto2Titulo;
    QString ProLibreFecha1Titulo;
    QString ProLibreFecha2Titulo;
    QString ProLibreEntero1Titulo;
    QString ProLibreEntero2Titulo;
    QString ProLibreNumerico1Titulo;
    // Attributes 1 to 4 of variants, at number - 1: their titles (the
    // fourth is fixed) and edit masks.
    std::array<QString, 4> ProAtributoTitulo{QStringLiteral("Variante Atributo 1"), QStringLiteral("Variante Atributo 2"),
                                             QStringLiteral("Variante Atributo 3"), QStringLiteral("Atributo 4")};
    std::array<QString, 4> ProAtributoMascara;
};

// The open company's.
TProductsOptions& ProductsOptions();
// Every option of products, bound to its member.
const masters::TOpcionesArea<TProductsOptions>& ProductsOptionList();
// Registers the loader (from the library's registration).
void RegisterProductsOptions();

// The installation shows "Precio Venta con IVA Incluido" in place of
// "Documentos con IVA Incluido": the value "PrecioVentaIVAIncluido" of the
// program's settings key "\Software\VAVAZ\ZIZIZUVI\Instalacion".
bool PrecioVentaIVAIncluidoRow();

} // namespace products
