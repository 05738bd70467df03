/*
 * Builds a window with a read-only data sheet above a thin status strip and fills the sheet with
 * one row per field of a dataset. The dataset comes from the calling object when the window is
 * created, or later through SetZoomedDataSet. The data source dsPV links it to the sheet, and a
 * connection to the dataset's destroyed signal empties both when it goes first. The width of the
 * caption column is kept with the user's settings.
 */
#include "framework/windows/kxDBZoom.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSource.h"
#include "framework/windows/kxDSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace {

const QColor kZoomColour(0xE9, 0xE9, 0xE9);

} // namespace

TkxDBZoomForm::TkxDBZoomForm(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
    resize(443, 338);
    setWindowTitle(QStringLiteral("Zoom"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kZoomColour);
    setPalette(pal);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1, 1);
    auto* bevel = new QFrame(ClientArea());
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    panStatus = new QWidget(ClientArea());
    panStatus->setObjectName(QStringLiteral("panStatus"));
    panStatus->setFixedHeight(15);
    layout->addWidget(panStatus);
    dsPV = new TDataSource(this);
    dsPV->setObjectName(QStringLiteral("dsPV"));

    m_sheet = new TkxDataSheet(Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_sheet);
    m_sheet->SetDataSource(dsPV);
    auto* statusLayout = new QHBoxLayout(panStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addStretch(1);
    // An embedded form has no window border of its own to drag, so it gets no grip.
    if (!embedded) statusLayout->addWidget(new QSizeGrip(panStatus), 0, Qt::AlignRight | Qt::AlignBottom);
}

TkxDBZoomForm::~TkxDBZoomForm()
{
    // The connection is cut first, because its lambda uses the sheet and dsPV. The sheet lets go
    // of dsPV while both still exist.
    QObject::disconnect(m_destroyed);
    m_sheet->SetDataSource(nullptr);
    m_dataSet = nullptr;
}

void TkxDBZoomForm::mfOnCreate()
{
    m_sheet->SetReadOnly(true);
    m_sheet->SetFixedFont(font());
    m_sheet->setFrameShape(QFrame::NoFrame);
    m_sheet->SetFixedColor(kZoomColour);
    // Adds bit 1, the divider between the columns, and keeps the other options.
    m_sheet->SetDisplayOptions(m_sheet->DisplayOptions() | 1);
    // A caller that is not a dataset fails the cast and leaves the sheet empty.
    if (auto* ds = dynamic_cast<TDataSet*>(Link().Caller.data())) SetZoomedDataSet(ds);
}

void TkxDBZoomForm::SetZoomedDataSet(TDataSet* dataSet)
{
    // Without this, the end of the former dataset would clear the rows of the new one.
    QObject::disconnect(m_destroyed);
    m_sheet->BeginUpdate();
    m_sheet->Clear();
    m_dataSet = dataSet;
    dsPV->SetDataSet(dataSet);
    if (dataSet) {
        // When destroyed is emitted only the QObject part of the dataset is left, so the lambda
        // does not touch it.
        m_destroyed = connect(dataSet, &QObject::destroyed, this, [this] {
            m_dataSet = nullptr;
            dsPV->SetDataSet(nullptr);
            m_sheet->Clear();
        });
        for (TField* f : dataSet->Fields()) {
            TkxDataSheetNode* node = m_sheet->Add(f->DisplayLabel(), MakeComponentName(f->FieldName()), ntString);
            node->SetField(f);
        }
    }
    m_sheet->EndUpdate();
}

void TkxDBZoomForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    // Without a stored value the present width is read back. SetCaptionWidth ignores widths that
    // leave either column under 30 pixels.
    m_sheet->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheetWidth"), m_sheet->CaptionWidth()));
}

void TkxDBZoomForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    WriteUserInteger(QStringLiteral("DataSheetWidth"), m_sheet->CaptionWidth());
}
