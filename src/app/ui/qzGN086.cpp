/*
 * Shows which companies a group may open and saves the answer as a list of exceptions. LoadGroup
 * must come before Execute: it keeps the group's name and creates the rows that Execute reads
 * back, taking each company number from the row's name.
 */
#include "app/ui/qzGN086.h"

#include "app/dmUsuarios.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"

namespace app {

namespace {

const QString kRowPrefix = QStringLiteral("ID_");

} // namespace

void TqzGN086::mfOnCreate()
{
    RequireAdministrator();
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
}

void TqzGN086::LoadGroup(const QString& group)
{
    m_group = group;
    SetTitle(QStringLiteral("Acceso a Empresas - ") + group);
    const QList<int> denied = GroupDeniedCompanies(*Connection(), group);
    OptionSheet->Clear();
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQLText(QStringLiteral("SELECT ID, Nombre FROM Empresa ORDER BY ID"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.Fields()[0]->AsInteger();
        TkxDataSheetNode* row = OptionSheet->Add(QString::number(id) + QStringLiteral(" - ") + q.Fields()[1]->AsString(),
                                                 kRowPrefix + QString::number(id), ntBoolean);
        // The stored list holds denials, so the value is inverted: with company 2 denied, 1 and 3
        // show yes and 2 shows no. A company added later starts as yes.
        row->SetValue(Variant(!denied.contains(id)));
    }
}

void TqzGN086::Execute()
{
    QList<int> denied;
    for (int i = 1; i < OptionSheet->ItemCount(); ++i) {
        TkxDataSheetNode* row = OptionSheet->Items(i);
        if (!row->Name().startsWith(kRowPrefix)) continue;
        bool number = false;
        // "ID_12" gives 12. A name whose remainder is not a number leaves the flag false and the
        // row is ignored.
        const int id = row->Name().mid(kRowPrefix.size()).toInt(&number);
        if (number && !row->GetValue().ToBool()) denied << id;
    }
    SaveGroupDeniedCompanies(*Connection(), m_group, denied);
    SetModalResult(mrOk);
}

} // namespace app
