// The company options of purchases: the suppliers' tariffs and orders, and
// the titles of the suppliers' free fields. Read from the company's
// parameters when a company opens (the loader purchases registers,
// masters/qzOpcionesEmpresa.h); the company editor shows and saves them
// through the same declaration.
#pragma once

#include "framework/data/kxMoney.h"
#include "masters/qzOpcionesEmpresa.h"

#include <QString>
#include <cstdint>

namespace purchases {

struct TPurchasesOptions {
    bool ComprasActualizarTarifasProveedores = false;
    bool PedidosComprasGuardarHistorico = false; // history of received orders kept
    bool ComprasAvisarPedidosDuplicados = true;
    int32_t CopiasPedidosCompras = 1;            // printed copies of each order
    int32_t SerieIVAExento = 0;                  // series of VAT-exempt documents (1 to 26; 0 none)
    // The company's minimum sale margin (percent) and whether a purchase
    // that leaves a product's margin below it warns: sales shows and keeps
    // them, purchases only reads them.
    Money MargenMinimo;
    bool AvisaMargenMinimo = true;
    // Titles of the free fields of suppliers.
    QString ProvLibreClave1Titulo;
    QString ProvLibreClave2Titulo;
    QString ProvLibreTexto1Titulo;
    QString ProvLibreTexto2Titulo;
    QString ProvLibreFecha1Titulo;
    QString ProvLibreEntero1Titulo;
    QString ProvLibreNumerico1Titulo;
};

// The open company's.
TPurchasesOptions& PurchasesOptions();
// Every option of purchases, bound to its member.
const masters::TOpcionesArea<TPurchasesOptions>& PurchasesOptionList();
// Registers the loader (from the library's registration).
void RegisterPurchasesOptions();

} // namespace purchases
