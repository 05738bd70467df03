#include "treasury/ui/qrCheques.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmEfectos.h"
#include "purchases/dmProveedores.h"

namespace treasury {

namespace {

class TDireccionesCheque : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
    }
};

// An object of the design at (left, top) and of that size: a fixed text,
// or a field of a data set.
QString Objeto(const char* name, const char* clase, int left, int top, int width, int height, const QString& rest)
{
    return QStringLiteral("      object %1: %2\r\n        Left = %3\r\n        Top = %4\r\n        Width = %5\r\n"
                          "        Height = %6\r\n")
               .arg(QString::fromLatin1(name), QString::fromLatin1(clase))
               .arg(left)
               .arg(top)
               .arg(width)
               .arg(height) +
           rest + QStringLiteral("      end\r\n");
}

QString Texto(const char* name, int left, int top, int width, const QString& caption)
{
    QString c = caption;
    c.replace(u'\'', QStringLiteral("''"));
    return Objeto(name, "TkxQRLabel", left, top, width, 18, QStringLiteral("        Caption = '%1'\r\n").arg(c));
}

QString Campo(const char* name, int left, int top, int width, const char* dataSet, const char* field, int height = 18)
{
    return Objeto(name, "TkxQRDBText", left, top, width, height,
                  QStringLiteral("        WordWrap = True\r\n        DataSet = %1\r\n        DataField = '%2'\r\n"
                                 "        DataSetName = '%1'\r\n")
                      .arg(QString::fromLatin1(dataSet), QString::fromLatin1(field)));
}

} // namespace

QString DisenoCheques()
{
    // One cheque a band: the bank, the amount, the beneficiary and his
    // address, the due date and the document paid.
    QString text = QStringLiteral("object Cheques_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                                  "    Page.PaperSize = A4\r\n    Page.LeftMargin = 15\r\n    Page.TopMargin = 15\r\n"
                                  "    Page.RightMargin = 15\r\n    Page.BottomMargin = 15\r\n"
                                  "    object Detalle: TkxQRBand\r\n      Height = 330\r\n      BandType = rbDetail\r\n");
    text += Campo("qrBanco", 8, 4, 400, "Bancos", "Nombre");
    text += Texto("qrImporteT", 430, 4, 60, QStringLiteral("Importe:"));
    text += Campo("qrImporte", 500, 4, 180, "Efectos", "ImportePdte");
    text += Texto("qrPagueseT", 8, 44, 140, QStringLiteral("Páguese a:"));
    text += Campo("qrNombre", 150, 44, 520, "Efectos", "Nombre");
    text += Texto("qrDireccionT", 8, 70, 140, QStringLiteral("Dirección:"));
    text += Campo("qrDireccion", 150, 70, 520, "Direcciones", "DireccionPostal", 90);
    text += Texto("qrVencimientoT", 8, 170, 140, QStringLiteral("Vencimiento:"));
    text += Campo("qrVencimiento", 150, 170, 160, "Efectos", "FechaVto");
    text += Texto("qrDocumentoT", 330, 170, 110, QStringLiteral("Documento:"));
    text += Campo("qrDocumento", 440, 170, 200, "Efectos", "Documento");
    text += Texto("qrRemesaT", 8, 196, 140, QStringLiteral("Remesa:"));
    text += Campo("qrRemesa", 150, 196, 160, "RemesasPagos", "Numero");
    text += QStringLiteral("    end\r\n  end\r\n  object Efectos: TkxDesignDataSet\r\n  end\r\n"
                           "  object ZEVCuentas: TkxDesignDataSet\r\n  end\r\n  object Proveedores: TkxDesignDataSet\r\n  end\r\n"
                           "  object Bancos: TkxDesignDataSet\r\n  end\r\n  object RemesasPagos: TkxDesignDataSet\r\n  end\r\n"
                           "  object Direcciones: TkxDesignDataSet\r\n  end\r\nend\r\n");
    return text;
}

TqrCheques::TqrCheques(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Impresión Cheques/Pagares");
    DesignAllowed = true;
    Layout = DisenoCheques();
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection, QStringLiteral("Efectos"));
    dcEfectos->SetTipoCartera(portfolio::TCartera::Pago);
    dcCuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, connection, QStringLiteral("ZEVCuentas"));
    dcProveedores = CreateDataComponent<purchases::TdcProveedores>(this, connection, QStringLiteral("Proveedores"));
    dcBancos = CreateDataComponent<portfolio::TdcBancos>(this, connection, QStringLiteral("Bancos"));
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasPagos>(this, connection, QStringLiteral("RemesasPagos"));
    Direcciones = CreateMemoryDataComponent<TDireccionesCheque>(this, QStringLiteral("Direcciones"));
    Direcciones->DataSet()->Open();
    GetSources().Add(dcEfectos);
    GetResultFields().Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
    GetOrder().Add(QStringLiteral("Efectos"), QStringLiteral("FechaVto"));
    GetOrder().Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcEfectos, dcCuentas, dcProveedores, dcBancos, dcRemesas})
        DataSets.Add(dc->DataSet());
    DataSets.Add(Direcciones->DataSet());
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrCheques::AplicarCopias() { ApplyCopiesOption(QStringLiteral("Copias")); }

void TqrCheques::BeforeExecute() { AplicarCopias(); }

void TqrCheques::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    skip = keyValues.IsNull() || !dcEfectos->SelectByPK(keyValues);
    if (skip || currentCopy != 1) return;
    const auto campo = [this](const char* nombre) { return dcEfectos->FieldByName(QString::fromLatin1(nombre)); };
    dcCuentas->SelectByPK(campo("Cuenta")->Value());
    QString postal, fiscal;
    const int proveedor = campo("ClienteProveedor")->IsNull() ? 0 : campo("ClienteProveedor")->AsInteger();
    if (proveedor > 0 && dcProveedores->SelectByPK(Variant(proveedor))) {
        dcProveedores->GetTextoDireccionPostal(postal);
        dcProveedores->GetTextoDireccionFiscal(fiscal);
    } else if (!dcCuentas->IsEmpty()) {
        postal = dcCuentas->GetTextoDireccionPostal();
        fiscal = dcCuentas->GetTextoDireccionFiscal();
    }
    TkxMemoryDataSet* ds = Direcciones->DataSet();
    while (!ds->IsEmpty()) ds->Delete();
    ds->Append();
    ds->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal);
    ds->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal);
    ds->Post();
    dcRemesas->SelectByPK(campo("Remesa")->Value());
    dcBancos->SelectByPK(campo("Banco")->Value());
}

void TqzCA340E::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Cheques/Pagares"));
    report = new TqrCheques(this, MainConnection());
    SetReport(report);
}

} // namespace treasury
