/*
 * Writes a journal entry held in memory to one of two fixed-width text files for other accounting
 * programs. Each export checks its arguments, turns the whole entry into a list of records, and
 * then opens the file, so a value that does not fit stops it before anything is written. TFormato
 * gives the numeric fields their width and raises the errors, while Pad and Blancos keep text and
 * gaps at theirs. Asientos.txt is continued while its first line is still marked pending and
 * started again otherwise; SUENLACE.DAT is appended to until ResetSUENLACEFile empties it.
 */
#include "accounting/qzExportarAsiento.h"

#include "accounting/qzAsientoMemoria.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <vector>

namespace accounting {

namespace {

const QString kPrefijoTexto = QStringLiteral("ExportarAsientoZEV: ");
const QString kPrefijoA3 = QStringLiteral("ExportarAsientoA3: ");

QString Ruta(const QString& carpeta, const char* nombre)
{
    return QDir(carpeta).filePath(QString::fromLatin1(nombre));
}

// Gives exactly n characters, which keeps the following fields in their columns. Text that is too
// long is cut without an error, unlike the numbers, which TFormato refuses.
QString Pad(int n, const QString& text)
{
    return text.left(n).leftJustified(n, u' ');
}

// A null character becomes a blank; turned into a string directly, it would put a NUL in the
// record.
QString Pad(int n, QChar c)
{
    return Pad(n, c.isNull() ? QString() : QString(c));
}

QString Blancos(int n)
{
    return QString(n, u' ');
}

// An unset date gives a null QDate, whose text is empty, so DateT and DateA fill the field with
// blanks.
QDate DateOf(const QDateTime& d)
{
    return d.isValid() ? d.date() : QDate();
}

// The formats of both files. Every value is checked against its field: a
// value that does not fit stops the export with a message naming the entry
// (the record would otherwise shift every field after it).
class TFormato {
public:
    // The entry is held by reference and the line by pointer, so both must outlive their use in
    // the formatter.
    TFormato(const QString& prefijo, const TAsiento& asiento) : m_prefijo(prefijo), m_asiento(asiento) {}

    // What the message names besides the entry: the line being written.
    void SetLinea(const TLineaAsiento* linea) { m_linea = linea; }

    QString Zero(int width, qint64 v, const char* campo) const
    {
        const QString text = QString::number(v);
        // A negative number is refused too, because its minus sign would land among the padding
        // zeros. With width 5, 12 becomes "00012" and 123456 is an error.
        if (v < 0 || text.size() > width) Demasiado(text, campo);
        return text.rightJustified(width, u'0');
    }
    QString Zero2(qint64 v, const char* campo) const { return Zero(2, v, campo); }

    // Absolute value rounded to 2 decimals, in hundredths.
    static qint64 Centesimas(Money v) { return std::llabs(RoundCurr(2, v).Units()) / 100; }

