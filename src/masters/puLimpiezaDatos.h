// The data-cleaning utilities of a company, as process units (one
// transaction on their own connection, progress, cancel):
// - TpuLimpiarNIF strips the tax identifiers (NIF) down to capital letters
//   and digits;
// - TpuConversionSEPA turns the old 20-digit Spanish account codes (CCC)
//   into IBAN, fills in the BIC of the account's bank and, optionally, a
//   default direct-debit mandate.
// The tables belong to other libraries: each utility walks the columns
// those libraries register (mastersContributions.h), in order of
// registration, so a table joins them without a change here.
// Both keep the list of what they changed (Changes); the conversion's
// notes go to the incidence list as warnings, which do not stop the run.
#pragma once

#include "framework/data/kxProcessUnit.h"
#include "masters/mastersContributions.h"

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
    // The data component of the table on the unit's connection (made once):
    // the factory's, else a plain one over the declared table.
    TkxDataComponent* Component(const QString& table, TkxDataComponentFactory factory = nullptr);
    // The task a column's progress shows.
    static QString Task(const TContributedColumn& column);
    // The order of a column's rows: its key columns, then the rest of the
    // table's key.
    static QString Order(const TContributedColumn& column, const TkxDataComponent& dc);
    // The values of the column's key columns in the current row, joined by "/".
    static QString RowKey(const TContributedColumn& column, const TkxDataComponent& dc);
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
    // Converts the accounts of one column.
    void ConvertirColumna(const TContributedColumn& column);
    // Whether the owner of the current row is active (true without owner).
    bool TitularActivo(const TContributedColumn& column, const TkxDataComponent& dc);
    // Gives the current row of dc a new mandate.
    QString NuevoMandato(TkxDataComponent* dc);
    // Copies into the current row of dc the mandate of the giving account
    // with that IBAN; a note when there is none.
    void TomarMandato(TkxDataComponent* dc, const QString& iban, const TContributedColumn& column, const QString& key);

    TdcBancosBIC* m_bic = nullptr;
    TdcContadores* m_contadores = nullptr;
    QHash<QString, QString> m_bicCache;
    QHash<QString, bool> m_titulares;
    QList<TContributedColumn> m_dadoras;
};

} // namespace masters
