#include "sales/ui/qrEtiquetasClientes.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"

#include <QStringList>

namespace sales {

namespace {

const QString kEtiquetasAgentParam = QStringLiteral("etqvendedor");

class TdmDirecciones : public TkxMemoryDataComponent {
public:
    TdmDirecciones(QObject* owner, const QString& name, bool conPresentador)
        : TkxMemoryDataComponent(owner, name), m_conPresentador(conPresentador)
    {
    }

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
        if (m_conPresentador) AddStringField(QStringLiteral("IDPresentador"), 35);
    }

private:
    bool m_conPresentador;
};

} // namespace

// One text of a memory data set over the whole label.
QString DisenoEtiquetaTexto(const char* name, const char* dataSet, const char* field)
{
    const QString head = QStringLiteral("object %1: TkxDesignReport").arg(QString::fromLatin1(name));
    const QString dataField = QStringLiteral("        DataField = '%1'").arg(QString::fromLatin1(field));
    const QString dataSetLine = QStringLiteral("        DataSet = %1").arg(QString::fromLatin1(dataSet));
    const QString dataSetName = QStringLiteral("        DataSetName = '%1'").arg(QString::fromLatin1(dataSet));
    const QString object = QStringLiteral("  object %1: TkxDesignDataSet").arg(QString::fromLatin1(dataSet));
    QStringList lines{head,
                      QStringLiteral("  object Report: TkxQuickReport"),
                      QStringLiteral("    Page.PaperSize = Custom"),
                      QStringLiteral("    Page.Width = 100"),
                      QStringLiteral("    Page.Length = 50"),
                      QStringLiteral("    Page.LeftMargin = 5"),
                      QStringLiteral("    Page.TopMargin = 5"),
                      QStringLiteral("    Page.RightMargin = 5"),
                      QStringLiteral("    Page.BottomMargin = 5"),
                      QStringLiteral("    object Detalle: TkxQRBand"),
                      QStringLiteral("      Height = 160"),
                      QStringLiteral("      BandType = rbDetail"),
                      QStringLiteral("      object qrTexto: TkxQRDBText"),
                      QStringLiteral("        Left = 8"),
                      QStringLiteral("        Top = 4"),
                      QStringLiteral("        Width = 340"),
                      QStringLiteral("        Height = 150"),
                      dataSetLine,
                      dataField,
                      dataSetName,
                      QStringLiteral("      end"),
                      QStringLiteral("    end"),
                      QStringLiteral("  end"),
                      object,
                      QStringLiteral("  end"),
                      QStringLiteral("end")};
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

int CopiasEtiquetaCliente(int copias) { return copias < 1 || copias > 100 ? 1 : copias; }

TqrEtiquetasClientesBase::TqrEtiquetasClientesBase(QObject* owner, TkxConnection* connection, const QString& caption,
                                                   bool conPresentador)
    : TkxQueryLabelPageReport(owner)
{
    ReportName = caption;
    DesignAllowed = true;
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    dcDirecciones = CreateMemoryDataComponent<TdmDirecciones>(this, QStringLiteral("Direcciones"), conPresentador);
    dcDirecciones->DataSet()->Open();
    GetSources().Add(dcClientes);
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    DataSets.Add(dcClientes->DataSet());
    DataSets.Add(dcDirecciones->DataSet());
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrEtiquetasClientesBase::DefineQuery(TkxQueryMaker* maker)
{
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kEtiquetasAgentParam; });
    maker->Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral(">=0");
    if (!Session().CRMOwnCustomersOnly) return;
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = maker->Dialect().EqualsCI(QStringLiteral("Clientes.Vendedor"), u':' + kEtiquetasAgentParam);
    maker->SQLParams << qMakePair(kEtiquetasAgentParam, Variant(Session().UserSalesAgent));
}

void TqrEtiquetasClientesBase::AfterCollectRecords()
{
    PrepareOutput();
}

void TqrEtiquetasClientesBase::PrepareOutput()
{
    TkxInputField* copias = Options.FindByName(QStringLiteral("Copias"));
    const int n = CopiasEtiquetaCliente(static_cast<int>(copias->GetValue().ToInt()));
    copias->SetValue(Variant(n));
    for (int i = 0; i < RecordsToPrint.Count(); ++i)
        if (RecordsToPrint.GetItem(i)->Selected()) RecordsToPrint.GetItem(i)->SetCopies(n);
}

void TqrEtiquetasClientesBase::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    const Variant codigo = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = !dcClientes->SelectByPK(Variant(static_cast<long long>(codigo.ToInt64())));
    if (skip) return;
    QString postal, fiscal;
    dcClientes->GetPostalAddressBlock(postal);
    dcClientes->GetFiscalAddressBlock(fiscal);
    TDataSet* d = dcDirecciones->DataSet();
    if (d->IsEmpty())
        d->Append();
    else
        d->Edit();
    d->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal.left(255));
    d->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal.left(255));
    d->Post();
}

} // namespace sales
