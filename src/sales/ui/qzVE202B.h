// "Imprimir Pedido" (VE202B) and its quote twin "Imprimir Presupuesto"
// (VE102B): the print options of one sales document. SetDocumento takes
// the document's series, customer and number (or the link value [series,
// customer, number] when the window opens) and proposes the customer's
// print format (else the series'), its e-mail address and language; the
// buttons print (on the chosen printer, the company's copies of the kind
// proposed), preview, or preview and then write the PDF named by the
// document word, number and company, signed or e-mailed as asked.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace sales {

class TqrDocumentosVentas;

class TqzImprimirDocumentoVenta : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    void SetDocumento(int serie, int cliente, const QString& numero);
    // Creates the report once; gives it the format and the number; no
    // printer chosen.
    void PrepararInforme();

    QString Formato() const;
    const QString& Numero() const { return m_numero; }
    // The report, once made (owned by the window).
    TqrDocumentosVentas* Informe() const { return m_informe; }

    // What tells the two windows apart.
    virtual QString Titulo() const = 0;
    virtual QString PalabraDocumento() const = 0; // "Pedido", "Presupuesto"
    virtual QString TipoDocumentoPDF() const = 0; // "PedidoV", "PresupuestoV"
    virtual int CopiasDocumento() const = 0;      // the company's copies of the kind

protected:
    virtual TqrDocumentosVentas* CrearInforme() = 0;

private:
    TqrDocumentosVentas* m_informe = nullptr;
    QString m_numero;
};

class TqzVE202B : public TqzImprimirDocumentoVenta {
    Q_OBJECT
public:
    using TqzImprimirDocumentoVenta::TqzImprimirDocumentoVenta;
    QString Titulo() const override { return QStringLiteral("Imprimir Pedido"); }
    QString PalabraDocumento() const override { return QStringLiteral("Pedido"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PedidoV"); }
    int CopiasDocumento() const override;

protected:
    TqrDocumentosVentas* CrearInforme() override;
};

} // namespace sales
