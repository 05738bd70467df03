/*
 * Turns texts, numbers, amounts and dates into the exact characters of bank files, builds indented
 * XML and writes the finished text to disk. Amounts pass through CentimosConSigno first, so the
 * flat fields and the XML round alike. The XML writer appends to one text and keeps a level that
 * Abrir raises and Cerrar lowers, so those calls must come in pairs. Lines are joined with
 * carriage return and line feed before EscribirTexto writes them, and ContinuarConIncidencias asks
 * the user whether to go on when there are incidences.
 */
#include "portfolio/ficherosBancarios.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"

#include <QDir>
#include <QUuid>

namespace portfolio {

QString CampoA(const QString& text, int width) { return text.left(width).leftJustified(width, u' '); }

QString CampoN(qint64 value, int width)
{
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() > width) digits = digits.right(width);
    return digits.rightJustified(width, u'0');
}

QString CampoR(const QString& text, int width)
{
    QString r = text.left(width).rightJustified(width, u' ');
    // Only the blanks in front turn to zeros: "AB 1" in 6 positions gives "00AB 1", and a blank
    // text gives all zeros.
    for (int i = 0; i < r.size() && r[i] == u' '; ++i) r[i] = u'0';
    return r;
}

// Units count Money::Scale to the whole, so Scale / 100 of them make a cent. Rounding first leaves
// a whole number of cents and the division drops nothing.
qint64 CentimosConSigno(Money amount) { return amount.Rounded(2).Units() / (Money::Scale / 100); }

qint64 Centimos(Money amount)
{
    const qint64 cents = CentimosConSigno(amount);
    return cents < 0 ? -cents : cents;
}

QString CampoImporte(Money amount, int width)
{
    // CampoN keeps the last digits of a number that is too long, but here the first ones stay:
    // 1234.56 in 4 positions gives "1234". Ask CabeEnCampo beforehand.
    return QString::number(Centimos(amount)).rightJustified(width, u'0').left(width);
}

bool CabeEnCampo(qint64 cents, int width) { return QString::number(cents < 0 ? -cents : cents).size() <= width; }

bool CabeEnCampo(Money amount, int width) { return CabeEnCampo(Centimos(amount), width); }

QString FechaDDMMAA(const QDate& date)
{
    // Six blanks, not an empty text, so that the fields after a missing date keep their positions.
    return date.isValid() ? date.toString(QStringLiteral("ddMMyy")) : QString(6, u' ');
}

QString FechaAAAAMMDD(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
}

QString ReferenciaVencimiento(const QString& documento, int numeroVto)
{
    return documento.trimmed() + u'-' + QString::number(numeroVto).rightJustified(2, u'0');
}

QString CuentaCSB(const QString& ccc) { return ccc.size() < 21 ? ccc : ccc.mid(4, 20); }

QString TextoXMLSEPA(const QString& text, int width)
{
    // Cleaned before cutting, because an entity takes more characters than the sign it stands for.
    const QString clean = SEPAXMLText(text);
    if (clean.size() <= width) return clean;
    QString cut = clean.left(width);
    const qsizetype amp = cut.lastIndexOf(u'&');
    // An "&" with no ";" after it is an entity cut short, and goes whole: "A&amp;B" in 4
    // characters is first "A&am" and then "A"; in 6 it stays "A&amp;".
    if (amp >= 0 && cut.indexOf(u';', amp) < 0) cut.truncate(amp);
    return cut;
}

QString ImporteXML(Money amount)
{
    const qint64 cents = CentimosConSigno(amount);
    const qint64 whole = cents / 100;
    const qint64 frac = cents % 100;
    // The sign is written apart because the whole part may be 0: -0.05 is -5 cents, 0 whole and -5
    // over, which gives "-0.05".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole < 0 ? -whole : whole) + u'.' +
           QString::number(frac < 0 ? -frac : frac).rightJustified(2, u'0');
}

QString FechaXML(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString FechaHoraXML(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")); }

QString IdentificadorMensaje(const QString& prefijo, const QDate& fecha, const QTime& hora, const QString& sufijo)
{
    return prefijo + fecha.toString(QStringLiteral("yyyyMMdd")) + hora.toString(QStringLiteral("hhmmsszzz")) +
           QStringLiteral("00") + sufijo;
}

QString NuevoGUID()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) throw EStop(QStringLiteral("Error al crear un GUID"));
    return id.toString(QUuid::Id128).toUpper();
}

void TXmlLineas::Linea(int blanks)
{
    // The indentation taken from a row of blanks: no text made a line.
    static constexpr char kBlancos[] = "                                ";
    constexpr int kMaximo = sizeof kBlancos - 1;
    // The break goes before each line but the first, so the text never ends in one and the file
    // writer adds the last.
    if (!m_texto.isEmpty()) m_texto.append(QLatin1String("\r\n"));
    for (; blanks > kMaximo; blanks -= kMaximo) m_texto.append(QLatin1String(kBlancos, kMaximo));
    m_texto.append(QLatin1String(kBlancos, blanks));
}

