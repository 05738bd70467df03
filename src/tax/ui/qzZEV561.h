// "Factura Recibida" (ZEV561) and "Factura Emitida" (ZEV565): one invoice
// of a VAT book, its header and its VAT bases, on the record window with
// the design it ships (a default stored when the database has none). The
// entry editing opens it modally on the invoice of an entry line
// (EntradaDesdeAsiento): the invoice is created from the line when it has
// none, shown for the user to complete, and its figures handed back; while
// so opened it keeps to that invoice (no new invoice, no navigation), and
// an entry already in the journal is shown read-only.
#pragma once

#include "accounting/accountingContributions.h"
#include "framework/windows/kxUMFData.h"

#include <memory>

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasIVA;
} // namespace accounting

class QMenu;

namespace tax {

class TqzFacturaLineaAsiento;
class TpcFacturaLibroIVA;

class TqzZEV561 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzZEV561(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV561() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void Navigate(int kind) override;
    void AppendMainRecord() override;
    // Pending changes saved (without asking); opened from an entry line, an invoice that
    // does not agree with the line lists its problems and closes only when
    // the user confirms it ("¿Confirma Registro Factura?").
    bool CloseQuery() override;
    // The book's search ("Buscar Facturas Recibida" / "Emitidas") picking an
    // invoice to show; not when opened from an entry line.
    void Find() override;
    void GoTo() override {}
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;

    // The book: issued (TqzZEV565) or received.
    virtual bool IsEmitidas() const { return false; }

    // The invoice of an entry line: created from the line when it has none
    // (or the user wants a new one in place of a missing number), shown
    // modally, then its number and its eight figures in the line's out
    // fields (number 0 and no figures when none was recorded). Always true.
    bool EntradaDesdeAsiento(accounting::TFacturaLineaAsiento& factura);
    // Opened from an entry line.
    bool DesdeAsiento() const { return m_desdeAsiento; }

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    accounting::TdcZEVFacturasIVA* dcIVA = nullptr;

    // The rules of the invoice shown.
    TpcFacturaLibroIVA* Reglas() const { return m_reglas.get(); }

private:
    void CargarBases();
    void CrearMenus();
    void EnlazarReglas();
    // Opens `clase` on `clave`, modally or not; an unknown class shows the
    // factory's message.
    void Abrir(const QString& clase, const Variant& clave, bool modal);
    QString Campo(const char* name) const;
    // "Esta factura esta vinculada al asiento: ...": No ends silently.
    void ComprobarAsientoVinculado() const;
    void ReenviarSII();

    std::unique_ptr<TpcFacturaLibroIVA> m_reglas;
    bool m_creadaAqui = false;

    bool m_desdeAsiento = false;
    const accounting::TFacturaLineaAsiento* m_linea = nullptr;
};

class TqzZEV565 : public TqzZEV561 {
    Q_OBJECT
public:
    using TqzZEV561::TqzZEV561;
    bool IsEmitidas() const override { return true; }
};

// The design the two windows ship: the header's fields in two columns and
// the grid of the bases below them.
QString DisenoZEV561(TDataSet* cabecera, TDataSet* bases);
// Stores it as the window's design when the database has none.
void AsegurarDisenoZEV561(TkxConnection* connection, const QString& ventana, TDataSet* cabecera, TDataSet* bases);

} // namespace tax