    // 10 characters: 9 digits of hundredths and the sign.
    QString AmountT(Money v, const char* campo) const
    {
        // 1234.50 becomes "000123450+" and -12.34 becomes "000001234-". The largest amount that
        // fits is 9999999.99.
        const QString digits = QString::number(Centesimas(v));
        if (digits.size() > 9) Demasiado(RoundCurr(2, v).ToSqlText(), campo);
        return digits.rightJustified(9, u'0') + (v.Units() >= 0 ? u'+' : u'-');
    }
    // 4 characters of hundredths.
    QString PctT(Money v, const char* campo) const
    {
        // 21.00 becomes "2100" and 5.20 becomes "0520"; 100.00 needs five digits and is refused.
        // The sign is not written.
        const QString digits = QString::number(Centesimas(v));
        if (digits.size() > 4) Demasiado(RoundCurr(2, v).ToSqlText(), campo);
        return digits.rightJustified(4, u'0');
    }
    // The sign, n - 4 integer digits, a point and 2 decimals.
    QString AmountA(int n, Money v, const char* campo) const
    {
        // With n = 14 there are ten integer digits, so 1234.50 becomes "+0000001234.50". Zero
        // takes the plus sign.
        const qint64 c = Centesimas(v);
        const QString entero = QString::number(c / 100);
        if (entero.size() > n - 4) Demasiado(RoundCurr(2, v).ToSqlText(), campo);
        return QString(v.Units() >= 0 ? u'+' : u'-') + entero.rightJustified(n - 4, u'0') + u'.' +
               QString::number(c % 100).rightJustified(2, u'0');
    }
    // 5 characters: 2 integer digits, a point and 2 decimals.
    QString RateA(Money v, const char* campo) const
    {
        // 5.20 becomes "05.20"; 100.00 has three integer digits and is refused.
        const qint64 c = Centesimas(v);
        const QString entero = QString::number(c / 100);
        if (entero.size() > 2) Demasiado(RoundCurr(2, v).ToSqlText(), campo);
        return entero.rightJustified(2, u'0') + u'.' + QString::number(c % 100).rightJustified(2, u'0');
    }

private:
    [[noreturn]] void Demasiado(const QString& valor, const char* campo) const
    {
        QString donde = QStringLiteral("asiento del ") + DateOf(m_asiento.Fecha()).toString(u"dd/MM/yyyy");
        // Without a current line the message names the entry by its date alone, so SetLinea has to
        // follow the record being built for the message to point at the right account.
        if (m_linea) {
            donde += QStringLiteral(", cuenta ") + m_linea->Cuenta;
            if (!m_linea->Documento.isEmpty()) donde += QStringLiteral(", documento ") + m_linea->Documento;
        }
        // The three values go into one arg call, so a percent sequence inside an account or
        // document text is not taken for another placeholder.
        throw EStop(m_prefijo + QStringLiteral("El valor %1 de %2 no cabe en su campo del fichero (%3).")
                                    .arg(valor, QString::fromLatin1(campo), donde));
    }

