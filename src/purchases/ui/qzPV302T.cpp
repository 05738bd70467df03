#include "purchases/ui/qzPV302T.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmEmpresa.h"
#include "masters/qzOpcionesEmpresa.h"
#include "products/dmAlmacenes.h"
#include "purchases/pcDocumentosAlbaranCompra.h"

#include <memory>

namespace purchases {

namespace {

const QString kPv302Fecha = QStringLiteral("Fecha");
const QString kPv302Serie = QStringLiteral("Serie");
const QString kPv302AlmacenDestino = QStringLiteral("AlmacenDestino");
const QString kPv302EmpresaDestino = QStringLiteral("EmpresaDestino");

// The note the dialog is for: the one given, else the link value.
QString Pv302NumeroDe(const QString& dado, const TkxModuleLink& link) { return dado.isEmpty() ? link.InputValue.ToString() : dado; }

} // namespace

// ------------------------------------------------------------ Crear Traspaso

void TqzPV302T::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Crear Traspaso"));
    resize(420, 200);
    OptionSheet->Add(QStringLiteral("Fecha"), kPv302Fecha, ntDate)->SetValue(Variant(QDateTime(CurrentDateTime().date(), QTime(0, 0))));
    OptionSheet->Add(QStringLiteral("Serie"), kPv302Serie, ntList)->Items() = masters::ValoresSeries();
    TkxDataSheetNode* almacen = OptionSheet->Add(QStringLiteral("Almacen Destino"), kPv302AlmacenDestino, ntString);
    almacen->LookupListClass = [](QObject* owner) { return new products::TluAlmacenes(owner); };
}

void TqzPV302T::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    TkxDataSheetNode* almacen = OptionSheet->NodeByName(kPv302AlmacenDestino);
    almacen->SetValue(Variant(ReadUserString(kPv302AlmacenDestino, almacen->GetValue().ToString())));
}

void TqzPV302T::PrepareShow()
{
    TkxModuleOptionsForm::PrepareShow();
    m_numero = Pv302NumeroDe(m_numero, Link());
    const TDatosAlbaranCompra albaran = LeerAlbaranCompra(Connection(), m_numero);
    if (!ContinuarConAlbaranCompra(albaran, kAlbaranVinculadoTraspaso)) throw EAbort(QString());
    OptionSheet->NodeByName(kPv302Serie)->SetValue(Variant(albaran.Serie));
}

int TqzPV302T::Open(const QString& numero)
{
    m_numero = numero;
    return ShowModuleModal();
}

void TqzPV302T::Execute()
{
    const auto valor = [this](const QString& nombre) { return OptionSheet->NodeByName(nombre)->GetValue(); };
    TTraspasoAlbaranCompra datos;
    datos.Albaran = m_numero;
    const Variant fecha = valor(kPv302Fecha);
    datos.Fecha = QDateTime(fecha.IsEmpty() ? CurrentDateTime().date() : fecha.ToDateTime().date(), QTime(0, 0));
    datos.Serie = valor(kPv302Serie).ToInt();
    datos.AlmacenDestino = valor(kPv302AlmacenDestino).ToString();
    {
        TkxHourglass reloj;
        // A connection of its own, closed after the run.
        std::unique_ptr<TkxConnection> propia(NewConnectionLike(*Connection()));
        m_traspaso = CrearTraspasoAlbaranCompra(*propia, datos);
    }
    WriteUserString(kPv302AlmacenDestino, datos.AlmacenDestino);
    SetModalResult(mrOk);
    ShowModuleModalWithKey(QStringLiteral("TqzPR335"), Variant(m_traspaso));
}

// ------------------------------------------------------------ Exportar a otra Empresa

void TqzPV302ED::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Exportar a otra Empresa"));
    resize(420, 160);
    TkxDataSheetNode* empresa = OptionSheet->Add(QStringLiteral("Empresa Destino"), kPv302EmpresaDestino, ntInteger);
    empresa->LookupListClass = [](QObject* owner) { return new masters::TluEmpresa(owner); };
    empresa->SetValue(Variant(0));
}

void TqzPV302ED::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kPv302EmpresaDestino)->SetValue(Variant(ReadUserInteger(kPv302EmpresaDestino, 0)));
}

void TqzPV302ED::PrepareShow()
{
    TkxModuleOptionsForm::PrepareShow();
    m_numero = Pv302NumeroDe(m_numero, Link());
}

void TqzPV302ED::Execute()
{
    const int destino = OptionSheet->NodeByName(kPv302EmpresaDestino)->GetValue().ToInt();
    WriteUserInteger(kPv302EmpresaDestino, destino);
    TpuEntradaAlbaranCompra entrada(nullptr, Connection());
    entrada.Albaran = m_numero;
    entrada.EmpresaDestino = destino;
    {
        TkxHourglass reloj;
        m_entrada = entrada.Ejecutar();
    }
    ShowMessageKind(QStringLiteral("Se ha creado la Entrada Directa: ") + m_entrada + QStringLiteral(" en la empresa ") +
                        QString::number(entrada.Empresa()),
                    QString(), TMsgDlgType::mtInformation);
    SetModalResult(mrOk);
}

} // namespace purchases
