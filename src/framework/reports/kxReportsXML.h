// Exchange of the document print formats as one XML file ("VavazReports.xml"):
// every design of FormatosDocumentosLin written out, and such a file read
// back into the format tables.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

class TLineReportsXML : public QObject {
public:
    explicit TLineReportsXML(QObject* owner = nullptr) : QObject(owner) {}

    // Writes every design of FormatosDocumentosLin on the connection to the
    // file (overwritten). Raises the text file's error when the file cannot
    // be written, and refuses, before writing anything, a design with a
    // character an XML file cannot hold.
    void ExportAll(const QString& fileName, TkxConnection* connection);
    // Reads the designs of the file (empty name: DefaultFileName) into the
    // format tables: a missing header is added with the code as its
    // description, a design present is replaced, an absent one added. Kinds
    // outside 0..8 are skipped. True when at least one design was saved; a
    // missing file or one that is not well-formed imports nothing and gives
    // false; a file that breaks a limit of kxXmlImport.h or holds markup
    // inside a design imports nothing and raises EkxException. A database error ends the import with the error (the
    // designs saved before stay).
    bool ImportAll(const QString& fileName, TkxConnection* connection);
    // The program's folder + "VavazReports.xml".
    static QString DefaultFileName();
};

// The name of a document kind for the file's Desc attribute: the kinds list
// for 0..8, empty for any other value.
QString DocumentKindName(int kind);
