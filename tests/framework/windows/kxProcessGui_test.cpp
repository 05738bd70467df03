// Input fields in an options sheet: group rows, row kinds and what a row
// takes from its field, values both ways.
#include "framework/windows/kxProcessGui.h"

#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Messages are collected in a list, so a test can also check that none was shown. The sheet is
// held by pointer so that a test can destroy it while the fields live on. Otherwise the fields go
// first, as members are destroyed in reverse order of declaration.
class InputSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    // The presenter captures this fixture, so the earlier one is put back before the members it
    // writes to are gone.
    void TearDown() override { SetMessagePresenter(saved); }

    // "caption[name]" of the children of a row, the root when nullptr.
    QStringList Children(TkxDataSheetNode* node = nullptr)
    {
        if (!node) node = sheet->Root();
        QStringList list;
        // The loop also tests node, so a sheet without a root gives an empty list.
        for (int i = 0; node && i < node->ChildCount(); ++i)
            list << node->Child(i)->Caption() + u'[' + node->Child(i)->Name() + u']';
        return list;
    }

    std::unique_ptr<TkxDataSheet> sheet = std::make_unique<TkxDataSheet>();
    TkxInputFields fields;
    QStringList messages;
    TkxMessagePresenter saved;
};

} // namespace

TEST_F(InputSheet, FieldsOfOneGroupShareAGroupRowIgnoringCase)
{
    // The fourth argument names the group and the fifth is its caption. "A" creates the row with
    // the caption "Fechas"; the later "a" joins that row and its own caption "Otra" is dropped, so
    // the first field of a group decides.
    fields.Add(QStringLiteral("Desde"), QStringLiteral("Desde"), ifDate, QStringLiteral("A"), QStringLiteral("Fechas"));
    TkxInputField* hidden =
        fields.Add(QStringLiteral("Oculto"), QStringLiteral("Oculto"), ifText, QStringLiteral("C"), QStringLiteral("Nunca"));
    // This is the sole field of group "C", so its being hidden must also keep the group row
    // "Nunca" out of the sheet.
    hidden->Visible = false;
    fields.Add(QStringLiteral("Hasta"), QStringLiteral("Hasta"), ifDate, QStringLiteral("a"), QStringLiteral("Otra"));
    fields.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger, QStringLiteral("B"), QStringLiteral("Impresión"));
    ShowInputFieldsInSheet(sheet.get(), &fields);
    ASSERT_EQ(Children(), (QStringList{QStringLiteral("Fechas[A]"), QStringLiteral("Impresión[B]")}));
    EXPECT_EQ(Children(sheet->Root()->Child(0)), (QStringList{QStringLiteral("Desde[Desde]"), QStringLiteral("Hasta[Hasta]")}));
    EXPECT_EQ(Children(sheet->Root()->Child(1)), QStringList{QStringLiteral("Copias[Copias]")});
    // A group row is a heading: it holds no value to edit, hence read-only and of the plain string
    // kind.
    EXPECT_TRUE(sheet->Root()->Child(0)->ReadOnly());
    EXPECT_EQ(sheet->Root()->Child(0)->Kind(), ntString);
    EXPECT_EQ(sheet->FindNode(QStringLiteral("Oculto")), nullptr);
    EXPECT_EQ(hidden->Row(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(InputSheet, AFieldWithoutGroupSitsUnderOpciones)
{
    fields.Add(QStringLiteral("Impresora"), QStringLiteral("Impresora"), ifText);
    // This field names a group but gives it no caption. The row keeps the name "Mas" and borrows
    // the caption "Opciones", so two rows with the same caption stand side by side and only their
    // names tell them apart.
    fields.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger, QStringLiteral("Mas"));
    ShowInputFieldsInSheet(sheet.get(), &fields);
    ASSERT_EQ(Children(), (QStringList{QStringLiteral("Opciones[Opciones]"), QStringLiteral("Opciones[Mas]")}));
    EXPECT_EQ(Children(sheet->Root()->Child(0)), QStringList{QStringLiteral("Impresora[Impresora]")});
}

TEST_F(InputSheet, AnEmptyCollectionAddsNothing)
{
    // The default group row is made on demand, so no fields means no "Opciones" row either.
    ShowInputFieldsInSheet(sheet.get(), &fields);
    EXPECT_EQ(sheet->Root()->ChildCount(), 0);
}

TEST_F(InputSheet, KindsGiveRowKinds)
{
    // The field kinds are written as raw numbers to reach values beyond the named ones: 8 and 200
    // must end as ntString, just as 0 does.
    const std::vector<std::pair<uint8_t, TkxNodeKind>> cases = {
        {0, ntString}, {1, ntList},  {2, ntInteger}, {3, ntFloat},  {4, ntCurrency},
        {5, ntBoolean}, {6, ntDate}, {7, ntText},    {8, ntString}, {200, ntString},
    };
    // The caption is the same for all, but the names run from F0 to F9, because FindNode looks a
    // row up by its name.
    for (size_t i = 0; i < cases.size(); ++i)
        fields.Add(QStringLiteral("F"), QStringLiteral("F%1").arg(i), cases[i].first);
    ShowInputFieldsInSheet(sheet.get(), &fields);
    for (size_t i = 0; i < cases.size(); ++i) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(cases[i].first));
        TkxDataSheetNode* row = sheet->FindNode(QStringLiteral("F%1").arg(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Kind(), cases[i].second);
        EXPECT_EQ(fields[static_cast<int>(i)]->Row(), row);
    }
}

