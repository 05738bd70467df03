// Company deletion: the company's rows of every table that carries the
// company column, then the company record, all in one transaction.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TkxConnection;

namespace masters {

class TEmpresaBorrar : public QObject {
public:
    // Works on `connection`; nullptr: a connection of its own on the
    // program's database, opened on first use.
    explicit TEmpresaBorrar(TkxConnection* connection = nullptr, QObject* owner = nullptr);

    // Administrators only (CheckCompanyAdministration). A missing company record raises EkxDCRecordNotFound and deletes
    // nothing. A table whose rows cannot be deleted raises EkxException
    // "ERROR Borrando datos en Tabla: <table>" with the database's message,
    // and nothing is deleted.
    void DeleteCompany(int company);

    // The progress: the phase and its step count, then each task.
    std::function<void(const QString& phase, int count)> OnPhase;
    std::function<void(const QString& task)> OnStep;

private:
    TkxConnection* m_connection;
};

} // namespace masters
