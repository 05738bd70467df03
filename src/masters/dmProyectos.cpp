/*
 * Describes the project tables to the data-component framework: sales projects, their links and
 * product lines, purchase projects, and the drop-down list of sales projects. Sales and purchase
 * projects share one set of looks, applied first, and then add or replace rows of their own. The
 * decorating helpers pass over fields a table lacks, which lets the same rows serve both. New
 * projects start as offers, and each save of a project stamps the time and the user. Product lines
 * carry calculated fields for the product's name and attributes. The state Finalizado closes a
 * project: CheckNotFinished stops on it and the list leaves it out.
 */
#include "masters/dmProyectos.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "framework/data/kxExceptions.h"

namespace masters {

namespace {

// What a field shows and accepts.
struct Look {
    const char* name;
    const char* caption;
    // 0 leaves the field's own width alone.
    int width = 0;
    bool required = false;
    bool code = false;     // trimmed code: also null when empty
    // Class name of a list; null keeps a list assigned by an earlier row.
    const char* lookup = nullptr;
    // Name of the window, stored in the annex as its LookupModule.
    const char* finder = nullptr;
};

// Applies each row to the field of that name. Apart from the caption, a row only adds: zero, false
// or null entries leave earlier settings in place, so two sets of rows can be applied one after
// the other to the same table.
void DecorateLooks(TkxDataComponent& dc, std::initializer_list<Look> looks)
{
    for (const Look& l : looks) {
        TField* f = dc.DataSet()->FindField(QString::fromLatin1(l.name));
        // Absent fields are skipped without a message, so a misspelt name shows up only as a field
        // left with its old caption.
        if (!f) continue;
        f->SetDisplayLabel(QString::fromUtf8(l.caption));
        if (l.width) f->SetDisplayWidth(l.width);
        if (l.required) f->SetRequired(true);
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        if (!annex) continue;
        // One flag sets both properties, so an optional code such as Pais is null when nothing is
        // chosen, not an empty text.
        if (l.code) {
            annex->SetIsCode(true);
            annex->NullIfBlank = true;
        }
        if (l.lookup) annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(l.lookup));
        if (l.finder) annex->LookupModule = QString::fromLatin1(l.finder);
    }
}

// Stores the option texts in the display format, in the order given. That order has to agree with
// the numbers the field holds.
void SetOptions(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    if (TField* f = dc.DataSet()->FindField(QString::fromLatin1(name))) f->SetDisplayFormat(JoinOptions(options));
}

// The list a library above masters keeps for the field (mastersContributions.h).
void SetSharedList(TkxDataComponent& dc, const char* name, TSharedList list)
{
    // The shared list is asked for here, while the fields are being defined, and not when the user
    // opens the drop-down.
    if (TField* f = dc.DataSet()->FindField(QString::fromLatin1(name)))
        if (TkxFieldAnnex* annex = GetFieldAnnex(f)) annex->LookupListClass = SharedList(list);
}

// Must stay in step with the values of TProyectoEstado, which the code below writes to and
// compares with Estado.
const QStringList kEstados = {QStringLiteral("Oferta"), QStringLiteral("Activo"), QStringLiteral("Finalizado")};

// The fields sales and purchase projects share.
void DecorateCommon(TkxDataComponent& dc)
{
    // FormaPago and Almacen name no list in their rows because theirs are shared lists, assigned
    // after the rows. Callers apply this set before their own, so a later row for the same field
    // has the last word on its caption.
    DecorateLooks(dc, {
                     {"Descripcion", "Descripción Proyecto", 35, true},
                     {"Direccion1", "Dirección"},
                     {"Direccion2", "Dirección 2ª Línea"},
                     {"Poblacion", "Población"},
                     {"CPostal", "C. Postal", 0, false, false, nullptr, "TqzGN039B"},
                     {"Comunidad", "Provincia", 0, false, true},
                     {"Pais", "Pais", 0, false, true, "TluPaises"},
                     {"Responsable", "Responsable", 20},
                     {"FormaPago", "Forma Pago", 0, false, true},
                     {"Almacen", "Almacen", 0, false, true},
                     {"Transportista", "Transportista", 0, false, true, "TluTransportistas"},
                     {"Portes", "Portes", 0, false, true, "TluPortes"},
                     {"Ruta", "Ruta", 0, false, true, "TluRutas"},
                     {"Telefono", "Teléfono", 12},
                     {"EMail", "EMail"},
                     {"Comentario", "Comentario", 60},
                     {"Estado", "Estado", 0, true},
                     {"Encargado", "Encargado"},
                     {"FechaInicio", "Fecha Inicio"},
                     {"FechaFinal", "Fecha Final"},
                     {"FechaAlta", "Fecha Alta"},
                     {"Actualizado", "Actualizado"},
                     {"Operador", "Operador", 0, false, false, "TluUsuarios"},
                 });
    SetOptions(dc, "Estado", kEstados);
    SetSharedList(dc, "FormaPago", TSharedList::PaymentMethods);
    SetSharedList(dc, "Almacen", TSharedList::Warehouses);
}

// Runs from BeforePost of both kinds of project and overwrites the two values on each save. Unlike
// the decorating helpers it uses FieldByName, as both columns are expected to exist.
void StampChange(TkxDataComponent& dc)
{
    dc.DataSet()->FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    dc.DataSet()->FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

} // namespace

// ------------------------------------------------------------ Proyectos

void TdcProyectos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Proyectos"));
}

