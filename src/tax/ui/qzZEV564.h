// "Cuadre y Resumen IRPF" (ZEV564, Impuestos › Declaración): the
// withholdings of the received invoices of a period per kind and supplier
// ("Facturas IRPF", TqzZEV564F) beside the withholding accounts' movements
// ("Cuentas IRPF", TqzZEV564C), to check them against each other before
// the withholding return; "&IRPF" prints the invoices' grid and opens the
// detail of the row: the supplier's invoices of the period ("Detalle
// Facturas", TqzZEV564D) or the account's movements (TqzZEV541D).
#pragma once

#include "tax/ui/qzListadoLibroIVA.h"
#include "tax/ui/qzZEVCuadre.h"

namespace tax {

class TNURTotalesFacturaIRPFCompra;
class TNURTotalesCuentasIRPFCompra;

class TqzZEV564 : public TqzZEVCuadre {
    Q_OBJECT
public:
    using TqzZEVCuadre::TqzZEVCuadre;
    void mfOnCreate() override;

protected:
    QString Titulo() const override { return QStringLiteral("Cuadre y Resumen IRPF"); }
    QStringList Docked() const override { return {QStringLiteral("TqzZEV564F"), QStringLiteral("TqzZEV564C")}; }
};

class TqzZEV564F : public TqzZEVCuadreTotales {
    Q_OBJECT
public:
    using TqzZEVCuadreTotales::TqzZEVCuadreTotales;
    void mfOnCreate() override;
    void GridDblClick() override;
    TNURTotalesFacturaIRPFCompra* Calculo = nullptr;

protected:
    QString Titulo() const override { return QStringLiteral("Facturas IRPF"); }
    QString Columnas() const override
    {
        return QStringLiteral("TipoNombre;Cuenta;Nombre;NIF;Base;ImporteIRPF;Total;Contador");
    }
    TDataSet* Totales() override;
    void Calcular(const QString& periodo, bool totales) override;
};

class TqzZEV564C : public TqzZEVCuadreTotales {
    Q_OBJECT
public:
    using TqzZEVCuadreTotales::TqzZEVCuadreTotales;
    void mfOnCreate() override;
    void GridDblClick() override;
    TNURTotalesCuentasIRPFCompra* Calculo = nullptr;

protected:
    QString Titulo() const override { return QStringLiteral("Cuentas IRPF"); }
    QString Columnas() const override { return QStringLiteral("Cuenta;Titulo;Debe;Haber;Saldo;Contador"); }
    TDataSet* Totales() override;
    void Calcular(const QString& periodo, bool totales) override;
};

namespace qzZEV564 {
// The received invoices with their withholdings ("Solo Totales" among the
// options), kept to the received book.
class TqrListadoFacturas : public TqrListadoLibroIVABase {
    Q_OBJECT
public:
    TqrListadoFacturas(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzZEV564

class TqzZEV564D : public TqzListadoLibroIVA {
    Q_OBJECT
public:
    using TqzListadoLibroIVA::TqzListadoLibroIVA;
    QString Titulo() const override { return QStringLiteral("Detalle Facturas"); }
    TqrListadoLibroIVABase* CrearListado(TkxConnection* connection) override
    {
        return new qzZEV564::TqrListadoFacturas(this, connection);
    }
};

} // namespace tax
