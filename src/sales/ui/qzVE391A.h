// "Facturas Generadas" (VE391A): the invoices an invoicing run made, shown
// by the invoicing wizard after a committed run, and what can be done with
// all of them at once: "Imprimir" (the options of VE402I, then printer and
// copies), "Generar PDF" (the options of VE402F, e-mails in batches),
// "Generar Factura-e", "Contabilizar" (every invoice in one transaction,
// once) and "Retroceder..." (every invoice, last first, with the rights the
// invoice reversal asks for). Each action writes what it did at the front
// of the row's "Estado"; closing reminds of invoices not posted or not yet
// printed.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class TDataSet;

namespace sales {

class TpuAsiento;

extern const QString kEstadoImpresa;        // "Impresa"
extern const QString kEstadoFacturaPDF;     // "Generada Factura PDF"
extern const QString kEstadoFacturaE;       // "Generada Factura-e"

class TqzVE391A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzVE391A(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE391A() override;

    void mfOnCreate() override;
    void OpenRecord() override;
    bool CloseQuery() override;

    void SetListaFacturas(TDataSet* lista);
    TDataSet* ListaFacturas() const { return m_lista; }

    void VerFactura();
    void Imprimir();
    void GenerarPDF();
    void GenerarFacturasE();
    void Contabilizar();
    void Retroceder();
    // The text in front of the current row's "Estado", "; " between.
    void MarcarEstado(const QString& texto);
    // Some row has an "Estado".
    bool HayAcciones() const;
    bool Contabilizada() const { return m_contabilizada; }
    TDataSet* ListaAsientos() const { return m_asientos; }

    // Opens the option windows of the actions by class name (tests put
    // theirs in).
    std::function<TkxModuleForm*(const QString& clase)> CrearVentana;
    // The print dialog (tests answer it): printer and copies preset.
    std::function<bool(QPrinter& printer)> RunPrintDialog;
    // Reverses one invoice in a run of its own (TpuRetrocederFactura);
    // tests put theirs in. False when it was refused.
    std::function<bool(const QString& numero)> RetrocederFactura;

    QMenu* maAcciones = nullptr;

private:
    QString Campo(const char* nombre) const;
    TDataSet* m_lista = nullptr;
    QString m_impresora;
    bool m_contabilizada = false;
    std::unique_ptr<TpuAsiento> m_asiento;
    TDataSet* m_asientos = nullptr;
};

} // namespace sales