// The common looks come first, then those of a sales project, then the shared lists, the free
// fields and the options.
void TdcProyectos::DefineFields()
{
    DecorateCommon(*this);
    DecorateLooks(*this, {
                        {"Codigo", "Código", 0, true, false, nullptr, "TqzPY010"},
                        {"Cliente", "Cliente", 0, true, false, nullptr, "TqzVE010"},
                        {"Nombre", "Nombre Cliente", 35},
                        {"ReferenciaCliente", "Referencia Cliente"},
                        {"MetodoFacturacion", "Metodo Facturación", 0, true},
                        {"TextoFactura", "Texto Factura", 60},
                        {"UltimaCertificacion", "Última Certificación"},
                        {"PartidaContable", "Partida Contable", 0, false, false, nullptr, "TqzZEV582"},
                        {"RegimenIVA", "Régimen IVA"},
                        {"eFacturaCAFiscal", "eFactura Centro Adm. Fiscal", 0, false, true},
                        {"eFacturaCAReceptor", "eFactura Centro Adm. Receptor", 0, false, true},
                        {"eFacturaCAPagador", "eFactura Centro Adm. Pagador", 0, false, true},
                        {"eFacturaCAComprador", "eFactura Centro Adm. Comprador", 0, false, true},
                        {"LibreMemo", "Libre Memo"},
                    });
    // The four centres of the electronic invoice choose from one and the same list.
    for (const char* centre : {"eFacturaCAFiscal", "eFacturaCAReceptor", "eFacturaCAPagador", "eFacturaCAComprador"})
        SetSharedList(*this, centre, TSharedList::AdministrativeCentres);
    // Captions the numbered free fields: six texts here, and three each of dates, integers and
    // numerics below. For n = 2, LibreTexto2 becomes "Libre Texto 2"; a number the table lacks is
    // skipped.
    for (int n = 1; n <= 6; ++n)
        if (TField* f = DataSet()->FindField(QStringLiteral("LibreTexto%1").arg(n))) f->SetDisplayLabel(QStringLiteral("Libre Texto %1").arg(n));
    for (int n = 1; n <= 3; ++n) {
        if (TField* f = DataSet()->FindField(QStringLiteral("LibreFecha%1").arg(n))) f->SetDisplayLabel(QStringLiteral("Libre Fecha %1").arg(n));
        if (TField* f = DataSet()->FindField(QStringLiteral("LibreEntero%1").arg(n))) f->SetDisplayLabel(QStringLiteral("Libre Entero %1").arg(n));
        if (TField* f = DataSet()->FindField(QStringLiteral("LibreNumerico%1").arg(n)))
            f->SetDisplayLabel(QStringLiteral("Libre Numérico %1").arg(n));
    }
    // Normal comes first, at position 0, which is the value OnNewRecord gives a new project.
    SetOptions(*this, "MetodoFacturacion", {QStringLiteral("Normal"), QStringLiteral("Certificación a Origen")});
    // Nine options, at positions 0 to 8; Intracomunitario, for example, is 4. Inserting one in the
    // middle would change what the stored numbers after it mean, so a new one goes at the end.
    SetOptions(*this, "RegimenIVA",
               {QStringLiteral("Normal"), QStringLiteral("Con Recargo"), QStringLiteral("Exento"), QStringLiteral("Especial"),
                QStringLiteral("Intracomunitario"), QStringLiteral("Exportación"), QStringLiteral("Inv. Sujeto Pasivo"),
                QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")});
}

// Estado and MetodoFacturacion are required fields, so giving them values here lets a new project
// be saved without the user touching them. Cliente is required too and is left for the user to
// fill in.
void TdcProyectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    DataSet()->FieldByName(QStringLiteral("FechaAlta"))->SetValue(CurrentDate());
    DataSet()->FieldByName(QStringLiteral("Estado"))->SetAsInteger(int(TProyectoEstado::Oferta));
    DataSet()->FieldByName(QStringLiteral("MetodoFacturacion"))->SetAsInteger(0);
}

void TdcProyectos::BeforePost()
{
    StampChange(*this);
}

// A guard for callers to run before an operation that a finished project does not allow. It looks
// at the current record only, and returns quietly for any state other than Finalizado.
void TdcProyectos::CheckNotFinished()
{
    if (DataSet()->FieldByName(QStringLiteral("Estado"))->AsInteger() == int(TProyectoEstado::Finalizado))
        RaiseStop(QStringLiteral("Este proyecto esta Terminado."));
}

// ------------------------------------------------------------ links

void TdcProyectosVinculos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("ProyectosVinculos"));
}

