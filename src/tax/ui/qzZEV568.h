// "Cuadre y Liquidación IVA" (ZEV568, Impuestos › Declaración): the
// received and issued books' VAT totals of a period ("Resumen Facturas",
// TqzZEV568SF / TqzZEV568RF) beside the VAT accounts' journal movements
// ("Cuentas IVA Soportado" / "Cuentas IVA Repercutido", TqzZEV568SC /
// TqzZEV568RC), and from "&Liquidación" the settlement and summary prints
// (TqzZEV568L, TqzZEV568R), the 303 and 340 files, the settlement entry
// (TqzZEV568A) and the period's closing (TqzZEV568C), each but the summary
// after the question a period that is no declaration period asks.
#pragma once

#include "tax/ui/qzZEVCuadre.h"

namespace tax {

class TNURTotalesFacturaIVA;
class TNURTotalesCuentasIVA;

class TqzZEV568 : public TqzZEVCuadre {
    Q_OBJECT
public:
    using TqzZEVCuadre::TqzZEVCuadre;
    void mfOnCreate() override;

    // When the period is no declaration period (a month or a quarter of
    // whole months), asks whether to go on; No stops silently (EAbort).
    void ComprobarPeriodoDeclaracion();
    // The settlement window of the class shown modally on the period,
    // after pending changes are saved and (unless told not to) the period
    // checked.
    void AbrirLiquidacion(const QString& clase, bool comprobar = true);
    // "Recargar Formularios IVA": the stored designs of the VAT books' and
    // settlement's windows imported again from the program's design file
    // (every user's own layouts of them dropped), under the progress
    // window; the window then closes, also after a failure.
    void RecargarFormularios();
    static QStringList ClasesFormulariosIVA();

protected:
    QString Titulo() const override { return QStringLiteral("Cuadre y Liquidación IVA"); }
    QStringList Docked() const override
    {
        return {QStringLiteral("TqzZEV568SF"), QStringLiteral("TqzZEV568RF"), QStringLiteral("TqzZEV568SC"),
                QStringLiteral("TqzZEV568RC")};
    }
};

// The message of a double click on an invoice summary row without kind.
extern const QString kDobleClicTipoIVA; // "Haga Doble clic sobre una línea con Tipo de IVA"

// A book's invoice totals.
class TqzZEV568SF : public TqzZEVCuadreTotales {
    Q_OBJECT
public:
    using TqzZEVCuadreTotales::TqzZEVCuadreTotales;
    void mfOnCreate() override;
    void GridDblClick() override;
    TNURTotalesFacturaIVA* Calculo = nullptr;

protected:
    virtual int Libro() const { return 0; }
    QString Titulo() const override { return QStringLiteral("Resumen Facturas"); }
    QString Columnas() const override
    {
        return QStringLiteral("PorcIVA;TipoNombre;Base;CuotaIVA;PorcRE;CuotaRE;TotalCuotas;Total;Contador;Rectificativa;");
    }
    TDataSet* Totales() override;
    void Calcular(const QString& periodo, bool totales) override;
};

class TqzZEV568RF : public TqzZEV568SF {
    Q_OBJECT
public:
    using TqzZEV568SF::TqzZEV568SF;

protected:
    int Libro() const override { return 1; }
};

// A book's VAT accounts.
class TqzZEV568SC : public TqzZEVCuadreTotales {
    Q_OBJECT
public:
    using TqzZEVCuadreTotales::TqzZEVCuadreTotales;
    void mfOnCreate() override;
    void GridDblClick() override;
    TNURTotalesCuentasIVA* Calculo = nullptr;

protected:
    virtual int Libro() const { return 0; }
    QString Titulo() const override { return QStringLiteral("Cuentas IVA Soportado"); }
    QString Columnas() const override { return QStringLiteral("Cuenta;Titulo;Debe;Haber;Saldo;Contador"); }
    TDataSet* Totales() override;
    void Calcular(const QString& periodo, bool totales) override;
};

class TqzZEV568RC : public TqzZEV568SC {
    Q_OBJECT
public:
    using TqzZEV568SC::TqzZEV568SC;

protected:
    int Libro() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Cuentas IVA Repercutido"); }
};

} // namespace tax
