// The page report of purchase orders and quotes (TqrPedidosCompras): each
// document selected (SetDocumento: the one kept number of the kind) prints
// its header, supplier, lines and the memory records of its computed
// values. "CabeceraVars", one row per document and copy: Pagina, Copia,
// FechaImpresion, the address blocks DireccionPostal and DireccionFiscal,
// SumaImportes (the lines' amounts), Total (the bases with their VAT and
// surcharge quotas, every VAT type counted), the first three VAT bases
// Base1, IVA1, CuotaIVA1, RE1, CuotaRE1 ... CuotaRE3 (further bases are
// not printed) and the descriptions of the header's free keys; "LineasVars",
// one row per line, the descriptions of the line's free keys. The first
// copy of an order or quote in "Edición" marks it "Impreso".
//
// The option "Formato" (default "Estandard") chooses the design: the
// report's stored design of that name (the program ships "Estandard"),
// else the document format's design of the kind ("Pedido Compras",
// "Presupuesto Compras"), else the program's own.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <initializer_list>
#include <memory>

class TkxConnection;
class TkxMemoryDataComponent;

namespace documents {
class TDisenoInforme;
class TTotalesFra;
struct TColumnaDiseno;
} // namespace documents
namespace masters {
class TdcTablasClasificacion;
class TdcTransportistas;
} // namespace masters
namespace portfolio {
class TdcFormasPago;
}
namespace products {
class TdcProductos;
class TdcProductosTraducciones;
} // namespace products

namespace purchases {

class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;
class TdcProveedores;
class TdcProveedoresCtaPago;

class TqrPedidosCompras : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrPedidosCompras(QObject* owner, TkxConnection* connection);
    ~TqrPedidosCompras() override;

    // The kind (1 quote, 2 order) of the report and its header component;
    // the document format's kind follows it.
    void SetTipoDoc(int tipo);
    int TipoDoc() const { return m_tipoDoc; }
    TDocumentKind ClaseFormato() const;
    void SetFormato(const QString& formato);
    // The document to print, for SetDocumento.
    QString Numero;
    // Exactly the kept number of the kind, run.
    void SetDocumento();

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void StartPage() override;

    TdcDocumentosComprasCab* dcCab = nullptr;
    TdcDocumentosComprasLin* dcLin = nullptr;
    TdcProveedores* dcProveedores = nullptr;
    TkxMemoryDataComponent* CabeceraVars = nullptr;
    TkxMemoryDataComponent* LineasVars = nullptr;
    // The copies of each document (the company's CopiasPedidosCompras).
    int Copias = 1;

private:
    void LlenarCabeceraVars(int copia);
    void LineaSeleccionada();
    QString DescripcionClave(const QString& tabla, const QString& clave);

    TkxConnection* m_connection;
    int m_tipoDoc = 2;
    bool m_sumando = false;
    std::unique_ptr<documents::TTotalesFra> m_totales;
    masters::TdcTablasClasificacion* m_clasificacion = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosTraducciones* m_traducciones = nullptr;
    portfolio::TdcFormasPago* m_formasPago = nullptr;
    TdcProveedoresCtaPago* m_cuentas = nullptr;
    masters::TdcTransportistas* m_transportistas = nullptr;
};

// The address blocks of a document's header and its supplier, lines joined
// by a carriage return and line feed: the fiscal one (the header's name,
// the supplier's fiscal name when it is another, the address, postcode and
// town with the province, the country) and the postal one (the name lines,
// then the supplier's postal address when he has one, else the rest of the
// fiscal block).
struct TDireccionesDocumento {
    QString Fiscal;
    QString Postal;
};
TDireccionesDocumento DireccionesPedidoCompra(const TDataSet& cab, const TDataSet& proveedor);

// The address of a purchase document as its header holds it: the name, the
// supplier's fiscal name, the two address lines, postcode, town, province
// and country (as it prints).
struct TDireccionCompra {
    QString Nombre, NombreFiscal, Direc1, Direc2, CPostal, Poblacion, Estado, Pais;
};
// The two blocks of that address; `postal` the supplier's postal address.
TDireccionesDocumento DireccionesDocumentoCompra(const TDireccionCompra& d, const QString& postal);

// The program's design of the kind (1 quote, 2 order).
QString DisenoPedidoCompra(int tipoDoc);

// What the prints of purchase documents share. The fields of a VAT base in
// the variables, numbered 1 to 3 (Base1 ... CuotaRE3).
inline constexpr const char* kCamposBaseIVA[] = {"Base", "IVA", "CuotaIVA", "RE", "CuotaRE"};
// The body of a design after its title and number: the fiscal address
// block of `vars` with the tax identifier of `cab`, the lines' captions
// and the sub-detail over `lin`, the sum of the amounts and the three VAT
// bases of `vars`.
void DisenoCuerpoCompra(documents::TDisenoInforme& d, const QString& cab, const QString& lin, const QString& vars,
                        std::initializer_list<documents::TColumnaDiseno> columnas);
// The three VAT bases' fields into the variables, in that money format.
void AddCamposBasesIVA(TkxMemoryDataComponent& vars, const QString& formato);
// A new page: the variables' Pagina + 1.
void ContarPagina(TkxMemoryDataComponent& vars);

} // namespace purchases
