/*
 * Prepares the data a packing list is printed from: the package contents of one document, a header
 * row and a row of values for the current line. A concrete report hands its lines to EnlazarLineas
 * once; the lines of a document then have to be loaded before AbrirPickingList, because opening
 * the packages already looks up a line. From there a package row moves the lines, and the line
 * reached refills LineasVars. NuevasCabeceraVars starts the header row of a copy, and StartPage
 * counts its pages.
 */
#include "stock/ui/qrPackingList.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/mastersContributions.h"
#include "products/dmProductos.h"
#include "stock/qmStock.h"

#include <QDateTime>
#include <QStringList>

namespace stock {

namespace {

const QString kOpcionCopias = QStringLiteral("Copias");

} // namespace

TqrPackingList::TqrPackingList(QObject* owner, TkxConnection* connection, const QString& prefijo)
    : TkxQueryPageReport(owner), m_connection(connection), m_prefijo(prefijo)
{
    ReportName = QStringLiteral("Impresión Packing List");
    DesignAllowed = true;
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcClasificacion = CreateDataComponent<masters::TdcTablasClasificacion>(this, connection, QStringLiteral("dcTablasClasificacion"));
    dcPickingList = new TkxQuery(this);
    dcPickingList->setObjectName(QStringLiteral("dcPickingList"));
    dcPickingList->SetConnection(connection);
    m_nombreUsuario = masters::UserNameReader(this, connection);

    CabeceraVars = new TkxMemoryDataComponent(this, QStringLiteral("CabeceraVars"));
    CabeceraVars->Initialize();
    CabeceraVars->AddIntegerField(QStringLiteral("Pagina"));
    CabeceraVars->AddIntegerField(QStringLiteral("Copia"));
    CabeceraVars->AddStringField(QStringLiteral("NombreUsuario"), 50);
    CabeceraVars->AddDateTimeField(QStringLiteral("FechaImpresion"));
    // NuevasCabeceraVars leaves these three addresses empty, for its caller to fill in.
    for (const char* campo : {"DireccionPostal", "DireccionFiscal", "DireccionEnvio"})
        CabeceraVars->AddStringField(QString::fromLatin1(campo), 255);
    CabeceraVars->AddStringField(QStringLiteral("Clave1Descripcion"), 40);
    CabeceraVars->AddStringField(QStringLiteral("Clave2Descripcion"), 40);
    CabeceraVars->DataSet()->Open();
    LineasVars = new TkxMemoryDataComponent(this, QStringLiteral("LineasVars"));
    LineasVars->Initialize();
    LineasVars->AddStringField(QStringLiteral("Clave1Descripcion"), 40);
    LineasVars->AddStringField(QStringLiteral("Clave2Descripcion"), 40);
    LineasVars->AddDateTimeField(QStringLiteral("FechaProduccion"));
    LineasVars->DataSet()->Open();
    DataSets.Add(dcPickingList);
    DataSets.Add(dcProductos->Query());
    DataSets.Add(CabeceraVars->DataSet());
    DataSets.Add(LineasVars->DataSet());
    Options.Add(kOpcionCopias, kOpcionCopias, ifInteger)->SetValue(Variant(1));
}

void TqrPackingList::EnlazarLineas(TkxDataComponent* lineas)
{
    // Set before the listeners, which read it. A second call would add a second pair of listeners,
    // so this is called once.
    m_lineas = lineas;
    // A package row positions the line; a line fills its variables.
    dcPickingList->AddListener([this](TDataChange cambio, TField*) {
        if (cambio != TDataChange::Scrolled && cambio != TDataChange::Opened) return;
        if (!dcPickingList->Active() || dcPickingList->IsEmpty() || m_lineas->DataSet()->IsEmpty()) return;
        m_lineas->DataSet()->Locate(QStringLiteral("Linea"), dcPickingList->FieldByName(QStringLiteral("Linea"))->Value());
    });
    m_lineas->DataSet()->AddListener([this](TDataChange cambio, TField*) {
        if (cambio == TDataChange::Scrolled || cambio == TDataChange::Opened) LlenarLineasVars();
    });
}

void TqrPackingList::AbrirPickingList(const QString& numero)
{
    const QString e = m_prefijo + QStringLiteral("Embalajes"), c = m_prefijo + QStringLiteral("EmbalajesContenido"),
                  l = m_prefijo + QStringLiteral("Lin");
    dcPickingList->Close();
    dcPickingList->SetSQL(QStringList{
        QStringLiteral("SELECT %1.EAN, %1.TipoCodigoEAN, %1.TipoEmbalaje, %2.Linea, %2.Pos, %2.Cantidad").arg(e, c),
        QStringLiteral("FROM %1 JOIN %2 ON %2.Empresa = %1.Empresa AND %2.Numero = %1.Numero AND %2.Pos = %1.Pos "
                       "JOIN %3 ON %3.Empresa = %1.Empresa AND %3.Numero = %1.Numero AND %3.Linea = %2.Linea")
            .arg(e, c, l),
        QStringLiteral("WHERE %1.Empresa = :PEMPRESA AND %1.Numero = :PNUMERO").arg(e),
        QStringLiteral("ORDER BY %1.EAN, %2.Linea").arg(e, c)});
    dcPickingList->ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    dcPickingList->ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    dcPickingList->Open();
}

Variant TqrPackingList::OpcionCopias() const { return Options.FindByName(kOpcionCopias)->GetValue(); }

void TqrPackingList::BeforeExecute()
{
    TkxQueryPageReport::BeforeExecute();
    // A blank number opens the query with its fields in place but, as long as no document has a
    // blank number, without rows.
    AbrirPickingList(QString());
}

void TqrPackingList::StartPage()
{
    TkxQueryPageReport::StartPage();
    TDataSet* vars = CabeceraVars->DataSet();
    if (!vars->Active() || vars->IsEmpty()) return;
    vars->Edit();
    TField* pagina = vars->FieldByName(QStringLiteral("Pagina"));
    // The count starts at 0 in NuevasCabeceraVars, so a copy of three pages shows 1, 2 and 3 and
    // the next copy starts again at 1.
    pagina->SetAsInteger(pagina->AsInteger() + 1);
    vars->Post();
}

QString TqrPackingList::Clasificacion(const QString& tabla, const QString& codigo)
{
    // A blank code skips the search, and an unknown one gives an empty text too. The component is
    // shared between the searches, so the description is read at once.
    if (codigo.isEmpty() || !dcClasificacion->SelectByPK(VariantList{Variant(tabla), Variant(codigo)})) return QString();
    return dcClasificacion->FieldByName(QStringLiteral("Descripcion"))->AsString();
}

TDataSet* TqrPackingList::NuevasCabeceraVars(int copia, int operador, const QString& clave1, const QString& clave2)
{
    TDataSet* vars = CabeceraVars->DataSet();
    // Closing and reopening drops the row of the copy before, leaving one row after the append.
    vars->Close();
    vars->Open();
    vars->Append();
    vars->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(0);
    vars->FieldByName(QStringLiteral("Copia"))->SetAsInteger(copia);
    if (m_nombreUsuario) vars->FieldByName(QStringLiteral("NombreUsuario"))->SetAsString(m_nombreUsuario(operador));
    vars->FieldByName(QStringLiteral("FechaImpresion"))->SetAsDateTime(QDateTime::currentDateTime());
    vars->FieldByName(QStringLiteral("Clave1Descripcion"))->SetAsString(Clasificacion(QStringLiteral("CL01"), clave1));
    vars->FieldByName(QStringLiteral("Clave2Descripcion"))->SetAsString(Clasificacion(QStringLiteral("CL02"), clave2));
    // The row is handed back still being appended: the caller can add its own fields and has to
    // post it.
    return vars;
}

void TqrPackingList::LlenarLineasVars()
{
    // Filling the row runs other searches and LineaMostrada, which may move the lines again; a
    // nested call leaves at once instead of starting the row afresh halfway.
    if (m_enLineas || !m_lineas) return;
    m_enLineas = true;
    TDataSet* vars = LineasVars->DataSet();
    vars->Close();
    vars->Open();
    vars->Append();
    // Without a current line the row is posted blank, so the print does not keep the values of the
    // line before.
    if (m_lineas->DataSet()->Active() && !m_lineas->DataSet()->IsEmpty()) {
        const auto texto = [this](const char* campo) { return m_lineas->FieldByName(QString::fromLatin1(campo))->AsString(); };
        const QString producto = texto("Producto");
        dcProductos->SelectByPK(Variant(producto));
        LineaMostrada(producto);
        vars->FieldByName(QStringLiteral("Clave1Descripcion"))->SetAsString(Clasificacion(QStringLiteral("PR01"), texto("LibreClave1")));
        vars->FieldByName(QStringLiteral("Clave2Descripcion"))->SetAsString(Clasificacion(QStringLiteral("PR02"), texto("LibreClave2")));
        const QString lote = texto("NumeroSerie");
        TField* caducidad = m_lineas->FieldByName(QStringLiteral("FechaCaducidad"));
        // The production date is looked up only with product, batch and expiry date at hand; the
        // helper is created at first need and kept for later lines. An invalid result leaves the
        // field null.
        if (!producto.isEmpty() && !lote.isEmpty() && !caducidad->IsNull()) {
            if (!m_fechaProduccion) m_fechaProduccion = new TqzGetFechaProduccionLote(this, m_connection);
            const QDateTime fecha = m_fechaProduccion->Execute(producto, caducidad->AsDateTime(), lote);
            if (fecha.isValid()) vars->FieldByName(QStringLiteral("FechaProduccion"))->SetAsDateTime(fecha);
        }
    }
    vars->Post();
    m_enLineas = false;
}

} // namespace stock
