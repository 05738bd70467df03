/*
 * Builds the printed SEPA mandate and the data behind it. The design is generated as text whose
 * fields refer to data sets by name, and the report's constructor creates components under those
 * same names. During a run each record brings an account key, from which AcceptRecord loads the
 * account, its customer and a single memory row of computed texts. Both windows share this path;
 * the virtual B2B() alone decides caption and title.
 */
#include "sales/ui/qzVE005_SEPA.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxDesignReportText.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmClientes.h"

namespace sales {

namespace {

const QString kCtaPago = QStringLiteral("ClientesCtaPago");

// The memory data set "Direcciones".
class TDirecciones : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // These names are used again as plain text in AcceptRecord and in the design, so a renamed
    // field must be changed there too. The shipped design prints DireccionFiscal and
    // IDPresentador; DireccionPostal is filled as well but not placed on it.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
        AddStringField(QStringLiteral("IDPresentador"), 35);
    }
};

// A text of the design at (left, top), width and height in the design's
// units.
} // namespace

// Assembles the design piece by piece, labels at left 8 and values at left 260. The opening text
// leaves form, report and band open, so the pieces must stay between it and the closing text. The
// b2b flag changes the title and nothing else.
QString DisenoMandatoSEPA(bool b2b)
{
    // One A4 page: the mandate's title, the creditor and the debtor with
    // their identifiers, the account and the mandate's reference.
    QString text = QStringLiteral("object MandatoSEPA_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                                  "    Page.PaperSize = A4\r\n    Page.LeftMargin = 15\r\n    Page.TopMargin = 15\r\n"
                                  "    Page.RightMargin = 15\r\n    Page.BottomMargin = 15\r\n"
                                  "    object Detalle: TkxQRBand\r\n      Height = 700\r\n      BandType = rbDetail\r\n");
    text += KxDesignLabel("qrTitulo", 8, 4, 600,
                  b2b ? QStringLiteral("Orden de domiciliación de adeudo directo SEPA B2B")
                      : QStringLiteral("Orden de domiciliación de adeudo directo SEPA"));
    text += KxDesignLabel("qrReferenciaT", 8, 40, 200, QStringLiteral("Referencia de la orden de domiciliación:"));
    text += KxDesignDBText("qrReferencia", 260, 40, 300, "dcClientesCtaPago", "SEPA_ReferenciaMandato");
    text += KxDesignLabel("qrPresentadorT", 8, 64, 200, QStringLiteral("Identificador del acreedor:"));
    text += KxDesignDBText("qrPresentador", 260, 64, 300, "Direcciones", "IDPresentador");
    text += KxDesignLabel("qrDeudorT", 8, 130, 200, QStringLiteral("Nombre y dirección del deudor:"));
    // The address block runs over several lines, hence the height of 90: from top 130 it reaches
    // 220, just clear of the next row at 230.
    text += KxDesignDBText("qrDeudor", 260, 130, 340, "Direcciones", "DireccionFiscal", 90);
    text += KxDesignLabel("qrBICT", 8, 230, 200, QStringLiteral("Swift BIC:"));
    text += KxDesignDBText("qrBIC", 260, 230, 300, "dcClientesCtaPago", "Swift");
    text += KxDesignLabel("qrIBANT", 8, 254, 200, QStringLiteral("Número de cuenta - IBAN:"));
    text += KxDesignDBText("qrIBAN", 260, 254, 340, "dcClientesCtaPago", "NumeroCuenta");
    text += KxDesignLabel("qrTipoPagoT", 8, 278, 200, QStringLiteral("Tipo de pago:"));
    text += KxDesignDBText("qrTipoPago", 260, 278, 300, "dcClientesCtaPago", "SEPA_TipoPago");
    text += KxDesignLabel("qrFirmaT", 8, 320, 200, QStringLiteral("Fecha - Localidad:"));
    text += KxDesignDBText("qrFirma", 260, 320, 300, "dcClientesCtaPago", "SEPA_FechaFirmaMandato");
    text += KxDesignLabel("qrFirmaDeudor", 8, 380, 400, QStringLiteral("Firma del deudor:"));
    // The first two "end" close the band and the report, the last one the form. The three data
    // sets between them must bear the names the constructor gives its components.
    text += QStringLiteral("    end\r\n  end\r\n  object dcClientesCtaPago: TkxDesignDataSet\r\n  end\r\n"
                           "  object dcClientes: TkxDesignDataSet\r\n  end\r\n  object Direcciones: TkxDesignDataSet\r\n  end\r\nend\r\n");
    return text;
}

