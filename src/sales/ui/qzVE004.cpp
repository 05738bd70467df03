/*
 * Edits the delivery addresses of a customer, with help for phone kinds, e-mail, maps, EDI codes
 * and postal codes that mfOnCreate attaches to the fields as menus and events. A changed postal
 * code goes to ValidarCodigoPostal, which takes a single match directly or, with several, calls
 * BuscarCodigoPostal for the user to choose. Both hand the result to Aplicar, which writes it into
 * the address while m_suspendido keeps that writing from starting another search.
 */
#include "sales/ui/qzVE004.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxMapNet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliaresGeo.h"
#include "sales/dmClientes.h"
#include "sales/pcClientesDetalle.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>

namespace sales {

// The position in this list is the number stored in TTelefono3: 0 is the main phone and 4 is
// "Fax". Reordering or removing entries would change the meaning of stored addresses.
const QStringList& TiposTelefonoDirEnvio()
{
    static const QStringList tipos{QStringLiteral("Teléfono Principal"), QStringLiteral("Trabajo"), QStringLiteral("Particular"),
                                   QStringLiteral("Voz"), QStringLiteral("Fax"), QStringLiteral("Mensajes"), QStringLiteral("Móvil"),
                                   QStringLiteral("Localizador (Pager)"), QStringLiteral("BBS"), QStringLiteral("Modem"),
                                   QStringLiteral("Coche"), QStringLiteral("RDSI"), QStringLiteral("Video")};
    return tipos;
}

namespace {
const QString kCPostal = QStringLiteral("CPostal");
const QString kPoblacion = QStringLiteral("Poblacion");
const QString kEstado = QStringLiteral("Estado");
const QString kPais = QStringLiteral("Pais");
} // namespace

void TqzVE004::mfOnCreate()
{
    dcDirecciones = CreateDataComponent<TdcClientesDirEnvio>(this, Connection());
    dcDirecciones->SyncVumo = true;
    SetUp(dcDirecciones, QStringLiteral("Direcciones Envío"),
          QStringLiteral("Codigo;Nombre;Direccion1;CPostal;Poblacion;Responsable;Telefono1;Telefono2;Email1"), QStringLiteral("Codigo"),
          QStringLiteral("DirEnvio"));
    SetCloseWithCaller(true);

    // The phone kind of Telefono3, built on its first pop-up.
    pmTelefono3 = new QMenu(this);
    connect(pmTelefono3, &QMenu::aboutToShow, this, [this] { PrepararTelefono3(); });
    GetFieldAnnex(dcDirecciones->FieldByName(QStringLiteral("Telefono3")))->PopupMenu = pmTelefono3;

    auto* correo = new QMenu(this);
    actEnviarEMail = correo->addAction(QStringLiteral("Enviar EMail..."), this, [this] { EnviarEMail(); });
    correo->setDefaultAction(actEnviarEMail);
    // Both fields share one menu, and its action writes to the two addresses together, whichever
    // field it was opened from.
    for (const char* name : {"EMail1", "EMail2"})
        GetFieldAnnex(dcDirecciones->FieldByName(QString::fromLatin1(name)))->PopupMenu = correo;

    auto* mapa = new QMenu(this);
    actMapa = mapa->addAction(QStringLiteral("Mostrar Mapa Población..."), this, [this] { MostrarMapa(); });
    mapa->setDefaultAction(actMapa);
    GetFieldAnnex(dcDirecciones->FieldByName(kPoblacion))->PopupMenu = mapa;

    for (const char* name : {"EDI_Pide", "EDI_Recibe", "EDI_Factura"})
        dcDirecciones->FieldByName(QString::fromLatin1(name))->OnSetText = [this](TField* f, const QString& text) { TextoEDI(f, text); };

    GetFieldAnnex(dcDirecciones->FieldByName(kCPostal))->OnEditButton = [this](TkxFieldAnnex*) { BuscarCodigoPostal(); };
    dcDirecciones->FieldByName(kCPostal)->OnChange = [this](TField*) {
        if (!m_suspendido) ValidarCodigoPostal();
    };

    // An address without name asks, after the customer is saved.
    auto guardar = dcDirecciones->Query()->BeforePost;
    // Assigning BeforePost replaces the handler already there, so that one is kept and called
    // first. If it throws, the question about the name is not reached.
    dcDirecciones->Query()->BeforePost = [this, guardar](TDataSet* ds) {
        if (guardar) guardar(ds);
        TField* nombre = dcDirecciones->FieldByName(QStringLiteral("Nombre"));
        if (nombre->AsString().trimmed().isEmpty()) ConfirmFieldWarning(nombre, QStringLiteral("Esta sin rellenar"), 1);
    };
}

void TqzVE004::PrepararTelefono3()
{
    if (actTipos.isEmpty()) {
        auto* group = new QActionGroup(pmTelefono3);
        for (int i = 0; i < TiposTelefonoDirEnvio().size(); ++i) {
            QAction* a = pmTelefono3->addAction(TiposTelefonoDirEnvio().at(i));
            a->setObjectName(QStringLiteral("T%1").arg(i));
            a->setCheckable(true);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] {
                if (!dcDirecciones->GetActive() || dcDirecciones->IsEmpty()) return;
                // A row that is only being browsed is put into edit before its field is assigned;
                // one already being edited or inserted goes on as it is.
                const TDataSetState st = dcDirecciones->GetState();
                if (st != TDataSetState::Edit && st != TDataSetState::Insert) dcDirecciones->Edit();
                dcDirecciones->FieldByName(QStringLiteral("TTelefono3"))->SetAsInteger(i);
            });
            actTipos << a;
        }
    }
    // With the dataset closed, -1 matches no entry. The marks are refreshed at each opening of the
    // menu, since the current address may have changed.
    const int tipo = dcDirecciones->GetActive() ? dcDirecciones->FieldByName(QStringLiteral("TTelefono3"))->AsInteger() : -1;
    for (int i = 0; i < actTipos.size(); ++i) actTipos[i]->setChecked(i == tipo);
}

