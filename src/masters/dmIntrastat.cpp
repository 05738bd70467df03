/*
 * Defines the foreign-trade code tables, their drop-down lists and the rows three of them can be
 * filled with. Each component binds itself to a schema table by name and then sets up its fields;
 * the four Intrastat tables share one helper for that, while Incoterms has a column more and does
 * it alone. The fixed rows are plain data that a caller passes, with a component, to
 * AppendStandardRows, which writes them through the ordinary append and post. The lists create
 * their components through a factory built from the class, and RegisterIntrastat makes both
 * families known by name.
 */
#include "masters/dmIntrastat.h"

#include "framework/data/kxFields.h"
#include "masters/mastersSchema.h"

namespace masters {

namespace {

// A code and a description, both required.
void InDefineTable(TkxDataComponent* dc, const QString& caption, int descriptionWidth)
{
    // Works for any table that has columns named exactly Codigo and Descripcion; the caller
    // chooses just the caption and the width. A change here reaches the four Intrastat tables at
    // once, but not Incoterms.
    dc->SetCaption(caption);
    dc->Decorate<TkxStringField>("Codigo", QStringLiteral("Código"))->SetRequired(true);
    dc->Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), descriptionWidth)->SetRequired(true);
}

// Turns a component class into the factory a list expects. The lambda captures nothing, so it can
// be called at any later time, and its stated return type gives every class the same signature
// although each call creates a different DC.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory InFactory()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(o, connection);
    };
}

// Every list below uses these two texts for its key and columns, and the standard rows use the
// first as a field name. They are built during the program's static initialization, so a static
// object of another unit must not create a list or ask for the rows before then.
const QString kInCodigo = QStringLiteral("Codigo");
const QString kInCodigoDescripcion = QStringLiteral("Codigo;Descripcion");

} // namespace

// Rows are matched to fields by position: value 0 goes to Fields[0], value 1 to Fields[1]. Nothing
// is looked up first, so a code that is already in the table is left for the post to accept or
// refuse. No transaction is opened here either; a caller that wants all the rows or none has to
// supply one. An empty set of rows returns 0, though a closed component is still opened.
int AppendStandardRows(TkxDataComponent& dc, const TStandardRows& rows)
{
    if (!dc.GetActive()) dc.SelectAll();
    dc.DisableControls();
    // The destructor turns the controls back on both at the normal return and when a row's error
    // leaves the function, so the DisableControls above is always matched by one EnableControls.
    struct Enable {
        TkxDataComponent& dc;
        ~Enable() { dc.EnableControls(); }
    } enable{dc};
    int written = 0;
    for (const QStringList& row : rows.Rows) {
        dc.Append();
        try {
            // QStringList::value gives an empty text for an index past the end, so a row shorter
            // than Fields writes empty texts into its last columns instead of failing. Values
            // beyond Fields.size() are ignored.
            for (int i = 0; i < rows.Fields.size(); ++i) dc.FieldByName(rows.Fields[i])->SetAsString(row.value(i));
            dc.Post();
        } catch (...) {
            // Setting a value or posting can fail with the new row still pending, and it has to be
            // dropped before the controls come back on. If the component is already in Browse
            // there is nothing left to cancel.
            if (dc.GetState() != TDataSetState::Browse) dc.Cancel();
            // Rethrows the original error, so the caller gets no count: if the third row fails,
            // two rows are already posted and the rest are never tried.
            throw;
        }
        ++written;
    }
    return written;
}

// ------------------------------------------------------------ Intrastat codes

void TdcIntraestatCodigosNC::GetParams(TkxDCParams& params)
{
    // This table's name is spelt Intraestat, unlike the other three. The schema entry is asked for
    // by this text, so the spelling must stay the same on both sides.
    params.Table = &masters::Table(QStringLiteral("IntraestatCodigosNC"));
}

void TdcIntraestatCodigosNC::DefineFields()
{
    InDefineTable(this, QStringLiteral("Codigos NC Intraestat"), 50);
}

