/*
 * Builds the filter sheet of a saved view, carries one user's values of that view between the
 * window's store and the live objects, and runs the two dialogs that edit filters and design. No
 * state is kept here: the caller owns the sheet, the design maker and the options, and they are
 * changed in place. Values written under a varName come back only when the same varName is read.
 */
#include "framework/windows/kxViewActions.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulQry.h"
#include "framework/windows/kxModulQryDsg.h"
#include "framework/windows/kxModulsStore.h"
#include "framework/windows/kxProcessGui.h"

#include <QCursor>
#include <QMenu>

namespace kxViewActions {

TkxDataSheetNode* FillViewSheet(TkxDataSheet* sheet, const QString& activeView, QMenu* viewsMenu,
                                const QString& windowClass, TkxQueryMaker* design, TkxFieldFilters* fieldFilters,
                                TkxInputFields* options, const std::function<void()>& moreFilters)
{
    TkxDataSheetNode* view = sheet->Add(QStringLiteral("Vista"), QStringLiteral("Vista"), ntString);
    view->SetValue(activeView);
    view->EditStyle = 1;
    view->SetPopupMenu(viewsMenu);
    // The list is built later, after this function has returned, so the lambda holds its own copy
    // of windowClass.
    view->LookupListClass = [windowClass](QObject* owner) -> TkxLookUpList* {
        auto* list = new TluVistasQuery(owner);
        list->SetWindowClass(windowClass);
        list->SetConnection(MainConnection());
        return list;
    };
    view->OnButtonClick = [viewsMenu](TkxDataSheetNode*) { viewsMenu->popup(QCursor::pos()); };
    // An empty set of preset filters is passed as null, the same as having none.
    ShowFiltersInSheet(sheet, &design->Sources, &design->Filters, &design->CalculatedColumns,
                       fieldFilters && fieldFilters->Count() > 0 ? fieldFilters : nullptr);
    // Searched for only after ShowFiltersInSheet has run, so that the extra row is added below the
    // filters.
    TkxDataSheetNode* group = sheet->FindNode(kxModInputUtils::FiltersRow);
    TkxDataSheetNode* more = sheet->AddChild(group, kxModulQry::MoreFilters, ntText);
    more->EditStyle = 1;
    // Copies the callback; the reference parameter may be gone by the time the button is clicked.
    more->OnButtonClick = [moreFilters](TkxDataSheetNode*) { moreFilters(); };
    ShowInputFieldsInSheet(sheet, options);
    return view;
}

void ReadViewUserData(TkxModuleStoreForm& window, const QString& varName, TkxDBGrid* grid, TkxQueryMaker* design,
                      TkxInputFields& options, int& selectedNode)
{
    {
        TkxGridStorage storage(grid);
        window.ReadUserObject(QStringLiteral("Grid"), &storage);
        // A single column after the read counts as no stored layout, so it is removed.
        if (grid->Columns().Count() == 1) grid->Columns().Clear();
    }
    TkxModuleQueryUserStore store;
    window.ReadUserObject(varName, &store);
    // The store must be read before this point; filters and options are then overwritten from it.
    store.ApplyTo(design->Filters);
    store.ApplyOptionsTo(options);
    selectedNode = store.CurrentNode();
}

void WriteViewUserData(TkxModuleStoreForm& window, const QString& varName, TkxDataSheet* sheet, TkxQueryMaker* design,
                       TkxInputFields& options)
{
    TkxModuleQueryUserStore store;
    store.TakeFilters(design->Filters);
    store.TakeOptions(options);
    // Saves the row index that ReadViewUserData hands back as selectedNode. The grid layout is not
    // written here.
    store.SetCurrentNode(sheet->SelectedIndex());
    window.WriteUserObject(varName, &store);
}

bool ChooseMoreFilters(TkxQueryMaker* design)
{
    TkxFiltersSelectorEx selector;
    selector.Sources = &design->Sources;
    selector.CalculatedColumns = &design->CalculatedColumns;
    return selector.Execute(design->Filters);
}

void RunQueryDesignDialog(QWidget* parent, TkxQueryMaker* design, bool& columnsChanged, bool& filtersChanged)
{
    TkxModuleQueryDesign dialog(parent);
    dialog.QueryMaker = design;
    dialog.Execute();
    // Both flags are overwritten on every run, so the caller needs no initial values.
    columnsChanged = dialog.ColumnsChanged;
    filtersChanged = dialog.FiltersChanged;
}

} // namespace kxViewActions