void TqzVE004::EnviarEMail()
{
    const QString uno = dcDirecciones->FieldByName(QStringLiteral("EMail1"))->AsString();
    // With an empty second address no separator is added.
    const QString dos = dcDirecciones->FieldByName(QStringLiteral("EMail2"))->AsString();
    // One recipient per address: a "mailto:" link separates them by ",".
    MailTo(MailAddressList(dos.isEmpty() ? uno : uno + u';' + dos).join(u','));
}

void TqzVE004::MostrarMapa()
{
    TfrmMapNet dialog(this);
    dialog.setWindowTitle(QStringLiteral("Buscar Mapa Población en Internet"));
    // The dialog starts from the town and postal code of the address; nothing is written back from
    // it.
    dialog.edtPloblacion()->setText(dcDirecciones->FieldByName(kPoblacion)->AsString());
    dialog.edtPostal()->setText(dcDirecciones->FieldByName(kCPostal)->AsString());
    dialog.Execute();
}

void TqzVE004::TextoEDI(TField* field, const QString& text)
{
    const QString code = text.trimmed();
    // Blank text clears the field instead of storing spaces, and is not checked as a code.
    if (code.isEmpty()) {
        field->Clear();
        return;
    }
    // The assignment below is reached whenever ConfirmFieldWarning returns, so a code that fails
    // the EAN-13 check can still be stored.
    if (!IsValidEAN13(code)) ConfirmFieldWarning(field, QStringLiteral("Valor Incorrecto"), 1);
    field->SetAsString(text);
}

void TqzVE004::Aplicar(const Variant& values)
{
    const VariantList list = values.ToArray();
    // The values come in a fixed order: postal code, town, state and, optionally, country. With
    // fewer than three nothing is written.
    if (list.size() < 3) return;
    m_suspendido = true;
    // Assigning CPostal below fires its OnChange; with the flag set, that handler does nothing.
    // The destructor clears the flag even if an assignment throws, or later postal codes would no
    // longer be looked up.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_suspendido};
    const TDataSetState st = dcDirecciones->GetState();
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) dcDirecciones->Edit();
    dcDirecciones->FieldByName(kCPostal)->SetAsString(list[0].ToString());
    dcDirecciones->FieldByName(kPoblacion)->SetAsString(list[1].ToString());
    dcDirecciones->FieldByName(kEstado)->SetAsString(list[2].ToString());
    TField* pais = dcDirecciones->FieldByName(kPais);
    // The country is filled in only when it is blank, whereas the postal code, town and state are
    // overwritten.
    if (list.size() > 3 && pais->AsString().trimmed().isEmpty()) pais->SetAsString(list[3].ToString());
}

void TqzVE004::BuscarCodigoPostal()
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN039B"));
    // Frees the window on every way out, but only at the end of the method, after Aplicar has read
    // the link's value.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->Link().InputValue = dcDirecciones->FieldByName(kCPostal)->Value();
    // InputValue works both ways: it takes the current code in and, after OK, brings the chosen
    // values out. With another result the address is left as it was.
    if (window->ShowModuleModal() == mrOk) Aplicar(window->Link().InputValue);
}

void TqzVE004::ValidarCodigoPostal()
{
    const QString codigo = dcDirecciones->FieldByName(kCPostal)->AsString();
    if (codigo.trimmed().isEmpty()) return;
    // Created at the first search and kept for the following ones.
    if (!m_postales) m_postales = CreateDataComponent<masters::TdcCodigosPostales>(this, Connection());
    m_postales->SelectWhere({QStringLiteral("Codigo")}, 0, QString(), Variant(codigo), Variant(QStringLiteral("=")));
    int count = 0;
    // Two rows are enough to tell one match from several, so with five matches the loop stops
    // after the second.
    for (m_postales->First(); !m_postales->Eof() && count < 2; m_postales->Next()) ++count;
    if (count == 1) {
        // Counting has moved past the only row, so the dataset goes back to it before its fields
        // are read. With no match at all neither branch runs and the code stays as typed.
        m_postales->First();
        Aplicar(Variant(VariantList{Variant(codigo), m_postales->FieldByName(kPoblacion)->Value(),
                                    m_postales->FieldByName(kEstado)->Value(), m_postales->FieldByName(kPais)->Value()}));
    } else if (count >= 2) {
        BuscarCodigoPostal();
    }
}

} // namespace sales
