// The reset of a window class's designs: its stored designs are imported
// again from the default module-design file and every user's stored
// variables of the class are removed (positions, grid layouts, views).
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

class TResetearModulos : public QObject {
public:
    explicit TResetearModulos(QObject* owner = nullptr) : QObject(owner) {}

    // The connection it works on; MainConnection() when none is set.
    TkxConnection* Connection() const;
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    // The design file it imports from; TkxModulesXML::DefaultFileName() when
    // none is set.
    QString FileName() const;
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // Imports again every design whose class name begins with className
    // (letter case ignored), then deletes every _ModulesUser row of exactly
    // that class, for every user and company. Only administrators may:
    // others get EkxException "No tiene permisos para realizar esta acción."
    // and nothing changes. A blank name does nothing. Database and file
    // errors propagate; what was done before them stays.
    void ResetModule(const QString& className);

private:
    TkxConnection* m_connection = nullptr;
    QString m_fileName;
};
