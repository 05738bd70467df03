// "Impresión Packing List": the packing list of a delivery note, package by
// package (packages in the order of their codes), with the lines each holds,
// the note's header, the customer's three address blocks and per-line data.
// The packages window opens it with the note's number as its filter.
//
// Copies: the option "Copias" (default 1); with 0 each note prints the
// customer's extra copies (CopiasAlb) plus the company's
// CopiasAlbaranesVentas, and a note for which that comes to 0 is not
// printed. A note is marked ImpresoPackingList = 1 when a copy of it is
// prepared for output, never when nothing of it prints.
//
// "CabeceraVars" holds Pagina (restarting at each copy), Copia,
// FechaImpresion, the address blocks and the CL01/CL02 descriptions of the
// note; "LineasVars" the PR01/PR02 descriptions of the current line.
// The standard design ships in data/designs/VE303PL.xml.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "stock/ui/qrPackingList.h"

#include <QString>

#include <functional>

class TkxMemoryDataComponent;
class TkxQuery;

namespace masters {
class TdcPaises;
class TdcPortes;
class TdcProyectos;
class TdcTablasClasificacion;
class TdcTransportistas;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosTraducciones;
} // namespace products

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcClientes;
class TdcVendedores;

namespace qzVE303PL {

// One address as the note stores it.
struct TDireccion {
    QString Nombre, Direc1, Direc2, CPostal, Poblacion, Estado;
    // The country line: the country's description, or its code (empty: no line).
    QString Pais;
};

// Name, the fiscal name when it is not blank and differs from the name
// (trimmed, ignoring case), the address lines that are not blank, the
// trimmed postcode with the town and " (state)", then the country; lines
// joined by CR LF.
QString BloqueDireccion(const TDireccion& d, const QString& nombreFiscal = QString());
// The postal block: the fiscal block when the customer's postal address is
// blank, else the name, the fiscal-name line and that postal address.
QString BloquePostal(const TDireccion& fiscal, const QString& nombreFiscal, const QString& direccionPostal);
// The country line: the description, or the code when it has none.
QString LineaPais(const QString& codigo, const QString& descripcion);
// The copies of a note: "Copias" when above 0, else the customer's extra
// copies plus the company's.
int CopiasNota(int copiasOpcion, int copiasCliente, int copiasEmpresa);

class TqrPackingListBase : public stock::TqrPackingList {
    Q_OBJECT
public:
    TqrPackingListBase(QObject* owner, TkxConnection* connection);

    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void PrepareOutput() override;

    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    TdcAlbaranesVentasLin* dcLineas = nullptr;
    TdcClientes* dcClientes = nullptr;
    products::TdcProductosTraducciones* dcTraducciones = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    masters::TdcPortes* dcPortes = nullptr;
    TdcVendedores* dcVendedores = nullptr;
    masters::TdcProyectos* dcProyectos = nullptr;
    masters::TdcPaises* dcPaises = nullptr;

protected:
    // The line's translation in the customer's language.
    void LineaMostrada(const QString& producto) override;

private:
    QString Pais(const QString& codigo);
};

// The design shipped with the program.
QString DisenoPackingList();

} // namespace qzVE303PL

class TqzVE303PL : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzVE303PL::TqrPackingListBase* report = nullptr;
};

} // namespace sales
