// The chart the program ships, appended to a company being created.
#include "accounting/qzZEVCuentasIE.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/qzZEVModelosAsientoIE.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"

namespace accounting {

QString TqzZEVCuentasIE::GetFicheroPredefinido()
{
    return ProgramZEVFile(QStringLiteral("ZEVPlanContable.txt"));
}

// Rows are posted one at a time as the file is read, so an error midway leaves the earlier
// accounts posted unless the caller's transaction undoes them.
void TqzZEVCuentasIE::ImportarPlanPredefinido(int empresa)
{
    const QString cabecera = QStringLiteral("[ZEV CUENTAS]");
    const QString fichero = GetFicheroPredefinido();
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);
    file.Open();
    if (file.Eof() || file.Line.left(cabecera.size()).toUpper() != cabecera)
        RaiseStopFmt(QStringLiteral("El contenido del fichero %s es desconocido"), {Variant(fichero)});
    try {
        for (file.Next(); !file.Eof(); file.Next()) {
            // After "[CTA]" and its TAB: the account and its title.
            const QStringList values = file.Line.mid(6).split(u'\t');
            // split gives at least one element even for an empty text, so first() is valid on
            // blank or very short lines, which are skipped here. "[CTA]", TAB, "10", TAB,
            // "Capital" leaves "10" and "Capital".
            if (values.first().trimmed().isEmpty()) continue;
            m_cuentas->AppendRecord();
            // The company is set on each new row because the accounts belong to the one passed in.
            m_cuentas->GetCompanyField()->SetAsInteger(empresa);
            m_cuentas->FieldByName(QStringLiteral("Cuenta"))->SetAsString(values.first().trimmed());
            m_cuentas->FieldByName(QStringLiteral("Titulo"))->SetAsString(values.value(1).trimmed());
            m_cuentas->Post();
        }
    } catch (...) {
        // Discards the half-filled row before the error goes on to the caller.
        CancelarPendientes({m_cuentas});
        throw;
    }
    file.Close();
}

} // namespace accounting