TEST_F(InputSheet, ARowTakesTheFieldsValueLookupsEventsAndChoices)
{
    QStringList events;
    TkxInputField* list = fields.Add(QStringLiteral("Orden"), QStringLiteral("Orden"), ifList);
    list->GetItems() << QStringLiteral("Código") << QStringLiteral("Nombre");
    // The value of a list field is the position in its items counted from 0, so 1 stands for
    // "Nombre".
    list->SetValue(Variant(1));
    list->LookupModule = QStringLiteral("TqzGN001");
    list->OnChange = [&](TkxDataSheetNode* n) { events << QStringLiteral("change ") + n->Name(); };
    list->OnButtonClick = [&](TkxDataSheetNode* n) { events << QStringLiteral("button ") + n->Name(); };
    list->OnGetText = [&](TkxDataSheetNode*, QString& text, bool) { text = text.toUpper(); };
    TkxInputField* period = fields.Add(QStringLiteral("Periodo"), QStringLiteral("Periodo"), ifText);
    period->FilterKind = ifkDate;
    TkxInputField* code = fields.Add(QStringLiteral("Cliente"), QStringLiteral("Cliente"), ifText);
    code->FilterKind = 1;
    TkxInputField* plain = fields.Add(QStringLiteral("Titulo"), QStringLiteral("Titulo"), ifText);
    ShowInputFieldsInSheet(sheet.get(), &fields);
    // The handlers were already set when the rows received their values, so an event fired while
    // filling would have been recorded here.
    EXPECT_TRUE(events.isEmpty()) << "filling the sheet is no change";

    TkxDataSheetNode* listRow = list->Row();
    ASSERT_NE(listRow, nullptr);
    EXPECT_EQ(listRow->Items(), (QStringList{QStringLiteral("Código"), QStringLiteral("Nombre")}));
    EXPECT_EQ(listRow->GetValue(), Variant(1));
    // OnGetText changes just the shown text: "Nombre" appears in capitals while the value stays 1.
    EXPECT_EQ(listRow->GetText(), "NOMBRE");
    EXPECT_EQ(listRow->LookupModule, "TqzGN001");
    EXPECT_EQ(listRow->PopupMenu(), nullptr);
    listRow->DoButtonClick();
    // The value goes from 1 to 0, a real change, so OnChange runs once, after the button event
    // recorded above.
    listRow->SetValue(Variant(0));
    EXPECT_EQ(events, (QStringList{QStringLiteral("button Orden"), QStringLiteral("change Orden")}));

    QStringList periods;
    GetPeriodNames(periods);
    TkxDataSheetNode* periodRow = period->Row();
    ASSERT_NE(periodRow, nullptr);
    // A date filter brings the period names as choices and a button handler, although the test
    // gave the field neither.
    EXPECT_EQ(periodRow->Items(), periods);
    EXPECT_TRUE(static_cast<bool>(periodRow->OnButtonClick));
    EXPECT_EQ(periodRow->PopupMenu(), FilterPopupMenu()->Menu());
    // Filter kind 1 brings the shared filter menu alone, without choices or a button. The field
    // left at its default filter kind gets no menu at all.
    EXPECT_TRUE(code->Row()->Items().isEmpty());
    EXPECT_FALSE(static_cast<bool>(code->Row()->OnButtonClick));
    EXPECT_EQ(code->Row()->PopupMenu(), FilterPopupMenu()->Menu());
    EXPECT_EQ(plain->Row()->PopupMenu(), nullptr);
}

