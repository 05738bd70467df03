/*
 * Puts a class's designs back to those of a design file, for administrators only: the designs are
 * imported by class name prefix, then the rows of _ModulesUser whose ID is that name are deleted.
 * The connection and the file fall back to the main connection and the default file when none is
 * set.
 */
#include "framework/data/kxResetearModulos.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSession.h"

TkxConnection* TResetearModulos::Connection() const
{
    return m_connection ? m_connection : MainConnection();
}

QString TResetearModulos::FileName() const
{
    return m_fileName.isEmpty() ? TkxModulesXML::DefaultFileName() : m_fileName;
}

void TResetearModulos::ResetModule(const QString& className)
{
    if (!IsAdministrator()) throw EkxException(QStringLiteral("No tiene permisos para realizar esta acción."));
    // A blank name would be the prefix of every class: every design of the
    // file would overwrite the stored ones.
    if (className.trimmed().isEmpty()) return;
    TkxConnection* connection = Connection();
    TkxModulesXML xml;
    // Importing first means that an exception here leaves the user rows in place.
    xml.ImportByPrefix(FileName(), className, connection);
    TkxDBCommand command;
    command.SetConnection(connection);
    command.SetCommandText(QStringLiteral("DELETE FROM _ModulesUser WHERE ID = :PARAM_ID"));
    command.ParamByName(QStringLiteral("PARAM_ID")).SetValue(className);
    command.Execute();
}
