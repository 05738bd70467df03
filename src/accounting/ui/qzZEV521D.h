// "Duplicar Asiento" (ZEV521D): asks the date, concept, document and amount
// of the copy of a journal entry and makes it (TpcDuplicarAsiento) on a
// connection of its own. Four rows, "Nueva Fecha" (today), "Nuevo
// Concepto", "Nuevo Documento" and "Nuevo Importe" (those of the entry's
// first line); "Aceptar" makes the copy and closes with OK.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"
#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace accounting {

class TpcDuplicarAsiento;

class TqzZEV521D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    // Reads the entry [Ejercicio, Numero] and fills the rows.
    void Cargar(const Variant& key);
    // Whether the entry read has lines.
    bool TieneLineas() const;
    // Copies the entry with the rows' values; the copy's key [Ejercicio, Numero].
    void Duplicar(Variant& newKey);
    // A one-line entry (see TpcDuplicarAsiento::CrearAsiento).
    void CrearAsiento(const QString& cuenta, const QString& concepto, Variant& newKey, Money importe, const QString& signo,
                      const QString& documento, const QString& centro, const QDate& fecha);
    // The key of the copy made by "Aceptar" (unassigned before).
    const Variant& NewKey() const { return m_newKey; }

    // The rows' values.
    QDate NuevaFecha() const;
    void SetNuevaFecha(const QDate& value);
    QString NuevoConcepto() const;
    void SetNuevoConcepto(const QString& value);
    QString NuevoDocumento() const;
    void SetNuevoDocumento(const QString& value);
    Money NuevoImporte() const;
    void SetNuevoImporte(Money value);

private:
    TpcDuplicarAsiento& Duplicador();

    TpcDuplicarAsiento* m_duplicador = nullptr;
    Variant m_newKey;
};

} // namespace accounting