TEST_F(InputSheet, ValuesTravelBothWays)
{
    TkxInputField* copies = fields.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger);
    TkxInputField* totals = fields.Add(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), ifBoolean);
    TkxInputField* title = fields.Add(QStringLiteral("Título"), QStringLiteral("Titulo"), ifText);
    copies->SetValue(Variant(1));
    ShowInputFieldsInSheet(sheet.get(), &fields);
    EXPECT_EQ(copies->Row()->GetValue(), Variant(1));

    // Once a field has a row, setting the field writes through to the row without showing the
    // sheet again.
    copies->SetValue(Variant(3));
    EXPECT_EQ(copies->Row()->GetValue(), Variant(3)) << "the row follows at once";

    // The other direction waits: texts typed in rows reach the fields when they are read back,
    // each converted to its field's kind, so "Si" becomes true and "5" the number 5.
    totals->Row()->SetText(QStringLiteral("Si"));
    title->Row()->SetText(QStringLiteral("Ventas por cliente"));
    copies->Row()->SetText(QStringLiteral("5"));
    EXPECT_EQ(title->GetAsString(), QString()) << "nothing is read before ReadInputFieldsFromSheet";
    // The call receives the sheet and not the fields, so it has to reach them through the links
    // kept by the rows.
    ReadInputFieldsFromSheet(sheet.get());
    EXPECT_EQ(totals->GetValue(), Variant(true));
    EXPECT_EQ(title->GetAsString(), "Ventas por cliente");
    EXPECT_EQ(copies->GetValue().ToInt(), 5);
}

// The sheet or the fields may go first: neither side touches the other's
// freed rows or fields.
TEST_F(InputSheet, RowsAndFieldsOutliveEachOther)
{
    TkxInputField* copies = fields.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger);
    ShowInputFieldsInSheet(sheet.get(), &fields);
    ASSERT_NE(copies->Row(), nullptr);
    // Clearing frees the rows, so the field must drop its pointer. The SetValue that follows then
    // changes the field alone, and the next showing builds a new row that starts from 2.
    sheet->Clear();
    EXPECT_EQ(copies->Row(), nullptr);
    copies->SetValue(Variant(2));
    ShowInputFieldsInSheet(sheet.get(), &fields);
    EXPECT_EQ(copies->Row()->GetValue(), Variant(2));
    // Destroying the whole sheet has to cut the links just as Clear does.
    sheet.reset();
    EXPECT_EQ(copies->Row(), nullptr);
    copies->SetValue(Variant(4));
    EXPECT_EQ(copies->GetValue(), Variant(4));

    sheet = std::make_unique<TkxDataSheet>();
    {
        // The inner block ends the life of the fields while their rows stay in the sheet.
        TkxInputFields gone;
        gone.Add(QStringLiteral("Fecha"), QStringLiteral("Fecha"), ifDate);
        ShowInputFieldsInSheet(sheet.get(), &gone);
    }
    TkxDataSheetNode* orphan = sheet->FindNode(QStringLiteral("Fecha"));
    ASSERT_NE(orphan, nullptr);
    // The row survives but has lost its link to the field. The reading below has no check of its
    // own: it passes by finishing without touching the destroyed field.
    EXPECT_FALSE(orphan->ItemData.has_value());
    ReadInputFieldsFromSheet(sheet.get());
}
