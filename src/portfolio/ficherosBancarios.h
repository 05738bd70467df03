// What every bank-file writer of the remittances shares, collections and
// payments alike: the fixed-width fields of the flat files (texts, whole
// numbers, references, amounts in cents, dates), the amounts and dates of
// the SEPA XML messages, the XML written line by line with its indentation,
// the message and payment-group identifiers, the 20-digit account inside a
// Spanish IBAN, and the safe name of a remittance's file in its folder.
// Pure computations and file names: no database, no windows.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace portfolio {

// ---------------------------------------------------------------------------
// Fixed-width fields

// w blanks.
inline QString Blancos(int width) { return QString(width, u' '); }
// A (w): the text cut to w characters or padded with blanks on the right.
QString CampoA(const QString& text, int width);
// N (w): a whole number right-aligned in w positions with leading zeros
// (its last w digits when longer; a negative number counts as positive).
QString CampoN(qint64 value, int width);
// R (w): the text right-aligned in w positions (its first w characters
// when longer), the leading blanks turned into zeros.
QString CampoR(const QString& text, int width);
// The amount rounded to two decimals, halves away from zero, in cents,
// with its sign.
qint64 CentimosConSigno(Money amount);
// The same without sign.
qint64 Centimos(Money amount);
// Money (w): Centimos right-aligned in w positions with leading zeros; an
// amount of more digits is cut to its first w (CabeEnCampo tells).
QString CampoImporte(Money amount, int width);
// Whether the amount's cents fit in w digits.
bool CabeEnCampo(Money amount, int width);
// Whether a count of cents fits in w digits.
bool CabeEnCampo(qint64 cents, int width);
// Dates of the flat files: "ddmmyy", "yyyymmdd"; blanks for no date.
QString FechaDDMMAA(const QDate& date);
QString FechaAAAAMMDD(const QDate& date);
// The reference of an instalment: the trimmed document, "-" and the
// instalment as two digits with a leading zero ("F-100-01").
QString ReferenciaVencimiento(const QString& documento, int numeroVto);
// The Spanish 20-digit account the CSB files want: the text itself when
// shorter than 21 characters, else its characters 5 to 24 (the account
// inside a Spanish IBAN, "ES" + check digits + 20 digits).
QString CuentaCSB(const QString& ccc);

// ---------------------------------------------------------------------------
// SEPA XML

// The SEPA XML text of a free text (SEPAXMLText: entities, accents plain,
// case kept) in at most `width` characters, never cutting an entity in two.
QString TextoXMLSEPA(const QString& text, int width);
// "###0.00" with "." as the decimal separator, rounded half away from zero.
QString ImporteXML(Money amount);
// "yyyy-mm-dd".
QString FechaXML(const QDate& date);
// "yyyy-mm-ddThh:nn:ss".
QString FechaHoraXML(const QDateTime& moment);
// The message identifier of a SEPA file: the prefix ("PRE", "FSDD"...), the
// date as "yyyymmdd", the time as "hhnnsszzz", "00" and the suffix.
QString IdentificadorMensaje(const QString& prefijo, const QDate& fecha, const QTime& hora, const QString& sufijo);
// A new GUID as 32 upper-case hexadecimal characters, without braces or
// dashes (the identifier of a payment group). Raises EStop "Error al crear
// un GUID" when none can be made.
QString NuevoGUID();

// An XML document written one element a line, each indented by two blanks
// per level, the lines joined by carriage return and line feed in one text
// (the text file writes the last line end).
class TXmlLineas {
public:
    TXmlLineas() { m_texto.reserve(1 << 16); }
    // The declaration with version 1.0, encoding "UTF-8" and standalone
    // "yes".
    void Declaracion();
    // "<name attributes>" at the current level, then one level deeper.
    void Abrir(const QString& name, const QString& attributes = QString());
    // One level up, then "</name>".
    void Cerrar(const QString& name);
    // "<name attributes>text</name>" at the current level; the text is
    // written as given (the caller has made it XML text).
    void Elemento(const QString& name, const QString& text, const QString& attributes = QString());
    // The element at the end of `path` inside the elements before it, each
    // opened and closed around it ({"CdtrAcct", "Id", "IBAN"}).
    void Anidado(const QStringList& path, const QString& text);
    // The same at a fixed indentation of `blanks`, whatever the level.
    void ElementoSangrado(int blanks, const QString& name, const QString& text);
    void AbrirSangrado(int blanks, const QString& name);
    void CerrarSangrado(int blanks, const QString& name);

    const QString& Texto() const { return m_texto; }

private:
    // A new line indented by `blanks`.
    void Linea(int blanks);
    QString m_texto;
    int m_nivel = 0;
};

// ---------------------------------------------------------------------------
// The file of a remittance

// The name part of a remittance file from its number: letters, digits, "-"
// and "_" are kept and every other character dropped. A number holding a
// path separator ("/", "\") or "..", or one left empty, raises EStop
// "Numero de Remesa no valido para el nombre del archivo: " + the number.
QString ParteNombreRemesa(const QString& numero);
// The folder joined with prefix + ParteNombreRemesa(numero) + extension by
// the platform's separator ("REMESA_", ".TXT" give
// "<folder>/REMESA_<number>.TXT").
QString NombreFicheroRemesa(const QString& carpeta, const QString& prefijo, const QString& numero,
                            const QString& extension);
// Writes the lines (each ended by carriage return and line feed) through
// the text file component into a new file beside the destination, which
// replaces it when complete: a file being written is either whole or
// absent. Asks before replacing an existing file when `preguntar` is set (a
// "no" raises EAbort). `utf8`: UTF-8 (the XML and SEPA files, whose texts
// are ASCII after cleaning); else Windows-1252.
void EscribirFichero(const QString& fileName, const QStringList& lineas, bool preguntar, bool utf8);
// The same for a text whose lines are already joined by carriage return and
// line feed (the last one's is added).
void EscribirTexto(const QString& fileName, const QString& texto, bool preguntar, bool utf8);
// Called, when set, once the first half of a file's lines is in the new
// file beside the destination and before the rest follows (the helper
// programs of the tests stop there, to be killed half way through a write).
std::function<void(const QString& fileName)>& MitadFicheroHook();

// The incidences of a bank file shown in the incidence window (or given to
// `mostrar` when set), then the question "¿Desea generar el archivo a pesar
// de las Incidencias?" (caption "Incidencias", yes/no, default no): true at
// once when there are none, else the answer.
extern const QString kGenerarConIncidencias;
bool ContinuarConIncidencias(const QString& incidencias,
                             const std::function<void(const QString&)>& mostrar = {});

} // namespace portfolio
