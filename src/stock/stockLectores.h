// What the warehouse's hand-held readers and pallet codes need, without a
// widget: the serial shipping container codes (SSCC) of the packages of a
// transfer, the readings file a barcode reader leaves (one reading a line:
// reader, code with its batch and "ddmmyy" expiry date, quantity in, out)
// and its rows grouped by product, batch and expiry date, the pallet
// readings ("00" + SSCC, count) matched to a document's lines through the
// production pallets' lookup, the product list the reader loads, the line
// labels of a transfer, and the reader's download program run with a time
// limit.
#pragma once

#include "framework/data/kxMoney.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TkxConnection;

namespace stock {

struct TFilaLector;

// ===== SSCC ===============================================================

// The counter that numbers the SSCCs of a company ("EDI - SSCC", series 0).
constexpr int kContadorSSCC = 28;
// The GS1 check digit (mod 10, weights 3 and 1 from the rightmost) of digits.
QChar DigitoControlGS1(const QString& digitos);
// The 18 digits of an SSCC: the extension digit 1, the company's GS1 prefix
// (NumeroEANFabricante, read as a number) in at least 7 digits, the serial
// in the digits left to 17 and the check digit. A prefix that is not a
// number raises the conversion error; a prefix of more than 15 digits or a
// serial that does not fit its digits raises EStop with a message.
QString GenerarSSCC(const QString& prefijoFabricante, qint64 serie);
// Whether the last of the digits is the check digit of the others.
bool DigitoControlCorrecto(const QString& codigo);

// ===== the barcode reader's readings file ==================================

// One reading of the file, as the result grid shows it.
struct TLecturaDatosLector {
    QString Incidencia;
    QString CodigoProducto;
    QString Nombre;
    Money CantidadEntrada;
    Money CantidadSalida;
    QString Lote;
    QDateTime FechaCaducidad;
    QString CodigoEAN;
    int Vendedor = 0;
};

// The product lookups the file's reading makes: the product a barcode
// stands for (empty: none), and the name of an existing product (nullopt:
// no such product).
struct TBuscadorLector {
    std::function<QString(const QString& codigo)> PorEAN;
    std::function<std::optional<QString>(const QString& producto)> Nombre;
    // Optional: told every code of the file before the first look-up, so
    // that it may read them all at once.
    std::function<void(const QStringList& codigos)> Precargar;
};

// The readings of the file's text, one a line split at ","; with a reader
// given (trimmed, not empty) the lines of other readers are skipped.
QList<TLecturaDatosLector> LeerDatosLector(const QString& texto, const QString& filtroVendedor,
                                           const TBuscadorLector& buscador);
// The readings grouped by product, batch and expiry date, in that order,
// the quantities in and out summed; readings without product make their
// own groups (the callers skip them).
QList<TFilaLector> AgruparLecturas(const QList<TLecturaDatosLector>& lecturas);
// The lookups over the current company's products on a connection.
TBuscadorLector BuscadorProductos(QObject* owner, TkxConnection* connection);

// Moves the file read into the folder "Ok" beside it (made when missing),
// replacing a file of that name there; false, leaving it, when it cannot.
bool MoverFicheroLeido(const QString& fichero);

// ===== the pallet reader ===================================================

// A pallet made by production, as its lookup gives it.
struct TPaletProduccion {
    QString Producto;
    QString Descripcion;
    QString EAN14;
    Money CantPorPalet;
    QString Lote;
    QDateTime FechaCaducidad;
    QString UnidadMedida;
    Money CantPorEnvase;
};
// The production area's lookup of a pallet of a company by SSCC; until it
// registers one no pallet is found.
using TBuscarPaletSSCC = std::function<std::optional<TPaletProduccion>(TkxConnection* connection, int empresa, const QString& sscc)>;
void RegistrarBuscarPaletSSCC(TBuscarPaletSSCC buscar);
std::optional<TPaletProduccion> BuscarPaletSSCC(TkxConnection* connection, int empresa, const QString& sscc);

// A line of the document being served, for the match of a pallet.
struct TLineaDocumentoPalet {
    QString Producto;
    QString Lote;
    QDateTime FechaCaducidad;
    Money Envases;
    Money Unidades;
    int Linia = 0;
};

// One pallet read.
struct TLecturaPalet {
    QString SSCC;
    QString Incidencia;
    bool Duplicado = false;
    QString Producto;
    QString Descripcion;
    QString EAN14;
    Money CantPorPalet;
    QString Lote;
    QDateTime FechaCaducidad;
    QString UnidadMedida;
    Money CantPorEnvase;
    int LiniaDocumento = -1;
    int CantPalets = 0;
};

// The readings of a pallet file ("00" + the 18 digits of the SSCC, the
// count), matched to the lines; sorted by SSCC, the duplicates after.
// A reading of a count other than 1 of an SSCC read before cancels the
// latest reading of it (a duplicate first). HayIncidencias: any reading
// kept has an incidence.
struct TResultadoPalets {
    QList<TLecturaPalet> Lecturas;
    bool HayIncidencias = false;
};
TResultadoPalets LeerPalets(const QString& texto, const QList<TLineaDocumentoPalet>& lineas,
                            const std::function<std::optional<TPaletProduccion>(const QString& sscc)>& buscar);

// ===== the product list for the reader =====================================

// One line of the list: the barcode (the code when it is blank) cut to 15
// characters and filled to 15, then the name cut to 48.
QString LineaProductoLector(const QString& codBarras, const QString& codigo, const QString& nombre);
// Writes the current company's products in code order to the file, in
// Windows-1252, each line ended by CR LF; an existing file is replaced.
// Raises EkxException with the file and the system's message when it
// cannot be written. Returns the number of products.
int ExportarProductosLector(TkxConnection& connection, const QString& fichero);

// ===== the labels of a transfer's lines ====================================

// The labels a line prints: its units rounded to a whole number, none for
// a line without description or not marked to print.
int EtiquetasLinea(Money unidades, const QString& descripcion, bool imprimir);
// "P1 L7" and "P1 L7 310325" (expiry "ddmmyy"), trimmed.
QString ProductoYLote(const QString& producto, const QString& lote);
QString ProductoLoteYFechaCaducidad(const QString& producto, const QString& lote, const QDateTime& caducidad);
// The copies of a print: outside 1 to 100, one.
int CopiasImpresion(int copias);

// ===== the find windows' text ==============================================

// The LIKE pattern of a search text: "\", "%" and "_" escaped with "\"
// (they stand for themselves), "*" and every run of blanks any text, any
// text before and after; empty for a blank text.
QString PatronBuscarTexto(const QString& texto);

// ===== the reader's download or loading program ============================

// The program of this computer that a window runs (an absolute path to an
// executable file; empty: none). Its setting is kept per computer, and only
// an administrator may change it (SetProgramaLector raises otherwise).
QString ProgramaLector(const QString& clave);
void SetProgramaLector(const QString& clave, const QString& programa);
// Whether the path names an existing executable file.
bool ProgramaEjecutable(const QString& programa);
// Runs the program with its arguments (never through a shell), waiting at
// most `limiteMs`; `seguir` is asked while it runs (false cancels it, the
// program is ended). Raises EStop with the reason when it cannot start,
// does not end in time or is cancelled.
void EjecutarProgramaLector(const QString& programa, const QStringList& argumentos, int limiteMs,
                            const std::function<bool()>& seguir = {});

} // namespace stock
