/*
 * Moves between records by key, from a find window or from a typed code. The key travels in the
 * windows' Link: PickRecordKey opens a find window in mode "LOOKUP", and OpenSelectedRecord,
 * seeing that mode, leaves the key in ResultValue and sets mrOk, which PickRecordKey waits for.
 */
#include "framework/windows/kxRecordNavigation.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"

void OpenSelectedRecord(TkxModuleFind& find, const QString& recordWindow)
{
    // Only the part before the first "|" is used: "125|130" gives "125".
    const QString key = find.ReturnSelectedKeys().section(u'|', 0, 0);
    if (find.Link().Mode() == QStringLiteral("LOOKUP")) {
        find.Link().ResultValue = key;
        find.Link().SetResultKind(QStringLiteral("PK"));
        find.SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* window = CreateModule(recordWindow);
    window->Link().InputValue = key;
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

QString PickRecordKey(const QString& findWindow)
{
    TkxModuleForm* window = CreateModule(findWindow);
    if (!window) return QString();
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->Link().SetMode(QStringLiteral("LOOKUP"));
    // The key is copied into the returned string before the guard frees the window that holds it.
    return window->ShowModuleModal() == mrOk ? window->Link().ResultValue.ToString() : QString();
}

void GoToTypedCode(TkxDataComponent& records, TkxDataComponent& check, const QString& keyField, const QString& code,
                   const QString& missing, bool& busy)
{
    if (busy || !records.GetActive()) return;
    // Cleared on every way out, or later codes would be ignored.
    struct Flag {
        bool& f;
        explicit Flag(bool& x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } flag(busy);
    const TDataSetState state = records.GetState();
    if (state == TDataSetState::Edit) {
        records.Cancel();
        if (check.SelectByPK(code)) {
            records.SelectByPKOrRaise(code);
        } else {
            ShowWarning(missing + code);
            records.FieldByName(keyField)->FocusControl();
        }
    } else if (state == TDataSetState::Insert && !code.trimmed().isEmpty() && check.SelectByPK(code)) {
        // Reached only when the code exists; a blank or unknown one leaves the new record as it
        // is.
        records.Cancel();
        records.SelectByPK(code);
    }
}
