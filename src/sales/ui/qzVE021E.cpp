#include "sales/ui/qzVE021E.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "sales/dmClientes.h"
#include "sales/pcListadosClientes.h"
#include "sales/ui/qrEtiquetasClientes.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace sales {

namespace {

class TdmCalculadosCliente : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("TextoEtiqueta"), 4000)->SetDisplayLabel(QStringLiteral("Texto Etiqueta"));
    }
};

// The delivery addresses of the customer the window has chosen.
class TluDireccionesEtiqueta : public TluClientesDirEnvio {
public:
    TluDireccionesEtiqueta(QObject* owner, const TqzVE021E* window) : TluClientesDirEnvio(owner), m_window(window) {}
    void RefreshList() override
    {
        if (TkxDataComponent* dc = DataComponent())
            dc->SelectWhere({QStringLiteral("Cliente")}, 0, QStringLiteral("Codigo"), Variant(m_window->Codigo()),
                            Variant(QStringLiteral("=")));
    }

private:
    const TqzVE021E* m_window;
};

} // namespace

qzVE021E::TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner) : TkxQueryLabelPageReport(owner)
{
    ReportName = QString::fromUtf8("Etiqueta rápida Cliente");
    DesignAllowed = true;
    Layout = DisenoEtiquetaTexto("EtiquetaRapidaCliente_Form", "Calculados", "TextoEtiqueta");
    UseRecordsToPrint = true;
    // The program's shared connection.
    dcClientes = CreateDataComponent<TdcClientes>(this, MainConnection(), QStringLiteral("dcClientes"));
    dcCalculados = CreateMemoryDataComponent<TdmCalculadosCliente>(this, QStringLiteral("Calculados"));
    dcCalculados->DataSet()->Open();
    GetSources().Add(dcClientes);
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    DataSets.Add(dcClientes->DataSet());
    DataSets.Add(dcCalculados->DataSet());
}

void qzVE021E::TqrLiniaEtiquetas::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    TkxRecordToPrint* record = RecordsToPrint.GetItem(0);
    const Variant codigo = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = !record || !dcClientes->SelectByPK(Variant(static_cast<long long>(codigo.ToInt64())));
    if (skip) return;
    TDataSet* c = dcCalculados->DataSet();
    if (c->IsEmpty())
        c->Append();
    else
        c->Edit();
    c->FieldByName(QStringLiteral("TextoEtiqueta"))->SetValue(record->Text);
    c->Post();
}

void TqzVE021E::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Etiqueta rápida Cliente"));
    report = new qzVE021E::TqrLiniaEtiquetas(this);
    TkxInputFields& o = report->Options;
    const QString cliente = QStringLiteral("Cliente");
    TkxInputField* f = o.Add(QString::fromUtf8("Código"), QStringLiteral("Codigo"), ifInteger, cliente, cliente);
    f->LookupModule = QStringLiteral("TqzVE010");
    f->OnChange = [this](TkxDataSheetNode*) { CodigoChanged(); };
    f = o.Add(QStringLiteral("Dirección Envio"), QStringLiteral("Direccion"), ifText, cliente, cliente);
    f->LookupListClass = [this](QObject* owner) -> TkxLookUpList* { return new TluDireccionesEtiqueta(owner, this); };
    f->OnChange = [this](TkxDataSheetNode*) {
        if (m_changing) return;
        // Reading the sheet sets the option again, which calls here again.
        m_changing = true;
        ReadOptionsSheet();
        m_changing = false;
        Rebuild();
    };
    SetReport(report);
}

void TqzVE021E::BeforeShowModule()
{
    TkxModulePrintFreeLabel::BeforeShowModule();
    const Variant link = Link().InputValue;
    if (link.IsNull()) return;
    report->Options.FindByName(QStringLiteral("Codigo"))->SetValue(link.IsArray() ? link.ToArray().value(0) : link);
    CodigoChanged();
}

int TqzVE021E::Codigo() const
{
    return report->Options.FindByName(QStringLiteral("Codigo"))->GetValue().ToInt();
}

void TqzVE021E::CodigoChanged()
{
    if (m_changing) return;
    m_changing = true;
    ReadOptionsSheet();
    report->Options.FindByName(QStringLiteral("Direccion"))->SetValue(Variant());
    m_changing = false;
    Rebuild();
}

void TqzVE021E::Rebuild()
{
    const QString direccion = report->Options.FindByName(QStringLiteral("Direccion"))->GetValue().ToString().trimmed();
    MemoLabel->setPlainText(TextoEtiquetaCliente(MainConnection(), Codigo(), direccion));
}

void TqzVE021E::BeforeRun()
{
    report->RecordsToPrint.Clear();
    TkxRecordToPrint* r = report->RecordsToPrint.Add();
    r->KeyValues = Variant(static_cast<long long>(Codigo()));
    r->Text = Variant(MemoLabel->toPlainText());
    r->SetCopies(1);
}

} // namespace sales
