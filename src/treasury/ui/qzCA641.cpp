/*
 * Searches collection remittances and passes on the number of the one picked. The same data
 * component is a source of both the design query and the run query, each on the main connection's
 * data. BuildQuery makes Numero the result field, and SelectRecord relies on that when it takes
 * the result values as the remittance's key.
 */
#include "treasury/ui/qzCA641.h"

#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kRemesasCA641 = QStringLiteral("RemesasCobros");
}

void TqzCA641::mfOnCreate()
{
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasCobros>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcRemesas);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcRemesas);
    SetTitle(QStringLiteral("Buscar Remesas Cobros"));
    AddSelectMenu();
}

void TqzCA641::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Numero", "Banco", "Fecha", "FechaDescuento", "Tipo", "Estado", "Comentario"})
        design.Columns.Add(kRemesasCA641, QString::fromLatin1(f));
    for (const char* f : {"Numero", "Banco", "Fecha", "FechaDescuento", "Estado"}) design.Filters.Add(kRemesasCA641, QString::fromLatin1(f));
    design.Order.Add(kRemesasCA641, QStringLiteral("Numero"), true);
}

void TqzCA641::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Cleared first so that Numero stays the single result field however often the query is run; a
    // second field would change the key that SelectRecord hands over.
    q->ResultFields.Clear();
    q->ResultFields.Add(kRemesasCA641, QStringLiteral("Numero"));
    q->Prepare();
    q->Open();
}

void TqzCA641::SelectRecord()
{
    const Variant numero = QueryMaker()->ResultFields.GetValues();
    // A pick returns the key through the link and closes with OK; otherwise the same key becomes
    // the input of a new remittance window and this one stays open.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = numero;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* remesa = CreateModule(QStringLiteral("TqzCA640"));
    if (!remesa) return;
    remesa->Link().InputValue = numero;
    remesa->Link().SetInputKind(QStringLiteral("PK"));
    remesa->ShowModule();
}

} // namespace treasury
