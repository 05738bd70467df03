// "Etiquetas Líneas" (Ctrl+E of the delivery note): labels of the note's
// lines on a label sheet. The caller filters the lines by the note's
// number; each line starts with as many labels as its units (rounded to the
// nearest whole number, halves to even; none for 0 or fewer units) and a
// line without description (a comment) starts unselected. The design sees
// the line, its note, product, customer, payment method, sales agent and
// carrier. The standard design ships in data/designs/VE302ET.xml.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxQueryPageReport.h"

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

// The label design the window ships.
QString DisenoEtiquetasLineas();

class TqrLiniaEtiquetas : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    // Without a connection the report opens (and owns) its own.
    explicit TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection = nullptr);

    void AfterCollectRecords() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesVentasLin* dcLineas = nullptr;
    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    TdcClientes* dcClientes = nullptr;
    portfolio::TdcFormasPago* dcFormasPago = nullptr;
    TdcVendedores* dcVendedores = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;

private:
    bool SeleccionarLinea(const Variant& keyValues);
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
