// The base of the sales document windows (delivery notes, quotes and
// orders): a record window over the header of an editing component that
// keeps its actions enabled by the document after every change, state
// change, reload and first show, steps through the documents (a beep past
// the first or last), reloads the current one after the framework's
// reload, and asks once, at the first activation of a duplicate opened
// with the caller field "RecalcularTarifas" (or, when the window was
// activated before its document was read, once it is read), whether the
// lines take new prices. "Buscar... " and "Ir a... " are always on.
#pragma once

#include "framework/windows/kxUMFData.h"

class TDataSet;
class TkxDataComponent;
class TkxDBGrid;
class TkxMemoryDataSet;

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
    // The document shown: its Numero (empty when none) and Estado.
    QString Numero() const;
    int EstadoActual() const;
    // The lines' grid of the design.
    TkxDBGrid* Rejilla() const;

    // The CRM activities of the document's customer (TqzCRM002) and
    // project (TqzCRM006), after saving; nothing without one.
    void ActividadesCliente();
    void ActividadesProyecto();

protected:
    // The editing component's header, its loading of the lines and totals
    // of the current header, its reload of the document and its new
    // prices of every line.
    virtual TkxDataComponent* CabeceraDocumento() const = 0;
    virtual void CargarDocumentoActual() = 0;
    virtual void RefrescarDocumento() = 0;
    virtual void RecalcularLineas(bool conPrecios) = 0;

    // Registers the editing component's header (the main data set) and
    // lines as the window's data sets, the totals record, the products and
    // their stocks as read-only sources of the design, the component as
    // the docked windows' link; the last record remembered; the title and
    // the caption fields "Numero;VenNombre"; the number's button runs the
    // find.
    void RegistrarDatos(QObject* edicion, TkxDataComponent* cabecera, TkxDataComponent* lineas, TkxMemoryDataSet* variables,
                        TDataSet* productos, TDataSet* stocks, const QString& titulo);
    // Whether there is a header shown (stored or being typed), and the
    // text of one of its fields (empty when none).
    bool HayCabecera() const;
    QString CampoCab(const char* campo) const;

private:
    // The question of the new prices, once, when the window has been
    // activated and its document is read.
    void PreguntarRecalculo();

    bool m_recalculoPreguntado = false;
    bool m_activado = false;
};

} // namespace sales
