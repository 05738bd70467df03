// The base of the sales document windows (delivery notes, quotes and
// orders): a record window over the header of an editing component that
// keeps its actions enabled by the document after every change, state
// change, reload and first show, steps through the documents (a beep past
// the first or last), reloads the current one after the framework's
// reload, and asks once, at the first activation of a duplicate opened
// with the caller field "RecalcularTarifas", whether the lines take new
// prices. "Buscar... " and "Ir a... " are always on.
#pragma once

#include "framework/windows/kxUMFData.h"

class TkxDataComponent;
class TkxDBGrid;

namespace sales {

class TqzVentasDocumento : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;

    void UpdateEditActions() override;
    void DataChanged() override;
    void StateChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void FirstActivate() override;
    void AfterShowModule() override;

    // Enables the actions by the document shown.
    virtual void ActualizarAcciones() = 0;
    // The document shown: its Numero (empty when none).
    virtual QString Numero() const = 0;
    // The lines' grid of the design.
    TkxDBGrid* Rejilla() const;

protected:
    // The editing component's header, its loading of the lines and totals
    // of the current header, its reload of the document and its new
    // prices of every line.
    virtual TkxDataComponent* CabeceraDocumento() const = 0;
    virtual void CargarDocumentoActual() = 0;
    virtual void RefrescarDocumento() = 0;
    virtual void RecalcularLineas(bool conPrecios) = 0;

private:
    bool m_recalculoPreguntado = false;
};

} // namespace sales
