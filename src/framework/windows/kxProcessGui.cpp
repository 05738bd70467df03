/*
 * Puts named input fields on a data sheet as rows and later copies the rows' values back.
 * ShowInputFieldsInSheet stores each field's pointer in its row's ItemData, and
 * ReadInputFieldsFromSheet writes only to fields it finds that way. In the other direction each
 * shown field gets a TkxSheetInputFieldRow, through which its row can be written or cut loose.
 * That link looks the row up again at each use instead of relying on it still being there.
 */
#include "framework/windows/kxProcessGui.h"

#include "framework/data/kxFilters.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"

#include <QPointer>

#include <functional>

namespace {

const QString kDefaultInputGroup = QStringLiteral("Opciones");

// Every row of the sheet below the root, depth first.
void ForEachInputRow(TkxDataSheetNode* node, const std::function<void(TkxDataSheetNode*)>& action)
{
    for (int i = 0; node && i < node->ChildCount(); ++i) {
        TkxDataSheetNode* child = node->Child(i);
        action(child);
        ForEachInputRow(child, action);
    }
}

// any_cast on a pointer returns null rather than throwing when ItemData is empty or holds another
// type; group rows get no field here. The stored type must be exactly TkxInputField*.
TkxInputField* InputFieldOf(TkxDataSheetNode* node)
{
    TkxInputField* const* field = std::any_cast<TkxInputField*>(&node->ItemData);
    return field ? *field : nullptr;
}

// The link from a field to its row: the row is reached only while the sheet
// still holds it and it still stands for the field.
class TkxSheetInputFieldRow final : public TkxInputFieldRow {
public:
    TkxSheetInputFieldRow(TkxCustomDataSheet* sheet, TkxDataSheetNode* node, TkxInputField* field)
        : m_sheet(sheet), m_node(node), m_field(field)
    {
    }
    void FieldGone() override
    {
        // The row no longer reads back into the field.
        if (TkxDataSheetNode* node = Node()) node->ItemData.reset();
    }
    TkxDataSheetNode* Node() const override
    {
        // The kept pointer is only compared, not followed, until the walk has found it in the
        // sheet. The field is compared too, because a new row could be given the address of a
        // deleted one.
        if (!m_sheet) return nullptr;
        TkxDataSheetNode* found = nullptr;
        ForEachInputRow(m_sheet->Root(), [&](TkxDataSheetNode* n) {
            if (n == m_node && InputFieldOf(n) == m_field) found = n;
        });
        return found;
    }
    void WriteValue(const Variant& value) override
    {
        if (TkxDataSheetNode* node = Node()) node->SetValue(value);
    }

private:
    QPointer<TkxCustomDataSheet> m_sheet;
    TkxDataSheetNode* m_node;
    TkxInputField* m_field;
};

TkxNodeKind RowKindOf(uint8_t kind)
{
    switch (kind) {
    case ifList: return ntList;
    case ifInteger: return ntInteger;
    case ifFloat: return ntFloat;
    case ifCurrency: return ntCurrency;
    case ifBoolean: return ntBoolean;
    case ifDate: return ntDate;
    case ifLongText: return ntText;
    default: return ntString;
    }
}

} // namespace

void ShowInputFieldsInSheet(TkxCustomDataSheet* sheet, TkxInputFields* inputFields)
{
    if (!sheet || !inputFields || inputFields->Count() == 0) return;
    sheet->BeginUpdate();
    // Ends the update on every way out, including an exception.
    struct EndUpdate {
        TkxCustomDataSheet* s;
        ~EndUpdate() { s->EndUpdate(); }
    } endUpdate{sheet};
    QString group = QStringLiteral("Z");
    TkxDataSheetNode* groupRow = nullptr;
    for (int i = 0; i < inputFields->Count(); ++i) {
        TkxInputField* field = inputFields->GetItem(i);
        // Skipped before the group is compared, so a hidden field opens no group row; having no
        // row, it also keeps its value when the sheet is read back.
        if (!field->Visible) continue;
        // Fields in groups "A", "a", "B", "A" ask for three group rows: "a" joins the first, and
        // the last "A" starts anew.
        if (field->Group.toUpper() != group) {
            const QString caption = field->GroupCaption.isEmpty() ? kDefaultInputGroup : field->GroupCaption;
            const QString name = field->Group.isEmpty() ? kDefaultInputGroup : field->Group;
            groupRow = sheet->Add(caption, name, ntString);
            if (groupRow) groupRow->SetReadOnly(true);
            group = field->Group.toUpper();
        }
        TkxDataSheetNode* row = sheet->AddChild(groupRow, field->Caption, RowKindOf(field->Kind), field->Name());
        if (!row) continue;
        row->ItemData = field;
        row->LookupListClass = field->LookupListClass;
        row->LookupModule = field->LookupModule;
        row->SetValue(field->GetValue());
        row->OnButtonClick = field->OnButtonClick;
        row->OnGetText = field->OnGetText;
        row->OnChange = field->OnChange;
        // A date filter with choices of its own keeps them and gets neither the period names nor
        // the default picker.
        if (field->HasItems()) {
            row->Items() = field->GetItems();
        } else if (field->FilterKind == ifkDate) {
            GetPeriodNames(row->Items());
            if (!row->OnButtonClick) row->OnButtonClick = [sheet](TkxDataSheetNode* n) { sheet->PickDateRange(n); };
        }
        if (field->FilterKind != ifkNone) row->SetPopupMenu(FilterPopupMenu()->Menu());
        field->SetRow(std::make_unique<TkxSheetInputFieldRow>(sheet, row, field));
    }
}

void ReadInputFieldsFromSheet(TkxCustomDataSheet* sheet)
{
    if (!sheet) return;
    sheet->PostEditValue();
    ForEachInputRow(sheet->Root(), [](TkxDataSheetNode* node) {
        if (TkxInputField* field = InputFieldOf(node)) field->SetValue(node->GetValue());
    });
}
