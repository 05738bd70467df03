/*
 * Writes the chart of accounts to a tab-separated text file and reads it back into the open
 * company. ColumnasCuentasIE fixes the order of the values for both directions, and TextoCampo and
 * AsignarTexto convert between fields and text. Importar works in two passes: it first reads and
 * checks the whole file in memory, then edits or appends the accounts one by one. Both directions
 * move the same m_cuentas dataset, so its current row changes with either call.
 */
#include "accounting/qzZEVCuentasIE.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/qzZEVModelosAsientoIE.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"

namespace accounting {

namespace {

// Importar compares this with the upper-cased start of the file, so it must stay in capitals.
const QString kCabecera = QStringLiteral("[ZEV CUENTAS]");
const QString kVersion = QStringLiteral("1.0");
const QString kEtiquetaCuenta = QStringLiteral("[CTA]");

// The field's own text: numbers with the decimal comma, dates dd-mm-yyyy,
// options as their numbers.
QString TextoCampo(const TField* f)
{
    // A null is written as an empty value, which Importar skips: importing it does not clear what
    // an existing account already holds.
    if (f->IsNull()) return QString();
    // ToSqlText writes a decimal point, so it is exchanged for the separator the file uses: 12.5
    // becomes 12,5 when that is a comma.
    if (f->DataType() == TFieldType::BCD) return f->AsCurrency().ToSqlText().replace(u'.', DecimalSeparator());
    return f->AsString();
}

// The text back into the field; options are read as their numbers.
// An empty text is kept as an empty text.
void AsignarTexto(TField* f, const QString& text)
{
    if (text.isEmpty()) f->SetAsString(text);
    else AsignarTextoDefinicion(f, text);
}

} // namespace

const QStringList& ColumnasCuentasIE()
{
    // The position is the only link between a value and its field, so inserting or moving a column
    // would make existing files load into the wrong fields. Cuenta must stay first: Importar takes
    // it as the key and skips it when assigning the rest.
    static const QStringList columns = {
        QStringLiteral("Cuenta"),          QStringLiteral("Titulo"),         QStringLiteral("Comentario"),
        QStringLiteral("FechaBloqueo"),    QStringLiteral("Estatus"),        QStringLiteral("MensajeAviso"),
        QStringLiteral("NombreComercial"), QStringLiteral("Responsable"),    QStringLiteral("NIF"),
        QStringLiteral("DirFiscal1"),      QStringLiteral("DirFiscal2"),     QStringLiteral("Poblacion"),
        QStringLiteral("CPostal"),         QStringLiteral("Estado"),         QStringLiteral("Pais"),
        QStringLiteral("DireccionPostal"), QStringLiteral("Telefono1"),      QStringLiteral("Telefono2"),
        QStringLiteral("Fax"),             QStringLiteral("EMail1"),         QStringLiteral("CuentaBanco"),
        QStringLiteral("IBAN"),            QStringLiteral("Swift"),          QStringLiteral("LibreTexto1"),
        QStringLiteral("LibreTexto2"),     QStringLiteral("LibreFecha1"),    QStringLiteral("LibreEntero1"),
        QStringLiteral("LibreNumerico1"),
    };
    return columns;
}

TqzZEVCuentasIE::TqzZEVCuentasIE(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_cuentas(CreateDataComponent<TdcZEVCuentas>(this, connection))
{
}

void TqzZEVCuentasIE::Exportar(const QString& fichero)
{
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Rewrite);
    file.Open();
    file.Line = kCabecera + u'\t' + kVersion;
    file.WriteLine();
    m_cuentas->SelectAll(QStringLiteral("Cuenta"));
    for (m_cuentas->First(); !m_cuentas->Eof(); m_cuentas->Next()) {
        // The tag takes position 0, so the column at index i lands at position i + 1, the shift
        // Importar undoes.
        QStringList values{kEtiquetaCuenta};
        for (const QString& column : ColumnasCuentasIE()) values << TextoCampo(m_cuentas->FieldByName(column));
        file.Line = values.join(u'\t');
        file.WriteLine();
    }
    m_cuentas->Close();
    file.Close();
}

void TqzZEVCuentasIE::Importar(const QString& fichero)
{
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);
    file.Open();
    // Open leaves the first line in Line, so the header is checked before any Next; an empty file
    // is refused by the same test.
    if (file.Eof() || file.Line.left(kCabecera.size()).toUpper() != kCabecera)
        RaiseStopFmt(QStringLiteral("El contenido del fichero %s es desconocido"), {Variant(fichero)});
    const QStringList& columns = ColumnasCuentasIE();
    // Every code of the file is checked against the chart's shape before
    // anything is written: one that does not fit refuses the whole file.
    QList<QStringList> lineas;
    // Starting with Next skips the header. Blank lines are passed over, and a line without a TAB
    // yields an empty code through value(1) instead of an index out of range.
    for (file.Next(); !file.Eof(); file.Next()) {
        if (file.Line.trimmed().isEmpty()) continue;
        lineas << file.Line.split(u'\t');
        // Its first value is the line's tag.
        const QString cuenta = lineas.last().value(1).trimmed();
        if (!IsCodigoCuentaValido(cuenta))
            RaiseStop(QStringLiteral("No se ha importado el fichero %1: la línea %2 tiene la cuenta \"%3\", que no es un código "
                                     "del plan contable (sólo dígitos, de 1 a %4 o de %5).")
                          .arg(fichero, QString::number(file.LineCount()), cuenta, QString::number(NivelesPlanContable() - 1),
                               QString::number(LongitudSubcuenta())));
    }
    file.Close();
    try {
        for (const QStringList& values : lineas) {
            const QString cuenta = values.value(1).trimmed();
            // A code repeated in the file finds the account posted by its earlier line and edits
            // it, so the later non-empty values win.
            if (m_cuentas->SelectByPK(Variant(cuenta))) {
                m_cuentas->Edit();
            } else {
                m_cuentas->Append();
                m_cuentas->FieldByName(columns.first())->SetAsString(cuenta);
            }
            // Stops at the shorter of the two lists, so a short line is accepted. "[CTA]", "430",
            // "Clientes" has three values: i = 1 assigns "Clientes" to Titulo, and i = 2 ends the
            // loop because 3 < 3 is false.
            for (int i = 1; i < columns.size() && i + 1 < values.size(); ++i) {
                const QString value = values.at(i + 1).trimmed();
                if (!value.isEmpty()) AsignarTexto(m_cuentas->FieldByName(columns.at(i)), value);
            }
            m_cuentas->Post();
        }
    } catch (...) {
        // The refused account is left as it is stored.
        if (m_cuentas->GetState() != TDataSetState::Browse) m_cuentas->Cancel();
        throw;
    }
}

} // namespace accounting
