/*
 * Lists the records selected for printing as rows of copies on the options sheet and prints a
 * label run from them. BuildOptionsSheet ties each row to its record, ReadOptionsSheet writes the
 * edited numbers back through that tie, and Run then counts and prints them.
 */
#include "framework/reports/ui/kxModulPageLabels.h"

#include "framework/data/kxProcess.h"
#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxProcessGui.h"

const QString TkxModulePageLabels::MasterNodeName = QStringLiteral("__MasterNode");
const QString TkxModulePageLabels::MasterNodeCaption = QStringLiteral("Imprimir Etiquetas de");

TkxModulePageLabels::TkxModulePageLabels(QObject* caller, bool embedded) : TkxModuleLabelBase(caller, embedded)
{
    OptionSheet->SetCaptionWidth(300);
}

TkxModulePageLabels::~TkxModulePageLabels() = default;

void TkxModulePageLabels::AfterLoadView()
{
    // A view without this option is left as it is; otherwise the value starts again at 1.
    if (TkxInputField* start = Report()->Options.FindByName(QStringLiteral("StartPosition")))
        start->SetValue(Variant(1));
}

void TkxModulePageLabels::BuildOptionsSheet()
{
    TkxQueryPageReport* report = Report();
    // Goes first because it clears the sheet, and would take the rows below with it.
    ApplyPresetFilters();
    AddViewRow();
    TkxDataSheetNode* master = OptionSheet->Add(MasterNodeCaption, MasterNodeName, ntGroup);
    CollectRecords();
    TkxRecordToPrintCollection& records = report->RecordsToPrint;
    for (int i = 0; i < records.Count(); ++i) {
        TkxRecordToPrint* record = records.GetItem(i);
        if (!record->Selected()) continue;
        TkxDataSheetNode* row = OptionSheet->AddChild(master, record->Text.ToString(), ntInteger);
        // A plain pointer that does not own the record, so the records must outlive the rows.
        row->ItemData = record;
        row->SetValue(Variant(record->Copies()));
    }
    ShowInputFieldsInSheet(OptionSheet, &report->Options);
}

void TkxModulePageLabels::ReadOptionsSheet()
{
    OptionSheet->PostEditValue();
    if (TkxDataSheetNode* master = OptionSheet->FindNode(MasterNodeName)) {
        for (int i = 0; i < master->ChildCount(); ++i) {
            TkxDataSheetNode* row = master->Child(i);
            // The type must match the stored pointer exactly. Other content gives null here
            // instead of an exception, and the row is skipped.
            TkxRecordToPrint* const* record = std::any_cast<TkxRecordToPrint*>(&row->ItemData);
            if (record && *record) (*record)->SetCopies(row->GetAsInteger());
        }
    }
    ReadInputFieldsFromSheet(OptionSheet);
}

void TkxModulePageLabels::Run() { RunLabels(true); }
