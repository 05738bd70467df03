// The five tables of a sales delivery note: header (AlbaranesVentasCab),
// lines (AlbaranesVentasLin), the components of kit lines, the packages of
// the note and what each package holds. The line operations compute a
// line's prices and amounts from its field values and the header's money
// (decimals, rate, VAT-inclusive prices) and touch no database; the caller
// keeps the header on the line's note and posts.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"
#include "sales/dmLineasVentas.h"

namespace sales {

// The header. A new note is in series 1 at rate 1 with the company's
// decimals; StampOnPost (on from creation) stamps FechaActualizado and
// Operador on every post: invoicing turns it off while it marks a note
// invoiced. The card number is kept as its last four digits only.
class TdcAlbaranesVentasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    bool StampOnPost = true;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void Validate() override;
    bool DoNavigate(int direction) override;
};

// A line of a note. The operations that take the header do nothing without
// one; none of them posts.
class TdcAlbaranesVentasLin : public TdcLineaVentas {
public:
    using TdcLineaVentas::TdcLineaVentas;

    // ImporteConIVA, Importe, ImporteDtos, PrecioNetoDL, ImporteCoste, ImporteDL.
    void CalcularImportes(const TkxDataComponent* cab);
    // ImporteRecargo: the special tax of the line's units.
    void CalcImporteRecargo(const TkxDataComponent* cab);
    Money GetCantidadFromUnidades() const;
    Money GetImporteCosteCantidad() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
    void Validate() override;
};

// A line of a note with its containers already in the note's packages
// (CALEnvasesAsignados, "Envases Asignados") and still to pack
// (CALEnvasesPendientes, "Envases Pdte. Asignar"), both supplied by the
// query of the lines still to pack; for reading only.
class TdcAlbaranesVentasLinExt : public TdcAlbaranesVentasLin {
public:
    using TdcAlbaranesVentasLin::TdcAlbaranesVentasLin;
    // Selects the note's product lines with containers left to pack (an
    // over-packed line with a negative pending value included).
    bool SelectPdtesEmbalar(int empresa, const QString& numero);

protected:
    void DefineFields() override;
};

// A component of a kit line; its amount at the company's decimals.
class TdcAlbaranesVentasLinComponentes : public TdcComponenteVentas {
public:
    using TdcComponenteVentas::TdcComponenteVentas;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A package or pallet of a note.
class TdcAlbaranesVentasEmbalajes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
};

// How many packages of a note line travel in one package: never more than
// the line's packages, always above 0.
class TdcAlbaranesVentasEmbalajesContenido : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
    void Validate() override;

private:
    // The note line of the row (selected by its key), or nullptr.
    const TdcAlbaranesVentasLin* Linea();
    static Money EnvasesDe(const TkxDataComponent& linea);
    TdcAlbaranesVentasLin* m_linea = nullptr;
};

} // namespace sales
