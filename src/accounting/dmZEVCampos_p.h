// What the accounting's data components share to decorate their declared
// columns: the field options of their column tables.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"

#include <QStringList>

namespace accounting::campos {

enum : unsigned {
    fRequired = 1u << 0,
    fCode = 1u << 1,
    fNullIfBlank = 1u << 2,
    fReadOnly = 1u << 3,    // not editable in controls
    fInsertOnly = 1u << 4,  // editable only while inserting
    fDateOnly = 1u << 5,
    fHidden = 1u << 6,
    fLeft = 1u << 7,
    fTextEditor = 1u << 8,
    fYesNo = 1u << 9,
    fCenter = 1u << 10,
};

// The money display format of the accounting's amounts.
inline const QString kFormatoImporte = QStringLiteral("#,##0.00##;; ");

// Decorates the declared column: caption, width (-1: none), options, the
// option texts (empty: none) and the pick window (empty: none).
inline TField* Campo(const TkxDataComponent& dc, const char* name, const QString& label, int width, unsigned options,
                     const QStringList& opciones = {}, const char* pick = nullptr)
{
    TField* f = dc.Decorate(QString::fromLatin1(name), label, width);
    TkxFieldAnnex* annex = GetFieldAnnex(f);
    if (options & fRequired) f->SetRequired(true);
    if (options & fHidden) f->SetVisible(false);
    if (options & fLeft) f->SetAlignment(Qt::AlignLeft);
    if (options & fCenter) f->SetAlignment(Qt::AlignHCenter);
    if (!opciones.isEmpty()) f->SetDisplayFormat(JoinOptions(opciones));
    if (annex) {
        if (options & fCode) annex->SetIsCode(true);
        if (options & fNullIfBlank) annex->NullIfBlank = true;
        if (options & fReadOnly) annex->InputKind = 1;
        if (options & fInsertOnly) annex->InputKind = 2;
        if (options & fDateOnly) annex->DateOnly = true;
        if (options & fTextEditor) annex->LongText = true;
        if (options & fYesNo) annex->SetIsBoolean(true);
        if (pick) annex->LookupModule = QString::fromLatin1(pick);
    }
    return f;
}

// The drop-down list registered under the class name, found when it drops down.
inline void ConLista(TField* f, const char* listClass)
{
    if (TkxFieldAnnex* annex = GetFieldAnnex(f)) annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(listClass));
}

} // namespace accounting::campos