void TdcIntrastatModoTransporte::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("IntrastatModoTransporte"));
}

void TdcIntrastatModoTransporte::DefineFields()
{
    InDefineTable(this, QStringLiteral("Modos Transporte Intrastat"), 50);
}

const TStandardRows& TdcIntrastatModoTransporte::StandardRows()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The codes are texts in insertion order; a code added here also needs its place in that
    // order.
    static const TStandardRows rows{
        {kInCodigo, QStringLiteral("Descripcion")},
        {
            {QStringLiteral("1"), QStringLiteral("MARITIMO")},
            {QStringLiteral("2"), QStringLiteral("FERROCARRIL")},
            {QStringLiteral("3"), QStringLiteral("CARRETERA")},
            {QStringLiteral("4"), QStringLiteral("AEREO")},
            {QStringLiteral("5"), QStringLiteral("POSTALES")},
            {QStringLiteral("7"), QStringLiteral("INSTALACIONES FIJAS")},
            {QStringLiteral("8"), QStringLiteral("NAVEGACIÓN INTERIOR")},
            {QStringLiteral("9"), QStringLiteral("AUTOPROPULSIÓN")},
        }};
    return rows;
}

void TdcIntrastatNaturalezaTransaccion::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("IntrastatNaturalezaTransaccion"));
}

void TdcIntrastatNaturalezaTransaccion::DefineFields()
{
    // The descriptions of this table run to whole sentences, far longer than the transport modes,
    // and the width is 120 here against 50 in the other Intrastat tables.
    InDefineTable(this, QStringLiteral("Naturaleza Transacción Intrastat"), 120);
}

const TStandardRows& TdcIntrastatNaturalezaTransaccion::StandardRows()
{
    // A description does not identify a row: 7 and 70 share one text, 8 and 80 another, and both
    // 19 and 29 read "Otras". Only the code tells them apart, so anything that searches these rows
    // must go by Codigo.
    static const TStandardRows rows{
        {kInCodigo, QStringLiteral("Descripcion")},
        {
            {QStringLiteral("11"), QStringLiteral("Compraventa en firme")},
            {QStringLiteral("12"), QStringLiteral("Entrega para venta a la vista o de prueba, para consignación o con la mediación de un agente comisionista")},
            {QStringLiteral("13"), QStringLiteral("Trueque (compensación en especies)")},
            {QStringLiteral("14"), QStringLiteral("Arrendamiento financiero (alquiler-venta)")},
            {QStringLiteral("15"), QStringLiteral("Compras personales de viajeros")},
            {QStringLiteral("19"), QStringLiteral("Otras")},
            {QStringLiteral("21"), QStringLiteral("Devolución de mercancías")},
            {QStringLiteral("22"), QStringLiteral("Sustitución de mercancías devueltas")},
            {QStringLiteral("23"), QStringLiteral("Sustitución (por ejemplo bajo garantía) de mercancías no devueltas")},
            {QStringLiteral("29"), QStringLiteral("Otras")},
            {QStringLiteral("31"), QStringLiteral("Mercancías suministradas en el marco de programas de ayuda promovidos o financiados parcial o totalmente por la Comunidad Europea")},
            {QStringLiteral("32"), QStringLiteral("Otras ayudas gubernamentales")},
            {QStringLiteral("33"), QStringLiteral("Otras ayudas (privadas, organizaciones no gubernamentales)")},
            {QStringLiteral("41"), QStringLiteral("Mercancías destinadas a regresar al país de exportación inicial")},
            {QStringLiteral("42"), QStringLiteral("Mercancías no destinadas a regresar al país de exportación inicial")},
            {QStringLiteral("44"), QStringLiteral("Operaciones con vistas a una transformación o una reparación: Reparación o mantenimiento a título gratuitos")},
            {QStringLiteral("45"), QStringLiteral("Operaciones con vistas a una transformación o una reparación: Reparación o mantenimiento a título oneroso")},
            {QStringLiteral("51"), QStringLiteral("Mercancías que regresan al país de exportación inicial")},
            {QStringLiteral("52"), QStringLiteral("Mercancías que no regresan al país de exportación inicial")},
            {QStringLiteral("54"), QStringLiteral("Operaciones consiguientes a una transformación: Reparación o mantenimiento a título gratuitos")},
            {QStringLiteral("55"), QStringLiteral("Operaciones consiguientes a una transformación: Reparación o mantenimiento a título oneroso")},
            {QStringLiteral("61"), QStringLiteral("Alquiler, préstamo arrendamiento operativo")},
            {QStringLiteral("62"), QStringLiteral("Otros usos temporales")},
            {QStringLiteral("7"), QStringLiteral("Operaciones en el marco de programas comunes de defensa u otros programas intergubernamentales de fabricación conjunta (ejemplo Airbus)")},
            {QStringLiteral("70"), QStringLiteral("Operaciones en el marco de programas comunes de defensa u otros programas intergubernamentales de fabricación conjunta (ejemplo Airbus)")},
            {QStringLiteral("8"), QStringLiteral("Suministro de materiales y maquinaria en el marco de un contrato general de construcción o de ingeniería civil para el que no sea necesaria una facturación sepa")},
            {QStringLiteral("80"), QStringLiteral("Suministro de materiales y maquinaria en el marco de un contrato general de construcción o de ingeniería civil para el que no sea necesaria una facturación sepa")},
            {QStringLiteral("91"), QStringLiteral("Alquiler, préstamo y arrendamiento operativo superior a 24 meses")},
            {QStringLiteral("99"), QStringLiteral("Otra")},
        }};
    return rows;
}

