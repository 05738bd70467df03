// Exchange of stored window designs as XML files ("VavazModules.xml"):
// export of one window's designs or of all of them, import by class, by
// class-name prefix or of a whole file.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

class TkxModulesXML : public QObject {
public:
    explicit TkxModulesXML(QObject* owner = nullptr) : QObject(owner) {}

    // Every design of the database. Raises the text file's error when the
    // file cannot be written.
    void ExportAll(const QString& fileName, TkxConnection* connection);
    // The design (classId, name, type), or with an empty name every design
    // of the class and type; the file is written only when there is one.
    // Every element carries classId, type and desc.
    void ExportModule(const QString& fileName, int type, TkxConnection* connection, const QString& desc,
                      const QString& name, const QString& classId);
    // Imports the designs of the class (and, with a name filter, of that
    // name: the import stops after the first one) as designs of the given
    // type. True when at least one was stored.
    bool ImportModule(const QString& fileName, int type, TkxConnection* connection, const QString& nameFilter,
                      const QString& classId);
    // Imports every design whose class name begins with the prefix and
    // whose type is 0 to 4; returns how many were stored.
    int ImportByPrefix(const QString& fileName, const QString& prefix, TkxConnection* connection);
    // Imports every design of type 0 to 4. True when at least one was stored.
    // Administrators only (CheckToolRights).
    bool ImportAll(const QString& fileName, TkxConnection* connection);
    // The program's data folder (ProgramDataFolder) + "VavazModules.xml",
    // the file a new database imports.
    static QString DefaultFileName();
    // Imports store a whole file in one transaction: they raise EkxException,
    // naming the line, and store nothing when a design of the file could not
    // be stored, the file is not valid XML, breaks a limit of kxXmlImport.h
    // or holds markup (an element, a comment) inside a design. Exports refuse, before writing
    // anything, a design with a character the file cannot hold.
};

// The text of an XML attribute value and of a Form element's content as
// the file holds them: plain values are written unchanged; what XML
// requires is escaped (markup characters as entities, a CDATA end marker
// split over two sections, characters outside ISO-8859-1 as character
// references outside the CDATA sections).
QString ModulesXMLAttribute(const QString& value);
QString ModulesXMLFormContent(const QString& text);
