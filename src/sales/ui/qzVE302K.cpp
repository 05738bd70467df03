/*
 * Lists the past prices of a customer and product and returns the chosen row in two forms, as a
 * record through Elegido() and as an array in the link. mfOnCreate ties the grid to the query of
 * m_historico, OpenData settles the search values and runs it, and OpenRecord copies the current
 * row out. Search values given through the setters must be in place before OpenData.
 */
#include "sales/ui/qzVE302K.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxDBQuery.h"
#include "masters/mastersCampos.h"

namespace sales {

namespace {
const QString kVe302kTitulo = QStringLiteral("Precios Cliente/Producto");
} // namespace

void TqzVE302K::mfOnCreate()
{
    SetTitle(kVe302kTitulo);
    m_historico = new TqzHistoricoPrecios(this, Connection());
    TkxQuery* q = m_historico->Query();
    DataSets().Add(q);
    SetDataSet(q);
    SetGridDataSet(q);
    SetDefaultColumns(QStringLiteral("TARIFA;Fecha;Precio;DTO_1;DTO_2;DTO_3;DTO_CLIENTE;CANTIDAD;PROYECTO;ALBARAN;"));
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzVE302K::OpenData()
{
    // An array in the link overrides what the setters stored; with any other input those values
    // stand. A date that is missing or empty leaves m_fecha alone, which starts as the moment the
    // window was built.
    if (Link().InputValue.IsArray()) {
        const VariantList valores = Link().InputValue.Elements();
        // value() gives a default element when the array is too short, so a missing customer or
        // product does not read out of range.
        m_cliente = valores.value(0).ToString();
        m_producto = valores.value(1).ToString();
        if (valores.size() > 2 && !valores.at(2).IsEmpty()) m_fecha = valores.at(2).ToDateTime();
    }
    // A blank product runs no query and leaves the general title; the customer is not tested.
    if (m_producto.trimmed().isEmpty()) return;
    m_historico->Execute(m_cliente, m_producto, m_fecha);
    SetTitle(m_cliente + u'/' + m_producto + QStringLiteral(" - ") + kVe302kTitulo);
    // Comes after Execute because it works on the fields the query has by then.
    FormatearColumnas();
}

void TqzVE302K::FormatearColumnas()
{
    TkxQuery* q = m_historico->Query();
    const QString precio = masters::FormatoEmpresa(QStringLiteral("FmtPrecioVenta"));
    const QString dtos = masters::FormatoEmpresa(QStringLiteral("FmtDtos"));
    // Formato points at the two local strings above, so the table must not outlive this call. A
    // null Formato means that the column gets a label and no number format.
    const struct {
        const char* Campo;
        const char* Titulo;
        const QString* Formato;
    } columnas[] = {
        {"Precio", "Precio", &precio},
        {"DTO_1", "% Dto. 1", &dtos},
        {"DTO_2", "% Dto. 2", &dtos},
        {"DTO_3", "% Dto. 3", &dtos},
        {"DTO_CANTIDAD", "% Dto. Cantidad", &dtos},
        {"DTO_CLIENTE", "% Dto. Cliente", &dtos},
        {"UNIDAD_MEDIDA", "Unidad Medida", nullptr},
        {"PROYECTO", "Proyecto", nullptr},
        {"Fecha", "Fecha", nullptr},
        {"TARIFA", "Tarifa", nullptr},
        {"ALBARAN", "Nº Documento", nullptr},
        {"CANTIDAD", "Cantidad", nullptr},
        {"CANTIDAD_A_FACTURAR", "Cantidad a Facturar", nullptr},
        {"UNIDADES", "Unidades", nullptr},
    };
    for (const auto& c : columnas) {
        TField* f = q->FindField(QString::fromLatin1(c.Campo));
        // Columns the query does not bring are skipped, so the table may name more than one result
        // holds.
        if (!f) continue;
        // Labels are read as UTF-8 because some, such as "Nº Documento", are not plain ASCII.
        f->SetDisplayLabel(QString::fromUtf8(c.Titulo));
        // An empty company format leaves both the display format and the alignment as they were.
        if (c.Formato && !c.Formato->isEmpty()) {
            f->SetDisplayFormat(*c.Formato);
            f->SetAlignment(Qt::AlignRight);
        }
    }
}

void TqzVE302K::OpenRecord()
{
    TkxQuery* q = m_historico->Query();
    if (q->Active() && !q->IsEmpty()) {
        m_elegido = m_historico->Fila();
        // Callers read this array by index, so the order is fixed: 0 is the price, 1 to 3 the line
        // discounts, 4 the quantity discount, 5 the customer discount and 6 the unit.
        Link().ResultValue = VarArrayOf({Variant(m_elegido.Precio), Variant(m_elegido.Dto1), Variant(m_elegido.Dto2),
                                         Variant(m_elegido.Dto3), Variant(m_elegido.DtoCantidad), Variant(m_elegido.DtoCliente),
                                         Variant(m_elegido.UnidadMedida)});
        SetModalResult(mrOk);
        return;
    }
    close();
}

} // namespace sales