TqrClientesMandatoSEPA::TqrClientesMandatoSEPA(QObject* owner, TkxConnection* connection, bool b2b) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Cartas a Clientes");
    DesignAllowed = true;
    Layout = DisenoMandatoSEPA(b2b);
    dcClientesCtaPago = CreateDataComponent<TdcClientesCtaPago>(this, connection, QStringLiteral("dcClientesCtaPago"));
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    Direcciones = CreateMemoryDataComponent<TDirecciones>(this, QStringLiteral("Direcciones"));
    // Opened here because AcceptRecord asks whether it is empty and then appends or edits without
    // opening it.
    Direcciones->DataSet()->Open();
    GetSources().Add(dcClientesCtaPago);
    // The account's key, which comes back to AcceptRecord as keyValues for SelectByPK.
    for (const char* key : {"Cliente", "Codigo"}) GetResultFields().Add(kCtaPago, QString::fromLatin1(key));
    GetOrder().Add(kCtaPago, QStringLiteral("Cliente"));
    GetOrder().Add(kCtaPago, QStringLiteral("Codigo"));
    DataSets.Add(dcClientesCtaPago->DataSet());
    DataSets.Add(dcClientes->DataSet());
    DataSets.Add(Direcciones->DataSet());
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrClientesMandatoSEPA::AplicarCopias() { ApplyCopiesOption(QStringLiteral("Copias")); }

// Applied at the start of a run, so that the value the option holds by then counts.
void TqrClientesMandatoSEPA::BeforeExecute() { AplicarCopias(); }

// Loads the data of one record, or sets skip when the key is null or the account cannot be found.
// The customer and the computed texts are prepared on the first copy only: with three copies,
// copies 2 and 3 select the account again and reuse the memory row.
void TqrClientesMandatoSEPA::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    skip = keyValues.IsNull() || !dcClientesCtaPago->SelectByPK(keyValues);
    if (skip || currentCopy != 1) return;
    dcClientes->SelectByPK(dcClientesCtaPago->FieldByName(QStringLiteral("Cliente"))->Value());
    // If the customer is not found both texts stay empty and still overwrite the row, so the
    // previous account's address is not printed under this one.
    QString postal, fiscal;
    if (!dcClientes->IsEmpty()) {
        dcClientes->GetPostalAddressBlock(postal);
        dcClientes->GetFiscalAddressBlock(fiscal);
    }
    // Worked out per account because the suffix belongs to the account, while the NIF is that of
    // the active company.
    const QString id = CalcularIdentificadorAcreedor(QStringLiteral("ES"), dcClientesCtaPago->FieldByName(QStringLiteral("SEPA_Sufijo"))->AsString(),
                                                     masters::RegistroEmpresaActiva().NIF);
    TkxMemoryDataSet* ds = Direcciones->DataSet();
    // Keeps the memory data set at one row: the first account appends it, later ones overwrite it.
    if (ds->IsEmpty()) ds->Append();
    else ds->Edit();
    ds->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal);
    ds->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal);
    ds->FieldByName(QStringLiteral("IDPresentador"))->SetAsString(id);
    ds->Post();
}

// B2B() is asked here and not in a constructor, where a virtual call from this class would not
// reach the override and the B2B window would get the core design.
void TqzVE005SEPA_Directo::mfOnCreate()
{
    SetTitle(B2B() ? QStringLiteral("Impresión Mandato SEPA B2B") : QStringLiteral("Impresión Mandato SEPA Directo"));
    report = new TqrClientesMandatoSEPA(this, MainConnection(), B2B());
    SetReport(report);
}

} // namespace sales
