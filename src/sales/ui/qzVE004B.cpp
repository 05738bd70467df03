/*
 * Looks up one of a customer's delivery addresses and hands its code back through the link. The
 * customer has to be known before the first query, so BeforeShowModule takes it from the link
 * ahead of the inherited start, unless SetCliente gave it. BuildQuery then confines the search to
 * that customer in both search modes, and SelectRecord ends the window with the chosen code.
 */
#include "sales/ui/qzVE004B.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "sales/dmClientes.h"
#include "sales/pcDireccionesEnvio.h"

#include <QLineEdit>

namespace sales {

namespace {
const QString kVe004bTabla = QStringLiteral("ClientesDirEnvio");
} // namespace

void TqzVE004B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Dirección Envío"));
    dcDirEnvio = CreateDataComponent<TdcClientesDirEnvio>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcDirEnvio);
    QueryMaker()->Sources.Add(dcDirEnvio);
    AddSelectMenu();
    SearchOnShow = true;
}

void TqzVE004B::BeforeShowModule()
{
    // The customer comes as the input value, alone or followed by the text
    // typed so far; it is no value to look up.
    if (Link().InputValue.IsArray()) {
        const VariantList valores = Link().InputValue.Elements();
        m_cliente = valores.value(0).ToInt();
        m_texto = valores.value(1).ToString();
    } else if (!Link().InputValue.IsEmpty()) {
        m_cliente = Link().InputValue.ToInt();
    }
    // Emptied before the inherited call, which would otherwise still find the customer code there.
    Link().InputValue = Variant();
    TkxModuleFind::BeforeShowModule();
    if (!m_texto.trimmed().isEmpty()) {
        SetSearchMode(true);
        // Filled before Search(), because BuildQuery reads the box in simple mode. A text of
        // blanks alone never gets here.
        edtTexto->setText(m_texto);
        Search();
    }
}

void TqzVE004B::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Nombre", "Responsable", "Direccion1", "Poblacion", "Transportista", "HorarioReparto", "Comentario"})
        design.Columns.Add(kVe004bTabla, QString::fromLatin1(f));
    for (const char* f : {"Codigo", "Nombre", "Poblacion"}) design.Filters.Add(kVe004bTabla, QString::fromLatin1(f));
    design.Order.Add(kVe004bTabla, QStringLiteral("Codigo"));
}

void TqzVE004B::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // A view may leave Codigo out, but SelectRecord reads it from the result by name.
    if (!q.Columns.Find(kVe004bTabla, QStringLiteral("Codigo"))) q.Columns.Add(kVe004bTabla, QStringLiteral("Codigo"));
    q.ResultFields.Add(kVe004bTabla, QStringLiteral("Codigo"));
    if (SimpleMode()) {
        // The simple search drops the view's own filters and matches the typed text; the other
        // branch keeps them and adds the customer.
        q.Filters.Clear();
        FiltrarDireccionesEnvio(q, m_cliente, edtTexto->text());
    } else {
        FiltrarClienteDireccionesEnvio(q, m_cliente);
    }
    OpenQuery();
}

void TqzVE004B::SelectRecord()
{
    // With no result or no row the modal result stays unset, so the window remains open.
    if (!ResultOpen()) return;
    TDataSet* ds = ResultSource()->DataSet();
    if (ds->IsEmpty()) return;
    Link().ResultValue = ds->FieldByName(QStringLiteral("Codigo"))->Value();
    Link().SetResultKind(QStringLiteral("PK"));
    SetModalResult(mrOk);
}

} // namespace sales
