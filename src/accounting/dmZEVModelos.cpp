/*
 * Defines the data components for the accounting entry models, the report definitions and a table
 * of free codes, plus the look-up lists over three of them. Each component names its table in
 * GetParams and describes its fields in DefineFields, with labels, widths, flags and option texts.
 * The two header components also stamp their rows: creation and update data when a row begins,
 * update data again before each post. The entry model header can show how many lines a model has,
 * through a small counting query that is kept and re-run for each row.
 */
#include "accounting/dmZEVModelos.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxSession.h"

namespace accounting {

using namespace campos;

namespace {

// The stamps of a new row: created and updated now, by the current user.
void ModelosSellarNuevo(TkxDataComponent& dc)
{
    // The clock is read once so that FechaCreado and Actualizado of a new row hold exactly the
    // same instant; two reads could differ.
    const QDateTime ahora = CurrentDateTime();
    dc.FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(ahora);
    dc.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(ahora);
    dc.FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(CurrentUserNumber());
    dc.FieldByName(QStringLiteral("ActualizadoPor"))->SetAsInteger(CurrentUserNumber());
}

// The stamps of every save: updated now, by the current user.
void ModelosSellarGuardado(TkxDataComponent& dc)
{
    // FechaCreado and CreadoPor are left alone here, so they keep the values given when the row
    // began. The first save also passes through here, so Actualizado can already be later than
    // FechaCreado on a row saved just once.
    dc.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(CurrentDateTime());
    dc.FieldByName(QStringLiteral("ActualizadoPor"))->SetAsInteger(CurrentUserNumber());
}

void ModelosAlineadoDerecha(TField* f) { f->SetAlignment(Qt::AlignRight); }

} // namespace

// ------------------------------------------------------------ line counter

TNURBuscarLineas::TNURBuscarLineas(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    // A caller's connection is only borrowed. Without one, the object opens its own and holds it
    // in m_own for as long as it lives.
    if (!connection) {
        m_own = CreateFormsConnection();
        m_own->SetMode(1); // it only reads
        m_own->Open();
        connection = m_own.get();
    }
    m_query = new TkxQuery(this);
    m_query->SetConnection(connection);
    // The SQL is set once; later calls change just PARAM_CODIGO and run the query again.
    m_query->SetSQL({QStringLiteral("SELECT Count(*)"), QStringLiteral("FROM ZEVModelosAsientoLin"),
                     QStringLiteral("WHERE Codigo = :PARAM_CODIGO")});
    m_query->SetColumnTypes({TFieldType::Integer});
}

// The query is also a QObject child, but QObject deletes its children after the members of this
// class are destroyed. Left to that, the query would outlive m_own, so it is deleted by hand
// first.
TNURBuscarLineas::~TNURBuscarLineas()
{
    delete m_query; // before the connection it reads
    m_query = nullptr;
}

// Code 0 gives an empty text without touching the database, while a model that has no lines gives
// "0 Líneas". With three lines the text is "3 Líneas".
void TNURBuscarLineas::GetTextoLineas(int codigo, QString& texto)
{
    texto.clear();
    if (codigo == 0) return;
    m_query->ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo);
    RerunQuery(*m_query);
    // The condition groups as (empty or null) ? 0 : count, so a missing result is shown as zero
    // lines.
    const qint64 lineas = m_query->IsEmpty() || m_query->Fields()[0]->IsNull() ? 0 : m_query->Fields()[0]->AsLargeInt();
    texto = QString::number(lineas) + QStringLiteral(" Líneas");
}

// ------------------------------------------------------------ entry models

void TdcZEVModelosAsientoCab::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVModelosAsientoCab"));
}

void TdcZEVModelosAsientoCab::DefineFields()
{
    SetCaption(QStringLiteral("Modelos Asiento Cab."));
    TField* codigo = Campo(*this, "Codigo", QStringLiteral("Código"), -1, fRequired);
    // Accepts 1 to 32767: 0 and 32768 are refused, and null passes here because absence is the
    // concern of fRequired. The value is read as 64 bits so that the message can quote a large
    // entry as it was typed.
    codigo->OnValidate = [](TField* f) {
        const qint64 v = f->AsLargeInt();
        if (!f->IsNull() && (v < 1 || v > 32767))
            RaiseFieldError(f, QStringLiteral("%1 no es un valor válido. El rango permitido es de 1 a 32767").arg(v));
    };
    Campo(*this, "Descripcion", QStringLiteral("Descripción"), 30, fRequired);
    Campo(*this, "Grupo", QStringLiteral("Grupo"), -1, 0);
    Campo(*this, "Comentario", QStringLiteral("Comentario"), -1, 0);
    Campo(*this, "CreadoPor", QStringLiteral("CreadoPor"), -1, 0);
    Campo(*this, "FechaCreado", QStringLiteral("FechaCreado"), -1, 0);
    Campo(*this, "Actualizado", QStringLiteral("Actualizado"), -1, 0);
    Campo(*this, "ActualizadoPor", QStringLiteral("ActualizadoPor"), -1, 0);
    // Not a value the user types: OnCalcFields fills this text.
    TField* lineas = AddField(QStringLiteral("CALLineas"), TFieldType::String, 100);
    lineas->SetDisplayLabel(QStringLiteral("Líneas"));
    lineas->SetDisplayWidth(10);
}

void TdcZEVModelosAsientoCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    ModelosSellarNuevo(*this);
}

void TdcZEVModelosAsientoCab::BeforePost()
{
    ModelosSellarGuardado(*this);
}

// With ContarLineas off the field is set to an empty text and no query runs. With it on, each
// calculated row costs one count query, which matters in long lists.
void TdcZEVModelosAsientoCab::OnCalcFields()
{
    QString texto;
    if (ContarLineas) {
        // Made once, on the component's connection, and re-run per row.
        if (!m_buscarLineas) m_buscarLineas = new TNURBuscarLineas(this, Connection());
        m_buscarLineas->GetTextoLineas(FieldByName(QStringLiteral("Codigo"))->AsInteger(), texto);
    }
    FieldByName(QStringLiteral("CALLineas"))->SetAsString(texto);
}

void TdcZEVModelosAsientoLin::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVModelosAsientoLin"));
}

void TdcZEVModelosAsientoLin::DefineFields()
{
    SetCaption(QStringLiteral("Modelos Asiento Lin."));
    Campo(*this, "Codigo", QStringLiteral("Código"), -1, fRequired | fReadOnly);
    Campo(*this, "Linea", QStringLiteral("Línea"), -1, fRequired | fReadOnly);
    Campo(*this, "Descripcion", QStringLiteral("Descripción"), 20, 0);
    Campo(*this, "Cuenta", QStringLiteral("Cuenta"), -1, fCode, {}, "TqzZEV512D");
    // The option texts go by position with a blank first, so Debe is at 1 and Haber at 2. In this
    // and the lists below, a text inserted in the middle would shift those after it.
    ModelosAlineadoDerecha(Campo(*this, "Signo", QStringLiteral("Signo"), -1, 0,
                                 {QString(), QStringLiteral("Debe"), QStringLiteral("Haber")}));
    Campo(*this, "Importe", QStringLiteral("Importe"), 15, 0);
    // The leading blank puts Recibida at 1 and Emitida at 2, one higher than the values of
    // TLibroIVA (0 and 1). Convert between the two; don't cast. Positions 3 and 4 are the
    // cash-basis variants.
    ModelosAlineadoDerecha(Campo(*this, "LibroFras", QStringLiteral("Libro Fras."), -1, 0,
                                 {QString(), QStringLiteral("Recibida"), QStringLiteral("Emitida"),
                                  QStringLiteral("Recibida (IVA Pago)"), QStringLiteral("Emitida (IVA Cobro)")}));
    // These positions are a numbering of their own: cash-basis VAT is at 10 here, whereas
    // kTipoFacturaCriterioCaja, the invoice kind, is 7.
    ModelosAlineadoDerecha(Campo(*this, "TipoIVA", QStringLiteral("Tipo IVA"), -1, 0,
                                 {QString(), QStringLiteral("General (Fra. Emitida)"), QStringLiteral("General (Fra. Recibida)"),
                                  QStringLiteral("No Deducible (Fra. Recibida)"), QStringLiteral("Importación/Exportación"),
                                  QStringLiteral("Intracomunitario"), QStringLiteral("Bienes Inversión"), QStringLiteral("Especial"),
                                  QStringLiteral("Exento (Fra. Emitida)"), QStringLiteral("Inv. de Sujeto Pasivo"),
                                  QStringLiteral("Criterio IVA de Caja"), QStringLiteral("Agencias de Viaje")}));
    ModelosAlineadoDerecha(Campo(*this, "Cartera", QStringLiteral("Cartera"), -1, 0,
                                 {QString(), QStringLiteral("Pagos"), QStringLiteral("Cobros")}));
    ModelosAlineadoDerecha(Campo(*this, "Condicion", QStringLiteral("Condición"), -1, 0,
                                 {QString(), QStringLiteral("Si importe <> cero")}));
}

// ------------------------------------------------------------ report definitions

