#include "stock/ui/qzPR335EMPL.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmTransporte.h"
#include "masters/mastersContributions.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/qmStock.h"

#include <QDateTime>
#include <QStringList>

namespace stock {

namespace {

const QString kCabTraspaso = QStringLiteral("TraspasosProductosCab");
const QString kCopiasPacking = QStringLiteral("Copias");

QString TextoDe(TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo))->AsString(); }

} // namespace

TqrPackingListBase::TqrPackingListBase(QObject* owner, TkxConnection* connection)
    : TkxQueryPageReport(owner), m_connection(connection)
{
    ReportName = QStringLiteral("Impresión Packing List");
    DesignAllowed = true;
    Layout = DisenoPackingListTraspaso();
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, connection, QStringLiteral("dcTraspasosProductosCab"));
    dcLineas = CreateDataComponent<TdcTraspasosProductosLin>(this, connection, QStringLiteral("dcTraspasosProductosLin"));
    AlmacenesOrigen = CreateDataComponent<products::TdcAlmacenes>(this, connection, QStringLiteral("AlmacenesOrigen"));
    AlmacenesDestino = CreateDataComponent<products::TdcAlmacenes>(this, connection, QStringLiteral("AlmacenesDestino"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcPaises = CreateDataComponent<masters::TdcPaises>(this, connection, QStringLiteral("dcPaises"));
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

    GetSources().Add(dcCabecera);
    GetResultFields().Add(kCabTraspaso, QStringLiteral("Numero"));
    GetOrder().Add(kCabTraspaso, QStringLiteral("Numero"));
    DataSets.Add(dcPickingList);
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcCabecera), static_cast<TkxDataComponent*>(dcLineas),
                                 static_cast<TkxDataComponent*>(AlmacenesOrigen), static_cast<TkxDataComponent*>(AlmacenesDestino),
                                 static_cast<TkxDataComponent*>(dcProductos), static_cast<TkxDataComponent*>(dcTransportistas),
                                 static_cast<TkxDataComponent*>(dcPaises)})
        DataSets.Add(dc->Query());
    DataSets.Add(CabeceraVars->DataSet());
    DataSets.Add(LineasVars->DataSet());
    Options.Add(kCopiasPacking, kCopiasPacking, ifInteger)->SetValue(Variant(1));

    // A package row positions the line; a line fills its variables.
    dcPickingList->AddListener([this](TDataChange cambio, TField*) {
        if (cambio != TDataChange::Scrolled && cambio != TDataChange::Opened) return;
        if (!dcPickingList->Active() || dcPickingList->IsEmpty() || dcLineas->DataSet()->IsEmpty()) return;
        dcLineas->DataSet()->Locate(QStringLiteral("Linea"), dcPickingList->FieldByName(QStringLiteral("Linea"))->Value());
    });
    dcLineas->DataSet()->AddListener([this](TDataChange cambio, TField*) {
        if (cambio == TDataChange::Scrolled || cambio == TDataChange::Opened) LlenarLineasVars();
    });
}

void TqrPackingListBase::AbrirPickingList(const QString& numero)
{
    dcPickingList->Close();
    dcPickingList->SetSQL(QStringList{
        QStringLiteral("SELECT E.EAN, E.TipoCodigoEAN, E.TipoEmbalaje, C.Linea, C.Pos, C.Cantidad"),
        QStringLiteral("FROM TraspasosProductosEmbalajes E JOIN TraspasosProductosEmbalajesContenido C ON "
                       "C.Empresa = E.Empresa AND C.Numero = E.Numero AND C.Pos = E.Pos "
                       "JOIN TraspasosProductosLin L ON L.Empresa = E.Empresa AND L.Numero = E.Numero AND L.Linea = C.Linea"),
        QStringLiteral("WHERE E.Empresa = :PEMPRESA AND E.Numero = :PNUMERO"),
        QStringLiteral("ORDER BY E.EAN, C.Linea")});
    dcPickingList->ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    dcPickingList->ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    dcPickingList->Open();
}

void TqrPackingListBase::PrepareOutput()
{
    TkxQueryPageReport::PrepareOutput();
    const Variant v = Options.FindByName(kCopiasPacking)->GetValue();
    SetCopies(v.IsNull() || v.ToInt() < 1 ? 1 : v.ToInt());
}

