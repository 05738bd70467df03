/*
 * Queries the exchange rates and opens single ones in a modal TqzGN013A. mfOnCreate describes
 * source, columns and order in the design; BuildQuery copies that design, completes it and opens
 * the result. OpenRecord takes the key from the current result row and InsertRate gives none, and
 * both end in ShowRate.
 */
#include "masters/ui/qzGN013.h"

#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"

namespace masters {

namespace {
const QString kSource = QStringLiteral("MonedasCotizaciones");
}

void TqzGN013::mfOnCreate()
{
    SetTitle(QStringLiteral("Cotizaciones Monedas"));
    dcMonedasCotizaciones = CreateDataComponent<TdcMonedasCotizaciones>(this, Connection());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcMonedasCotizaciones, kSource);
    for (const char* name : {"Fecha", "Moneda", "Cotizacion"}) def->Columns.Add(kSource, QString::fromLatin1(name));
    def->Order.Add(kSource, QStringLiteral("Fecha"));
    def->Order.Add(kSource, QStringLiteral("Moneda"));
    QMenu* menu = AddMenu(QStringLiteral("&Insertar"), QStringLiteral("mnuInsertar"));
    actInsertar = AddAction(QStringLiteral("&Insertar"), menu, 0, QStringLiteral("actInsertar"), QString(),
                            [this] { InsertRate(); });
}

void TqzGN013::BuildQuery()
{
    CopyDesign();
    // OpenRecord reads the key from the result row, so its columns have to be there even if the
    // design leaves them out; Find keeps one from being added twice.
    for (const QString& key : dcMonedasCotizaciones->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts))
        if (!QueryMaker()->Columns.Find(kSource, key)) QueryMaker()->Columns.Add(kSource, key);
    QueryMaker()->Prepare();
    QueryMaker()->Open();
}

void TqzGN013::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    // Currency comes first, then date: GN013A hands the pair unchanged to SelectByPK.
    ShowRate(Variant(VariantList{rows->FieldByName(QStringLiteral("Moneda"))->Value(),
                                 rows->FieldByName(QStringLiteral("Fecha"))->Value()}));
}

void TqzGN013::InsertRate()
{
    ShowRate(std::nullopt);
}

void TqzGN013::ShowRate(const std::optional<Variant>& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN013A"));
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    // Without a key InputValue stays untouched, and GN013A appends a row when it finds it empty.
    if (key) window->Link().InputValue = *key;
    window->ShowModuleModal();
}

} // namespace masters
