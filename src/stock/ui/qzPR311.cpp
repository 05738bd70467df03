/*
 * Builds the find window that both kinds of journal share. A subclass's mfOnCreate calls Preparar
 * with its title, its CodDiario and the window its rows open, and that lays down the starting
 * design. BuildQuery then turns the user's design into the working query and narrows it to that
 * CodDiario. OpenRecord builds the row's key from the same stored kind, so Preparar must run
 * before either of them.
 */
#include "stock/ui/qzPR311.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "stock/dmDiarios.h"

namespace stock {

namespace {
const QString kCabeceraBuscar = QStringLiteral("DiarioMovProductosCab");
} // namespace

void TqzBuscarDiarios::Preparar(const QString& titulo, int codDiario, const QString& ventana)
{
    SetTitle(titulo);
    m_codDiario = codDiario;
    m_ventana = ventana;
    dcCabecera = CreateDataComponent<TdcDiarioMovProductosCab>(this, Connection());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcCabecera);
    for (const char* f : {"Numero", "Fecha", "Motivo", "Centro", "Estado", "DocumentoExterno"})
        def->Columns.Add(kCabeceraBuscar, QString::fromLatin1(f));
    for (const char* f : {"Numero", "Fecha", "Motivo"}) def->Filters.Add(kCabeceraBuscar, QString::fromLatin1(f));
    def->Order.Add(kCabeceraBuscar, QStringLiteral("Fecha"), true);
    def->Order.Add(kCabeceraBuscar, QStringLiteral("Numero"), true);
}

void TqzBuscarDiarios::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // Put on the working query after CopyDesign, not on the design, so that the limit to one kind
    // is no part of what the user edits.
    q.Filters.Add(kCabeceraBuscar, QStringLiteral("CodDiario"))->Expression = QString::number(m_codDiario);
    q.ResultFields.Clear();
    // OpenRecord reads Numero from the rows, so the key fields are put back as columns when the
    // user's design has left them out; Find keeps them from being added twice.
    for (const char* f : {"CodDiario", "Numero"}) {
        q.ResultFields.Add(kCabeceraBuscar, QString::fromLatin1(f));
        if (!q.Columns.Find(kCabeceraBuscar, QString::fromLatin1(f))) q.Columns.Add(kCabeceraBuscar, QString::fromLatin1(f));
    }
    q.Prepare();
    q.Open();
    // Hidden because the filter above gives it the same value in each row.
    if (TField* f = q.GetQuery()->FindField(QStringLiteral("CodDiario"))) f->SetVisible(false);
    // The columns' widths in characters, so that the six of the design fit
    // the window.
    for (const auto& [campo, ancho] : {std::pair{"Numero", 10}, std::pair{"Motivo", 40}, std::pair{"Centro", 12},
                                       std::pair{"DocumentoExterno", 18}})
        if (TField* f = q.GetQuery()->FindField(QString::fromLatin1(campo))) f->SetDisplayWidth(ancho);
}

void TqzBuscarDiarios::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    // The key is [CodDiario, Numero]: with m_codDiario 1, a row numbered "000012" gives [1,
    // "000012"].
    const Variant clave = VarArrayOf({Variant(m_codDiario), Variant(rows->FieldByName(QStringLiteral("Numero"))->AsString())});
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = clave;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* diario = CreateModule(m_ventana);
    diario->Link().InputValue = clave;
    diario->Link().SetInputKind(QStringLiteral("PK"));
    diario->ShowModule();
}

void TqzPR311::mfOnCreate() { Preparar(QStringLiteral("Buscar Entradas/Salidas"), 0, QStringLiteral("TqzPR310")); }

} // namespace stock
