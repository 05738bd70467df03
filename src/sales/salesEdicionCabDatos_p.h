// What the header rules of delivery notes, quotes and orders share about
// the currency and its rate, the VAT regime's Intrastat flag, a typed tax
// identifier, the agent and project checks, the VAT type a line without
// product takes from the regime (the run of a change over the whole
// document in one transaction is documents'). Each works on the data components it is
// given (the header's record already in edit or insert).
#pragma once

#include "documents/pcEdicionDocumentos.h"

#include <QString>
#include <functional>
#include <initializer_list>

class TField;
class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcMonedas;
class TdcProyectos;
class TspGetCotizacionMoneda;
} // namespace masters

namespace sales {

class TdcVendedores;

// MonedaDecimales from the currency typed in Moneda (its
// DecimalesImportes; a missing currency raises the missing-key error), or
// the company's decimals when Moneda is empty.
void AsignarDecimalesMoneda(TkxDataComponent& cab, masters::TdcMonedas& monedas);

// Cotizacion: 1, or the rate of Moneda on Fecha when the currency has one
// other than 0.
void AsignarCotizacionMoneda(TkxDataComponent& cab, masters::TspGetCotizacionMoneda& cotizaciones);

// IntrastatDeclarar after a change of RegimenIVA: 1 under regime 4 when the
// company declares its sales to Intrastat, else 0 (written only when it was
// not 0 already).
void MarcarIntrastatPorRegimen(TkxDataComponent& cab);

// A tax identifier typed into the header's NIF: blank is null; one that
// fails the check of its kind and country asks "no reconocido" first
// (declining aborts silently); it is stored in capitals, letters and digits
// only.
void TeclearNIFCabecera(TkxDataComponent& cab, TField* nif, const QString& texto);

// The agent typed into Vendedor: an information box when no agent has the
// code (the value stays).
void AvisarVendedorInexistente(TdcVendedores& vendedores, TField* vendedor);

// The project typed into Proyecto must exist and not be finished.
void ValidarProyectoAbierto(masters::TdcProyectos& proyectos, TField* proyecto);

// The VAT type of the current line when it has no product, under the
// header's regime: empty under the regimes in `sinIVA`, otherwise its own
// type assigned again (so the type's rule reloads the percentages), or the
// company's default type when it has none.
void AsignarTipoIVALineaSinProducto(TkxDataComponent& cab, TkxDataComponent& lin, std::initializer_list<int> sinIVA);

using documents::EnTransaccionDocumento;

} // namespace sales
