/*
 * Lists the audited changes of the record, or record set, behind the data component that opened
 * the window. The component arrives through the link's caller, and the rows go into a read-only
 * memory table created with the window. OpenData, ReloadData and the tab row all end in
 * LoadHistory, which takes title and filter from the component.
 */
#include "app/ui/qzGN111.h"

#include "app/qzAuditoriaDataComponent.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"

#include <QTabBar>

namespace app {

namespace {

TkxDataComponent* LinkedComponent(const TkxModuleLink& link)
{
    return dynamic_cast<TkxDataComponent*>(link.Caller.data());
}

} // namespace

void TqzGN111::mfOnCreate()
{
    m_table = CreateMemoryDataComponent<TdcAuditoriaDataComponent>(this, QStringLiteral("Auditoria"));
    m_table->DataSet()->Open();
    m_table->DataSet()->SetReadOnly(true);
    SetTitle(QStringLiteral("Auditoria cambios"));
    SetDefaultColumns(QStringLiteral("Periode;Action;Comment;KeyId;User;Device;Date;"));
    DataSets().Add(m_table->DataSet());
    SetGridDataSet(m_table->DataSet());
    SetGridMode(1);
    QPalette palette = Grid()->palette();
    palette.setColor(QPalette::Base, QColor(233, 233, 233));
    palette.setColor(QPalette::Button, QColor(221, 221, 221));
    Grid()->setPalette(palette);
    connect(mfTabSet, &QTabBar::currentChanged, this, [this](int index) {
        // Qt sends -1 when the last tab goes, and changes before the window is shown are left to
        // OpenData.
        if (index < 0 || !Shown()) return;
        TkxHourglass hourglass;
        LoadHistory(index == 1);
    });
}

void TqzGN111::OpenData()
{
    if (!Session().AuditDataChanges) ShowWarning(QStringLiteral("No esta activada la auditoria de cambios"));
    TkxDataComponent* dc = LinkedComponent(Link());
    if (!dc) return;
    if (dc->MasterDataSet()) {
        // Adding the first tab changes the current index; blocking the signal keeps that from
        // starting a load besides the one below.
        const QSignalBlocker block(mfTabSet);
        while (mfTabSet->count() > 0) mfTabSet->removeTab(0);
        mfTabSet->addTab(QStringLiteral(" Registro Activo "));
        mfTabSet->addTab(QStringLiteral(" Conjunto Registros"));
        mfTabSet->setCurrentIndex(0);
        mfTabSet->show();
    }
    LoadHistory(false);
}

void TqzGN111::ReloadData()
{
    // Without a visible tab row the active record is meant; index 1 is the whole set.
    LoadHistory(mfTabSet->isVisible() && mfTabSet->currentIndex() == 1);
}

void TqzGN111::LoadHistory(bool wholeSet)
{
    TkxDataComponent* dc = LinkedComponent(Link());
    if (!dc || !dc->Connection()) return;
    SetTitle(HistoryCaptionOf(*dc, wholeSet));
    LoadRecordHistory(*dc->Connection(), HistoryFilterOf(*dc, wholeSet), *m_table);
}

} // namespace app
