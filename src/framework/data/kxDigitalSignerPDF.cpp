// PDF signing of kxDigitalSigner: an incremental update that adds a
// signature field (a form with one field whose value is the signature
// dictionary) and a new catalog that points at the form. The signature is a
// detached CMS (adbe.pkcs7.detached) over the whole file less the hex room
// of its own /Contents.
#include "framework/data/kxDigitalSigner_p.h"

#include "framework/data/kxExceptions.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>


#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kxsign {

namespace {

// Being noreturn, it lets the parsing functions end in a call to it without a return value.
[[noreturn]] void Unsupported(const QString& why)
{
    throw EkxException(QStringLiteral("PDF no admitido: ") + why);
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Delimiters end a name, number or keyword without any blank between: in "/Size 12/Root" the
// second slash closes the 12.
bool IsDelimiter(char c)
{
    return IsWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// A small reader of PDF objects: enough to find the ends of values and the
// keys of a dictionary.
class TPdfLexer {
public:
    explicit TPdfLexer(const QByteArray& text) : m_s(text) {}

    // Comments count as white space: from '%' to the end of the line is passed over, and the line
    // break itself goes in the next round.
    void SkipWhite(qsizetype& i) const
    {
        while (i < m_s.size()) {
            if (IsWhite(m_s[i])) ++i;
            else if (m_s[i] == '%') {
                while (i < m_s.size() && m_s[i] != '\n' && m_s[i] != '\r') ++i;
            } else break;
        }
    }

    // The end (one past) of the value that starts at i.
    qsizetype ValueEnd(qsizetype i, int depth = 0) const
    {
        Check(i);
        // Nested arrays and dictionaries recurse, so the limit keeps a deeply nested file from
        // exhausting the stack.
        if (depth > kMaxDepth) Unsupported(QStringLiteral("anidamiento excesivo"));
        const char c = m_s[i];
        // Must be tested before the single '<', or a dictionary would be read as a hexadecimal
        // string and end at the first '>'.
        if (c == '<' && i + 1 < m_s.size() && m_s[i + 1] == '<') return DictEnd(i, nullptr, depth + 1);
        if (c == '<') {
            const qsizetype e = m_s.indexOf('>', i);
            if (e < 0) Unsupported(QStringLiteral("texto hexadecimal sin cerrar"));
            return e + 1;
        }
        if (c == '(') return StringEnd(i);
        if (c == '[') {
            qsizetype j = i + 1;
            for (;;) {
                SkipWhite(j);
                Check(j);
                if (m_s[j] == ']') return j + 1;
                j = ValueEnd(j, depth + 1);
            }
        }
        // The search starts past the slash, which is itself a delimiter and would end the token at
        // once.
        if (c == '/') return TokenEnd(i + 1);
        // A number, a keyword, or a reference "N G R".
        const qsizetype e = TokenEnd(i);
        qsizetype j = e;
        SkipWhite(j);
        // A number may begin a reference, so the code looks two tokens ahead. "12 0 R" is one
        // value ending after the R; in "[1 2 3]" no R follows the 2, so the value ends after the
        // 1.
        if (j < m_s.size() && IsDigit(m_s[j])) {
            const qsizetype e2 = TokenEnd(j);
            qsizetype k = e2;
            SkipWhite(k);
            if (k < m_s.size() && m_s[k] == 'R' && (k + 1 >= m_s.size() || IsDelimiter(m_s[k + 1])) &&
                IsInteger(i, e) && IsInteger(j, e2))
                return k + 1;
        }
        return e;
    }

    // The end of the dictionary at i ("<<"); its top-level entries in order.
    qsizetype DictEnd(qsizetype i, std::vector<std::pair<QByteArray, QByteArray>>* entries, int depth = 0) const
    {
        qsizetype j = i + 2;
        for (;;) {
            SkipWhite(j);
            Check(j);
            // Strings and nested dictionaries are consumed whole by ValueEnd, so a ">>" met here
            // closes this dictionary and not an inner one.
            if (m_s[j] == '>' && j + 1 < m_s.size() && m_s[j + 1] == '>') return j + 2;
            if (m_s[j] != '/') Unsupported(QStringLiteral("diccionario mal formado"));
            const qsizetype keyEnd = TokenEnd(j + 1);
            // The key keeps its slash ("/Size"), which is the form EntryOf is asked for.
            const QByteArray key = m_s.mid(j, keyEnd - j);
            j = keyEnd;
            SkipWhite(j);
            const qsizetype valueEnd = ValueEnd(j, depth);
            // The value is stored as raw text, so a reference stays "1 0 R" and a nested
            // dictionary keeps its brackets.
            if (entries) entries->emplace_back(key, m_s.mid(j, valueEnd - j));
            j = valueEnd;
        }
    }

private:
    static constexpr int kMaxDepth = 100;
    void Check(qsizetype i) const
    {
        if (i >= m_s.size()) Unsupported(QStringLiteral("fin de fichero inesperado"));
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool IsInteger(qsizetype from, qsizetype to) const
    {
        if (from >= to) return false;
        for (qsizetype k = from; k < to; ++k)
            if (!IsDigit(m_s[k])) return false;
        return true;
    }
    qsizetype TokenEnd(qsizetype i) const
    {
        while (i < m_s.size() && !IsDelimiter(m_s[i])) ++i;
        return i;
    }
    // Balanced parentheses may stand inside a string unescaped: "(a(b)c)" counts 1, 2, 1, 0 and
    // ends at the last one. A backslash skips the character after it, so "\)" does not count.
    qsizetype StringEnd(qsizetype i) const
    {
        int depth = 0;
        for (qsizetype j = i; j < m_s.size(); ++j) {
            const char c = m_s[j];
            if (c == '\\') ++j;
            else if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) return j + 1;
        }
        Unsupported(QStringLiteral("texto sin cerrar"));
    }

    // Only a reference: the array must outlive the lexer, and positions hold only while its
    // contents stay unchanged.
    const QByteArray& m_s;
};

using TEntries = std::vector<std::pair<QByteArray, QByteArray>>;

// Gives the first match when a key is repeated, and an empty array when it is missing; callers
// test for a missing key with isEmpty.
QByteArray EntryOf(const TEntries& entries, const char* key)
{
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return QByteArray();
}

// Where the object "num gen obj" last starts (the latest version), or -1.
qsizetype FindObject(const QByteArray& pdf, const QByteArray& num, const QByteArray& gen)
{
    const QByteArray needle = num + ' ' + gen + " obj";
    qsizetype from = pdf.size();
    // The guard matters because lastIndexOf takes a start of -1 as the last character, which would
    // begin the search again from the end.
    while (from > 0) {
        const qsizetype at = pdf.lastIndexOf(needle, from - 1);
        if (at < 0) return -1;
        // Without this test "2 0 obj" would be found inside "12 0 obj".
        const bool startOk = at == 0 || IsWhite(pdf[at - 1]);
        const qsizetype after = at + needle.size();
        const bool endOk = after >= pdf.size() || IsDelimiter(pdf[after]);
        if (startOk && endOk) return at;
        from = at;
    }
    return -1;
}

// The dictionary of the object that starts at `at` (after "obj").
qsizetype DictStartAfterObj(const QByteArray& pdf, const TPdfLexer& lexer, qsizetype at)
{
    qsizetype i = pdf.indexOf("obj", at) + 3;
    lexer.SkipWhite(i);
    if (i + 1 >= pdf.size() || pdf[i] != '<' || pdf[i + 1] != '<')
        Unsupported(QStringLiteral("objeto sin diccionario"));
    return i;
}

// Padded(123, 10) gives "0000000123"; a value with more digits than the width is not cut.
QByteArray Padded(qint64 value, int width)
{
    QByteArray text = QByteArray::number(value);
    return text.rightJustified(width, '0');
}

} // namespace

// Reads the trailer of the newest revision, wherever it is kept: after the "trailer" keyword of a
// classic table, or in the dictionary of a cross-reference stream. Throws when the file lacks what
// signing needs.
TPdfTrailer ReadPdfTrailer(const QByteArray& pdf)
{
    TPdfTrailer t;
    const TPdfLexer lexer(pdf);
    // Each incremental update appends its own startxref, so the last one belongs to the current
    // state of the file.
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0) Unsupported(QStringLiteral("falta startxref"));
    qsizetype i = sx + 9;
    lexer.SkipWhite(i);
    qsizetype e = i;
    while (e < pdf.size() && pdf[e] >= '0' && pdf[e] <= '9') ++e;
    bool ok = false;
    t.XrefOffset = pdf.mid(i, e - i).toLongLong(&ok);
    // With no digits after the keyword the conversion fails and `ok` is false; an offset beyond
    // the file is refused before it is used as a position.
    if (!ok || t.XrefOffset < 0 || t.XrefOffset >= pdf.size()) Unsupported(QStringLiteral("startxref no válido"));

    qsizetype dict = -1;
    if (pdf.mid(t.XrefOffset, 4) == "xref") {
        const qsizetype tr = pdf.indexOf("trailer", t.XrefOffset);
        if (tr < 0) Unsupported(QStringLiteral("falta trailer"));
        dict = tr + 7;
        lexer.SkipWhite(dict);
    } else {
        dict = DictStartAfterObj(pdf, lexer, t.XrefOffset); // a cross-reference stream
    }
    TEntries entries;
    lexer.DictEnd(dict, &entries);
    t.Size = EntryOf(entries, "/Size").trimmed().toLongLong(&ok);
    if (!ok || t.Size <= 0) Unsupported(QStringLiteral("trailer sin /Size"));
    // simplified() reduces line breaks and repeated blanks to single spaces, so SignPdfFile can
    // split "1 0 R" into exactly three parts.
    t.Root = EntryOf(entries, "/Root").simplified();
    if (t.Root.isEmpty()) Unsupported(QStringLiteral("trailer sin /Root"));
    t.Info = EntryOf(entries, "/Info").simplified();
    t.Id = EntryOf(entries, "/ID");
    t.Encrypted = !EntryOf(entries, "/Encrypt").isEmpty();
    return t;
}

// Builds the whole signed file in memory and writes it last, so a failure on the way leaves the
// target untouched. `room` is the largest signature accepted, in bytes; it takes twice as many
// characters in the file, as hexadecimal.
void SignPdfFile(const QString& source, const QString& target, const TCertificate& certificate, int room)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) throw EkxException(QStringLiteral("No se puede leer el fichero: ") + source);
    QByteArray pdf = in.readAll();
    // Everything is in memory by now; closing the source allows the target to be the same file.
    in.close();
    if (!pdf.startsWith("%PDF-")) Unsupported(QStringLiteral("no es un fichero PDF"));

    const TPdfTrailer trailer = ReadPdfTrailer(pdf);
    if (trailer.Encrypted) Unsupported(QStringLiteral("el documento está cifrado"));
    const QList<QByteArray> rootParts = trailer.Root.split(' ');
    if (rootParts.size() != 3 || rootParts[2] != "R") Unsupported(QStringLiteral("/Root no válido"));
    const qsizetype catalogAt = FindObject(pdf, rootParts[0], rootParts[1]);
    if (catalogAt < 0) Unsupported(QStringLiteral("no se encuentra el catálogo"));
    const TPdfLexer lexer(pdf);
    const qsizetype catalogDict = DictStartAfterObj(pdf, lexer, catalogAt);
    TEntries catalogEntries;
    const qsizetype catalogEnd = lexer.DictEnd(catalogDict, &catalogEntries);
    // The new form would take the place of an existing one and drop its fields, so such a document
    // is refused.
    if (!EntryOf(catalogEntries, "/AcroForm").isEmpty())
        Unsupported(QStringLiteral("el documento ya tiene un formulario o una firma"));
    const QByteArray catalogText = pdf.mid(catalogDict + 2, catalogEnd - catalogDict - 2);

    // /Size is one more than the highest object number, so the numbers from there on are free:
    // with /Size 12 the new objects are 12, 13 and 14.
    const qint64 sigNum = trailer.Size, fieldNum = trailer.Size + 1, formNum = trailer.Size + 2;
    auto ref = [](qint64 n) { return QByteArray::number(n) + " 0 R"; };

    // From here on `pdf` is moved from, so neither it nor the lexer that refers to it may be used
    // again.
    QByteArray out = std::move(pdf);
    if (!out.endsWith('\n') && !out.endsWith('\r')) out += '\n';
    // A map keeps the numbers in ascending order for the cross-reference table; the catalog,
    // written last, usually comes first in it.
    std::map<qint64, std::pair<qint64, QByteArray>> offsets; // number -> offset, generation

    // The signature dictionary, with room for the byte range and the CMS.
    offsets[sigNum] = {out.size(), "00000"};
    // The time is taken in UTC to agree with the zone +00'00' written after it.
    const QByteArray when = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    out += QByteArray::number(sigNum) + " 0 obj\n<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached";
    out += " /M (D:" + when + "+00'00')";
    out += " /ByteRange [";
    const qsizetype byteRangeAt = out.size();
    // Room for the first 0 and three numbers of up to ten digits, each after a blank: 1 + 3 * 11 =
    // 34 characters. The values are known only when the file is complete.
    const QByteArray byteRangeRoom(3 * 11 + 1, ' ');
    out += byteRangeRoom;
    out += "] /Contents ";
    const qsizetype contentsStart = out.size();
    // Zeros hold the place of the signature, so filling it in later moves no offset.
    out += '<' + QByteArray(2 * room, '0') + '>';
    const qsizetype contentsEnd = out.size();
    out += " >>\nendobj\n";

    offsets[fieldNum] = {out.size(), "00000"};
    out += QByteArray::number(fieldNum) + " 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Sig /T (Firma) /F 132";
    // A rectangle without size: the signature is valid but draws nothing on a page.
    out += " /Rect [0 0 0 0] /V " + ref(sigNum) + " >>\nendobj\n";

    offsets[formNum] = {out.size(), "00000"};
    out += QByteArray::number(formNum) + " 0 obj\n<< /Fields [" + ref(fieldNum) + "] /SigFlags 3 >>\nendobj\n";

    const qint64 rootNum = rootParts[0].toLongLong();
    // The catalog keeps its number and generation, so /Root in the new trailer can stay as it was
    // while the new entry replaces the old one.
    offsets[rootNum] = {out.size(), Padded(rootParts[1].toLongLong(), 5)};
    out += rootParts[0] + ' ' + rootParts[1] + " obj\n<< /AcroForm " + ref(formNum) + ' ' + catalogText.trimmed() +
           " >>\nendobj\n";

    const qint64 xrefAt = out.size();
    out += "xref\n";
    // Each object gets a subsection of its own, since the numbers need not be consecutive. An
    // entry must be exactly 20 bytes: 10 digits, a blank, 5 digits and the four characters " n
    // \n".
    for (const auto& [num, place] : offsets)
        out += QByteArray::number(num) + " 1\n" + Padded(place.first, 10) + ' ' + place.second + " n \n";
    // Three new objects were added, so /Size grows by three: 12 becomes 15.
    out += "trailer\n<< /Size " + QByteArray::number(trailer.Size + 3) + " /Root " + trailer.Root;
    if (!trailer.Info.isEmpty()) out += " /Info " + trailer.Info;
    if (!trailer.Id.isEmpty()) out += " /ID " + trailer.Id;
    // /Prev leads readers to the earlier cross-reference table, where they find the objects this
    // update does not touch.
    out += " /Prev " + QByteArray::number(trailer.XrefOffset) + " >>\nstartxref\n" + QByteArray::number(xrefAt) +
           "\n%%EOF\n";

    // The byte range: everything but the hex room of /Contents.
    const QByteArray range = "0 " + QByteArray::number(contentsStart) + ' ' + QByteArray::number(contentsEnd) + ' ' +
                             QByteArray::number(out.size() - contentsEnd);
    // Overwrites only as many blanks as the text needs, so the file keeps its length. This must
    // precede the signing, because the byte range is part of the signed bytes.
    out.replace(byteRangeAt, range.size(), range);

    const QByteArray signedBytes = out.left(contentsStart) + out.mid(contentsEnd);
    const TCryptoApi& c = Crypto();
    // The BIO reads `signedBytes` in place without copying it, so the array must live until the
    // signature is made.
    std::unique_ptr<BIO, decltype(&BIO_free)> data(
        c.BIO_new_mem_buf(signedBytes.constData(), static_cast<int>(signedBytes.size())), c.BIO_free);
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        c.CMS_sign(certificate.cert, certificate.key, certificate.chain, data.get(), CMS_DETACHED | CMS_BINARY),
        c.CMS_ContentInfo_free);
    if (!cms) throw EkxException(QStringLiteral("No se puede crear la firma: ") + OpenSslErrorText());
    unsigned char* der = nullptr;
    // With `der` null, OpenSSL allocates the buffer itself and the caller has to free it.
    const int derSize = c.i2d_CMS_ContentInfo(cms.get(), &der);
    if (derSize <= 0) throw EkxException(QStringLiteral("No se puede crear la firma: ") + OpenSslErrorText());
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(der), derSize).toHex();
    c.CRYPTO_free(der, OPENSSL_FILE, OPENSSL_LINE);
    // Checked before writing, as a longer text would run over the '>' and the objects after it.
    // With a room of 16384 bytes the limit is 32768 digits.
    if (hex.size() > 2 * room) throw EkxException(QStringLiteral("La firma no cabe en el espacio reservado"));
    // Starts one past the '<'. The zeros left over stay as padding, and the DER length inside the
    // signature tells where it ends.
    out.replace(contentsStart + 1, hex.size(), hex);

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write keeps the earlier file, even when signing in place.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero: ") + target);
}

} // namespace kxsign