// A link needs its project and a name; the type and the target itself may stay empty.
void TdcProyectosVinculos::DefineFields()
{
    DecorateLooks(*this, {
                        {"Proyecto", "Proyecto", 0, true},
                        {"Nombre", "Nombre", 30, true},
                        {"Tipo", "Tipo"},
                        {"Vinculo", "Vinculo", 40},
                    });
    // Position 0 is a single space, so a link without a type shows as blank. Documento is 1, EMail
    // 2 and WEB Internet 3.
    SetOptions(*this, "Tipo", {QStringLiteral(" "), QStringLiteral("Documento"), QStringLiteral("EMail"), QStringLiteral("WEB Internet")});
    DataSet()->FieldByName(QStringLiteral("Tipo"))->SetAlignment(Qt::AlignLeft);
}

// ------------------------------------------------------------ products

void TdcProyectosProductos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("ProyectosProductos"));
}

// Codigo is here the code of the project the line belongs to, not a code of the line. Besides the
// table's columns, the method adds five calculated fields, which OnCalcFields fills.
void TdcProyectosProductos::DefineFields()
{
    DecorateLooks(*this, {
                        {"Codigo", "Código Proyecto", 10, true, true},
                        {"Producto", "Producto", 10, false, true, nullptr, "TqzPR010"},
                        {"UnidadMedida", "Unidad Medida", 0, false, true, "TluProductosUnidadesMed"},
                        {"Unidades", "Unidades", 6, true},
                        {"Cantidad", "Cantidad", 6, true},
                        {"Precio", "Precio", 0, true},
                        {"Dto1", "% Dto. 1", 4},
                        {"Dto2", "% Dto. 2", 4},
                        {"Dto3", "% Dto. 3", 4},
                        {"Comentario", "Comentario", 30},
                        {"BIOMaxHumedadImpurezas", "% Humedad + Impurezas Máx. (BIO)", 4},
                        {"BIOMaxAcidez", "% Acidez Máx. (BIO)", 4},
                    });
    // A unit is looked up together with the product of the line, not by its own code alone.
    if (TkxFieldAnnex* annex = GetFieldAnnex(DataSet()->FieldByName(QStringLiteral("UnidadMedida"))))
        annex->KeyPrefixFields = QStringLiteral("Producto");
    // The product's name and attributes, captioned as the company names its
    // product attributes.
    AddField(QStringLiteral("CALNombreProducto"), TFieldType::String, 50)->SetDisplayLabel(QStringLiteral("Nombre"));
    // The four titles come from the company parameters ProAtributo1Titulo to ProAtributo4Titulo.
    // They are read while the fields are defined, so a title changed later shows once a component
    // defines its fields again.
    for (int n = 1; n <= 4; ++n) {
        QString caption;
        // A parameter that cannot be read must not stop the lines from opening: the caption is
        // cleared and the general one below takes its place. Only errors derived from EkxBase are
        // treated so; others go on to the caller.
        try {
            caption = GetParametroEmpresa(Connection(), CurrentCompany(), QStringLiteral("ProAtributo%1Titulo").arg(n)).trimmed();
        } catch (const EkxBase&) {
            caption.clear();
        }
        // Covers both a failed read and a title left blank: for n = 3 the caption is "Atributo 3".
        if (caption.isEmpty()) caption = QStringLiteral("Atributo %1").arg(n);
        AddField(QStringLiteral("CALAtributo%1").arg(n), TFieldType::String, 12)->SetDisplayLabel(caption);
    }
}

