/*
 * Manages a supplier's stored links and opens them through the desktop. DireccionVinculoProveedor
 * decides whether a link may be opened and builds its URL; Abrir asks the user and passes that URL
 * on, and AdjuntarDocumento writes a chosen file into the row. The menu, the field's pop-up and
 * the grid's double click all end in the same two methods.
 */
#include "purchases/ui/qzPV008.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "purchases/dmProveedores.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

namespace purchases {

// The kind selects the rule, and an empty QUrl means refusal. Blank links and unknown kinds are
// refused as well.
QUrl DireccionVinculoProveedor(int tipo, const QString& vinculo)
{
    const QString destino = vinculo.trimmed();
    if (destino.isEmpty()) return {};
    switch (tipo) {
    case 1: {
        const QFileInfo info(destino);
        // A relative path would depend on the process's current folder, so only absolute ones
        // pass; folders and missing files fail isFile().
        if (!info.isAbsolute() || !info.isFile() || IsProgramFile(destino)) return {};
        return QUrl::fromLocalFile(info.absoluteFilePath());
    }
    case 2: {
        // A colon is refused so that the text cannot bring a scheme of its own, such as "mailto:".
        if (destino.contains(u':') || !destino.contains(u'@')) return {};
        return QUrl::fromEncoded(MailToText(destino).toLatin1(), QUrl::StrictMode);
    }
    case 3: {
        // A scheme of its own ("ftp://", "javascript:") must be http or
        // https; a host with a port ("www.example.com:8080") has none.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):")).match(destino);
        const QString propio = m.captured(1).toLower();
        if (m.hasMatch() && (destino.mid(m.capturedEnd()).startsWith(QLatin1String("//")) || !propio.contains(u'.')) &&
            propio != QLatin1String("http") && propio != QLatin1String("https"))
            return {};
        const QUrl url(WebAddressOf(destino), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // The finished URL is checked again, since the test above saw only the typed text and not
        // what WebAddressOf made of it.
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return {};
        return url;
    }
    default: return {};
    }
}

void TqzPV008::mfOnCreate()
{
    dcVinculos = CreateDataComponent<TdcProveedoresVinculos>(this, Connection());
    SetUp(dcVinculos, dcVinculos->GetCaption(), QStringLiteral("Nombre;Tipo;Vinculo"), QStringLiteral("Nombre"));
    QMenu* menu = AddMenu(QStringLiteral("&Vínculos"), QStringLiteral("mnuVinculos"));
    actAbrir = AddAction(QStringLiteral("&Abrir"), menu, 0, QStringLiteral("actAbrir"), QString(), [this] { Abrir(); });
    actAdjuntar = AddAction(QStringLiteral("Adjun&tar Documento..."), menu, 0, QStringLiteral("actAdjuntar"), QString(),
                            [this] { AdjuntarDocumento(); });
    pmVinculo = new QMenu(this);
    pmVinculo->setDefaultAction(pmVinculo->addAction(QStringLiteral("&Abrir Vínculo"), this, [this] { Abrir(); }));
    pmVinculo->addAction(QStringLiteral("Adjun&tar Documento..."), this, [this] { AdjuntarDocumento(); });
    // The pop-up is attached to the Vinculo field, so its actions work on the current row's link.
    GetFieldAnnex(dcVinculos->FieldByName(QStringLiteral("Vinculo")))->PopupMenu = pmVinculo;
}

void TqzPV008::Abrir()
{
    if (!dcVinculos->GetActive() || dcVinculos->IsEmpty()) return;
    const QString vinculo = dcVinculos->FieldByName(QStringLiteral("Vinculo"))->AsString().trimmed();
    if (vinculo.isEmpty()) return;
    const QUrl url = DireccionVinculoProveedor(dcVinculos->FieldByName(QStringLiteral("Tipo"))->AsInteger(), vinculo);
    if (url.isEmpty()) {
        ShowWarning(QStringLiteral("Vínculo no válido: ") + vinculo);
        return;
    }
    // The question shows the built URL, not the stored text, so the user agrees to what will
    // really be opened.
    if (!ConfirmYesNo(QStringLiteral("¿Abrir ") + url.toDisplayString() + QStringLiteral("?"))) return;
    if (DesktopOpenHook()) DesktopOpenHook()(url);
}

void TqzPV008::AdjuntarDocumento()
{
    if (!dcVinculos->GetActive()) return;
    const QString actual = dcVinculos->IsEmpty() ? QString() : dcVinculos->FieldByName(QStringLiteral("Vinculo"))->AsString().trimmed();
    QString file = actual.isEmpty() ? QDir(CompanyOptions().CarpetaVinculos).filePath(QString()) : actual;
    // Cancelling the dialog returns before any Append or Edit, which leaves the row untouched.
    if (!SelectOpenFile(file, QString(), QString())) return;
    const TDataSetState st = dcVinculos->GetState();
    // A row already in edit or insert is reused; otherwise an empty list gets a new row and a
    // filled one has its current row put in edit, because the fields are written next.
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) {
        if (dcVinculos->IsEmpty()) dcVinculos->Append();
        else dcVinculos->Edit();
    }
    dcVinculos->FieldByName(QStringLiteral("Vinculo"))->SetAsString(file);
    dcVinculos->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
}

} // namespace purchases
