// What the query window and the selection wizard share about saved views:
// the filter sheet of the active view, each user's values of a view, the
// "[Más Filtros...]" and "Diseñar Consulta" dialogs, and the view actions
// new view, save as and delete, each behind the user's design right. For the
// actions a window W offers CheckDesignRight, AskViewName, SaveViewUserData,
// SetActiveView, SaveView, SelectView, DesignView, ActiveView, Views and its
// filter Sheet.
#pragma once

#include "framework/data/kxMessages.h"
#include "framework/data/kxQueryViews.h"

#include <QString>

#include <functional>

class QMenu;
class QWidget;
class TkxDataSheet;
class TkxDataSheetNode;
class TkxDBGrid;
class TkxFieldFilters;
class TkxInputFields;
class TkxModuleStoreForm;
class TkxQueryMaker;

namespace kxViewActions {

// Refills the sheet: the "Vista" row (the views of the window class, the
// views menu on its button), the design's filters (with the preset field
// filters when there are any) ending in "[Más Filtros...]", which runs
// moreFilters, and the option fields. Returns the "Vista" row.
TkxDataSheetNode* FillViewSheet(TkxDataSheet* sheet, const QString& activeView, QMenu* viewsMenu,
                                const QString& windowClass, TkxQueryMaker* design, TkxFieldFilters* fieldFilters,
                                TkxInputFields* options, const std::function<void()>& moreFilters);
// The user's values of a view (user object varName): the grid layout
// "Grid" (one column: none stored), the filter texts, the options and the
// row that was selected.
void ReadViewUserData(TkxModuleStoreForm& window, const QString& varName, TkxDBGrid* grid, TkxQueryMaker* design,
                      TkxInputFields& options, int& selectedNode);
void WriteViewUserData(TkxModuleStoreForm& window, const QString& varName, TkxDataSheet* sheet, TkxQueryMaker* design,
                       TkxInputFields& options);
// "[Más Filtros...]" over the design's sources; true when the filters changed.
bool ChooseMoreFilters(TkxQueryMaker* design);
// "Diseñar Consulta" over the design maker.
void RunQueryDesignDialog(QWidget* parent, TkxQueryMaker* design, bool& columnsChanged, bool& filtersChanged);

// "Nueva Vista": a name, the view stored under it and opened in the designer.
template <class W> void NewView(W& w)
{
    w.CheckDesignRight();
    QString name;
    if (!w.AskViewName(QStringLiteral("Nueva Vista"), name) || name.trimmed().isEmpty()) return;
    w.SaveViewUserData();
    w.SetActiveView(name.trimmed());
    w.SaveView();
    w.SelectView(name.trimmed());
    w.DesignView();
}

// "Guardar Vista como": the active view stored under another name.
template <class W> void SaveViewAs(W& w)
{
    w.CheckDesignRight();
    QString name = w.ActiveView();
    if (!w.AskViewName(QStringLiteral("Guardar Vista como"), name) || name.trimmed().isEmpty()) return;
    w.SetActiveView(name.trimmed());
    w.SaveView();
    w.SaveViewUserData();
    w.SelectView(name.trimmed());
}

// "Eliminar": after the question, the active view goes and the default one opens.
template <class W> void DeleteView(W& w)
{
    w.CheckDesignRight();
    const QString active = w.ActiveView();
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + active + u'?')) return;
    if (w.Views().DeleteView(active)) {
        w.SelectView(w.Views().GetDefaultViewName());
        w.Sheet->setFocus();
    }
}

} // namespace kxViewActions