void TdcZEVInformesCab::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVInformesCab"));
}

void TdcZEVInformesCab::DefineFields()
{
    SetCaption(QStringLiteral("Cabeceras Informes"));
    // The look-up list is given by its class name as text, so renaming the class at the end of
    // this file means changing this string too; the compiler won't notice a mismatch.
    ConLista(Campo(*this, "Codigo", QStringLiteral("Codigo"), -1, fRequired | fInsertOnly), "TluZEVInformesCab");
    Campo(*this, "Nombre", QStringLiteral("Nombre"), 50, fRequired);
    Campo(*this, "CreadoPor", QStringLiteral("CreadoPor"), -1, 0);
    // Both dates are required, and OnNewRecord fills them, so a new row has them without any
    // typing.
    Campo(*this, "FechaCreado", QStringLiteral("FechaCreado"), -1, fRequired);
    Campo(*this, "Actualizado", QStringLiteral("Actualizado"), -1, fRequired);
    Campo(*this, "ActualizadoPor", QStringLiteral("ActualizadoPor"), -1, 0);
    Campo(*this, "Comentario", QStringLiteral("Comentario"), 50, 0);
}

void TdcZEVInformesCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    ModelosSellarNuevo(*this);
}

void TdcZEVInformesCab::BeforePost()
{
    ModelosSellarGuardado(*this);
}

void TdcZEVInformesLin::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVInformesLin"));
}

void TdcZEVInformesLin::DefineFields()
{
    SetCaption(QStringLiteral("Líneas Informes"));
    // One list serves both ImprimirI and ImprimirD, which keeps the choices of the two sides the
    // same. "Si" comes first, at position 0, and OnNewRecord relies on that.
    const QStringList imprimir{QStringLiteral("Si"), QStringLiteral("No"), QStringLiteral("Importe > 0"),
                               QStringLiteral("Importe < 0")};
    Campo(*this, "Codigo", QStringLiteral("Codigo"), -1, 0);
    Campo(*this, "Linea", QStringLiteral("Linea"), -1, 0);
    Campo(*this, "TextoI", QStringLiteral("Texto I."), 30, 0);
    Campo(*this, "FormulaI", QStringLiteral("Formula I."), 30, 0);
    Campo(*this, "ImprimirI", QStringLiteral("Imprimir I."), -1, fLeft, imprimir);
    Campo(*this, "TextoD", QStringLiteral("Texto D."), 30, 0);
    Campo(*this, "FormulaD", QStringLiteral("Formula D."), 30, 0);
    Campo(*this, "ImprimirD", QStringLiteral("Imprimir D."), -1, fLeft, imprimir);
    Campo(*this, "EstiloLetra", QStringLiteral("Tipo Letra"), -1, fLeft | fHidden,
          {QStringLiteral("Normal"), QStringLiteral("Subrayada"), QStringLiteral("Negrita"), QStringLiteral("Italica")});
}

// Zero selects the first option of each list, so a new line starts with "Si" on both sides and the
// "Normal" letter style. Reordering those lists would change these defaults.
void TdcZEVInformesLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    for (const char* name : {"ImprimirI", "ImprimirD", "EstiloLetra"}) FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

// ------------------------------------------------------------ free codes

void TdcZEVTablaLibre1::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVTablaLibre1"));
}

void TdcZEVTablaLibre1::DefineFields()
{
    SetCaption(QStringLiteral("ZEV Tabla Libre"));
    Campo(*this, "Codigo", QStringLiteral("Código"), -1, 0);
    Campo(*this, "Descripcion", QStringLiteral("Descripción"), -1, 0);
}

// ------------------------------------------------------------ look-up lists

TluZEVModelosAsientoCab::TluZEVModelosAsientoCab(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcZEVModelosAsientoCab>(o, c); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    // The factory passed above leaves ContarLineas as the component initialises it, so whether
    // this list runs the count queries depends on that default.
    SetModuleName(QStringLiteral("TqzZEV513"));
}

// Unlike the other two lists, this one sets no module name. It shows Nombre, with Codigo as the
// key.
TluZEVInformesCab::TluZEVInformesCab(QObject* owner)
    : TkxDataComponentLookUpList(
          owner, [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcZEVInformesCab>(o, c); },
          QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Codigo"))
{
}

// The field names here are plain text and must match those that TdcZEVTablaLibre1::DefineFields
// creates; a field renamed there has to be renamed here.
TluZEVTablaLibre1::TluZEVTablaLibre1(QObject* owner)
    : TkxDataComponentLookUpList(
          owner, [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcZEVTablaLibre1>(o, c); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzZEV524"));
}

} // namespace accounting