    QString m_prefijo;
    const TAsiento& m_asiento;
    const TLineaAsiento* m_linea = nullptr;
};

void Comprobar(const TAsiento* asiento, const QString& carpeta, const QString& prefijo)
{
    // Runs before either export dereferences the entry.
    if (!asiento) throw EStop(prefijo + QStringLiteral("Asiento es nulo"));
    if (carpeta.trimmed().isEmpty())
        throw EStop(prefijo + QStringLiteral("No se ha indicado el nombre del fichero destino."));
}

// ---------------------------------------------------------------------------
// Asientos.txt

QString DateT(const QDateTime& d)
{
    return Pad(6, DateOf(d).toString(u"ddMMyy"));
}

// The encoding travels with each record because one file mixes two of them and the writer switches
// between lines.
struct TRegistro {
    QString Texto;
    bool Oem = true; // converted to code page 850 (all but IP and CA)
};

// The record order is the structure of the file: CA for the entry, then for each line its LA,
// followed by CR with its LR records for VAT and CE with its LE records for bills. The IC accounts
// come after all the lines and the DG bank accounts close the list.
std::vector<TRegistro> RegistrosTexto(const TAsiento& asiento)
{
    TFormato f(kPrefijoTexto, asiento);
    std::vector<TRegistro> out;
    out.push_back({QStringLiteral("CA") + DateT(asiento.Fecha()) + asiento.Clase() + f.Zero2(asiento.Codigo, "Codigo"),
                   false});
    for (int i = 0; i < asiento.Count(); ++i) {
        const TLineaAsiento& l = *asiento.GetLinea(i);
        f.SetLinea(&l);
        // The concept is split over two fields: its first 20 characters end the record and the
        // 15-wide field earlier takes characters 21 to 35. Anything beyond 35 is dropped.
        out.push_back({QStringLiteral("LA") + Pad(10, l.Cuenta) + Pad(2, l.CodigoConcepto) +
                       Pad(15, l.Concepto.mid(20, 30)) + Pad(8, l.Documento) + Pad(1, l.Signo) +
                       f.AmountT(l.Importe, "Importe") + Pad(3, l.Centro) + Pad(20, l.Concepto)});
        if (const TAsientoIVA* iva = l.AsientoIVA()) {
            const QChar tipo = iva->RegimenIVA == 4 ? u'C' : (iva->RegimenIVA == 5 ? u'X' : u'D');
            out.push_back({QStringLiteral("CR") + Pad(1, iva->Libro) + Pad(8, iva->Cuenta) + Pad(30, iva->Nombre) +
                           Blancos(12) + Pad(8, iva->Documento) + DateT(iva->Fecha) + u'C' + tipo + Blancos(8) +
                           Pad(15, iva->NIF)});
            for (int k = 0; k < iva->Count(); ++k) {
                const TAsientoIVALin& v = *iva->GetLinea(k);
                QString lr = QStringLiteral("LR") + f.AmountT(v.Base, "Base") + f.PctT(v.PorcIVA, "PorcIVA") +
                             f.AmountT(v.CuotaIVA, "CuotaIVA");
                // The surcharge fields are appended when there is a surcharge amount, so an LR
                // record has 26 characters without them and 41 with them.
                if (!v.CuotaRE.IsZero())
                    lr += u' ' + f.PctT(v.PorcRE, "PorcRE") + f.AmountT(v.CuotaRE, "CuotaRE");
                out.push_back({lr});
            }
        }
        if (const TAsientoEfectos* efs = l.Efectos()) {
            out.push_back({QStringLiteral("CE") + Pad(1, efs->Cartera) + Pad(8, efs->Documento) + Pad(1, efs->Clase) +
                           Pad(8, efs->Cuenta) + Blancos(2) + DateT(efs->FechaFactura)});
            for (int k = 0; k < efs->Count(); ++k) {
                const TAsientoEfecto& e = *efs->GetEfecto(k);
                out.push_back({QStringLiteral("LE") + DateT(e.FechaVto) + f.AmountT(e.Importe, "Importe") +
                               f.Zero2(e.TipoEfecto, "TipoEfecto") + (e.Cancelado ? u'S' : u'N') +
                               f.Zero2(e.Banco, "Banco") + Pad(30, e.Comentario) +
                               f.Zero2(e.Domiciliado, "Domiciliado") + QStringLiteral("00")});
            }
        }
    }
    // The accounts belong to no line, so the formatter must not go on naming the last one.
    f.SetLinea(nullptr);
    if (const TAsientoCuentas* cuentas = asiento.Cuentas()) {
        for (int k = 0; k < cuentas->Count(); ++k) {
            const TAsientoCuenta& c = *cuentas->GetCuenta(k);
            // An account without a code would give a record with a blank key, so it is skipped
            // here and in the other format.
            if (c.Cuenta().isEmpty()) continue;
            out.push_back({QStringLiteral("IC") + Pad(10, c.Cuenta()) + Pad(30, c.Titulo) + Pad(30, c.NombreComercial) +
                           Pad(30, c.Responsable) + Pad(30, c.DirFiscal1) + Pad(20, c.Poblacion) + Pad(5, c.CPostal) +
                           Pad(12, c.Telefono1) + Pad(12, c.Telefono2) + Pad(12, c.Fax) + Pad(12, c.NIF) +
                           Blancos(2) + Blancos(10) + QStringLiteral("00")});
        }
    }
    // A second pass over the lines, because the DG records go after every IC record. Each repeats
    // the account of its CE record and the Domiciliado of its LE record, and a bill without a bank
    // account gets none.
    for (int i = 0; i < asiento.Count(); ++i) {
        const TAsientoEfectos* efs = asiento.GetLinea(i)->Efectos();
        if (!efs) continue;
        f.SetLinea(asiento.GetLinea(i));
        for (int k = 0; k < efs->Count(); ++k) {
            const TAsientoEfecto& e = *efs->GetEfecto(k);
            if (e.CCC.trimmed().isEmpty()) continue;
            out.push_back({QStringLiteral("DG") + Pad(8, efs->Cuenta) + Blancos(2) +
                           f.Zero2(e.Domiciliado, "Domiciliado") + Pad(20, e.CCC)});
        }
    }
    return out;
}

// Whether the file exists with a first line whose characters 29 to 37 are
// "PENDIENTE" (the reading program has not taken it yet).
bool Pendiente(const QString& fichero)
{
    // A missing file counts as not pending, and so does an empty one, which makes the export start
    // a new file. The mark is found by position: "IP" (2), the program name (20) and the date (6)
    // take 28 characters, so it starts at index 28. A change to the first line written by
    // ExportarAsientoTexto has to be made here too.
    if (!QFileInfo::exists(fichero)) return false;
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);
    file.Open();
    const bool pendiente = !file.Eof() && file.Line.mid(28, 9) == QLatin1String("PENDIENTE");
    file.Close();
    return pendiente;
}

// ---------------------------------------------------------------------------
// SUENLACE.DAT

QString DateA(const QDateTime& d)
{
    return Pad(8, DateOf(d).toString(u"yyyyMMdd"));
}

// Every record built here has 254 characters, counting the 6 of the header (the "4" and the
// five-digit company) and the 12 of the account. When a field changes width, the blanks beside it
// must change by the same amount. The entry lines come first, then the invoices with their VAT
// detail, then the accounts.
QStringList RegistrosSuenlace(const TAsiento& asiento, const QString& empresa, int digitos, int longitud)
{
    TFormato f(kPrefijoA3, asiento);
    const QString cabecera = QStringLiteral("4") + empresa;
    auto cuenta = [&](const QString& c) { return Pad(12, AdaptarCuentaA3(c, digitos, longitud)); };
    QStringList out;
    const int n = asiento.Count();
    for (int i = 0; i < n; ++i) {
        const TLineaAsiento& l = *asiento.GetLinea(i);
        f.SetLinea(&l);
        // The first line is marked I, the last U and those between M, so three lines give I, M, U.
        // A single line gets I, because that test comes first.
        const QChar posicion = i == 0 ? u'I' : (i == n - 1 ? u'U' : u'M');
        out << cabecera + DateA(asiento.Fecha()) + u'0' + cuenta(l.Cuenta) + Blancos(30) + Pad(1, l.Signo) +
                   Pad(10, l.Documento) + posicion + Pad(30, l.Concepto) + f.AmountA(14, l.Importe, "Importe") +
                   Blancos(139) + QStringLiteral("EN");
    }
    for (int i = 0; i < n; ++i) {
        const TLineaAsiento& l = *asiento.GetLinea(i);
        const TAsientoIVA* iva = l.AsientoIVA();
        if (!iva) continue;
        f.SetLinea(&l);
        Money total;
        std::vector<const TAsientoIVALin*> detalle;
        // The detail is gathered before writing because the invoice record, which goes first,
        // needs the total, and the last detail record needs its own mark. Lines with base, VAT and
        // surcharge all zero are left out: if the third of three is such a line, the second gets
        // the U. A line of 100.00 with 21.00 of VAT and 5.20 of surcharge adds 126.20 to the
        // total.
        for (int k = 0; k < iva->Count(); ++k) {
            const TAsientoIVALin* v = iva->GetLinea(k);
            total += v->Base + v->CuotaIVA + v->CuotaRE;
            if (!v->Base.IsZero() || !v->CuotaIVA.IsZero() || !v->CuotaRE.IsZero()) detalle.push_back(v);
        }
        const QString fecha = DateA(iva->Fecha);
        // The invoice carries its own date, not the entry's, and its detail records repeat that
        // date and the document. An invoice whose lines are all zero gives this record without
        // detail.
        out << cabecera + fecha + u'1' + cuenta(iva->Cuenta) + Pad(30, iva->Nombre) +
                   (iva->Libro == u'R' ? u'1' : u'2') + Pad(10, iva->Documento) + u'I' + Blancos(30) +
                   f.AmountA(14, total, "ImporteFactura") + Blancos(139) + QStringLiteral("EN");
        for (size_t k = 0; k < detalle.size(); ++k) {
            const TAsientoIVALin& v = *detalle[k];
            out << cabecera + fecha + u'9' + cuenta(v.CuentaIVA) + Blancos(30) + u'C' + Pad(10, iva->Documento) +
                       (k + 1 == detalle.size() ? u'U' : u'M') + Blancos(30) + QStringLiteral("01") +
                       f.AmountA(14, v.Base, "Base") + f.RateA(v.PorcIVA, "PorcIVA") +
                       f.AmountA(14, v.CuotaIVA, "CuotaIVA") + f.RateA(v.PorcRE, "PorcRE") +
                       f.AmountA(14, v.CuotaRE, "CuotaRE") + f.RateA(iva->IRPFPorc, "IRPFPorc") +
                       f.AmountA(14, iva->IRPFImporte, "IRPFImporte") + QStringLiteral("01") + u'S' +
                       Blancos(77) + QStringLiteral("EN");
        }
    }
    f.SetLinea(nullptr);
    if (const TAsientoCuentas* cuentas = asiento.Cuentas()) {
        for (int k = 0; k < cuentas->Count(); ++k) {
            const TAsientoCuenta& c = *cuentas->GetCuenta(k);
            if (c.Cuenta().isEmpty()) continue;
            // Account records have no date of their own, so they take the entry's, and their
            // amount field is filled with zero to hold its columns.
            out << cabecera + DateA(asiento.Fecha()) + u'C' + cuenta(c.Cuenta()) + Pad(30, c.Titulo) + u'N' +
                       f.AmountA(14, Money(), "Importe") + Blancos(5) + Pad(14, c.NIF) + Blancos(2) +
                       Pad(30, c.DirFiscal1) + Blancos(5) + Blancos(2) + Blancos(2) + Blancos(2) +
                       Pad(20, c.Poblacion) + Pad(5, c.CPostal) + Blancos(15) + Blancos(3) + Pad(12, c.Telefono1) +
                       Blancos(4) + Pad(12, c.Fax) + Blancos(30) + Blancos(17) + QStringLiteral("EN");
        }
    }
    return out;
}

} // namespace