void TXmlLineas::Declaracion()
{
    Linea(0);
    m_texto.append(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
}

void TXmlLineas::Abrir(const QString& name, const QString& attributes)
{
    AbrirSangrado(m_nivel * 2, name);
    // AbrirSangrado has just ended the tag, so its ">" is taken off and put back after the
    // attributes.
    if (!attributes.isEmpty()) {
        m_texto.chop(1);
        m_texto.append(u' ').append(attributes).append(u'>');
    }
    ++m_nivel;
}

void TXmlLineas::Cerrar(const QString& name)
{
    // Lowered before writing, so the closing tag lines up with its opening one. The names are not
    // remembered: the caller closes them in reverse order.
    --m_nivel;
    CerrarSangrado(m_nivel * 2, name);
}

void TXmlLineas::Elemento(const QString& name, const QString& text, const QString& attributes)
{
    Linea(m_nivel * 2);
    m_texto.append(u'<').append(name);
    if (!attributes.isEmpty()) m_texto.append(u' ').append(attributes);
    m_texto.append(u'>').append(text).append(QLatin1String("</")).append(name).append(u'>');
}

void TXmlLineas::Anidado(const QStringList& path, const QString& text)
{
    // Needs at least one name. With three, the first two are opened and closed around the third;
    // with one, neither loop runs.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) Abrir(path[i]);
    Elemento(path.last(), text);
    for (qsizetype i = path.size() - 2; i >= 0; --i) Cerrar(path[i]);
}

void TXmlLineas::ElementoSangrado(int blanks, const QString& name, const QString& text)
{
    Linea(blanks);
    m_texto.append(u'<').append(name).append(u'>').append(text).append(QLatin1String("</")).append(name).append(u'>');
}

void TXmlLineas::AbrirSangrado(int blanks, const QString& name)
{
    Linea(blanks);
    m_texto.append(u'<').append(name).append(u'>');
}

void TXmlLineas::CerrarSangrado(int blanks, const QString& name)
{
    Linea(blanks);
    m_texto.append(QLatin1String("</")).append(name).append(u'>');
}

QString ParteNombreRemesa(const QString& numero)
{
    const auto refuse = [&]() {
        throw EStop(QStringLiteral("Numero de Remesa no valido para el nombre del archivo: ") + numero);
    };
    // Refused before the filter below, which would otherwise turn "1/2" into "12", the file name
    // of another remittance.
    if (numero.contains(u'/') || numero.contains(u'\\') || numero.contains(QStringLiteral(".."))) refuse();
    QString part;
    for (const QChar c : numero) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        if (letter || digit || c == u'-' || c == u'_') part += c;
    }
    if (part.isEmpty()) refuse();
    return part;
}

QString NombreFicheroRemesa(const QString& carpeta, const QString& prefijo, const QString& numero,
                            const QString& extension)
{
    const QString name = prefijo + ParteNombreRemesa(numero) + extension;
    return QDir::toNativeSeparators(QDir(carpeta).filePath(name));
}

void EscribirTexto(const QString& fileName, const QString& texto, bool preguntar, bool utf8)
{
    TkxTextFile file;
    file.SetFileName(fileName);
    file.SetMode(TkxTextFileMode::Rewrite);
    file.SetEncoding(utf8 ? TkxTextFileEncoding::Utf8 : TkxTextFileEncoding::Windows1252);
    file.ConfirmOverwrite = preguntar;
    file.Open();
    // One write of the joined lines: the same bytes as a line at a time.
    if (!texto.isEmpty()) {
        const std::function<void(const QString&)>& mitad = MitadFicheroHook();
        // Searched from the middle on, so the cut falls between two lines. Without a hook, or with
        // no break in the second half, the whole text goes in one write.
        const qsizetype corte = mitad ? texto.indexOf(QLatin1String("\r\n"), texto.size() / 2) : -1;
        if (corte >= 0) {
            file.Line = texto.left(corte);
            file.WriteLine();
            mitad(fileName);
            // Skips the break itself, which the first WriteLine has already written.
            file.Line = texto.mid(corte + 2);
        } else {
            file.Line = texto;
        }
        file.WriteLine();
    }
    file.Close();
}

std::function<void(const QString& fileName)>& MitadFicheroHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void EscribirFichero(const QString& fileName, const QStringList& lineas, bool preguntar, bool utf8)
{
    EscribirTexto(fileName, lineas.join(QStringLiteral("\r\n")), preguntar, utf8);
}

const QString kGenerarConIncidencias = QStringLiteral("¿Desea generar el archivo a pesar de las Incidencias?");

bool ContinuarConIncidencias(const QString& incidencias, const std::function<void(const QString&)>& mostrar)
{
    if (incidencias.trimmed().isEmpty()) return true;
    // `mostrar` takes the place of the window only; the question below is still asked.
    if (mostrar) {
        mostrar(incidencias);
    } else {
        TkxIncidenceCollection lista;
        for (const QString& line : incidencias.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lista.Add(line, kxIncidenceError);
        lista.Show();
    }
    return ShowMessageDlgEx(kGenerarConIncidencias, QStringLiteral("Incidencias"),
                            TMsgDlgType::mtConfirmation, mbYesNo, 2, true, 0) == mrYes;
}

} // namespace portfolio
