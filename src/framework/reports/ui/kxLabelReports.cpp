/*
 * Prints labels from two data sets side by side: the source's record, found by key, and a one-row
 * memory data set with the texts worked out for it. A subclass calls SetSource once to name the
 * source, its key and the data sets that the design binds to. AcceptRecord then runs per record:
 * it moves the source to the key, skips the label if that fails, and rewrites the memory row. The
 * copies come from the option "Copias", brought into range before they reach the selected records.
 */
#include "framework/reports/ui/kxLabelReports.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"

#include <QStringList>

namespace {

class TdmCalculadosEtiqueta : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("TextoEtiqueta"), 4000)->SetDisplayLabel(QStringLiteral("Texto Etiqueta"));
    }
};

class TdmDireccionesEtiqueta : public TkxMemoryDataComponent {
public:
    // m_extra is set after the base constructor has run, so DefineFields can see it only when it
    // is called on the finished object.
    TdmDireccionesEtiqueta(QObject* owner, const QString& name, const QString& extra) : TkxMemoryDataComponent(owner, name), m_extra(extra) {}

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
        if (!m_extra.isEmpty()) AddStringField(m_extra, 35);
    }

private:
    QString m_extra;
};

} // namespace

// One text of a memory data set over the whole label.
QString KxLabelTextDesign(const char* name, const char* dataSet, const char* field)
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

// An excess is not cut to the limit: 100 stays 100, but 101 gives 1, as do 0 and negative numbers.
int KxLabelCopies(int copies) { return copies < 1 || copies > 100 ? 1 : copies; }

int KxLabelCopiesOption(TkxQueryPageReport& report)
{
    // The report must already have an option "Copias", as the result of the search is used
    // directly. The corrected number is written back, so a 500 typed by the user becomes 1 in the
    // option as well.
    TkxInputField* copias = report.Options.FindByName(QStringLiteral("Copias"));
    const int n = KxLabelCopies(static_cast<int>(copias->GetValue().ToInt()));
    copias->SetValue(Variant(n));
    return n;
}

void KxApplyLabelCopies(TkxQueryPageReport& report)
{
    const int n = KxLabelCopiesOption(report);
    // Records that are not selected keep the copies they had.
    for (int i = 0; i < report.RecordsToPrint.Count(); ++i)
        if (report.RecordsToPrint.GetItem(i)->Selected()) report.RecordsToPrint.GetItem(i)->SetCopies(n);
}

TkxFreeLabelTextReport::TkxFreeLabelTextReport(QObject* owner, const QString& reportName, const char* designName)
    : TkxQueryLabelPageReport(owner)
{
    ReportName = reportName;
    DesignAllowed = true;
    // The design finds its data by name: "Calculados" and "TextoEtiqueta" must match the memory
    // component created below and the field it defines. Renaming one side alone would break the
    // binding.
    Layout = KxLabelTextDesign(designName, "Calculados", "TextoEtiqueta");
    UseRecordsToPrint = true;
    dcCalculados = CreateMemoryDataComponent<TdmCalculadosEtiqueta>(this, QStringLiteral("Calculados"));
    dcCalculados->DataSet()->Open();
}

// Each call adds to the lists of sources, result fields and data sets, so it is meant to be called
// once. Until then m_source is null and AcceptRecord skips each record.
void TkxFreeLabelTextReport::SetSource(TkxDataComponent* source, const QString& table, const QString& keyField)
{
    m_source = source;
    GetSources().Add(source);
    GetResultFields().Add(table, keyField);
    DataSets.Add(source->DataSet());
    DataSets.Add(dcCalculados->DataSet());
}

void TkxFreeLabelTextReport::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    TkxRecordToPrint* record = RecordsToPrint.GetItem(0);
    // The key may come as an array or as a bare value: [42] and 42 both look up code 42.
    const Variant codigo = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // SelectByPK does two jobs here: it brings the source to the record that the label shows, and
    // its failure means that there is no such record. The checks before it keep a null source from
    // being used.
    skip = !record || !m_source || !m_source->SelectByPK(Variant(static_cast<long long>(codigo.ToInt64())));
    if (skip) return;
    TDataSet* c = dcCalculados->DataSet();
    // The memory data set holds a single row: the first label appends it and later ones overwrite
    // it, so no text of an earlier label stays behind.
    if (c->IsEmpty())
        c->Append();
    else
        c->Edit();
    c->FieldByName(QStringLiteral("TextoEtiqueta"))->SetValue(record->Text);
    c->Post();
}

TkxAddressLabelsReport::TkxAddressLabelsReport(QObject* owner, const QString& extraField) : TkxQueryLabelPageReport(owner)
{
    DesignAllowed = true;
    dcDirecciones = CreateMemoryDataComponent<TdmDireccionesEtiqueta>(this, QStringLiteral("Direcciones"), extraField);
    dcDirecciones->DataSet()->Open();
    // KxApplyLabelCopies, run from PrepareOutput, looks this option up by name, so it has to exist
    // before the records are collected.
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TkxAddressLabelsReport::SetSource(TkxDataComponent* source, const QString& table, const QString& keyField,
                                       std::function<void(QString& postal, QString& fiscal)> blocks)
{
    m_source = source;
    m_blocks = std::move(blocks);
    GetSources().Add(source);
    GetResultFields().Add(table, keyField);
    GetOrder().Add(table, keyField);
    DataSets.Add(source->DataSet());
    DataSets.Add(dcDirecciones->DataSet());
}

void TkxAddressLabelsReport::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    const Variant codigo = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = !m_source || !m_source->SelectByPK(Variant(static_cast<long long>(codigo.ToInt64())));
    if (skip) return;
    QString postal, fiscal;
    // Called after SelectByPK, so the function can read the source's current record. Without a
    // function both texts stay empty, and they still replace those of the previous label.
    if (m_blocks) m_blocks(postal, fiscal);
    TDataSet* d = dcDirecciones->DataSet();
    if (d->IsEmpty())
        d->Append();
    else
        d->Edit();
    // Cut to the size given in DefineFields: of a block of 300 characters the first 255 are kept.
    d->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal.left(255));
    d->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal.left(255));
    d->Post();
}
