// The view actions that the query window and the selection wizard share:
// new view, save as and delete, each behind the user's design right. A
// window W offers CheckDesignRight, AskViewName, SaveViewUserData,
// SetActiveView, SaveView, SelectView, DesignView, ActiveView, Views and
// its filter Sheet.
#pragma once

#include "framework/data/kxMessages.h"
#include "framework/data/kxQueryViews.h"

#include <QString>

namespace kxViewActions {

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
