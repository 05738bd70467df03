#include "framework/reports/ui/kxQueryPageReport.h"

#include "framework/data/kxMemData.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxReportPreview.h"

// --- records to print

void TkxRecordToPrint::SetCopies(int copies) { m_copies = copies < 0 ? 0 : copies; }

void TkxRecordToPrint::SetSelected(bool selected)
{
    m_selected = selected;
    if (!selected) m_copies = 0;
}

TkxRecordToPrint* TkxRecordToPrintCollection::Add()
{
    m_items.push_back(std::make_unique<TkxRecordToPrint>(this));
    return m_items.back().get();
}

TkxRecordToPrint* TkxRecordToPrintCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

uint16_t TkxRecordToPrintCollection::TotalCopies() const
{
    uint16_t total = 0;
    for (const auto& r : m_items)
        if (r->Selected()) total = static_cast<uint16_t>(total + r->Copies());
    return total;
}

// --- the report

TkxQueryPageReport::TkxQueryPageReport(QObject* owner) : QObject(owner), m_maker(new TkxQueryMaker(this))
{
    Filters = TkxQueryFilters(m_maker);
}

TkxQueryPageReport::~TkxQueryPageReport() = default;

TkxMemoryDataSet* TkxQueryPageReport::VarsDataSet() const { return m_vars ? m_vars->DataSet() : nullptr; }

void TkxQueryPageReport::AcceptRecord(const Variant&, int, int&, bool& skip) { skip = true; }
void TkxQueryPageReport::CopyDefinition() {}
void TkxQueryPageReport::DoExecute() {}
void TkxQueryPageReport::Execute() { DoExecute(); }
void TkxQueryPageReport::CollectRecords() {}
void TkxQueryPageReport::DesignLayout() {}
void TkxQueryPageReport::SetCopies(int copies) { m_copies = copies; }
void TkxQueryPageReport::SetPrinterIndex(int index) { PrinterIndex = index; }
void TkxQueryPageReport::SetPrinterName(const QString& name) { PrinterName = name; }
bool TkxQueryPageReport::SelectPrinter() { return false; }
bool TkxQueryPageReport::AskPDFFileName(QString&) { return true; }
void TkxQueryPageReport::SetTranslateTexts(bool value) { m_translateTexts = value; }
QString TkxQueryPageReport::TranslateText(const QString& text) const { return text; }
bool TkxQueryPageReport::HasDataImages() const { return false; }
bool TkxQueryPageReport::NeedData() { return false; }
QString TkxQueryPageReport::PDFFileName() const { return QString(); }
void TkxQueryPageReport::PrepareDesign() {}
void TkxQueryPageReport::CloseSources() {}
void TkxQueryPageReport::PreviewPages() {}
void TkxQueryPageReport::LoadTranslations() {}
void TkxQueryPageReport::ApplyStartPosition() {}
Variant TkxQueryPageReport::CurrentKeyValues() const { return Variant(); }
void TkxQueryPageReport::WriteVars() {}
void TkxQueryPageReport::EnsureVariables() {}

TkxQueryLabelPageReport::TkxQueryLabelPageReport(QObject* owner) : TkxQueryPageReport(owner) {}
void TkxQueryLabelPageReport::BeforeExecute() {}

TkxQueryPageReportStore::TkxQueryPageReportStore(QObject* parent) : QObject(parent) {}
void TkxQueryPageReportStore::Bind(TkxQueryPageReport* report, bool) { m_report = report; }
QString TkxQueryPageReportStore::DesignText() const { return QString(); }
void TkxQueryPageReportStore::ReadDesign(const QString&) {}
void RegisterQueryPageReportStore() {}

TkxQueryPageReportHooks& QueryPageReportHooks()
{
    static TkxQueryPageReportHooks hooks;
    return hooks;
}
