#include "framework/reports/kxDesignDataSet.h"

#include "framework/data/kxClassComponentText.h"

TkxDesignDataSet::TkxDesignDataSet(QObject* owner) : TDataSet(owner) {}

// No fields and no records.
void TkxDesignDataSet::InternalOpen() {}

void TkxDesignDataSet::DoEvent(TDataSetEvent event)
{
    // An open request leaves the stand-in closed: nothing is ever read.
    if (event == TDataSetEvent::AfterOpen) {
        SetState(TDataSetState::Inactive);
        return;
    }
    TDataSet::DoEvent(event);
}

void RegisterDesignDataSetClass()
{
    RegisterComponentClass(TkxDesignDataSet::staticMetaObject,
                           [](QObject* parent) -> QObject* { return new TkxDesignDataSet(parent); });
}
