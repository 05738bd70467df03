/*
 * Edits the fiscal data of an invoice as rows of an option sheet, without writing to the invoice
 * itself. One table ties each text row to a member of TDatosFiscalesFactura, and it drives the
 * creation, reading and writing of the rows. The kind of identifier is an integer with a pick
 * list, so it is handled beside the table each time. On OK the data goes from the rows through
 * validation and back into the rows, where the caller can read it with Datos.
 */
#include "sales/ui/qzVE402DF.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliaresGeo.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <memory>

namespace sales {

namespace {

// The text rows in order, each named after its member of the data; "Tipo
// Id" (a pick list) goes between "País" and "NIF".
struct TFilaVE402DF {
    // Also serves as the row's identity: mfOnCreate compares this address, not the text, to find
    // the country and NIF rows.
    const QString* Caption;
    const char* Nombre;
    QString TDatosFiscalesFactura::*Texto;
};
// The order here is the order on screen. A further text row needs an entry here and a member in
// the structure; creation, Datos and SetDatos then follow.
const TFilaVE402DF kFilasVE402DF[] = {
    {&kDFNombreFiscal, "NombreFiscal", &TDatosFiscalesFactura::NombreFiscal},
    {&kDFDireccion, "Direccion", &TDatosFiscalesFactura::Direccion},
    {&kDFDireccion2, "Direccion2", &TDatosFiscalesFactura::Direccion2},
    {&kDFCPostal, "CPostal", &TDatosFiscalesFactura::CPostal},
    {&kDFPoblacion, "Poblacion", &TDatosFiscalesFactura::Poblacion},
    {&kDFProvincia, "Provincia", &TDatosFiscalesFactura::Provincia},
    {&kDFPais, "Pais", &TDatosFiscalesFactura::Pais},
    {&kDFNIF, "NIF", &TDatosFiscalesFactura::NIF},
};

const QString kTipoNIFVE402DF = QStringLiteral("TipoNIF");

} // namespace

void TqzVE402DF::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Modificar Datos Fiscales"));
    SetButtonsMode(1);
    resize(480, 270);
    for (const TFilaVE402DF& f : kFilasVE402DF) {
        const QString nombre = QString::fromLatin1(f.Nombre);
        if (f.Caption == &kDFNIF) {
            // The kinds of identifier are the option texts of the invoice's TipoNIF.
            TkxDataSheetNode* tipo = OptionSheet->Add(kDFTipoId, kTipoNIFVE402DF, ntList);
            // This component is created only to read the option texts from the field's display
            // format, and it is released at the end of this block.
            std::unique_ptr<TdcFacturasVentas> facturas(CreateDataComponent<TdcFacturasVentas>(nullptr, Connection()));
            SplitOptions(facturas->FieldByName(kTipoNIFVE402DF)->DisplayFormat(), tipo->Items());
            tipo->SetValue(Variant(0));
        }
        TkxDataSheetNode* fila = OptionSheet->Add(*f.Caption, nombre, ntString);
        fila->SetValue(Variant(QString()));
        if (f.Caption == &kDFPais) fila->LookupListClass = [](QObject* owner) { return new masters::TluPaises(owner); };
        if (f.Caption == &kDFNIF) {
            fila->EditStyle = 1;
            fila->OnButtonClick = [this](TkxDataSheetNode*) { NIFButtonClick(); };
        }
    }
}

TDatosFiscalesFactura TqzVE402DF::Datos() const
{
    TDatosFiscalesFactura d;
    for (const TFilaVE402DF& f : kFilasVE402DF) {
        const Variant v = OptionSheet->NodeByName(QString::fromLatin1(f.Nombre))->GetValue();
        // The member pointer selects the field of the structure that belongs to this row; an empty
        // value becomes an empty string.
        d.*f.Texto = v.IsEmpty() ? QString() : v.ToString();
    }
    d.TipoNIF = OptionSheet->NodeByName(kTipoNIFVE402DF)->GetAsInteger();
    return d;
}

void TqzVE402DF::SetDatos(const TDatosFiscalesFactura& datos)
{
    for (const TFilaVE402DF& f : kFilasVE402DF) OptionSheet->NodeByName(QString::fromLatin1(f.Nombre))->SetValue(Variant(datos.*f.Texto));
    TkxDataSheetNode* tipo = OptionSheet->NodeByName(kTipoNIFVE402DF);
    // A kind outside the list falls back to the first item. With 5 items, 4 is kept, while 5 or -1
    // becomes 0.
    tipo->SetValue(Variant(datos.TipoNIF >= 0 && datos.TipoNIF < tipo->Items().size() ? datos.TipoNIF : 0));
}

void TqzVE402DF::Execute()
{
    TDatosFiscalesFactura datos = Datos();
    // No result is tested here, so a refusal has to leave by exception; that skips the two lines
    // below and keeps the dialog open.
    ValidarDatosFiscales(datos);
    // Writes the validated data back before closing, so that a later Datos returns the normalised
    // number and not the typed one.
    SetDatos(datos);
    SetModalResult(mrOk);
}

void TqzVE402DF::NIFButtonClick()
{
    // Without this, Datos would miss the text still being typed in the open cell.
    OptionSheet->PostEditValue();
    const TDatosFiscalesFactura d = Datos();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"), this);
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = Variant(VariantList{Variant(d.TipoNIF), Variant(d.NIF), Variant(d.NombreFiscal), Variant(false)});
    w->ShowModuleModal();
}

} // namespace sales