void TdcIntrastatPuerto::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("IntrastatPuerto"));
}

void TdcIntrastatPuerto::DefineFields()
{
    // Like the commodity codes, the ports have no StandardRows, so AppendStandardRows has nothing
    // ready to write for them.
    InDefineTable(this, QStringLiteral("Puertos Intrastat"), 50);
}

// ------------------------------------------------------------ Incoterms

void TdcIncoterms::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Incoterms"));
}

void TdcIncoterms::DefineFields()
{
    // The fields are set up here rather than through InDefineTable because of the extra English
    // column. Unlike in that helper, none of the three is marked as required, so an Incoterm
    // without a description is not stopped by these settings.
    SetCaption(QStringLiteral("Incoterms"));
    TkxStringField* codigo = Decorate<TkxStringField>("Codigo", QStringLiteral("Código"), 6);
    codigo->GetAnnex()->SetIsCode(true);
    codigo->GetAnnex()->InputKind = 2;
    Decorate<TkxStringField>("DescripcionIngles", QStringLiteral("Descripciónn Ingles"), 60);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 60);
}

const TStandardRows& TdcIncoterms::StandardRows()
{
    // Here each row has three values, with the English text before the Spanish one. Changing the
    // order of Fields without reordering every row would store the texts in each other's columns,
    // and nothing would raise an error, since both are plain texts.
    static const TStandardRows rows{
        {kInCodigo, QStringLiteral("DescripcionIngles"), QStringLiteral("Descripcion")},
        {
            {QStringLiteral("CFR"), QStringLiteral("Cost and Freight (named destination port)"), QStringLiteral("Coste y flete (puerto de destino convenido)")},
            {QStringLiteral("CIF"), QStringLiteral("Cost, Insurance and Freight (named destination port)"), QStringLiteral("Ccoste, seguro y flete (puerto de destino convenido)")},
            {QStringLiteral("CIP"), QStringLiteral("Carriage and Insurance Paid (To) (named place of destination)"), QStringLiteral("Transporte y seguro pagados hasta (lugar de destino convenido)")},
            {QStringLiteral("CPT"), QStringLiteral("Carriage Paid To (named place of destination)"), QStringLiteral("Transporte pagado hasta (lugar de destino convenido)")},
            {QStringLiteral("DAP"), QStringLiteral("Delivered At Place (named destination place)"), QStringLiteral("Entregado en un punto (lugar de destino convenido)")},
            {QStringLiteral("DAT"), QStringLiteral("Delivered At Terminal (named port)"), QStringLiteral("Entregado en terminal (puerto de destino convenido)")},
            {QStringLiteral("DDP"), QStringLiteral("Delivered Duty Paid (named destination place)"), QStringLiteral("Entregada derechos pagados (lugar de destino convenido)")},
            {QStringLiteral("EXW"), QStringLiteral("Ex Works (named place)"), QStringLiteral("En fábrica (lugar convenido)")},
            {QStringLiteral("FAS"), QStringLiteral("Free Alongside Ship (named loading port)"), QStringLiteral("Franco al costado del buque (puerto de carga convenido)")},
            {QStringLiteral("FCA"), QStringLiteral("Free Carrier (named place)"), QStringLiteral("Franco transportista (lugar convenido)")},
            {QStringLiteral("FOB"), QStringLiteral("Free On Board (named loading port)"), QStringLiteral("Franco a bordo (puerto de carga convenido)")},
        }};
    return rows;
}

