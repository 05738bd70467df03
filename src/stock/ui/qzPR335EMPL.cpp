/*
 * Prints the packing list of a transfer. A query on the header table yields transfer numbers, and
 * AcceptRecord loads the header, warehouses, lines and packed contents behind each one. The page
 * design then finds these components by name, so the names given in the constructor must match
 * those used in DisenoPackingListTraspaso. The window only creates the report on its own
 * connection and hands it to the base class.
 */
#include "stock/ui/qzPR335EMPL.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmTransporte.h"
#include "products/dmAlmacenes.h"
#include "stock/dmTraspasos.h"
#include "stock/ui/stockDisenosInformes.h"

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
    // Numero is the only result field, which is why AcceptRecord takes element 0 of the key; a
    // field added before it would shift that position.
    GetResultFields().Add(kCabTraspaso, QStringLiteral("Numero"));
    GetOrder().Add(kCabTraspaso, QStringLiteral("Numero"));
    // The list mixes pointer types, so each one is cast to the common base to give the loop a
    // single element type.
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
    // A null option or a value below 1 prints one copy: 0 and -3 become 1, while 3 stays 3.
    SetCopies(v.IsNull() || v.ToInt() < 1 ? 1 : v.ToInt());
}

// Loads one transfer for one copy. The order matters: the header gives the keys of everything
// else, and the destination warehouse gives the country.
void TqrPackingListBase::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // A null number is skipped without a lookup, and so is a number that has no header.
    skip = numero.IsNull() || !dcCabecera->SelectByPK(numero);
    if (skip) return;
    // The warehouses are the same for all copies of a transfer, so they are read at copy 1 and
    // stay loaded for the later ones. A warehouse that is not found raises an error, whereas the
    // carrier and country lookups below ignore their result and let the print go on.
    if (currentCopy == 1) {
        AlmacenesOrigen->SelectByPKOrRaise(dcCabecera->FieldByName(QStringLiteral("AlmacenOrigen"))->Value());
        AlmacenesDestino->SelectByPKOrRaise(dcCabecera->FieldByName(QStringLiteral("AlmacenDestino"))->Value());
        EmailAddress = TextoDe(AlmacenesDestino, "EMail1");
    }
    const QString num = TextoDe(dcCabecera, "Numero");
    dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{Variant(num)},
                          VariantList{Variant(QStringLiteral("="))});
    AbrirPickingList(num);
    // This runs at each copy, outside the block above, because the variables carry the copy number
    // that the heading prints.
    NuevasCabeceraVars(currentCopy, dcCabecera->FieldByName(QStringLiteral("Operador"))->AsInteger(), TextoDe(dcCabecera, "LibreClave1"),
                       TextoDe(dcCabecera, "LibreClave2"))
        ->Post();
    dcTransportistas->SelectByPK(Variant(TextoDe(dcCabecera, "Transportista")));
    // From copy 2 on, this relies on the destination warehouse still loaded since copy 1.
    dcPaises->SelectByPK(Variant(TextoDe(AlmacenesDestino, "Pais")));
    LlenarLineasVars();
}

// Builds the page with cells given by left, top and width. The titles at height 80 and the cells
// of the content band share their left edges and widths, so a column must be changed in both
// places. Each column starts where the previous one ends: 0+160=160, 160+60=220, 220+120=340, and
// so on to 570+70=640.
QString DisenoPackingListTraspaso()
{
    const QString cab = QStringLiteral("dcTraspasosProductosCab"), vars = QStringLiteral("CabeceraVars"),
                  pl = QStringLiteral("dcPickingList"), lin = QStringLiteral("dcTraspasosProductosLin");
    TDisenoPagina d(QStringLiteral("PackingList"));
    d.Banda(QStringLiteral("Cabecera"), 100);
    d.Rotulo(0, 0, 300, QStringLiteral("PACKING LIST"));
    d.Rotulo(400, 0, 60, QStringLiteral("Copia:"));
    d.Dato(460, 0, 40, vars, QStringLiteral("Copia"));
    d.Rotulo(520, 0, 60, QString::fromUtf8("Página:"));
    d.Dato(580, 0, 40, vars, QStringLiteral("Pagina"));
    d.Rotulo(0, 26, 90, QStringLiteral("Traspaso:"));
    d.Dato(90, 26, 140, cab, QStringLiteral("Numero"));
    d.Rotulo(260, 26, 60, QStringLiteral("Fecha:"));
    d.Dato(320, 26, 140, cab, QStringLiteral("Fecha"));
    d.Rotulo(0, 50, 90, QStringLiteral("Origen:"));
    d.Dato(90, 50, 200, QStringLiteral("AlmacenesOrigen"), QStringLiteral("Descripcion"));
    d.Rotulo(320, 50, 90, QStringLiteral("Destino:"));
    d.Dato(410, 50, 230, QStringLiteral("AlmacenesDestino"), QStringLiteral("Descripcion"));
    d.Rotulo(0, 80, 160, QStringLiteral("SSCC"));
    d.Rotulo(160, 80, 60, QString::fromUtf8("Línea"));
    d.Rotulo(220, 80, 120, QStringLiteral("Producto"));
    d.Rotulo(340, 80, 150, QString::fromUtf8("Descripción"));
    d.Rotulo(490, 80, 80, QStringLiteral("Lote"));
    d.Rotulo(570, 80, 70, QStringLiteral("Envases"));
    // The band runs over the packed contents, not over the transfer's lines: a line split between
    // two packages prints twice, each time with its own SSCC and quantity.
    d.Banda(QStringLiteral("Contenido"), 18, pl);
    d.Dato(0, 0, 160, pl, QStringLiteral("EAN"));
    d.Dato(160, 0, 60, pl, QStringLiteral("Linea"));
    d.Dato(220, 0, 120, lin, QStringLiteral("Producto"));
    d.Dato(340, 0, 150, lin, QStringLiteral("Descripcion"));
    d.Dato(490, 0, 80, lin, QStringLiteral("NumeroSerie"));
    d.Dato(570, 0, 70, pl, QStringLiteral("Cantidad"));
    return d.Texto({pl, cab, lin, QStringLiteral("AlmacenesOrigen"), QStringLiteral("AlmacenesDestino"), QStringLiteral("dcProductos"), vars,
                    QStringLiteral("LineasVars")});
}

void TqzPR335EMPL::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Packing List"));
    report = new TqrPackingListBase(this, Connection());
    SetReport(report);
}

} // namespace stock