// Looks the product up with the company stored in the line, not the current one, although the
// attribute captions follow the current company.
void TdcProyectosProductos::OnCalcFields()
{
    const std::optional<TProductoDescrito> producto =
        DescribeProduct(Connection(), DataSet()->FieldByName(QStringLiteral("Empresa"))->AsInteger(),
                        DataSet()->FieldByName(QStringLiteral("Producto"))->AsString());
    // With no description, for instance when the product is not found, the calculated fields are
    // not written.
    if (!producto) return;
    DataSet()->FieldByName(QStringLiteral("CALNombreProducto"))->SetAsString(producto->Nombre);
    // Field names count from 1 and the array from 0: CALAtributo1 takes Atributos[0] and
    // CALAtributo4 takes Atributos[3].
    for (int n = 1; n <= 4; ++n)
        DataSet()->FieldByName(QStringLiteral("CALAtributo%1").arg(n))->SetAsString(producto->Atributos[n - 1]);
}

// Both fields are required, so they start with a value instead of null. Precio is required as well
// but gets no value here.
void TdcProyectosProductos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    DataSet()->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(0);
    DataSet()->FieldByName(QStringLiteral("Unidades"))->SetAsCurrency(Money());
}

// ------------------------------------------------------------ purchase projects

void TdcProyectosCompra::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("ProyectosCompra"));
}

// Own rows follow the common ones and can replace them: Operador, captioned "Operador" by the
// common set, ends up as "Usuario". Only one free date, integer and numeric are captioned, hence
// without a number.
void TdcProyectosCompra::DefineFields()
{
    DecorateCommon(*this);
    DecorateLooks(*this, {
                        {"Codigo", "Código", 0, true, false, nullptr, "TqzPY110"},
                        {"Proveedor", "Proveedor", 0, true, false, nullptr, "TqzPV010"},
                        {"Nombre", "Nombre Proveedor", 35},
                        {"ReferenciaProveedor", "Referencia Proveedor"},
                        {"Operador", "Usuario", 0, false, false, "TluUsuarios"},
                        {"LibreTexto1", "Libre Texto 1"},
                        {"LibreTexto2", "Libre Texto 2"},
                        {"LibreFecha1", "Libre Fecha"},
                        {"LibreEntero1", "Libre Entero"},
                        {"LibreNumerico1", "Libre Numérico"},
                    });
}

// Starts as an offer dated today, like a sales project, but with no invoicing method to set.
void TdcProyectosCompra::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    DataSet()->FieldByName(QStringLiteral("FechaAlta"))->SetValue(CurrentDate());
    DataSet()->FieldByName(QStringLiteral("Estado"))->SetAsInteger(int(TProyectoEstado::Oferta));
}

void TdcProyectosCompra::BeforePost()
{
    StampChange(*this);
}

// ------------------------------------------------------------ lookup

TluProyectos::TluProyectos(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              // The list works on a TdcProyectos of its own, so it offers sales projects and not
              // purchase ones. Its key and order are Codigo, and it shows the description, the
              // customer's reference and the customer's name beside it.
              return CreateDataComponent<TdcProyectos>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion;ReferenciaCliente;Nombre"), QStringLiteral("Codigo"))
{
}

// Offers the projects that are not finished, and only those of one customer when the lookup key
// begins with a customer number. Without a data component there is nothing to load.
void TluProyectos::RefreshList()
{
    TkxDataComponent* dc = DataComponent();
    if (!dc) return;
    // Narrower than the 35 given in DefineFields; it affects only the component behind this list.
    for (const char* name : {"Descripcion", "Nombre"})
        if (TField* f = dc->DataSet()->FindField(QString::fromLatin1(name))) f->SetDisplayWidth(30);
    // 0 stands for no customer and leads to the unrestricted selection below.
    int customer = 0;
    try {
        Variant key;
        GetLookupKey(key);
        // The key may hold several values, of which the first is taken as the customer: a first
        // element of 430 gives customer 430. An empty key or an empty first element leaves 0.
        const VariantList values = key.Elements();
        if (!values.isEmpty() && !values.first().IsEmpty()) customer = values.first().ToInt();
    } catch (const EkxBase&) {
        // A key that raises an EkxBase error, while being fetched or converted, counts as no
        // customer, so the list still opens with the projects of all customers.
        customer = 0;
    }
    // Fields, values and operators pair up by position: for customer 430, Cliente = 430 and Estado
    // < Finalizado. The "<" relies on Finalizado being numbered above the open states; a new open
    // state with a higher number would be missing from the list.
    if (customer > 0)
        dc->SelectWhere({QStringLiteral("Cliente"), QStringLiteral("Estado")}, 0, QStringLiteral("Codigo"),
                        Variant(VariantList{Variant(customer), Variant(int(TProyectoEstado::Finalizado))}),
                        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("<"))}));
    else
        dc->SelectWhere({QStringLiteral("Estado")}, 0, QStringLiteral("Codigo"), Variant(int(TProyectoEstado::Finalizado)),
                        Variant(QStringLiteral("<")));
}

} // namespace masters