void TqrPackingListBase::BeforeExecute()
{
    TkxQueryPageReport::BeforeExecute();
    AbrirPickingList(QString());
}

void TqrPackingListBase::StartPage()
{
    TkxQueryPageReport::StartPage();
    TDataSet* vars = CabeceraVars->DataSet();
    if (!vars->Active() || vars->IsEmpty()) return;
    vars->Edit();
    TField* pagina = vars->FieldByName(QStringLiteral("Pagina"));
    pagina->SetAsInteger(pagina->AsInteger() + 1);
    vars->Post();
}

QString TqrPackingListBase::Clasificacion(const QString& tabla, const QString& codigo)
{
    if (codigo.isEmpty() || !dcClasificacion->SelectByPK(VariantList{Variant(tabla), Variant(codigo)})) return QString();
    return TextoDe(dcClasificacion, "Descripcion");
}

void TqrPackingListBase::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = numero.IsNull() || !dcCabecera->SelectByPK(numero);
    if (skip) return;
    if (currentCopy == 1) {
        AlmacenesOrigen->SelectByPKOrRaise(dcCabecera->FieldByName(QStringLiteral("AlmacenOrigen"))->Value());
        AlmacenesDestino->SelectByPKOrRaise(dcCabecera->FieldByName(QStringLiteral("AlmacenDestino"))->Value());
        EmailAddress = TextoDe(AlmacenesDestino, "EMail1");
    }
    const QString num = TextoDe(dcCabecera, "Numero");
    dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{Variant(num)},
                          VariantList{Variant(QStringLiteral("="))});
    AbrirPickingList(num);

    TDataSet* vars = CabeceraVars->DataSet();
    vars->Close();
    vars->Open();
    vars->Append();
    vars->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(0);
    vars->FieldByName(QStringLiteral("Copia"))->SetAsInteger(currentCopy);
    if (m_nombreUsuario)
        vars->FieldByName(QStringLiteral("NombreUsuario"))
            ->SetAsString(m_nombreUsuario(dcCabecera->FieldByName(QStringLiteral("Operador"))->AsInteger()));
    vars->FieldByName(QStringLiteral("FechaImpresion"))->SetAsDateTime(QDateTime::currentDateTime());
    vars->FieldByName(QStringLiteral("Clave1Descripcion"))->SetAsString(Clasificacion(QStringLiteral("CL01"), TextoDe(dcCabecera, "LibreClave1")));
    vars->FieldByName(QStringLiteral("Clave2Descripcion"))->SetAsString(Clasificacion(QStringLiteral("CL02"), TextoDe(dcCabecera, "LibreClave2")));
    vars->Post();
    dcTransportistas->SelectByPK(Variant(TextoDe(dcCabecera, "Transportista")));
    dcPaises->SelectByPK(Variant(TextoDe(AlmacenesDestino, "Pais")));
    LlenarLineasVars();
}

void TqrPackingListBase::LlenarLineasVars()
{
    if (m_enLineas) return;
    m_enLineas = true;
    TDataSet* vars = LineasVars->DataSet();
    vars->Close();
    vars->Open();
    vars->Append();
    if (dcLineas->DataSet()->Active() && !dcLineas->DataSet()->IsEmpty()) {
        const QString producto = TextoDe(dcLineas, "Producto");
        dcProductos->SelectByPK(Variant(producto));
        vars->FieldByName(QStringLiteral("Clave1Descripcion"))->SetAsString(Clasificacion(QStringLiteral("PR01"), TextoDe(dcLineas, "LibreClave1")));
        vars->FieldByName(QStringLiteral("Clave2Descripcion"))->SetAsString(Clasificacion(QStringLiteral("PR02"), TextoDe(dcLineas, "LibreClave2")));
        const QString lote = TextoDe(dcLineas, "NumeroSerie");
        TField* caducidad = dcLineas->FieldByName(QStringLiteral("FechaCaducidad"));
        if (!producto.isEmpty() && !lote.isEmpty() && !caducidad->IsNull()) {
            if (!m_fechaProduccion) m_fechaProduccion = new TqzGetFechaProduccionLote(this, m_connection);
            const QDateTime fecha = m_fechaProduccion->Execute(producto, caducidad->AsDateTime(), lote);
            if (fecha.isValid()) vars->FieldByName(QStringLiteral("FechaProduccion"))->SetAsDateTime(fecha);
        }
    }
    vars->Post();
    m_enLineas = false;
}

