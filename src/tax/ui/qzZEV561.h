// "Factura Recibida" (ZEV561) and "Factura Emitida" (ZEV565): one invoice
// of a VAT book, its header with its bases, bills and cash-basis rows
// docked, on the record window with
// the design it ships (a default stored when the database has none). The
// entry editing opens it modally on the invoice of an entry line
// (EntradaDesdeAsiento): the invoice is created from the line when it has
// none, shown for the user to complete, and its figures handed back; while
// so opened it keeps to that invoice (no new invoice, no navigation), and
// an entry already in the journal is shown read-only.
#pragma once

#include "accounting/accountingContributions.h"
#include "framework/data/kxMoney.h"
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
    // An invoice registered in the SII: its document numbers and issue
    // date, and the book date (issued book) or the counterparty (received
    // book), are read-only in its edits.
    void DataChanged() override;
    // "Buscar... " (Ctrl+B) on, "Ir a... " off.
    void UpdateEditActions() override;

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
    // The amount the docked bases and bills distribute: the entry line's,
    // when opened from one; else 0.
    Money ImporteADistribuir() const;

    // The rules of the invoice shown.
    TpcFacturaLibroIVA* Reglas() const { return m_reglas.get(); }

private:
    void CrearMenus();
    void EnlazarReglas();
    // Opens `clase` on `clave`, modally or not; an unknown class shows the
    // factory's message.
    void Abrir(const QString& clase, const Variant& clave, bool modal);
    QString Campo(const char* name) const;
    // "Esta factura esta vinculada al asiento: ...": No ends silently.
    void ComprobarAsientoVinculado() const;
    void ReenviarSII();
    // "SII › Histórico de Envios" (and the button of SII_CSV): the invoice's
    // submissions, modally.
    void HistoricoSII();
    // The button of NIF: the tax agency's check of the counterparty's
    // identification, the invoice read again when it is confirmed.
    void VerificarNIFAgencia();
    // The focus is in the edit of Numero (the user types a number to move).
    bool EscribiendoNumero() const;
    // Moving by number: a pending edit is dropped and the invoice shown (or
    // "Numero Inexistente: "); a new invoice given an existing number shows
    // that one instead.
    void IrANumero(int numero);
    // The invoice's journal entry ("Factura › Asiento", the field's button).
    void AbrirAsiento();
    // The linked invoice of the other book, modally.
    void AbrirVinculada();
    bool m_moviendo = false;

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

// The design the two windows ship: the header's fields in two columns, the
// docked bases of the book and the bills below them, the cash-basis rows
// under those.
QString DisenoZEV561(TDataSet* cabecera, bool emitidas);
// Stores it as the window's design when the database has none.
void AsegurarDisenoZEV561(TkxConnection* connection, const QString& ventana, TDataSet* cabecera, bool emitidas);

} // namespace tax
