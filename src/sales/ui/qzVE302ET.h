// "Etiquetas Líneas" (Ctrl+E of the delivery note): labels of the note's
// lines on a label sheet. The caller filters the lines by the note's
// number; each line starts with as many labels as its units (rounded to the
// nearest whole number, halves to even; none for 0 or fewer units) and a
// line without description (a comment) starts unselected. The design sees
// the line, its note, product, customer, payment method, sales agent and
// carrier. The standard design ships in data/designs/VE302ET.xml.
//
// The rules of a line's labels and the report over a document's lines are
// shared with the order's line labels (qzVE202E.h).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <QStringList>

namespace masters {
class TdcTransportistas;
}
namespace portfolio {
class TdcFormasPago;
}
namespace products {
class TdcProductos;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcClientes;
class TdcVendedores;

namespace qzVE302ET {

// The labels a line starts with: its units rounded to the nearest whole
// number, halves to even; 0 for 0 or fewer units.
int CopiasEtiquetaLinea(Money unidades);

// What a line's record starts as: selected with CopiasEtiquetaLinea copies,
// or unselected (no copies) when the description is empty.
struct TEtiquetaLinea {
    bool Seleccionada = true;
    int Copias = 0;
};
TEtiquetaLinea EtiquetaLinea(const QString& descripcion, Money unidades);

} // namespace qzVE302ET

// What the line-label reports of sales documents share: the query over the
// document's lines with their key as result columns; the design sees the
// line, its header, product, customer, payment method, sales agent and
// carrier, in this order. After the records were collected each line
// starts as qzVE302ET::EtiquetaLinea says, with its description as text; a
// record whose line is gone stays as collected. Printing a record (its
// first copy; later copies print what it selected) selects its line (gone:
// the record is skipped), the line's header (gone: the header's not-found
// error) and what they name (a missing one leaves its data set empty).
class TqrEtiquetasLineasVentas : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    void AfterCollectRecords() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    products::TdcProductos* dcProductos = nullptr;
    TdcClientes* dcClientes = nullptr;
    portfolio::TdcFormasPago* dcFormasPago = nullptr;
    TdcVendedores* dcVendedores = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;

protected:
    // Without a connection the report opens (and owns) its own; the
    // components of what a line names are made on it.
    TqrEtiquetasLineasVentas(QObject* owner, TkxConnection* connection);
    TkxConnection* Conexion() const { return m_conexion; }
    // The document's lines and header, made by the subclass on Conexion():
    // the lines are the query's source, their key fields `clave` its result
    // columns and order; the design's data sets are offered. The standard
    // design prints the line's description and product, the customer's
    // name and the header's number.
    void PrepararLineas(TkxDataComponent* lineas, TkxDataComponent* cabecera, const QStringList& clave);
    // Selects the header of the selected line; a missing header raises.
    virtual void SeleccionarCabecera() = 0;

private:
    bool SeleccionarLinea(const Variant& keyValues);

    TkxConnection* m_conexion = nullptr;
    TkxDataComponent* m_lineas = nullptr;
    TkxDataComponent* m_cabecera = nullptr;
    QStringList m_clave;
};

// A line-label window ("Etiquetas Líneas") on its report: the report's
// title is the window's; it prints on the report's printer ("Impresora")
// without the print dialog.
void PrepararVentanaEtiquetasLineas(TkxModulePageLabels& ventana, TqrEtiquetasLineasVentas* report);

namespace qzVE302ET {

class TqrLiniaEtiquetas : public TqrEtiquetasLineasVentas {
    Q_OBJECT
public:
    // Without a connection the report opens (and owns) its own.
    explicit TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection = nullptr);

    TdcAlbaranesVentasLin* dcLineas = nullptr;
    TdcAlbaranesVentasCab* dcCabecera = nullptr;

protected:
    void SeleccionarCabecera() override;
};

} // namespace qzVE302ET

class TqzVE302ET : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzVE302ET::TqrLiniaEtiquetas* report = nullptr;
};

} // namespace sales
