/*
 * Prints one label whose text the user can edit first. The options Codigo and Direccion lead to
 * Rebuild, which writes the text into MemoLabel, and BeforeRun prints what the memo holds at that
 * moment. A change of either option therefore replaces any edits. m_changing stops the option
 * handlers from running again while they move values themselves.
 */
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

// The delivery addresses of the customer the window has chosen.
class TluDireccionesEtiqueta : public TluClientesDirEnvio {
public:
    TluDireccionesEtiqueta(QObject* owner, const TqzVE021E* window) : TluClientesDirEnvio(owner), m_window(window) {}
    void RefreshList() override
    {
        // The code is read from the window at each refresh, so the list follows a change of
        // customer.
        if (TkxDataComponent* dc = DataComponent())
            dc->SelectWhere({QStringLiteral("Cliente")}, 0, QStringLiteral("Codigo"), Variant(m_window->Codigo()),
                            Variant(QStringLiteral("=")));
    }

private:
    // Not owned: the window must live at least as long as this list.
    const TqzVE021E* m_window;
};

} // namespace

qzVE021E::TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TkxFreeLabelTextReport(owner, QString::fromUtf8("Etiqueta rápida Cliente"), "EtiquetaRapidaCliente_Form")
{
    // The program's shared connection.
    dcClientes = CreateDataComponent<TdcClientes>(this, MainConnection(), QStringLiteral("dcClientes"));
    SetSource(dcClientes, QStringLiteral("Clientes"), QStringLiteral("Codigo"));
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
    // An array counts by its first item, and an empty array gives an empty value here.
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
    // The sheet is read before the address is emptied, because reading it sets the options again
    // and could bring back an address of the previous customer.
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
    // The list is emptied first, so printing again gives one label and not one more each time.
    report->RecordsToPrint.Clear();
    TkxRecordToPrint* r = report->RecordsToPrint.Add();
    r->KeyValues = Variant(static_cast<long long>(Codigo()));
    r->Text = Variant(MemoLabel->toPlainText());
    r->SetCopies(1);
}

} // namespace sales