// ------------------------------------------------------------ lookup lists

TluIntraestatCodigosNC::TluIntraestatCodigosNC(QObject* owner)
    : TkxDataComponentLookUpList(owner, InFactory<TdcIntraestatCodigosNC>(), kInCodigo, kInCodigoDescripcion, kInCodigo)
{
    // The module is named by text, so the compiler cannot notice a wrong one. Each list in this
    // unit has a different name, which matters when one of these constructors is copied for a new
    // table.
    SetModuleName(QStringLiteral("TqzGN042"));
}

TluIntrastatModoTransporte::TluIntrastatModoTransporte(QObject* owner)
    : TkxDataComponentLookUpList(owner, InFactory<TdcIntrastatModoTransporte>(), kInCodigo, kInCodigoDescripcion, kInCodigo)
{
    SetModuleName(QStringLiteral("TqzGN048"));
}

TluIntrastatNaturalezaTransaccion::TluIntrastatNaturalezaTransaccion(QObject* owner)
    : TkxDataComponentLookUpList(owner, InFactory<TdcIntrastatNaturalezaTransaccion>(), kInCodigo, kInCodigoDescripcion,
                                 kInCodigo)
{
    SetModuleName(QStringLiteral("TqzGN049"));
}

TluIntrastatPuerto::TluIntrastatPuerto(QObject* owner)
    : TkxDataComponentLookUpList(owner, InFactory<TdcIntrastatPuerto>(), kInCodigo, kInCodigoDescripcion, kInCodigo)
{
    SetModuleName(QStringLiteral("TqzGN050"));
}

// The shared column text shows the code with the Spanish description; DescripcionIngles does not
// appear in this list.
TluIncoterms::TluIncoterms(QObject* owner)
    : TkxDataComponentLookUpList(owner, InFactory<TdcIncoterms>(), kInCodigo, kInCodigoDescripcion, kInCodigo)
{
    SetModuleName(QStringLiteral("TqzGN043"));
}

// Has to run before anything asks for one of these classes by name. Components and lists are
// registered by separate calls, so a new table with a drop-down list needs a line in both groups.
void RegisterIntrastat()
{
    RegisterDataComponentClass<TdcIntraestatCodigosNC>();
    RegisterDataComponentClass<TdcIntrastatModoTransporte>();
    RegisterDataComponentClass<TdcIntrastatNaturalezaTransaccion>();
    RegisterDataComponentClass<TdcIntrastatPuerto>();
    RegisterDataComponentClass<TdcIncoterms>();
    RegisterLookUpListClass<TluIntraestatCodigosNC>();
    RegisterLookUpListClass<TluIntrastatModoTransporte>();
    RegisterLookUpListClass<TluIntrastatNaturalezaTransaccion>();
    RegisterLookUpListClass<TluIntrastatPuerto>();
    RegisterLookUpListClass<TluIncoterms>();
}

} // namespace masters