QString DisenoPackingListTraspaso()
{
    QStringList l;
    int n = 0;
    const auto entre = [](const QString& t) { return u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\''; };
    const auto caja = [&](int x, int y, int w) {
        l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False");
    };
    const auto rotulo = [&](int x, int y, int w, const QString& texto) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n);
        caja(x, y, w);
        l << QStringLiteral("        Caption = ") + entre(texto) << QStringLiteral("        Font.Style = [fsBold]") << QStringLiteral("      end");
    };
    const auto dato = [&](int x, int y, int w, const QString& ds, const QString& campo) {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n);
        caja(x, y, w);
        l << QStringLiteral("        DataSet = ") + ds << QStringLiteral("        DataField = ") + entre(campo)
          << QStringLiteral("        DataSetName = ") + entre(ds) << QStringLiteral("      end");
    };
    const QString cab = QStringLiteral("dcTraspasosProductosCab"), vars = QStringLiteral("CabeceraVars"),
                  pl = QStringLiteral("dcPickingList"), lin = QStringLiteral("dcTraspasosProductosLin");
    l << QStringLiteral("object PackingList_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20");
    l << QStringLiteral("    object Cabecera: TkxQRBand") << QStringLiteral("      Height = 100") << QStringLiteral("      BandType = rbDetail")
      << QStringLiteral("      ForceNewPage = True");
    rotulo(0, 0, 300, QStringLiteral("PACKING LIST"));
    rotulo(400, 0, 60, QStringLiteral("Copia:"));
    dato(460, 0, 40, vars, QStringLiteral("Copia"));
    rotulo(520, 0, 60, QString::fromUtf8("Página:"));
    dato(580, 0, 40, vars, QStringLiteral("Pagina"));
    rotulo(0, 26, 90, QStringLiteral("Traspaso:"));
    dato(90, 26, 140, cab, QStringLiteral("Numero"));
    rotulo(260, 26, 60, QStringLiteral("Fecha:"));
    dato(320, 26, 140, cab, QStringLiteral("Fecha"));
    rotulo(0, 50, 90, QStringLiteral("Origen:"));
    dato(90, 50, 200, QStringLiteral("AlmacenesOrigen"), QStringLiteral("Descripcion"));
    rotulo(320, 50, 90, QStringLiteral("Destino:"));
    dato(410, 50, 230, QStringLiteral("AlmacenesDestino"), QStringLiteral("Descripcion"));
    rotulo(0, 80, 160, QStringLiteral("SSCC"));
    rotulo(160, 80, 60, QString::fromUtf8("Línea"));
    rotulo(220, 80, 120, QStringLiteral("Producto"));
    rotulo(340, 80, 150, QString::fromUtf8("Descripción"));
    rotulo(490, 80, 80, QStringLiteral("Lote"));
    rotulo(570, 80, 70, QStringLiteral("Envases"));
    l << QStringLiteral("    end");
    l << QStringLiteral("    object Contenido: TkxQRSubDetail") << QStringLiteral("      Height = 18") << QStringLiteral("      DataSet = ") + pl
      << QStringLiteral("      DataSetName = ") + entre(pl);
    dato(0, 0, 160, pl, QStringLiteral("EAN"));
    dato(160, 0, 60, pl, QStringLiteral("Linea"));
    dato(220, 0, 120, lin, QStringLiteral("Producto"));
    dato(340, 0, 150, lin, QStringLiteral("Descripcion"));
    dato(490, 0, 80, lin, QStringLiteral("NumeroSerie"));
    dato(570, 0, 70, pl, QStringLiteral("Cantidad"));
    l << QStringLiteral("    end") << QStringLiteral("  end");
    for (const QString& ds : {pl, cab, lin, QStringLiteral("AlmacenesOrigen"), QStringLiteral("AlmacenesDestino"), QStringLiteral("dcProductos"),
                              vars, QStringLiteral("LineasVars")})
        l << QStringLiteral("  object %1: TkxDesignDataSet").arg(ds) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TqzPR335EMPL::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Packing List"));
    report = new TqrPackingListBase(this, Connection());
    SetReport(report);
}

} // namespace stock
