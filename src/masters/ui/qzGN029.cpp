/*
 * Edits base texts and their translations in one grid over the table that TqzTextos supplies. The
 * columns are built from the table's fields once the user settings are loaded, and the link text
 * is handled the first time the window is shown.
 */
#include "masters/ui/qzGN029.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulText.h"
#include "masters/qzTextos.h"

namespace masters {

void TqzGN029::mfOnCreate()
{
    m_textos = new TqzTextos(this, Connection());
    m_textos->AttachSaving();
    TDataSet* table = m_textos->GetTable();
    DataSets().Add(table);
    SetDataSet(table);
    SetDefaultColumns(QStringLiteral("Texto"));
    SetTitle(QStringLiteral("Traducción Textos"));
    // The button opens the cell's field in the long text window; a column without a field is
    // ignored.
    Grid()->OnEditButtonClick = [this](TColumn* column) {
        if (column && column->Field()) ShowLongTextWindow(Grid(), column->Field());
    };
}

void TqzGN029::LoadUserSettings()
{
    // The base goes first because BuildColumns clears the grid and sets the final columns.
    TkxModuleFormGrid::LoadUserSettings();
    BuildColumns();
}

void TqzGN029::BuildColumns()
{
    TkxDBGrid* grid = Grid();
    TDataSet* table = m_textos->GetTable();
    grid->Columns().Clear();
    const QStringList& languages = m_textos->Languages();
    for (TField* field : table->Fields()) {
        // "Id" gets no column; of the other fields, those named after a language also get the
        // ellipsis button.
        if (field->FieldName() == QLatin1String("Id")) continue;
        TColumn* column = grid->Columns().Add();
        column->SetFieldName(field->FieldName());
        column->Title().SetAlignment(field->Alignment());
        if (languages.contains(field->FieldName())) column->ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    }
}

void TqzGN029::ModuleShown()
{
    TkxModuleFormGrid::ModuleShown();
    if (m_linkDone) return;
    // Set before the text is handled, so showing the window again does not repeat the question.
    m_linkDone = true;
    if (!Link().InputValue.IsEmpty()) OpenWithText(Link().InputValue.ToString());
}

void TqzGN029::OpenWithText(const QString& linkText)
{
    QString text;
    bool missing = false;
    // Goes on only when LocateText succeeds and reports the text as missing.
    if (!m_textos->LocateText(linkText, text, missing) || !missing) return;
    if (!ConfirmYesNo(QStringLiteral("El Texto \"%1\" no existe en la tabla de traducciones. ¿Desea Añadirlo?").arg(text)))
        return;
    TDataSet* table = m_textos->GetTable();
    table->Append();
    // The new row is left unposted, so the user can still fill in translations or cancel it.
    table->FieldByName(QStringLiteral("Texto"))->SetAsString(text);
}

} // namespace masters
