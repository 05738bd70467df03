// "Presupuesto Venta" (VE102, Ventas › Presupuestos › Entrar): the record
// window of one sales quote, over TpcEdicionDocumentosVentas for quotes
// (TqzVE200Docs). Its own menu "&Presupuesto" converts the quote into an
// order (Ctrl+F), shows that order, the delivery notes made from the quote
// and its linked files (Alt+F6), and moves it to history and back (Alt+F9);
// "&Imprimir" prints it (F9).
#pragma once

#include "sales/ui/qzVE200Docs.h"

namespace sales {

class TqzVE102 : public TqzVE200Docs {
    Q_OBJECT
public:
    using TqzVE200Docs::TqzVE200Docs;

    int TipoDocumento() const override { return 1; }
    void ActualizarAcciones() override;

    // The customer window's new quote ("Nuevo", F6).
    void NuevoPresupuesto() { NuevoDocumento(); }
    void ConvertirAPedido();
    void VerAlbaranes();
    void ArchivosVinculados();
    void Imprimir();

    QAction* actConvertirAPedido = nullptr;
    QAction* actVerPedidoDestino = nullptr;
    QAction* actArchivosVinculados = nullptr;
    QAction* actVerAlbaranes = nullptr;
    QAction* actImprimirPresupuesto = nullptr;

protected:
    QString Titulo() const override { return QStringLiteral("Presupuesto Venta"); }
    QString ClaseBuscador() const override { return QStringLiteral("TqzVE101"); }
    QString TextoActividadesDocumento() const override { return QStringLiteral("Actividades Presupuesto..."); }
    QString ClaseActividadesDocumento() const override { return QStringLiteral("TqzCRM008"); }
    QString ClaseNecesidades() const override { return QStringLiteral("TqzVE221P"); }
    QString TextoImportar() const override { return QStringLiteral("Importar de otro Presupuesto..."); }
    QStringList CamposLineasOcultos() const override { return {QStringLiteral("NumeroOP"), QStringLiteral("PedidoCompraNumero")}; }
    void MenuDocumento() override;
    void MenuImprimir() override;
};

} // namespace sales
