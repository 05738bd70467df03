/*
 * Prints one label with editable text for one supplier. The option Codigo drives the window: a
 * change, or a link value on opening, runs CodigoChanged, which writes the supplier's text into
 * MemoLabel. BeforeRun then turns the code and the memo's present text into the single record to
 * print.
 */
#include "purchases/ui/qzPV022.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcEtiquetasProveedores.h"

#include <QPlainTextEdit>

namespace purchases {

qzPV022::TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TkxFreeLabelTextReport(owner, QString::fromUtf8("Etiqueta Rápida Proveedor"), "EtiquetaRapidaProveedor_Form")
{
    // The program's shared connection.
    dcProveedores = CreateDataComponent<TdcProveedores>(this, MainConnection(), QStringLiteral("dcProveedores"));
    SetSource(dcProveedores, QStringLiteral("Proveedores"), QStringLiteral("Codigo"));
}

void TqzPV022::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Etiqueta Rápida Proveedor"));
    report = new qzPV022::TqrLiniaEtiquetas(this);
    const QString grupo = QStringLiteral("Proveedor");
    TkxInputField* f = report->Options.Add(QString::fromUtf8("Código"), QStringLiteral("Codigo"), ifInteger, grupo, grupo);
    f->LookupModule = QStringLiteral("TqzPV010");
    f->OnChange = [this](TkxDataSheetNode*) { CodigoChanged(); };
    SetReport(report);
}

void TqzPV022::BeforeShowModule()
{
    TkxModulePrintFreeLabel::BeforeShowModule();
    const Variant link = Link().InputValue;
    if (link.IsNull() || link.IsEmpty()) return;
    // An array as link value counts by its first element: {15, 3} selects supplier 15, as a plain
    // 15 does.
    report->Options.FindByName(QStringLiteral("Codigo"))->SetValue(link.IsArray() ? link.ToArray().value(0) : link);
    CodigoChanged();
}

int TqzPV022::Codigo() const { return report->Options.FindByName(QStringLiteral("Codigo"))->GetValue().ToInt(); }

// The memo is filled after the guarded read, so nested calls return early and the text is made
// once, from the code just read. It replaces whatever the user had typed.
void TqzPV022::CodigoChanged()
{
    if (m_changing) return;
    // Reading the sheet sets the option again, which calls here again.
    m_changing = true;
    ReadOptionsSheet();
    m_changing = false;
    MemoLabel->setPlainText(TextoEtiquetaProveedor(MainConnection(), Codigo()));
}

void TqzPV022::BeforeRun()
{
    // Cleared first, so that a second run does not print the previous label again.
    report->RecordsToPrint.Clear();
    TkxRecordToPrint* r = report->RecordsToPrint.Add();
    r->KeyValues = Variant(static_cast<long long>(Codigo()));
    r->Text = Variant(MemoLabel->toPlainText());
    r->SetCopies(1);
}

} // namespace purchases