QString AdaptarCuentaA3(const QString& cuenta, int digitos, int longitud)
{
    // Without a longer target length the account is returned as it came, including any characters
    // that are not digits.
    if (digitos <= longitud) return cuenta;
    QString soloDigitos;
    for (const QChar c : cuenta)
        if (c >= u'0' && c <= u'9') soloDigitos += c;
    if (soloDigitos.isEmpty()) return QString();
    const QString cabeza = soloDigitos.left(4);
    // The extra zeros go between the first four digits and the rest, which keeps the group at the
    // front and the subaccount at the end. From 8 to 10 digits, "43000012" splits into "4300" and
    // "0012" and becomes "4300000012"; a short "570" becomes "5700000000".
    const QString resto = soloDigitos.mid(4).left(12);
    const qsizetype ceros = digitos - cabeza.size() - resto.size();
    // When the digits already exceed the target length no zeros are added, and the result is cut
    // to that length.
    return (cabeza + QString(ceros > 0 ? ceros : 0, u'0') + resto).left(digitos);
}

void ExportarAsientoTexto(const TAsiento* asiento, const QString& carpeta, QString& fichero)
{
    Comprobar(asiento, carpeta, kPrefijoTexto);
    // The path is set before the entry is formatted, so the caller has it even when a value is
    // refused.
    fichero = Ruta(carpeta, kFicheroAsientosTexto);
    // The whole entry is formatted before the file is touched.
    const std::vector<TRegistro> registros = RegistrosTexto(*asiento);
    // Must be asked before the file is opened, since Rewrite discards the first line that holds
    // the mark.
    const bool continuar = Pendiente(fichero);

    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(continuar ? TkxTextFileMode::Append : TkxTextFileMode::Rewrite);
    file.ConfirmOverwrite = false;
    file.Open();
    // A continued file already has its first line; a second one in the middle would break the
    // layout that Pendiente relies on.
    if (!continuar) {
        file.SetEncoding(TkxTextFileEncoding::Windows1252);
        file.Line = QStringLiteral("IP") + Pad(20, QStringLiteral("VAVAZ SQL")) +
                    CurrentDate().toString(u"ddMMyy") + QStringLiteral("PENDIENTE") + QStringLiteral("  2");
        file.WriteLine();
    }
    for (const TRegistro& r : registros) {
        // Set before each line, because the CA record of an entry is in Windows-1252 and those
        // after it are in code page 850.
        file.SetEncoding(r.Oem ? TkxTextFileEncoding::Oem850 : TkxTextFileEncoding::Windows1252);
        file.Line = r.Texto;
        file.WriteLine();
    }
    file.Close();
}

