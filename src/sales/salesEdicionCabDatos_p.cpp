// What the header rules of delivery notes, quotes and orders share about
// the currency, taxes, identifier, agent, project and the whole-document
// transaction.
#include "sales/salesEdicionCabDatos_p.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMessages.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "sales/dmVendedores.h"

#include <algorithm>

namespace sales {

namespace {

TField* cdCampo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

// The lookup comes before the write, so a currency code that is not found leaves MonedaDecimales
// as it was. The success path also leaves `monedas` positioned on the currency.
void AsignarDecimalesMoneda(TkxDataComponent& cab, masters::TdcMonedas& monedas)
{
    const QString moneda = cdCampo(cab, "Moneda")->AsString();
    if (moneda.isEmpty()) {
        cdCampo(cab, "MonedaDecimales")->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
        return;
    }
    monedas.SelectByPKOrRaise(moneda);
    cdCampo(cab, "MonedaDecimales")->SetValue(cdCampo(monedas, "DecimalesImportes")->Value());
}

void AsignarCotizacionMoneda(TkxDataComponent& cab, masters::TspGetCotizacionMoneda& cotizaciones)
{
    // The 1 stands in three cases: no currency, a lookup that returns false, and a stored rate of
    // 0. So a rate of 0.85 is written as it is, while a rate of 0 ends as 1.
    double cotizacion = 1;
    const QString moneda = cdCampo(cab, "Moneda")->AsString();
    if (!moneda.isEmpty()) {
        cotizaciones.Moneda = moneda;
        cotizaciones.Fecha = cdCampo(cab, "Fecha")->AsDateTime().date();
        if (cotizaciones.Execute() && cotizaciones.Cotizacion != 0) cotizacion = cotizaciones.Cotizacion;
    }
    cdCampo(cab, "Cotizacion")->SetAsFloat(cotizacion);
}

void MarcarIntrastatPorRegimen(TkxDataComponent& cab)
{
    TField* declarar = cdCampo(cab, "IntrastatDeclarar");
    // Under regime 4 the 1 is written on each call; elsewhere the flag is touched only if it reads
    // other than 0, so an untouched header gets no needless write.
    if (cdCampo(cab, "RegimenIVA")->AsInteger() == 4 && masters::RegistroEmpresaActiva().IntrastatVentas)
        declarar->SetAsInteger(1);
    else if (declarar->AsInteger() != 0)
        declarar->SetAsInteger(0);
}

void TeclearNIFCabecera(TkxDataComponent& cab, TField* nif, const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        nif->Clear();
        return;
    }
    // The check reads TipoNIF and VenPais from the header, so both need their final values before
    // the identifier is typed. It runs on the raw text and before the store, so declining leaves
    // the former value in the field.
    if (!ValidarNIFPais(cdCampo(cab, "TipoNIF")->AsInteger(), cdCampo(cab, "VenPais")->AsString(), texto))
        ConfirmFieldWarning(nif, QStringLiteral("no reconocido"), 0);
    nif->SetAsString(StripToAlphanumeric(texto));
}

void AvisarVendedorInexistente(TdcVendedores& vendedores, TField* vendedor)
{
    // An empty agent returns before any lookup. A found one leaves `vendedores` on its record.
    if (vendedor->AsString().isEmpty() || vendedores.SelectByPK(vendedor->Value())) return;
    ShowMessageKind(QStringLiteral("El código de Vendedor: %1 no esta creado").arg(vendedor->AsString()), QString(),
                    TMsgDlgType::mtInformation);
}

void ValidarProyectoAbierto(masters::TdcProyectos& proyectos, TField* proyecto)
{
    if (proyecto->AsString().isEmpty()) return;
    // CheckNotFinished takes no key: it judges the record that the select has just made current,
    // so the two calls can't be swapped.
    proyectos.SelectByPKOrRaise(proyecto->Value());
    proyectos.CheckNotFinished();
}

void AsignarTipoIVALineaSinProducto(TkxDataComponent& cab, TkxDataComponent& lin, std::initializer_list<int> sinIVA)
{
    const int regimen = cdCampo(cab, "RegimenIVA")->AsInteger();
    TField* tipo = cdCampo(lin, "TipoIVA");
    // The regime is tested first, so a type already on the line is blanked too. With `sinIVA` {2}
    // and regime 2, a line with its own type ends empty; under regime 0 it keeps that type.
    if (std::find(sinIVA.begin(), sinIVA.end(), regimen) != sinIVA.end()) tipo->SetAsString(QString());
    else if (!tipo->AsString().isEmpty()) tipo->SetAsString(tipo->AsString());
    else tipo->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
}

} // namespace sales
