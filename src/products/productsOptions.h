// The company options of products: the central warehouse, the
// manufacturer's EAN code, the tariffs' base and the special tax, the
// phytosanitary control, the separator of sub-categories, the attributes of
// variants, the titles of the products' free fields, and whether sale
// tariffs include VAT (sales' option, read here by the price formulas).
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
    // Sale tariffs include VAT: read by the price formulas (kxPrecios.h);
    // sales keeps its row in the company editor and writes it.
    bool PrecioVentaIVAIncluido = false;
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

} // namespace products
