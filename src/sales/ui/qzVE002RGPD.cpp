/*
 * Prints a consent page for each customer, from a page design composed in code and a memory
 * dataset that holds the address blocks. The window creates the report, whose constructor sets the
 * design, the query, the datasets and the copies option. BeforeExecute settles the number of
 * copies, and AcceptRecord then decides for each key whether the customer is printed and loads the
 * data the page shows. The design finds its data by dataset and field name, so those names must
 * agree with the ones the constructor and TdmDirecciones use.
 */
#include "sales/ui/qzVE002RGPD.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"
#include "sales/pcFichaClientes.h"

namespace sales {

namespace qzVE002RGPD {

namespace {

class TdmDirecciones : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        // AcceptRecord cuts both blocks to this same length, so the sizes here and the cuts there
        // have to change together.
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
    }
};

} // namespace

QString DisenoConsentimientoRGPD()
{
    QStringList l;
    int n = 0;
    // Doubles the apostrophes inside a text before enclosing it, so that d'Or becomes 'd''Or'; a
    // single one would end the string early in the design.
    const auto quoted = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    const auto label = [&](int x, int y, int w, int h, const QString& caption, bool bold = false) {
        // The box has a fixed size and the text wraps inside it, so the caller must pass a height
        // that holds all the wrapped lines.
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = %1").arg(h) << QStringLiteral("        AutoSize = False")
          << QStringLiteral("        WordWrap = True") << QStringLiteral("        Caption = ") + quoted(caption);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("      end");
    };
    const auto field = [&](int x, int y, int w, int h, const QString& dataSet, const QString& name) {
        // The dataset is given twice, as a bare object reference and as a quoted name. Both must
        // be one of the datasets declared at the end of the design.
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = %1").arg(h) << QStringLiteral("        AutoSize = False")
          << QStringLiteral("        WordWrap = True") << QStringLiteral("        DataSet = ") + dataSet
          << QStringLiteral("        DataField = ") + quoted(name) << QStringLiteral("        DataSetName = ") + quoted(dataSet)
          << QStringLiteral("      end");
    };
    // The whole page is laid out in a single detail band, the kind that prints once for each
    // record, which here is a customer.
    l << QStringLiteral("object ClientesRGPD_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20")
      << QStringLiteral("    object Detalle: TkxQRBand") << QStringLiteral("      Height = 900") << QStringLiteral("      BandType = rbDetail");
    label(0, 0, 640, 24, QStringLiteral("CONSENTIMIENTO PARA EL TRATAMIENTO DE DATOS PERSONALES"), true);
    label(0, 40, 300, 18, QStringLiteral("Datos del cliente (dirección postal):"), true);
    field(0, 60, 300, 110, QStringLiteral("Direcciones"), QStringLiteral("DireccionPostal"));
    label(340, 40, 300, 18, QStringLiteral("Dirección fiscal:"), true);
    field(340, 60, 300, 110, QStringLiteral("Direcciones"), QStringLiteral("DireccionFiscal"));
    label(0, 190, 80, 18, QStringLiteral("Código:"));
    field(80, 190, 120, 18, QStringLiteral("dcClientes"), QStringLiteral("Codigo"));
    label(220, 190, 60, 18, QStringLiteral("NIF:"));
    field(280, 190, 160, 18, QStringLiteral("dcClientes"), QStringLiteral("NIF"));
    const QStringList texto = {
        QStringLiteral("De acuerdo con el Reglamento General de Protección de Datos, le informamos de que sus datos personales "
                       "forman parte de los ficheros de la empresa con la finalidad de gestionar la relación comercial."),
        QStringLiteral("Puede ejercer sus derechos de acceso, rectificación, supresión, limitación, portabilidad y oposición "
                       "dirigiéndose por escrito a la dirección de la empresa."),
        QStringLiteral("Marque las casillas de los tratamientos que autoriza:"),
        QStringLiteral("[  ] Autorizo el tratamiento de mis datos."),
        QStringLiteral("[  ] Autorizo el envío de publicidad."),
        QStringLiteral("[  ] Autorizo la cesión de mis datos."),
        QStringLiteral("[  ] Acepto las transferencias internacionales de mis datos."),
    };
    int y = 230;
    for (const QString& t : texto) {
        // Texts over 90 characters get a box of 48 instead of 20, and 8 more separates them. The
        // first paragraph starts at 230 and is a long one, so the second starts at 230 + 48 + 8 =
        // 286.
        const int h = t.size() > 90 ? 48 : 20;
        label(0, y, 640, h, t);
        y += h + 8;
    }
    // After two long texts and five short ones y is 482, which puts the signature line at 512,
    // within the band's height of 900.
    label(0, y + 30, 300, 18, QStringLiteral("Fecha y firma del cliente:"));
    l << QStringLiteral("    end") << QStringLiteral("  end") << QStringLiteral("  object dcClientes: TkxDesignDataSet")
      << QStringLiteral("  end") << QStringLiteral("  object Direcciones: TkxDesignDataSet") << QStringLiteral("  end")
      << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqrClientesRGPD::TqrClientesRGPD(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Impresión Consentimiento RGPD");
    DesignAllowed = true;
    Layout = DisenoConsentimientoRGPD();
    // The component names given here and on the next line are the ones the design's fields refer
    // to.
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    Direcciones = CreateMemoryDataComponent<TdmDirecciones>(this, QStringLiteral("Direcciones"))->DataSet();
    GetSources().Add(dcClientes);
    // The query returns just the code, in code order; AcceptRecord reads the rest of the customer
    // by that key.
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    DataSets.Add(dcClientes->Query());
    DataSets.Add(Direcciones);
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrClientesRGPD::BeforeExecute()
{
    TkxInputField* option = Options.FindByName(QStringLiteral("Copias"));
    int copias = option->GetValue().IsNull() ? 1 : static_cast<int>(option->GetValue().ToInt());
    // A value out of range becomes 1 and not the nearest limit: 0 and 250 both give 1. The result
    // is written back, so the option agrees with the copies printed.
    if (copias < 1 || copias > 100) copias = 1;
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrClientesRGPD::DefineQuery(TkxQueryMaker* maker)
{
    // There is nothing to add, because the constructor has already given the source, the column
    // and the order.
    Q_UNUSED(maker);
}

void TqrClientesRGPD::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    // The key may arrive as an array or as a single value; the code is the first element of the
    // array.
    const Variant codigo = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // The order of the tests matters: the customer has to be selected before its Vendedor can be
    // read, and evaluation stops at the first test that asks to skip.
    skip = codigo.IsNull() || !dcClientes->SelectByPK(codigo) ||
           !TpcFichaCliente::Visible(dcClientes->FieldByName(QStringLiteral("Vendedor"))->AsString());
    // Later copies use the address row loaded for the first one; only the customer itself is
    // selected again.
    if (skip || currentCopy > 1) return;
    QString postal, fiscal;
    dcClientes->GetPostalAddressBlock(postal);
    dcClientes->GetFiscalAddressBlock(fiscal);
    // Closed and opened again for each customer, so that the appended row does not join the
    // previous customer's.
    if (Direcciones->Active()) Direcciones->Close();
    Direcciones->Open();
    Direcciones->Append();
    Direcciones->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal.left(255));
    Direcciones->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal.left(255));
    Direcciones->Post();
}

} // namespace qzVE002RGPD

void TqzVE002RGPD::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Consentimiento RGPD"));
    // release() gives up the smart pointer's ownership, so the connection is not deleted at the
    // end of this statement while the report still uses it.
    report = new qzVE002RGPD::TqrClientesRGPD(this, CreateFormsConnection(this).release());
    SetReport(report);
}

} // namespace sales
