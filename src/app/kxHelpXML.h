// The exchange of every help text through one XML file (ISO-8859-1):
//
//   <?xml version='1.0' encoding='ISO-8859-1'?>
//   <VavazHelp Version="1.0">
//      <Modulo id="TqzGN907" Idioma="ESP">
//   <Texto><![CDATA[the window's text]]></Texto>
//      <Tema id="actCerrarSesion">
//   <Texto><![CDATA[the topic's text]]></Texto>
//      </Tema>
//      </Modulo>
//      <Tabla id="Clientes" Idioma="ESP">
//   <Texto><![CDATA[the table's text]]></Texto>
//      <Campo id="Nombre">
//   <Texto><![CDATA[the field's text]]></Texto>
//      </Campo>
//      </Tabla>
//   </VavazHelp>
//
// Every module comes before every table; texts are written trimmed; the
// notes of a window are not exchanged. Attribute values are escaped as XML
// wants; a text that holds "]]>" or a character ISO-8859-1 lacks is
// written as several CDATA sections with character references between
// them, so that every text reads back as it was.
#pragma once

#include <QString>

class TkxConnection;

namespace app {

class TkxHelpXML {
public:
    // The program's folder followed by "VavazHelp.xml".
    static QString DefaultFileName();

    // Writes the whole file, replacing an existing one. A database or file
    // error reaches the caller.
    static void ExportHelp(const QString& fileName, TkxConnection& connection);
    // Reads the file into the help tables (an empty name: DefaultFileName),
    // in the file's order; a text found by its key is replaced, a missing
    // one added. Administrators only (CheckToolRights). The whole file is
    // stored in one transaction: a file that is not valid XML, breaks a
    // limit of kxXmlImport.h, holds markup inside a text, or a text the
    // database refuses raises EkxException naming the file and the line,
    // and leaves every text as it was.
    static void ImportHelp(const QString& fileName, TkxConnection& connection);
};

} // namespace app
