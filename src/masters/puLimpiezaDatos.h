// The data-cleaning utilities of a company, as process units (one
// transaction on their own connection, progress, cancel):
// - TpuLimpiarNIF strips the tax identifiers (NIF) of customers, suppliers
//   and accounts down to capital letters and digits;
// - TpuConversionSEPA turns the old 20-digit Spanish account codes (CCC) of
//   customers, suppliers, banks, accounts and open bills into IBAN, fills in
//   the BIC of the account's bank and, optionally, a default direct-debit
//   mandate of the customers' accounts.
// The tables belong to other libraries: their data components are made by
// class name, so the libraries that register them must be in the program.
// Both keep the list of what they changed (Changes); the conversion's
// notes go to the incidence list as warnings, which do not stop the run.
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace masters {

class TdcBancosBIC;
class TdcContadores;

inline const QString kLimpiarNIFAviso = QStringLiteral(
    "Esta utilidad borra los espacios en blanco y guiones que hay en los NIF de las tablas de Clientes, Proveedores y Cuentas "
    "Contables. ");
inline const QString kConversionSEPAAviso =
    QStringLiteral("Esta utilidad convierte automaticamente las antiguas Cuentas Bancarias al nuevo formato IBAN");
inline const QString kConversionSinIncidencias = QStringLiteral("Conversión finalizada sin Incidencias");
// The counter kind of the mandate references.
inline constexpr uint8_t kContadorMandatosSEPA = 50;

// What both utilities share: their connection, the progress texts and the
// list of changes.
class TpuLimpiezaDatos : public TkxProcessUnit {
public:
    // Without a connection the unit opens its own on the program's database.
    TpuLimpiezaDatos(QObject* owner, TkxConnection* connection);

    // The task (a table name), the phase and the step count of what comes
    // (0: unknown yet), each time one of them changes.
    std::function<void(const QString& task, const QString& phase, int steps)> OnPhase;
    // One line per changed row: "<table> <key>: <old> -> <new>".
    const QStringList& Changes() const { return m_changes; }

protected:
    void BeforeProcess() override { m_changes.clear(); }
    void Phase(const QString& task, const QString& phase, int steps = 0);
    // The data component of that class on the unit's connection (made once).
    TkxDataComponent* Component(const QString& className);
    void Changed(const QString& table, const QString& key, const QString& before, const QString& after);

private:
    QHash<QString, TkxDataComponent*> m_components;
    QStringList m_changes;
};

class TpuLimpiarNIF : public TpuLimpiezaDatos {
public:
    explicit TpuLimpiarNIF(QObject* owner = nullptr, TkxConnection* connection = nullptr);

protected:
    void ProcessStep() override;
};

class TpuConversionSEPA : public TpuLimpiezaDatos {
public:
    explicit TpuConversionSEPA(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // "Rellenar Mandato por Defecto en Clientes" and "Fecha Mandato por Defecto".
    bool Mandato = true;
    QDate FechaMandato = QDate(2009, 10, 31);

    // The IBAN of an account text that qualifies (trimmed, 1 to 20
    // characters) and is a valid CCC: "ES", its check digits and the text.
    // Empty otherwise; `qualifies` says whether the text qualified.
    static QString IBANDeCCC(const QString& account, bool* qualifies = nullptr);

protected:
    void ProcessStep() override;

private:
    enum class TResultado { Omitida, Incorrecta, Convertida };
    struct TCuenta {
        TResultado Resultado = TResultado::Omitida;
        QString IBAN, Banco, BIC;
    };
    TCuenta Convertir(const QString& account);
    QString BICDeBanco(const QString& bank);
    void Incidencia(const QString& kind, const QString& key, const QString& message);
    // Converts the account column of the current row of dc when a BIC is
    // found (the suppliers' rule); true when the row is left in edit state
    // with the IBAN and BIC set.
    bool ConvertirConBIC(TkxDataComponent* dc, const QString& column, const QString& kind, const QString& key);
    void Clientes();
    void Proveedores();
    void Bancos();
    void CuentasContables();
    void Efectos();

    TdcBancosBIC* m_bic = nullptr;
    TdcContadores* m_contadores = nullptr;
    QHash<QString, QString> m_bicCache;
};

} // namespace masters
