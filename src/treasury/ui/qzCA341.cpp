/*
 * Searches the payment remittances and acts on the row chosen. mfOnCreate prepares the design,
 * BuildQuery runs a copy of it with the remittance number as the result key, and OpenRecord either
 * returns that number to a caller or opens the remittance, depending on the link's mode.
 */
#include "treasury/ui/qzCA341.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kCa341Remesas = QStringLiteral("RemesasPagos");
const QString kCa341Numero = QStringLiteral("Numero");
} // namespace

void TqzCA341::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Relaciones de Pagos"));
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasPagos>(this, Connection());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcRemesas);
    // Defaults are added only to a design without columns, so an existing one is not given
    // duplicates.
    if (def->Columns.Count() == 0) {
        for (const char* name : {"Numero", "Fecha", "FechaPago", "Banco", "Tipo", "Estado"})
            def->Columns.Add(kCa341Remesas, QString::fromLatin1(name));
        for (const char* name : {"Numero", "Fecha", "Banco", "Estado"}) def->Filters.Add(kCa341Remesas, QString::fromLatin1(name));
        def->Order.Add(kCa341Remesas, kCa341Numero);
    }
}

void TqzCA341::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // OpenRecord reads Numero by name, so it must be in the query even if the user's design
    // dropped it.
    if (!q.Columns.Find(kCa341Remesas, kCa341Numero)) q.Columns.Add(kCa341Remesas, kCa341Numero);
    // Cleared first so that the key is Numero alone, whatever the copied design or an earlier run
    // left here.
    q.ResultFields.Clear();
    q.ResultFields.Add(kCa341Remesas, kCa341Numero);
    q.Prepare();
    q.Open();
}

void TqzCA341::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    const Variant numero = rows->FieldByName(kCa341Numero)->Value();
    // A lookup caller gets the number through the link, and the modal result ends the window; no
    // remittance window is opened.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = numero;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzCA340"));
    w->Link().InputValue = numero;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

} // namespace treasury
