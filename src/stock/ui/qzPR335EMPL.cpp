#include "stock/ui/qzPR335EMPL.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmTransporte.h"
#include "products/dmAlmacenes.h"
#include "stock/dmTraspasos.h"

#include <QDateTime>
#include <QStringList>

namespace stock {

namespace {

const QString kCabTraspaso = QStringLiteral("TraspasosProductosCab");

QString TextoDe(TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo))->AsString(); }

} // namespace

TqrPackingListBase::TqrPackingListBase(QObject* owner, TkxConnection* connection)
    : TqrPackingList(owner, connection, QStringLiteral("TraspasosProductos"))
{
    Layout = DisenoPackingListTraspaso();
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, connection, QStringLiteral("dcTraspasosProductosCab"));
    dcLineas = CreateDataComponent<TdcTraspasosProductosLin>(this, connection, QStringLiteral("dcTraspasosProductosLin"));
    AlmacenesOrigen = CreateDataComponent<products::TdcAlmacenes>(this, connection, QStringLiteral("AlmacenesOrigen"));
    AlmacenesDestino = CreateDataComponent<products::TdcAlmacenes>(this, connection, QStringLiteral("AlmacenesDestino"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcPaises = CreateDataComponent<masters::TdcPaises>(this, connection, QStringLiteral("dcPaises"));
    GetSources().Add(dcCabecera);
    GetResultFields().Add(kCabTraspaso, QStringLiteral("Numero"));
    GetOrder().Add(kCabTraspaso, QStringLiteral("Numero"));
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcCabecera), static_cast<TkxDataComponent*>(dcLineas),
                                 static_cast<TkxDataComponent*>(AlmacenesOrigen), static_cast<TkxDataComponent*>(AlmacenesDestino),
                                 static_cast<TkxDataComponent*>(dcTransportistas), static_cast<TkxDataComponent*>(dcPaises)})
        DataSets.Add(dc->Query());
    EnlazarLineas(dcLineas);
}

void TqrPackingListBase::PrepareOutput()
{
    TkxQueryPageReport::PrepareOutput();
    const Variant v = OpcionCopias();
    SetCopies(v.IsNull() || v.ToInt() < 1 ? 1 : v.ToInt());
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
    NuevasCabeceraVars(currentCopy, dcCabecera->FieldByName(QStringLiteral("Operador"))->AsInteger(), TextoDe(dcCabecera, "LibreClave1"),
                       TextoDe(dcCabecera, "LibreClave2"))
        ->Post();
    dcTransportistas->SelectByPK(Variant(TextoDe(dcCabecera, "Transportista")));
    dcPaises->SelectByPK(Variant(TextoDe(AlmacenesDestino, "Pais")));
    LlenarLineasVars();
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
