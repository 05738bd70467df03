// The chart of accounts of the open company as a tab-separated text file,
// to carry it to another database or company:
//   "[ZEV CUENTAS]" TAB "1.0"                      first line
//   "[CTA]" TAB Cuenta TAB Titulo TAB ...           one line per account
// with the 28 columns of ColumnasCuentasIE(). Values are the fields' own
// texts: numbers as digits with the decimal comma, dates as dd-mm-yyyy,
// options as their numbers. Lines end in CR LF; Windows-1252 text; no
// quoting, so a value holding a TAB or a line break breaks its line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace accounting {

class TdcZEVCuentas;

// The columns of an account line, after its tag, in file order.
const QStringList& ColumnasCuentasIE();

class TqzZEVCuentasIE : public QObject {
public:
    TqzZEVCuentasIE(QObject* owner, TkxConnection* connection);

    // Writes every account of the open company, in code order. An existing
    // file is replaced after the text file's question (No stops silently).
    void Exportar(const QString& fichero);
    // Reads such a file: a file whose first 13 characters, upper-cased, are
    // not "[ZEV CUENTAS]" stops with "El contenido del fichero <name> es
    // desconocido" (the version is not looked at). Each further line names
    // an account by its second value, and every such code is first checked
    // against the chart's shape (IsCodigoCuentaValido): a file with one that
    // does not fit stops naming its line, with nothing written. Then an
    // existing account is edited, a missing one appended; the other values,
    // trimmed, are assigned in column order, an empty value leaving the
    // field as it is; then posted.
    // No transaction: an error ends the import, with what was posted before
    // it kept.
    void Importar(const QString& fichero);
    // Appends the chart the program ships (GetFicheroPredefinido) to the
    // company given, which is being created: only Cuenta and Titulo are
    // read, and existing accounts are not looked for. The header is checked
    // as Importar checks it.
    void ImportarPlanPredefinido(int empresa);
    // "ZEV/ZEVPlanContable.txt" of the program's data folder.
    static QString GetFicheroPredefinido();

private:
    TdcZEVCuentas* m_cuentas;
};

} // namespace accounting