void ExportarAsientoSuenlace(const TAsiento* asiento, const QString& carpeta, const QString& empresa,
                             QString& fichero, int digitos)
{
    Comprobar(asiento, carpeta, kPrefijoA3);
    const int longitud = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
    // Zero means no change of length, so it is exempt from the check and then replaced by the
    // company's own length, with which AdaptarCuentaA3 returns each account unchanged.
    if (digitos != 0 && digitos < longitud)
        throw EStop(kPrefijoA3 + QStringLiteral("Los dígitos de la cuenta de destino no pueden ser inferiores a los "
                                                "dígitos actuales de la cuenta de VAVAZ"));
    if (digitos == 0) digitos = longitud;
    fichero = Ruta(carpeta, kFicheroSuenlace);

    bool ok = true;
    // A blank company means the open one. ok starts as true because that branch does not parse
    // anything; a text that is not a number turns it false.
    const qint64 numero = empresa.trimmed().isEmpty() ? CurrentCompany() : empresa.trimmed().toLongLong(&ok);
    if (!ok) throw EStop(kPrefijoA3 + QStringLiteral("Empresa incorrecta: ") + empresa);
    // A negative number or one of more than five digits is refused here, and the message names the
    // entry alone because no line has been set.
    const QString empresa5 = TFormato(kPrefijoA3, *asiento).Zero(5, numero, "Empresa");
    const QStringList registros = RegistrosSuenlace(*asiento, empresa5, digitos, longitud);

    TkxTextFile file;
    file.SetFileName(fichero);
    // Entries pile up in the same file from one call to the next, with no pending mark as in the
    // other format.
    file.SetMode(TkxTextFileMode::Append);
    file.SetEncoding(TkxTextFileEncoding::Windows1252);
    file.Open();
    for (const QString& r : registros) {
        file.Line = r;
        file.WriteLine();
    }
    file.Close();
}

void ResetSUENLACEFile(const QString& carpeta)
{
    if (carpeta.trimmed().isEmpty())
        throw EStop(kPrefijoA3 + QStringLiteral("No se ha indicado el nombre del fichero destino."));
    const QString fichero = Ruta(carpeta, kFicheroSuenlace);
    // The question is put when the file exists; a negative answer leaves it untouched and raises
    // EAbort. Otherwise opening for rewrite and closing at once leaves an empty file, ready for
    // the appending export.
    if (QFileInfo::exists(fichero) &&
        !ConfirmYesNo(fichero + QStringLiteral(" ya existe. ¿Desea reemplazarlo?")))
        throw EAbort(QString());
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Rewrite);
    file.ConfirmOverwrite = false; // asked above, with Yes and No only
    file.Open();
    file.Close();
}

} // namespace accounting
